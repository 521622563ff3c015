#pragma once

#include "core/MidiEvent.h"
#include "core/VoiceSettings.h"

#include <atomic>

namespace skerrow
{

/** Turns a voice into MIDI. (Placeholder with the final public names: produces no events yet.) */
class VoiceEngine  : public VoiceSettings
{
public:
    void prepare (double sampleRate) noexcept   { rate = sampleRate; reset(); }
    void reset() noexcept                       {}
    void process (const float*, int, MidiEventQueue&) noexcept {}

    /** Ends every held melody and resonance note at the given offset. */
    void allNotesOff (int, MidiEventQueue&) noexcept {}

    // Published values, written by the audio thread and polled by the editor.
    std::atomic<float> pitchHz { 0.0f }, noteFloat { 0.0f }, bendSemitones { 0.0f };
    std::atomic<float> padX { 0.5f }, padY { 0.5f };
    std::atomic<int32_t> currentNote { -1 }, keyRoot { -1 };
    std::atomic<bool> voiced { false }, keyMinor { false };
    std::atomic<float> keyConfidence { 0.0f };
    std::array<std::atomic<float>, 5> vowelWeights {};
    std::array<std::atomic<uint32_t>, 4> heldNotes {};

    // Capture exchange with the TASTE TEST.
    std::atomic<int32_t> captureMode { -1 };
    std::atomic<float> captureA { 0.0f }, captureB { 0.0f };
    std::atomic<int32_t> captureCount { 0 };

    // TWINDLE statistics: 0 off, 1 collecting, 2 freeze requested, 3 frozen.
    std::atomic<int32_t> statsState { 0 };
    std::array<int32_t, 100> voicedLevels {};       // 1 dB bins from -100 dB
    std::array<int32_t, 100> unvoicedLevels {};
    std::array<int32_t, 60> pitchDeviations {};     // 2-cent bins of the voice around the held note
    int32_t noteChanges = 0;
    std::atomic<int32_t> voicedFrames { 0 };
    std::atomic<double> hopSeconds { 0.0058 };

    /** The sounding beatbox note, -1 for none. Audio thread only. */
    int32_t beatboxNote = -1;

private:
    double rate = 48000.0;
};

} // namespace skerrow
