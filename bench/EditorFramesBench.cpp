// What an open, idle editor costs: the editor's own timers run for real (12 Hz frame,
// 30 Hz VOICE page, the scope's refresh), and every repaint they ask for is painted
// into one whole-editor image, as the window would paint it.

#include <benchmark/benchmark.h>

#include "EditorBenchSupport.h"
#include "core/Processor.h"
#include "editor/Editor.h"
#include "platform/PlatformFolders.h"

namespace
{

using namespace skerrow;
using bench::FramePainter;
using bench::processCpuMs;
using bench::runMessagesFor;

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
