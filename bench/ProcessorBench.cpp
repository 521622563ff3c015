#include <benchmark/benchmark.h>

#include <algorithm>

#include "SungPhrase.h"
#include "ThreadClock.h"
#include "core/Parameters.h"
#include "core/Processor.h"

namespace
{

/** Times one processBlock by this thread's CPU time, keeping the slowest. */
struct WorstBlock
{
    void process (skerrow::Processor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        const double start = skerrow::bench::threadCpuSeconds();
        processor.processBlock (buffer, midi);
        seconds = std::max (seconds, skerrow::bench::threadCpuSeconds() - start);
    }

    double seconds = 0.0;
};

/** The share of one core, and the slowest block as a share of its own budget. */
void reportRealtime (benchmark::State& state, int blockSize, const WorstBlock& worst)
{
    state.counters["realtime_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / 48000.0,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_block_of_budget"] = worst.seconds / (blockSize / 48000.0);
}

// Silence through the whole Processor: the floor every other figure sits on.
void BM_ProcessorSilentBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    skerrow::Processor processor;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    WorstBlock worst;

    for (auto _ : state)
    {
        buffer.clear();
        worst.process (processor, buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtime (state, blockSize, worst);
}

BENCHMARK (BM_ProcessorSilentBlock)->Arg (64)->Arg (128)->Arg (512);

// A sung line with host notes, controllers, chord-pad messages, the voice echo,
// both instruments and a recording take: the whole block path at work.
void BM_ProcessorBusyBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    skerrow::Processor processor;
    processor.prepareToPlay (48000.0, blockSize);
    skerrow::setParameterPlain (processor.parameters, "source", 2.0f);
    skerrow::setParameterPlain (processor.parameters, "voice", 40.0f);
    processor.setTakeRecording (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::vector<skerrow::TakeEvent> take;
    take.reserve (skerrow::Processor::takeFifoSize);

    double phase = 0.0;
    int block = 0;
    WorstBlock worst;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto s = 0.3f * (float) std::sin (phase);
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, 0.5f * s);
            phase += juce::MathConstants<double>::twoPi * 220.0 / 48000.0;
        }

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block % 12), blockSize - 1);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, block % 128), blockSize / 2);
        processor.pushUiMidi (0x90, 64, 90);
        processor.pushUiMidi (0x80, 64, 0);

        worst.process (processor, buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        if (++block % 64 == 0)
        {
            state.PauseTiming();
            take.clear();
            processor.drainTake (take);
            state.ResumeTiming();
        }
    }

    reportRealtime (state, blockSize, worst);
}

BENCHMARK (BM_ProcessorBusyBlock)->Arg (32)->Arg (64)->Arg (128)->Arg (512);

// The whole processBlock on a sung phrase played in a loop, the real voice
// engine making its notes and the real synth playing them ("Tovel Synth" at
// its default level), the voice echo off; with the second argument 1 the synth
// plays through all ten effects.
void BM_ProcessorSungPhrase (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const bool withRack = state.range (1) != 0;
    const auto phrase = skerrow::bench::sungPhrase (48000.0);

    skerrow::Processor processor;
    processor.prepareToPlay (48000.0, blockSize);

    for (int i = 0; i < skerrow::numFxKinds && withRack; ++i)
        skerrow::setParameterPlain (processor.parameters, "fxOn" + juce::String (i), 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    size_t position = 0;
    WorstBlock worst;

    for (auto _ : state)
    {
        if (position + (size_t) blockSize > phrase.size())
            position = 0;

        buffer.copyFrom (0, 0, phrase.data() + position, blockSize);
        buffer.copyFrom (1, 0, phrase.data() + position, blockSize);
        midi.clear();
        worst.process (processor, buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position += (size_t) blockSize;
    }

    reportRealtime (state, blockSize, worst);
}

BENCHMARK (BM_ProcessorSungPhrase)->ArgNames ({ "block", "rack" })
    ->Args ({ 64, 0 })->Args ({ 128, 0 })->Args ({ 512, 0 })
    ->Args ({ 32, 1 })->Args ({ 64, 1 })->Args ({ 128, 1 });

} // namespace
