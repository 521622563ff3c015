/*
 * Measures two costs of the sampler on generated noise: rendering blocks while a full set of
 * looping voices sounds, and turning a long WAV file into a sample map. The render benchmark
 * installs a hand-built map, starts its notes in an untimed block, then measures the steady blocks
 * that follow. The decode benchmark writes its own file before the timed loop and deletes it
 * afterwards.
 */
#include <benchmark/benchmark.h>

#include "ThreadClock.h"
#include "engines/SampleMap.h"
#include "engines/SkerrowSampler.h"

namespace
{

using namespace skerrow;
using skerrow::bench::threadCpuSeconds;

constexpr double sampleRate = 48000.0;

// The fixed seed gives every run the same noise, and the shared pointer lets both zones below play
// one buffer.
std::shared_ptr<juce::AudioBuffer<float>> stereoNoise (int frames)
{
    auto b = std::make_shared<juce::AudioBuffer<float>> (2, frames);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            b->setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    return b;
}

// 24 held notes on looping stereo zones (plain and crossfaded loops), the LFO on
// pitch so every sample recomputes the pitch ratio: the sampler's heaviest steady load.
void BM_SamplerTwentyFourVoices (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    SkerrowSampler sampler;
    sampler.prepare (sampleRate, blockSize);
    sampler.settings.lfoTarget = 1;
    sampler.settings.lfoDepth = 0.2f;
    sampler.settings.cutoff = 6000.0f;

    auto buffer = stereoNoise (441000);
    auto map = std::make_unique<SampleMap>();

    for (int i = 0; i < 2; ++i)
    {
        LoadedZone z;
        z.zone.file = "/bench.wav";
        z.zone.mode = i == 0 ? zoneCrossfadeLoop : zoneLoop;
        // The notes start at key 40, so with 24 voices keys 40 to 51 play the crossfaded zone and
        // 52 to 63 the plain one, twelve each.
        z.zone.lowKey = i == 0 ? 0 : 52;
        z.zone.highKey = i == 0 ? 51 : 127;
        z.zone.loopStart = 1000;
        z.zone.loopEnd = 20000;
        z.zone.crossfade = 2000;
        z.zone.pan = 0.3f;
        z.buffer = buffer;
        z.fileSampleRate = 44100.0;
        limitZoneToFile (z.zone, buffer->getNumSamples());
        map->zones.push_back (z);
    }

    sampler.installSampleMap (std::move (map));

    juce::AudioBuffer<float> out (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < SkerrowSampler::numVoices; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), 0);

    out.clear();
    sampler.renderBlock (out, midi, blockSize);
    // The note-ons have been delivered; left in the buffer, they would strike again in every timed
    // block.
    midi.clear();

    double worst = 0.0;

    for (auto _ : state)
    {
        out.clear();
        // Thread CPU time leaves out the spells when the scheduler runs something else, which
        // would otherwise swamp the maximum.
        const double start = threadCpuSeconds();
        sampler.renderBlock (out, midi, blockSize);
        const double seconds = threadCpuSeconds() - start;
        worst = std::max (worst, seconds);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    int active = 0;
    for (int i = 0; i < sampler.getNumVoices(); ++i)
        active += sampler.getVoice (i)->isVoiceActive() ? 1 : 0;

    // Voices that had fallen silent would make the load lighter than the benchmark claims.
    if (active != SkerrowSampler::numVoices)
        state.SkipWithError ("not every voice was playing");

    state.counters["realtime_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // At 128 frames the budget is 2.67 ms, so a slowest block of 0.267 ms reports 0.1.
    state.counters["worst_block_of_budget"] = worst / (blockSize / sampleRate);
}

BENCHMARK (BM_SamplerTwentyFourVoices)->Arg (32)->Arg (128);

// Decoding one minute of 24-bit stereo at 48 kHz, the longest a zone file may give.
void BM_SampleMapDecodeSixtySeconds (benchmark::State& state)
{
    const auto file = juce::File::createTempFile (".wav");
    {
        // The writer lives only in this scope: its destruction completes and closes the file
        // before anything decodes it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file),
                                                                              sampleRate, 2, 24, {}, 0));
        auto noise = stereoNoise (48000);

        for (int second = 0; second < 60; ++second)
            writer->writeFromAudioSampleBuffer (*noise, 0, noise->getNumSamples());
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    Zone zone;
    zone.file = file.getFullPathName();

    for (auto _ : state)
    {
        auto map = buildSampleMap ({ zone }, nullptr, formats);

        if (map->zones[0].buffer == nullptr || map->zones[0].buffer->getNumSamples() != 60 * 48000)
            state.SkipWithError ("the file did not decode");

        benchmark::DoNotOptimize (map.get());
    }

    file.deleteFile();
}

BENCHMARK (BM_SampleMapDecodeSixtySeconds)->Unit (benchmark::kMillisecond);

} // namespace
