#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace skerrow
{

/** The sound maker's kinds; their display names are soundMakerKindName's. */
enum SoundMakerKind : int32_t
{
    soundTone = 0,
    soundKick = 1,
    soundSnare = 2,
    soundHat = 3,
    soundPluck = 4,
    soundBell = 5,
    soundPad = 6,
    soundTapeHiss = 7
};

constexpr int numSoundMakerKinds = 8;

/** The settings of one made sound. Out-of-range and non-finite values are
    limited when the sound is rendered, not here.
*/
struct SoundMakerParams
{
    int32_t kind = soundTone;   // a SoundMakerKind
    double pitch = 440.0;       // Hz, used within 20..8000 (Kick, Snare, Hat and Tape Hiss ignore it)
    double length = 1.0;        // seconds, used within 0.05..8
    float bright = 0.5f;        // 0..1
    float drive = 0.0f;         // 0..1
    float tape = 0.0f;          // 0..1
    uint32_t seed = 1;          // seeds every random value except Tape Hiss's own
};

/** "Tone", "Kick", "Snare", "Hat", "Pluck", "Bell", "Pad" or "Tape Hiss"; the kind is clamped to 0..7. */
juce::String soundMakerKindName (int kind);

/** Renders a one-shot: two channels of sampleRate x length samples (at least one),
    synthesised, driven, taped, faded and normalised to a peak of 0.891 unless silent.
    The same settings always give the same samples. Message thread; allocates.
*/
juce::AudioBuffer<float> makeSound (const SoundMakerParams& params, double sampleRate);

/** The kind's name, with " <pitch>Hz" for the pitched kinds Tone, Pluck, Bell and Pad
    (the pitch with up to six significant digits: "Tone 369Hz", "Bell 261.626Hz").
*/
juce::String soundDisplayName (const SoundMakerParams& params);

} // namespace skerrow
