#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

#include "engines/FxRack.h"

namespace
{

constexpr double rate = 48000.0;

/** A second of two detuned saws, the kind of mix the rack is fed. */
juce::AudioBuffer<float> instrumentMix()
{
    juce::AudioBuffer<float> mix (2, (int) rate);

    for (int i = 0; i < mix.getNumSamples(); ++i)
    {
        const auto saw = [i] (double hz) { const double p = hz * i / rate; return (float) (2.0 * (p - std::floor (p)) - 1.0); };
        mix.setSample (0, i, 0.2f * saw (220.0) + 0.1f * saw (331.0));
        mix.setSample (1, i, 0.2f * saw (221.5) + 0.1f * saw (329.0));
    }

    return mix;
}

/** Runs the rack over the mix in blocks and reports the share of one core that real
    time needs, and the heaviest block as a share of its own time budget.

    The convolution's tail runs in partitions of several blocks, so block costs
    repeat with the partition's period. worst_block_share is the largest median
    cost of any block position in that period (robust against the scheduler on a
    busy machine); max_block_share is the single slowest block seen.
*/
void runRack (benchmark::State& state, const skerrow::FxSettings& settings,
              const juce::File& impulseResponse = {})
{
    const juce::ScopedNoDenormals noDenormals;   // as on the audio thread
    const int blockSize = (int) state.range (0);
    const auto source = instrumentMix();

    skerrow::FxRack rack;

    // A response loaded before prepare is built by it, so the first block runs it.
    if (impulseResponse != juce::File() && ! rack.loadImpulseResponse (impulseResponse))
        state.SkipWithError ("the impulse response did not load");

    rack.prepare (rate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;

    const int period = juce::jmax (1, 2 * skerrow::FxRack::convolutionHeadSize / blockSize);
    std::vector<std::vector<double>> costs ((size_t) period);
    size_t count = 0;

    for (auto& c : costs)
        c.reserve (1 << 13);

    for (auto _ : state)
    {
        if (position + blockSize > source.getNumSamples())
            position = 0;

        block.copyFrom (0, 0, source, 0, position, blockSize);
        block.copyFrom (1, 0, source, 1, position, blockSize);

        const auto start = std::chrono::steady_clock::now();
        rack.process (block, blockSize, settings);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

        auto& phase = costs[count++ % (size_t) period];

        if (phase.size() < phase.capacity())
            phase.push_back (took.count());

        benchmark::DoNotOptimize (block.getReadPointer (0));
        position += blockSize;
    }

    const double budget = blockSize / rate;
    double worstMedian = 0.0, slowest = 0.0;

    for (auto& phase : costs)
    {
        if (phase.empty())
            continue;

        std::sort (phase.begin(), phase.end());
        worstMedian = std::max (worstMedian, phase[phase.size() / 2]);
        slowest = std::max (slowest, phase.back());
    }

    state.counters["realtime_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_block_share"] = worstMedian / budget;
    state.counters["max_block_share"] = slowest / budget;
}

// Every module on, at the parameters' defaults plus an audible tape and EQ.
void BM_FxRackAllModules (benchmark::State& state)
{
    skerrow::FxSettings s;

    for (auto& on : s.fxOn)
        on = true;

    s.fxGain = -3.0f;
    s.eqLow = 4.0f;
    s.eqHigh = -3.0f;
    runRack (state, s);
}

BENCHMARK (BM_FxRackAllModules)->Arg (32)->Arg (64)->Arg (128);

// The convolution with its built-in 1.8 s room alone: the rack's heaviest module.
void BM_FxRackConvolution (benchmark::State& state)
{
    skerrow::FxSettings s;
    s.fxOn[(int) skerrow::FxKind::convolution] = true;
    s.convMix = 0.5f;
    runRack (state, s);
}

BENCHMARK (BM_FxRackConvolution)->Arg (32)->Arg (64)->Arg (128);

// The convolution with a user's 20 s response, which the rack cuts to 10 s.
void BM_FxRackConvolutionLongResponse (benchmark::State& state)
{
    const juce::TemporaryFile file (".wav");
    {
        juce::AudioBuffer<float> ir (2, (int) (20.0 * rate));
        juce::Random random (4);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < ir.getNumSamples(); ++i)
                ir.setSample (ch, i, std::exp (-0.2f * (float) i / (float) rate) * (2.0f * random.nextFloat() - 1.0f));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.getFile().createOutputStream().release(),
                                                                              rate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
    }

    skerrow::FxSettings s;
    s.fxOn[(int) skerrow::FxKind::convolution] = true;
    s.convMix = 0.5f;
    runRack (state, s, file.getFile());
}

BENCHMARK (BM_FxRackConvolutionLongResponse)->Arg (64)->Arg (256);

} // namespace
