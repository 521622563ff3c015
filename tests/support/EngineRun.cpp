/*
 * Feeds a whole signal through a VoiceEngine in blocks and collects its events and state readings,
 * with block offsets turned into positions in the signal. The ledger then checks that note-ons and
 * note-offs pair up.
 */
#include "EngineRun.h"

#include <algorithm>
#include <cmath>

namespace skerrow::test
{

std::vector<TimedEvent> EngineRun::noteOns() const
{
    std::vector<TimedEvent> result;

    for (const auto& e : events)
        if (e.isNoteOn())
            result.push_back (e);

    return result;
}

bool noNoteHeld (const VoiceEngine& engine)
{
    // The words are loaded one at a time, so the answer describes a single moment only while no
    // other thread is processing.
    for (auto& word : engine.heldNotes)
        if (word.load() != 0)
            return false;

    return true;
}

void NoteLedger::add (const TimedEvent& e)
{
    const auto key = std::make_pair (e.channel(), e.data1);
    const auto where = " on channel index " + std::to_string (e.channel()) + " at sample " + std::to_string (e.sample);

    // A repeated note-on is reported but stays one entry, so on, on, off, off for the same note
    // gives two problems: the second on and the second off.
    if (e.isNoteOn() && ! sounding.insert (key).second)
        problems.push_back ("note-on for " + std::to_string (e.data1) + where + " that was still sounding");
    else if (e.isNoteOff() && sounding.erase (key) == 0)
        problems.push_back ("note-off for " + std::to_string (e.data1) + where + " that was not sounding");
}

void NoteLedger::add (const std::vector<TimedEvent>& events)
{
    for (const auto& e : events)
        add (e);
}

void NoteLedger::add (const MidiEventQueue& queue, int64_t start)
{
    for (const auto& e : queue)
        add ({ start + e.offset(), e.status(), e.data1(), e.data2() });
}

EngineRun runEngine (VoiceEngine& engine, const std::vector<float>& signal, int blockSize, const BlockHook& hook)
{
    EngineRun run;
    MidiEventQueue queue;
    const auto total = (int64_t) signal.size();

    for (int64_t start = 0; start < total; start += blockSize)
    {
        if (hook)
            hook (start, engine);

        // The last block may be short: 1000 samples in blocks of 256 end with one of 232. The
        // block size must be positive for the loop to advance.
        const int count = (int) std::min<int64_t> (blockSize, total - start);
        queue.clear();
        engine.process (signal.data() + start, count, queue);

        for (const auto& e : queue)
            run.events.push_back ({ start + e.offset(), e.status(), e.data1(), e.data2() });

        // Stamped with the block's end, because the values are those left after processing it.
        run.readings.push_back ({ start + count, engine.voiced.load(), engine.pitchHz.load(), engine.noteFloat.load(),
                                  engine.bendSemitones.load(), engine.padX.load(), engine.padY.load(),
                                  engine.currentNote.load() });
    }

    return run;
}

int samplesPerFrame (double sampleRate)
{
    // The rate is divided down to near 22050 Hz: 48000 gives 2.18, rounded to 2, so 256 samples;
    // 8000 rounds to 0 and is raised to 1, so 128.
    return 128 * std::max (1, (int) std::lround (sampleRate / 22050.0));
}

} // namespace skerrow::test
