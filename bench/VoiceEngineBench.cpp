#include <benchmark/benchmark.h>

#include "SungPhrase.h"
#include "core/VoiceEngine.h"

namespace
{

// The voice engine alone, every setting at its default, over a sung phrase
// played in a loop; the counter is the share of one core that real time needs.
void BM_VoiceEngineSungPhrase (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const double rate = 48000.0;
    const auto phrase = skerrow::bench::sungPhrase (rate);

    skerrow::VoiceEngine engine;
    engine.prepare (rate);
    engine.chordOn = state.range (1) != 0;
    engine.resOn = state.range (1) != 0;
    engine.vowelOn = state.range (1) != 0;

    skerrow::MidiEventQueue queue;
    size_t position = 0;

    for (auto _ : state)
    {
        if (position + (size_t) blockSize > phrase.size())
            position = 0;

        queue.clear();
        engine.process (phrase.data() + position, blockSize, queue);
        benchmark::DoNotOptimize (queue.size());
        position += (size_t) blockSize;
    }

    state.counters["realtime_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_VoiceEngineSungPhrase)->ArgNames ({ "block", "chords" })
    ->Args ({ 64, 0 })->Args ({ 128, 0 })->Args ({ 512, 0 })->Args ({ 512, 1 });

} // namespace
