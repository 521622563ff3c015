/*
 * Times two separate costs of the kit: pushing audio blocks through a complete processor whose own
 * DSP is a single gain, and analysing a finished stereo capture. The first benchmark acts as a
 * host, setting the rate and block size, preparing the shell and then feeding it a continuous sine
 * while it keeps a scan running. The second needs no processor and hands synthetic channels
 * straight to the analysis.
 */
#include <benchmark/benchmark.h>

#include "kit/MorvelProcessor.h"

#include <cmath>

namespace
{

const morvel::ProductInfo& benchProduct()
{
    // Built on the first call and kept for the rest of the program, so the reference handed to
    // each shell stays valid.
    static const morvel::ProductInfo info = []
    {
        morvel::ProductInfo p;
        p.title = "BENCH";
        morvel::ParamSpec gain;
        gain.id = "gain";
        gain.name = "Gain";
        gain.unit = "dB";
        gain.minValue = -24.0f;
        gain.maxValue = 24.0f;
        p.params.push_back (gain);
        return p;
    }();

    return info;
}

/** The lightest product: one gain, so the figures are the shell's own cost. */
class GainShell : public morvel::MorvelProcessor
{
public:
    GainShell()
        : MorvelProcessor (benchProduct(), BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {}

    void prepareDsp (double, int) override {}

    void processChunk (double* left, double* right, int numChannels, int numSamples) override
    {
        // Index 0 is the gain, the one parameter benchProduct adds. Decibels become a factor once
        // per chunk: 0 dB gives 1, 24 dB about 15.8 and -24 dB about 0.063.
        const auto g = std::pow (10.0, rawValueOf (0) / 20.0);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= g;

            if (numChannels > 1)
                right[i] *= g;
        }
    }

    bool hasResponseCurve() override                    { return false; }
    double responseDbAt (double) override               { return 0.0; }
    std::vector<double> markerFrequencies() override    { return {}; }
    std::vector<morvel::ParamValue> settingsForTrack (const morvel::TrackAnalysis&) override   { return {}; }
};

// One block through the shell while a smart scan captures: chunking, meters, capture, scope rings.
void BM_KitShellBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    GainShell shell;
    // JUCE's prepareToPlay does not record the rate and block size in the base class; a host sets
    // them first, and so must this.
    shell.setRateAndBufferSizeDetails (48000.0, blockSize);
    shell.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;

    for (auto _ : state)
    {
        // Restart the scan whenever it fills, so every block is captured.
        if (shell.captureState.load() != 1 || shell.capturePos.load() >= shell.captureCapacity)
        {
            // The state goes back to 0 first so that the toggle begins a scan from rest.
            shell.captureState = 0;
            shell.toggleTwindleListening();
        }

        for (int i = 0; i < blockSize; ++i)
        {
            const auto v = (float) (0.3 * std::sin (phase));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, -v);
            // 0.05 radians a sample is about 382 Hz at 48 kHz. The phase carries over between
            // blocks, so the tone has no jumps.
            phase += 0.05;
        }

        shell.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    shell.stopTimer();
    // The inverted rate is time spent divided by seconds of audio: 1000 blocks of 512 are 10.67 s,
    // so 0.107 s of work reads as 0.01.
    state.counters["realtime_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / 48000.0,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_KitShellBlock)->Arg (32)->Arg (512);

// The smart scan's measurement of a full 6 s capture, once per scan on the message thread.
void BM_KitTrackAnalysis (benchmark::State& state)
{
    const int n = 6 * 48000;
    std::vector<float> left ((size_t) n), right ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        // The channels differ on purpose: both carry the low tone, 0.3 radians apart, and only the
        // left has the higher one near 5.3 kHz.
        left[(size_t) i] = (float) (0.3 * std::sin (0.05 * i) + 0.05 * std::sin (0.7 * i));
        right[(size_t) i] = (float) (0.3 * std::sin (0.05 * i + 0.3));
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (morvel::analyseTrack (left.data(), right.data(), n, 48000.0));

    state.SetLabel ("one 6 s capture");
}

BENCHMARK (BM_KitTrackAnalysis)->Unit (benchmark::kMillisecond);

} // namespace
