#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/MidiEvent.h"
#include "engines/SoundBank.h"
#include "engines/SynthVoice.h"

namespace skerrow
{

/** The shared table of 4097 sine values over one cycle; the last repeats the first. */
const std::array<float, 4097>& sineTable();

//==============================================================================
/** The built-in polyphonic synth: twelve voices playing the selected sound of
    the bank and three fixed drums on MIDI channel 10, rendered to mono with
    every event applied at its own sample offset.

    A plain class owned by value: prepare on the message thread, then render on
    the audio thread, which never allocates, locks or blocks.
*/
class SynthEngine
{
public:
    static constexpr int numVoices = 12;
    static constexpr int numDrums = 3;

    SynthEngine() noexcept = default;

    /** Sizes every buffer for the rate and stops every voice and drum. */
    void prepare (double newSampleRate);

    /** Stops every voice and drum, centres the bends and restarts the noise and LFO. */
    void reset() noexcept;

    /** Adds the block's synth and drum signal to out (the caller clears it). The sound
        is the bank entry at soundIndex, clamped to the bank.
    */
    void render (const MidiEventQueue& events, float* out, int numSamples) noexcept;

    /** As render, but plays the given sound instead of a bank entry. */
    void renderWithPreset (const MidiEventQueue& events, float* out, int numSamples,
                           const SoundPreset& preset) noexcept;

    /** Applies one event at once (events at or beyond the end of a block). */
    void handleMidiEvent (MidiEvent event, const SoundPreset& preset) noexcept;

    /** The next value of the shared noise generator, uniform in -1..1. */
    float nextNoise() noexcept;

    const SynthVoice& getVoice (int index) const noexcept;
    const DrumVoice& getDrum (int index) const noexcept;

    /** Index into the sound bank; written by the Processor every block. */
    int soundIndex = 1;
    /** Frequency of MIDI note 69 in Hz. */
    float a4 = 432.0f;
    /** Pitch-bend range in semitones. */
    float bendRange = 2.0f;

private:
    void startVoice (SynthVoice& voice, int note, int channel, float velocity, const SoundPreset& preset) noexcept;
    float renderVoice (SynthVoice& voice, const SoundPreset& preset) noexcept;
    float renderDrum (DrumVoice& drum) noexcept;
    void noteOn (int note, int channel, int velocity, const SoundPreset& preset) noexcept;

    std::array<SynthVoice, numVoices> voices;
    std::array<DrumVoice, numDrums> drums;
    std::array<double, 16> bend {};
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;
    uint32_t startCounter = 0;
    uint32_t noiseSeed = 0x1234567u;

    const float* sine = sineTable().data();
    double blockLog2A4OverC = 0.0;
    double blockDriveNorm = 1.0;
    double lfoGain = 1.0;
};

//==============================================================================

/** Table sine of a phase in cycles, linearly interpolated; any phase is safe. */
float sineLookup (double phase) noexcept;

/** The polynomial band-limiting correction for a step at phase 0. */
double polyBlep (double t, double dt) noexcept;

/** One sample of a waveform (0 sine, 1 triangle, 2 saw, 3-5 pulse, 6 noise) at a phase
    in cycles with an increment of dt cycles per sample; other numbers give 0.
*/
double oscillatorSample (SynthEngine& engine, int waveform, double phase, double dt) noexcept;

} // namespace skerrow
