#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engines/SynthEngine.h"

namespace
{

using namespace skerrow;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

SoundPreset bankSound (const char* name)
{
    for (const auto& p : getSoundBank())
        if (std::string (p.name) == name)
            return p;

    return getSoundBank()[1];
}

/** The heaviest analog voice: eight unison copies of two saws, with breath noise,
    the filter swept by envelope and LFO, and drive.
*/
SoundPreset worstAnalog()
{
    SoundPreset p ("Bench Analog", "", engineAnalog);
    p.waveform1 = 2;
    p.waveform2 = 3;
    p.osc2Level = 0.8f;
    p.osc2Cents = 7.0f;
    p.unison = 8;
    p.unisonCents = 40.0f;
    p.cutoff = 2000.0f;
    p.resonance = 0.4f;
    p.filterEnvAmount = 3000.0f;
    p.lfoRate = 0.5f;
    p.lfoDepth = 1.0f;
    p.vibratoDepth = 0.1f;
    p.noiseLevel = 0.05f;
    p.drive = 1.5f;
    return p;
}

SoundPreset presetFor (int engine)
{
    SoundPreset p = engine == engineAnalog ? worstAnalog()
                  : engine == engineFm     ? bankSound ("Electric Piano")
                  : engine == engineOrgan  ? bankSound ("Church Organ")
                  : engine == enginePluck  ? bankSound ("Guitar Pluck")
                  : engine == enginePiano  ? bankSound ("Grand Piano")
                  :                          bankSound ("808 Growl");

    // Hold every voice at full work for the whole run (piano and pluck hold by themselves).
    if (engine != enginePiano && engine != enginePluck)
        p.sustain = 1.0f;

    p.mono = false;
    return p;
}

// Twelve sounding voices of one engine; the result is the fraction of one core's
// real time the synth needs at 48 kHz.
void BM_SynthTwelveVoices (benchmark::State& state)
{
    const auto preset = presetFor ((int) state.range (0));
    state.SetLabel (preset.name);

    SynthEngine engine;
    engine.prepare (sampleRate);
    engine.a4 = 440.0f;

    std::vector<float> out ((size_t) blockSize, 0.0f);
    MidiEventQueue notes, none;

    for (int i = 0; i < SynthEngine::numVoices; ++i)
        notes.push (i, 0x90, 48 + 2 * i, 100);

    const int blocksPerRestart = (int) (2.0 * sampleRate / blockSize);
    int block = 0;

    for (auto _ : state)
    {
        // Re-strike every two seconds of audio so decaying voices never thin out.
        const bool restart = block++ % blocksPerRestart == 0;
        engine.renderWithPreset (restart ? notes : none, out.data(), blockSize, preset);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }

    state.counters["realtime_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_SynthTwelveVoices)->DenseRange (engineAnalog, engine808);

} // namespace
