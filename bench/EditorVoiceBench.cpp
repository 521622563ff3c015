// What the open editor costs while a voice is heard: the real Processor is fed the
// sung phrase in real time (48 kHz, 256-sample blocks) from a thread of its own, as a
// device would, while the editor's own timers run on the message thread and every
// repaint they ask for is painted, as the window would paint it. The figure is the
// share of one core that the message thread spends: its timers and its painting.

#include <benchmark/benchmark.h>

#include "EditorBenchSupport.h"
#include "SungPhrase.h"
#include "core/Processor.h"
#include "editor/Editor.h"
#include "editor/StationTab.h"
#include "platform/PlatformFolders.h"

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <thread>

namespace
{

using namespace skerrow;

/** Plays the sung phrase into the Processor, looped, one block every block's worth of
    real time, and optionally turns a keyboard knob (CC 21) a few times a second.
*/
class RealTimeVoice
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    RealTimeVoice (Processor& p, bool turnKnob)
        : processor (p), phrase (bench::sungPhrase (sampleRate)), knob (turnKnob)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~RealTimeVoice()
    {
        running = false;
        thread.join();
    }

    /** CPU time of the audio thread so far. */
    double cpuMs()
    {
        clockid_t clock {};
        return pthread_getcpuclockid (thread.native_handle(), &clock) == 0 ? bench::cpuMs (clock) : 0.0;
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        const auto period = std::chrono::nanoseconds ((int64_t) (1.0e9 * blockSize / sampleRate));
        auto due = std::chrono::steady_clock::now();
        size_t pos = 0;
        int block = 0;

        while (running)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, phrase[(pos + (size_t) i) % phrase.size()]);

            pos = (pos + (size_t) blockSize) % phrase.size();

            // About twenty knob steps a second, up and down the range.
            if (knob && block % 10 == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, std::abs (block / 10 % 254 - 127)), 0);

            processor.processBlock (buffer, midi);
            midi.clear();
            ++block;

            due += period;
            std::this_thread::sleep_until (due);
        }
    }

    Processor& processor;
    const std::vector<float> phrase;
    const bool knob;
    std::atomic<bool> running { true };
    std::thread thread;
};

// One iteration is half a second of wall time with the editor open on one page (0 VOICE,
// 1 SAMPLER, 2 FX, 3 BOARD, 4 STATION) while the phrase is sung into it; run with
// --benchmark_min_time=6 for a figure over two passes of the phrase. On the BOARD page a
// keyboard knob turns as well, so that its monitor line is live; on the STATION page
// a deck records and a touch plate is held. message_core_percent is the message thread's
// CPU time over the wall time; audio_core_percent the audio thread's.
void BM_EditorVoiceHeard (benchmark::State& state)
{
    const int page = (int) state.range (0);
    static const char* const labels[] { "VOICE", "SAMPLER", "FX", "BOARD, a knob turning",
                                        "STATION, a deck recording, a plate held" };
    state.SetLabel (labels[page]);

    platform::setClientAreaAnimationOverride (1);

    {
        Processor processor;
        RealTimeVoice voice (processor, page == 3);
        ui::Editor editor (processor);
        editor.setTab (page);
        editor.setVisible (true);

        auto* painter = new bench::FramePainter (editor);
        editor.setCachedComponentImage (painter);   // the editor owns it from here

        if (page == 4)
        {
            auto& station = dynamic_cast<ui::StationTab&> (editor.getPage (4));
            station.decks[0]->recordClicked();
            station.plate3.press ({ 60.0f, 60.0f });
        }

        // First frame and warm-up: every cache is built and the voice is sounding.
        editor.repaint();
        bench::runMessagesFor (300);

        double messageMs = 0.0, audioMs = 0.0, wallMs = 0.0, pixels = 0.0;
        int frames = 0;

        for (auto _ : state)
        {
            const int framesBefore = painter->frames;
            const double pixelsBefore = painter->pixels;
            const double messageStart = bench::threadCpuMs();
            const double audioStart = voice.cpuMs();
            const double wallStart = juce::Time::getMillisecondCounterHiRes();

            bench::runMessagesFor (500);

            messageMs += bench::threadCpuMs() - messageStart;
            audioMs += voice.cpuMs() - audioStart;
            wallMs += juce::Time::getMillisecondCounterHiRes() - wallStart;
            frames += painter->frames - framesBefore;
            pixels += painter->pixels - pixelsBefore;
        }

        const double seconds = wallMs / 1000.0;
        state.counters["message_core_percent"] = messageMs / wallMs * 100.0;
        state.counters["audio_core_percent"] = audioMs / wallMs * 100.0;
        state.counters["frames_per_s"] = (double) frames / seconds;
        state.counters["kpixels_per_s"] = pixels / 1000.0 / seconds;

        if (page == 4)
            dynamic_cast<ui::StationTab&> (editor.getPage (4)).plate3.release();
    }

    platform::setClientAreaAnimationOverride (-1);
}

BENCHMARK (BM_EditorVoiceHeard)
    ->DenseRange (0, 4)
    ->ArgName ("page")
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);

} // namespace
