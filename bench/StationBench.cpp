#include <benchmark/benchmark.h>

#include "ThreadClock.h"
#include "engines/StationAudio.h"

#include <chrono>

namespace
{

using skerrow::bench::threadCpuSeconds;

// The station at its busiest: the plate held, a preview playing, deck 0
// recording and the two taped decks playing back full takes.
void BM_StationBusy (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    const int blockSize = (int) state.range (0);

    skerrow::StationAudio station;
    station.prepare (rate);
    station.plate.active = 1.0f;
    station.plate.staticAmount = 0.5f;
    station.plate.feedback = 0.6f;

    juce::Random random (9);
    juce::AudioBuffer<float> sound (2, station.preview.getCapacity());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < sound.getNumSamples(); ++i)
            sound.setSample (c, i, 0.2f * (random.nextFloat() - 0.5f));

    for (int d : { 1, 2 })
    {
        auto& deck = station.decks[(size_t) d];
        for (int c = 0; c < 2; ++c)
            deck.recording.copyFrom (c, 0, sound, c, 0, sound.getNumSamples());

        deck.length = sound.getNumSamples();
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    // Worst block by the wall clock (what a deadline sees, including the times the
    // machine took the core away) and by this thread's CPU time (the work itself).
    double worst = 0.0, worstCpu = 0.0;

    for (auto _ : state)
    {
        // Keep everything busy: restart what has finished. Loading the preview is
        // the page's work on the message thread, so it is left out of the timing.
        if (station.preview.state.load() == skerrow::PreviewPlayer::idle)
        {
            state.PauseTiming();
            station.preview.load (sound);
            state.ResumeTiming();
        }

        for (int d = 0; d < 3; ++d)
            if (station.decks[(size_t) d].state.load() == skerrow::TapeDeck::stateIdle)
                station.decks[(size_t) d].command = d == 0 ? skerrow::TapeDeck::rec : skerrow::TapeDeck::play;

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.01f, blockSize);

        const auto start = std::chrono::steady_clock::now();
        const auto startCpu = threadCpuSeconds();
        station.process (buffer, blockSize);
        worstCpu = std::max (worstCpu, threadCpuSeconds() - startCpu);
        worst = std::max (worst, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double budget = blockSize / rate;
    state.counters["core_share"] = benchmark::Counter ((double) state.iterations() * budget,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_block_share"] = worst / budget;
    state.counters["worst_block_cpu_share"] = worstCpu / budget;
}

BENCHMARK (BM_StationBusy)->Arg (32)->Arg (256);

} // namespace
