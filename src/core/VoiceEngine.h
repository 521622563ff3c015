#pragma once

#include "core/MidiEvent.h"

#include <atomic>

namespace skerrow
{

/** Turns a voice into MIDI. (Placeholder: produces no events yet.) */
class VoiceEngine
{
public:
    void prepare (double sampleRate) noexcept   { rate = sampleRate; }
    void reset() noexcept                       {}
    void process (const float*, int, MidiEventQueue&) noexcept {}

    /** Ends every held melody and resonance note at the given offset. */
    void allNotesOff (int, MidiEventQueue&) noexcept {}

    std::atomic<int> captureMode { -1 };

private:
    double rate = 48000.0;
};

} // namespace skerrow
