#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Linux only: on Windows the framework turns the system's close and end-of-session
// messages into systemRequestedQuit itself.
#if JUCE_LINUX

namespace skerrow::platform
{

/** Turns the system's requests to quit the program (SIGINT from a terminal, SIGTERM
    from the session or a service manager, SIGHUP when the terminal goes away) into a
    call on the message thread, so that the program quits the same orderly way as when
    its window is closed.

    Only one may exist at a time. Destroying it restores the handlers it replaced.
*/
class QuitSignals
{
public:
    /** Installs the handlers; onQuitRequested runs on the message thread, once per
        burst of signals that arrives between two turns of the message loop.
    */
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

private:
    void drainPipe();

    std::function<void()> onQuitRequested;
    int pipeFds[2] = { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};

} // namespace skerrow::platform

#endif
