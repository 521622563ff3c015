#pragma once

#include "core/VoiceEngine.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace skerrow::test
{

/** One event of a run, with its offset counted from the start of the signal. */
struct TimedEvent
{
    int64_t sample;
    int status, data1, data2;

    int type() const noexcept       { return status & 0xf0; }
    int channel() const noexcept    { return status & 0x0f; }
    bool isNoteOn() const noexcept  { return type() == 0x90 && data2 > 0; }
    bool isNoteOff() const noexcept { return type() == 0x80 || (type() == 0x90 && data2 == 0); }
    bool isBend() const noexcept    { return type() == 0xE0; }
    int bendValue() const noexcept  { return data1 | (data2 << 7); }
};

/** The published values as they stood at the end of one block. */
struct BlockReading
{
    int64_t endSample;          // one past the block's last sample
    bool voiced;
    float pitchHz, noteFloat, bendSemitones, padX, padY;
    int currentNote;
};

struct EngineRun
{
    std::vector<TimedEvent> events;
    std::vector<BlockReading> readings;

    std::vector<TimedEvent> noteOns() const;
};

/** Which (channel, note) pairs sound; flags a note-off for a note that doesn't
    sound and a note-on for one that does, so that every note-on must have
    exactly one note-off of its own.
*/
struct NoteLedger
{
    std::set<std::pair<int, int>> sounding;
    std::vector<std::string> problems;

    void add (const TimedEvent& e);
    void add (const std::vector<TimedEvent>& events);

    /** The events of one block that started at the given sample. */
    void add (const MidiEventQueue& queue, int64_t start);
};

/** True when the engine's published bitmap holds no sounding note. */
bool noNoteHeld (const VoiceEngine& engine);

/** Called before each block with the block's first sample; may change settings. */
using BlockHook = std::function<void (int64_t startSample, VoiceEngine& engine)>;

/** Runs the real engine over the signal in blocks of blockSize samples. */
EngineRun runEngine (VoiceEngine& engine, const std::vector<float>& signal, int blockSize, const BlockHook& hook = {});

/** Input samples per analysis frame at the given sample rate: 128 times the decimation. */
int samplesPerFrame (double sampleRate);

} // namespace skerrow::test
