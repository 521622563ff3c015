#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Linux only: on Windows the framework's own single-instance check hands a second
// start over to the first.
#if JUCE_LINUX

namespace skerrow::platform
{

/** Keeps the application to one running copy per user and settings folder: copies
    that share no settings cannot get in each other's way, so they may run side by side.

    The first copy to acquire the name owns it and listens for later starts; a later
    copy that finds the name taken asks the owner to bring its window to the front
    and learns that it should quit. The name lives as long as the owning process and
    no longer, so a copy that crashed leaves nothing behind that blocks the next start.

    Requests reach the owner on the message thread, through the message loop.
*/
class SingleInstance
{
public:
    /** What acquire found. */
    enum class Result
    {
        owner,                   ///< this copy now owns the name
        anotherInstanceRunning,  ///< another copy of this user with these settings owns it and was asked to come to the front
        unavailable              ///< the check could not be made; run without it
    };

    /** @param name              identifies the application (one name per product)
        @param settingsFolder    the folder of the copy's settings; copies started with
                                 another one (another HOME or XDG_CONFIG_HOME) do not meet
        @param onRaiseRequested  called on the message thread, once for every later start
    */
    SingleInstance (const juce::String& name, const juce::File& settingsFolder,
                    std::function<void()> onRaiseRequested);

    /** Gives the name up. */
    ~SingleInstance();

    /** Claims the name, or asks its current owner to come to the front. Call once. */
    Result acquire();

    /** True when this class replaces the framework's own second-start check, which must
        then stay off (the framework's check here refuses the second start without ever
        telling the first one).
    */
    static bool replacesFrameworkCheck() noexcept;

private:
    void handleConnections();
    bool askOwnerToRaise (bool& ownerIsSameUser);

    juce::String scopedName;
    std::function<void()> onRaiseRequested;
    int listenFd = -1;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};

} // namespace skerrow::platform

#endif
