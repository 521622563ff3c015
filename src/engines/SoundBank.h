#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace skerrow
{

/** The synthesis engine a built-in sound uses. */
enum SoundEngineKind : int32_t
{
    engineOff    = 0,
    engineAnalog = 1,   // up to eight unison copies of two band-limited oscillators
    engineFm     = 2,   // two-operator sine FM plus an optional sine layer
    engineOrgan  = 3,   // seven sine drawbars
    enginePluck  = 4,   // delay-line string
    enginePiano  = 5,   // up to ten stretched partials on two detuned strings
    engine808    = 6    // sine with a falling pitch
};

/** One sound of the built-in synth. Times are in seconds, frequencies in Hz. */
struct SoundPreset
{
    SoundPreset (const char* presetName, const char* presetCategory, int32_t engineKind) noexcept
        : name (presetName), category (presetCategory), engine (engineKind) {}

    const char* name;
    const char* category;
    int32_t engine;

    int32_t waveform1 = 2;          // 0 sine, 1 triangle, 2 saw, 3 square, 4 pulse 25 %, 5 pulse 12.5 %, 6 noise
    int32_t waveform2 = 7;          // same numbers, 7 = no second oscillator
    float osc2Semitones = 0.0f;
    float osc2Cents = 0.0f;
    float osc2Level = 0.0f;
    int32_t unison = 1;
    float unisonCents = 0.0f;
    float fmRatio = 1.0f;
    float fmIndex = 0.0f;
    float modDecay = 0.5f;
    float cutoff = 18000.0f;
    float resonance = 0.0f;
    float filterEnvAmount = 0.0f;
    float keyTrack = 0.5f;
    float filterDecay = 0.3f;
    float attack = 0.005f;
    float decay = 0.3f;
    float sustain = 0.8f;
    float release = 0.2f;
    float vibratoRate = 5.5f;
    float vibratoDepth = 0.0f;
    float glide = 0.0f;
    bool mono = false;
    float drive = 0.0f;
    float level = 1.0f;
    float noiseLevel = 0.0f;
    float lfoRate = 0.0f;
    float lfoDepth = 0.0f;
    std::array<float, 7> drawbars {};   // harmonics 0.5, 1, 2, 3, 4, 6, 8
    float pianoBright = 1.0f;
    float pianoDecay = 1.0f;
    float pianoDetuneCents = 1.0f;
};

using SoundBank = std::vector<SoundPreset>;

/** The 100 built-in sounds, built once on first use and never changed. */
const SoundBank& getSoundBank();

/** The bank's names in bank order. */
const std::vector<const char*>& getSoundNames();

/** The number of built-in sounds (100). */
extern const int builtInSoundCount;

} // namespace skerrow
