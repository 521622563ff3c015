// What an open, idle editor costs: the editor's own timers run for real (12 Hz frame,
// 30 Hz VOICE page, the scope's refresh), and every repaint they ask for is painted
// into one whole-editor image, as the window would paint it.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Processor.h"
#include "editor/Editor.h"
#include "platform/PlatformFolders.h"

#include <ctime>

namespace juce
{
// JUCE's single-step dispatcher; the modal run loops are compiled out here.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

using namespace skerrow;

double processCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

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
void runMessagesFor (int milliseconds)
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

// One iteration is one second of wall time with the editor open on one page (range 0:
// 0 VOICE, 1 SAMPLER, 2 FX, 3 BOARD, 4 STATION) and the desktop's animation on or off
// (range 1). core_percent is the process's CPU time over that second.
void BM_EditorIdleSecond (benchmark::State& state)
{
    const int page = (int) state.range (0);
    const bool animate = state.range (1) != 0;
    static const char* const names[] { "VOICE", "SAMPLER", "FX", "BOARD", "STATION" };
    state.SetLabel ((juce::String (names[page]) + (animate ? ", animation on" : ", animation off")).toStdString());

    platform::setClientAreaAnimationOverride (animate ? 1 : 0);

    {
        Processor processor;
        ui::Editor editor (processor);
        editor.setTab (page);
        editor.setVisible (true);

        auto* painter = new FramePainter (editor);
        editor.setCachedComponentImage (painter);   // the editor owns it from here

        // First frame and warm-up: every cache is built before the measured seconds.
        editor.repaint();
        runMessagesFor (300);

        double cpuMs = 0.0, wallMs = 0.0;
        int frames = 0;
        double pixels = 0.0;

        for (auto _ : state)
        {
            const int framesBefore = painter->frames;
            const double pixelsBefore = painter->pixels;
            const double cpuStart = processCpuMs();
            const double wallStart = juce::Time::getMillisecondCounterHiRes();

            runMessagesFor (1000);

            cpuMs += processCpuMs() - cpuStart;
            wallMs += juce::Time::getMillisecondCounterHiRes() - wallStart;
            frames += painter->frames - framesBefore;
            pixels += painter->pixels - pixelsBefore;
        }

        const double seconds = wallMs / 1000.0;
        state.counters["cpu_ms_per_s"] = cpuMs / seconds;
        state.counters["core_percent"] = cpuMs / wallMs * 100.0;
        state.counters["frames_per_s"] = (double) frames / seconds;
        state.counters["kpixels_per_s"] = pixels / 1000.0 / seconds;
    }

    platform::setClientAreaAnimationOverride (-1);
}

BENCHMARK (BM_EditorIdleSecond)
    ->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 1, 0 } })
    ->ArgNames ({ "page", "animate" })
    ->Iterations (2)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);

} // namespace
