#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace juce
{
// JUCE's own single-step dispatcher; the modal run loops are compiled out here.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace skerrow::test
{

/** A left-button mouse event on a component at a point of its own. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, 1, false);
}

/** Dispatches every message already posted (and those they post), then returns. */
inline void runPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Dispatches messages, sleeping between them, until the condition holds or the time is up. */
template <typename Condition>
bool runMessagesUntil (Condition&& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

/** Dispatches messages for a while, for work that arrives from outside (window events). */
inline void runMessagesFor (int milliseconds)
{
    runMessagesUntil ([] { return false; }, milliseconds);
}

/** True when there is a display to put windows on. JUCE ends the whole process on
    a window or dialog it cannot create, so a test that opens one starts with
    SKERROW_SKIP_WITHOUT_DISPLAY().
*/
inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

#define SKERROW_SKIP_WITHOUT_DISPLAY() \
    if (! ::skerrow::test::hasDisplay()) \
        GTEST_SKIP() << "needs a display to open a window on"

/** JUCE installs its forgiving X error handler only in standalone applications; in
    the test program Xlib's default handler would end the process on the harmless
    errors a desktop without a window manager reports. Call before adding a window.
    Nothing to do on Windows.
*/
inline void tolerateXErrors()
{
   #if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    static const bool installed = []
    {
        if (auto* lib = dlopen ("libX11.so.6", RTLD_NOW))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (lib, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });

        return true;
    }();

    juce::ignoreUnused (installed);
   #endif
}

/** Counts the change gestures and value changes of one parameter. */
struct GestureCounter  : public juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p)  { parameter.addListener (this); }
    ~GestureCounter() override                                                   { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override       { ++values; }
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
            ++begins;
        else
            ++ends;
    }

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> begins { 0 }, ends { 0 }, values { 0 };
};

} // namespace skerrow::test
