#pragma once

// What the editor benchmarks share: a stand-in for the window that paints every
// repaint the editor asks for, the message loop run for a while, and CPU clocks.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <ctime>

namespace juce
{
// JUCE's single-step dispatcher; the modal run loops are compiled out here.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace skerrow::bench
{

/** CPU time in milliseconds of the whole process, or of the calling thread only. */
inline double cpuMs (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

inline double processCpuMs()    { return cpuMs (CLOCK_PROCESS_CPUTIME_ID); }
inline double threadCpuMs()     { return cpuMs (CLOCK_THREAD_CPUTIME_ID); }

/** Stands in for the window: collects every repaint that reaches the editor and, one
    message-loop turn later, paints the collected region of the whole editor into one
    image, clipped to that region, as the desktop peer does.
*/
class FramePainter  : public juce::CachedComponentImage,
                      private juce::AsyncUpdater
{
public:
    explicit FramePainter (juce::Component& c)
        : owner (c),
          frame (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType())
    {
    }

    // The editor is the top component, so its own paint never goes through here.
    void paint (juce::Graphics&) override {}
    void releaseResources() override {}

    bool invalidateAll() override
    {
        return invalidate (owner.getLocalBounds());
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        const auto clipped = area.getIntersection (owner.getLocalBounds());

        if (! clipped.isEmpty())
        {
            dirty.add (clipped);
            triggerAsyncUpdate();
        }

        return true;
    }

    void paintPending()
    {
        if (dirty.isEmpty())
            return;

        const auto region = dirty;
        dirty.clear();

        for (const auto& r : region)
            frame.clear (r);

        auto context = owner.getLookAndFeel().createGraphicsContext (frame, {}, region);
        juce::Graphics g (*context);
        owner.paintEntireComponent (g, true);

        ++frames;

        for (const auto& r : region)
            pixels += (double) r.getWidth() * (double) r.getHeight();
    }

    int frames = 0;
    double pixels = 0.0;

private:
    void handleAsyncUpdate() override    { paintPending(); }

    juce::Component& owner;
    juce::Image frame;
    juce::RectangleList<int> dirty;
};

/** Runs the message loop for a while, sleeping while there is nothing to do, so that
    the loop itself costs next to nothing.
*/
inline void runMessagesFor (int milliseconds)
{
    struct Alarm  : public juce::Timer
    {
        void timerCallback() override   { rang = true; stopTimer(); }
        bool rang = false;
    };

    Alarm alarm;
    alarm.startTimer (milliseconds);

    while (! alarm.rang)
        juce::dispatchNextMessageOnSystemQueue (false);
}

} // namespace skerrow::bench
