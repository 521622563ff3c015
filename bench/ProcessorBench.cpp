#include <benchmark/benchmark.h>

#include "core/Processor.h"

namespace
{

// Silence through the whole Processor: the floor every other figure sits on.
void BM_ProcessorSilentBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    skerrow::Processor processor;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / 48000.0,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_ProcessorSilentBlock)->Arg (64)->Arg (128)->Arg (512);

} // namespace
