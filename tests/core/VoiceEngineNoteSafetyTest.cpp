#include <gtest/gtest.h>

#include "core/VoiceEngine.h"
#include "support/EngineRun.h"
#include "support/SyntheticVoice.h"

#include <map>
#include <random>
#include <set>

namespace skerrow
{
namespace
{

using test::SyntheticVoice;

using test::NoteLedger;
using test::noNoteHeld;

//==============================================================================
enum class Change
{
    channel,
    beatboxMode,
    captureEndsInBeatbox,
    reset
};

struct ChangeCase
{
    const char* name;
    Change change;
};

// GoogleTest prints the parameter of a failing case through this operator.
std::ostream& operator<< (std::ostream& os, const ChangeCase& c)
{
    return os << c.name;
}

class MidNoteChange  : public ::testing::TestWithParam<ChangeCase> {};

// A change in the middle of a held chord with resonance notes ends every one of
// them, on the channels they started on, at the start of the next block.
TEST_P (MidNoteChange, EndsTheHeldNotesOnTheirChannels)
{
    const auto c = GetParam();
    const double rate = 48000.0;

    VoiceEngine engine;
    engine.prepare (rate);
    engine.channel = 2;
    engine.chordOn = true;
    engine.chord = 3;
    engine.resOn = true;

    // Set before the first block, so the notes held at the change exist only because vowel capture
    // tracks them in Beatbox mode.
    if (c.change == Change::captureEndsInBeatbox)
    {
        engine.mode = 1;
        engine.captureMode = 1;     // vowel capture tracks notes even in Beatbox mode
    }

    SyntheticVoice voice (rate);
    voice.levelDb (-20.0).steady (SyntheticVoice::noteToHz (64.0, engine.a4), 1.0);
    const auto signal = voice.render();

    const int block = 480;
    // This has to be a multiple of block, or start would step over it and the change would not
    // happen. Sample 24000 is the start of block 50, halfway through the one-second tone.
    const int64_t changeAt = 480 * 50;
    NoteLedger ledger;
    MidiEventQueue queue;
    int64_t firstOffAfterChange = -1;

    for (int64_t start = 0; start + block <= (int64_t) signal.size(); start += block)
    {
        if (start == changeAt)
        {
            // With nothing sounding, the change would have nothing to end and the later checks
            // would prove little.
            ASSERT_FALSE (ledger.sounding.empty()) << "no note before the change";

            switch (c.change)
            {
                // The change falls between two process calls, so its note-offs can only arrive in
                // the queue of the call that follows.
                case Change::channel:               engine.channel = 7; break;
                case Change::beatboxMode:           engine.mode = 1; break;
                case Change::captureEndsInBeatbox:  engine.setCaptureMode (-1); break;
                case Change::reset:                 engine.reset(); break;
            }
        }

        // The queue is reused, and events left from the previous block would be replayed into the
        // ledger at the wrong position.
        queue.clear();
        engine.process (signal.data() + start, block, queue);
        ledger.add (queue, start);

        if (start == changeAt)
        {
            // Masking with 0xf0 drops the channel, so 0x82 and 0x83 both count as 0x80. Only the
            // first note-off found is kept.
            for (const auto& e : queue)
                if ((e.status() & 0xf0) == 0x80 && firstOffAfterChange < 0)
                    firstOffAfterChange = start + e.offset();

            // After a channel change or a reset the tracker may start the note again within this
            // same block, so only the two Beatbox cases have to be silent here.
            EXPECT_TRUE (ledger.sounding.empty() || c.change == Change::channel || c.change == Change::reset)
                << "notes still sounding after the change";
        }
    }

    EXPECT_EQ (firstOffAfterChange, changeAt);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.front();

    if (c.change == Change::channel || c.change == Change::reset)
    {
        // The voice goes on: the tracker starts the note again (on the new channel).
        ASSERT_FALSE (ledger.sounding.empty());

        if (c.change == Change::channel)
        {
            // Melody notes go to channel 7 and resonance notes to the one above. A pair left over
            // from channels 2 or 3 would still be in the set and fail here.
            for (const auto& [ch, note] : ledger.sounding)
                EXPECT_TRUE (ch == 7 || ch == 8) << ch;
        }
    }

    queue.clear();
    // Ends the notes that were started again. In the Beatbox cases nothing sounds any more, so a
    // note-off queued here would be recorded as a problem.
    engine.allNotesOff (0, queue);
    ledger.add (queue, (int64_t) signal.size());
    EXPECT_TRUE (ledger.sounding.empty());
    EXPECT_TRUE (ledger.problems.empty());
    EXPECT_TRUE (noNoteHeld (engine));
}

// GoogleTest allows only letters, digits and underscores in the generated names, hence the
// underscores in these strings.
INSTANTIATE_TEST_SUITE_P (StuckNotes, MidNoteChange,
                          ::testing::Values (ChangeCase { "channel", Change::channel },
                                             ChangeCase { "beatbox_mode", Change::beatboxMode },
                                             ChangeCase { "capture_ends_in_beatbox", Change::captureEndsInBeatbox },
                                             ChangeCase { "reset", Change::reset }),
                          [] (const auto& info) { return std::string (info.param.name); });

// A drum note sounding at a reset is still ended, at the start of the next block.
TEST (MidNoteChange, ResetDuringADrumNoteEndsIt)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.mode = 1;

    SyntheticVoice voice (rate);
    // The kick starts at sample 2400. Its note-on follows about 12 ms later, near 2976, so its
    // note-off would be due near 5376, inside the second block of 3600 samples.
    voice.levelDb (-12.0).silence (0.05).hit (test::Drum::kick, 0.3);
    const auto signal = voice.render();

    MidiEventQueue queue;
    NoteLedger ledger;
    const int block = (int) (0.075 * rate);     // the hit ends inside the first block, its note-off 50 ms later

    queue.clear();
    engine.process (signal.data(), block, queue);
    ledger.add (queue, 0);
    ASSERT_EQ (engine.beatboxNote, 36);

    // reset() is given no queue, so the note-off has to wait for the next process call.
    engine.reset();
    queue.clear();
    engine.process (signal.data() + block, block, queue);
    ledger.add (queue, block);

    ASSERT_GE (queue.size(), 1);
    EXPECT_EQ (queue[0].status(), 0x89);
    // Offset 0 tells the reset's note-off from the regular one, which would come later in this
    // block.
    EXPECT_EQ (queue[0].offset(), 0);
    EXPECT_TRUE (ledger.sounding.empty());
    EXPECT_TRUE (noNoteHeld (engine));
}

//==============================================================================
// Random phrases of notes, glides, vibrato, silences and drum bursts, with the
// settings changed at random block boundaries mid-note: every note-on is ended
// on its own channel, no note-off hits a note that isn't sounding, and after
// allNotesOff and the last drum note-off nothing is held.
TEST (NoteSafety, RandomPhrasesWithSettingChangesLeaveNothingHeld)
{
    for (uint32_t seed : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u })
    {
        // Names the seed in each failure below, so that one phrase can be run again alone.
        SCOPED_TRACE ("seed " + std::to_string (seed));
        std::mt19937 random (seed);
        // Both helpers draw from the same generator, so an added or removed draw shifts every
        // later one for that seed.
        auto uniform = [&] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); };
        auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

        const double rate = seed % 2 == 0 ? 44100.0 : 48000.0;
        VoiceEngine engine;
        engine.prepare (rate);

        SyntheticVoice voice (rate, seed);
        voice.noiseDb (-70.0);

        for (int segment = 0; segment < 40; ++segment)
        {
            voice.levelDb (uniform (-40.0, -8.0)).vowel (pick (0, 1) ? test::vowels::a : test::vowels::i);
            // Fractional notes are drawn on purpose, so a pitch can lie between two semitones.
            const double hz = SyntheticVoice::noteToHz (uniform (45.0, 80.0), 432.0);

            // Values 4 and 5 both reach the default, which makes a steady note twice as likely as
            // each other kind.
            switch (pick (0, 5))
            {
                case 0:  voice.silence (uniform (0.01, 0.3)); break;
                case 1:  voice.glide (hz, hz * uniform (0.7, 1.4), uniform (0.05, 0.4)); break;
                case 2:  voice.vibrato (hz, uniform (20.0, 120.0), uniform (4.0, 7.0), uniform (0.1, 0.5)); break;
                case 3:  voice.hit ((test::Drum) pick (0, 2), uniform (0.07, 0.2)); break;
                default: voice.steady (hz, uniform (0.03, 0.5)); break;
            }
        }

        voice.silence (0.1);
        const auto signal = voice.render();

        NoteLedger ledger;
        MidiEventQueue queue;
        int changes = 0;

        // There is no step in the header: the body advances start by the random block length.
        for (int64_t start = 0; start < (int64_t) signal.size();)
        {
            // About one block in eight changes a setting, before the block is processed.
            if (pick (0, 7) == 0)
            {
                ++changes;

                switch (pick (0, 10))
                {
                    case 0:  engine.channel = pick (0, 14); break;
                    // One draw in five selects Beatbox, so the engine spends more of the run
                    // tracking melody notes.
                    case 1:  engine.mode = pick (0, 4) == 0 ? 1 : 0; break;
                    case 2:  engine.chordOn = ! engine.chordOn; engine.chord = pick (0, 13); break;
                    case 3:  engine.voicing = pick (0, 5); break;
                    case 4:  engine.resOn = ! engine.resOn; engine.res[(size_t) pick (0, 4)] = (float) uniform (0.0, 1.0); break;
                    case 5:  engine.octave = pick (-3, 3); break;
                    case 6:  engine.bend = pick (0, 2); break;
                    case 7:  engine.scale = pick (0, 19); engine.root = pick (0, 11); break;
                    case 8:  engine.setCaptureMode (pick (0, 3) == 0 ? pick (0, 8) : -1); break;
                    case 9:  engine.response = ! engine.response; break;
                    default: engine.reset(); break;
                }
            }

            // The last block is cut to what remains and may be shorter than 32 samples.
            const int count = (int) std::min<int64_t> (pick (32, 1024), (int64_t) signal.size() - start);
            queue.clear();
            engine.process (signal.data() + start, count, queue);
            // A queue filled to its capacity could have lost events, and the ledger would then
            // mean nothing.
            ASSERT_LT (queue.size(), MidiEventQueue::capacity);

            for (const auto& e : queue)
                ASSERT_TRUE (e.offset() >= 0 && e.offset() < count);

            ledger.add (queue, start);
            start += count;
        }

        queue.clear();
        engine.allNotesOff (0, queue);
        ledger.add (queue, (int64_t) signal.size());

        // A drum note is the Processor's to end at a bypass; here it ends by itself.
        const std::vector<float> tail ((size_t) (0.06 * rate), 0.0f);
        queue.clear();
        // These 60 ms of zeros outlast the 50 ms of a drum note: 2880 samples against 2400 at 48
        // kHz.
        engine.process (tail.data(), (int) tail.size(), queue);
        ledger.add (queue, (int64_t) signal.size());

        // Guards the test itself: a run with hardly any changes would pass without testing them.
        EXPECT_GT (changes, 10);
        EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.front();
        EXPECT_TRUE (ledger.sounding.empty()) << ledger.sounding.size() << " notes left sounding";
        EXPECT_TRUE (noNoteHeld (engine));
        EXPECT_EQ (engine.currentNote.load(), -1);
        EXPECT_EQ (engine.beatboxNote, -1);
    }
}

//==============================================================================
struct CrowdedCase
{
    const char* name;
    bool chords, beatbox;
    int room;       // the slots every other block finds free; the rest find none
    int block;
};

std::ostream& operator<< (std::ostream& os, const CrowdedCase& c)
{
    return os << c.name;
}

class CrowdedQueue  : public ::testing::TestWithParam<CrowdedCase> {};

// Every block finds the queue full or all but full, so that many of the engine's
// events are dropped. A note is forgotten only once its note-off went out, and starts
// only when all its events fit: every note-on that went out has exactly one
// note-off, and once the queue has room again nothing is left held.
TEST_P (CrowdedQueue, ANoteIsForgottenOnlyOnceItsNoteOffWentOut)
{
    const auto c = GetParam();
    const double rate = 48000.0;

    VoiceEngine engine;
    engine.prepare (rate);
    engine.ghost = 10.0f;
    engine.mode = c.beatbox ? 1 : 0;
    engine.vowelOn = true;

    if (c.chords)
    {
        engine.chordOn = true;
        engine.chord = 12;
        engine.resOn = true;
        engine.res = { 0.6f, 0.6f, 0.6f, 0.6f, 0.6f };
    }

    SyntheticVoice voice (rate, 3);
    voice.levelDb (-16.0).silence (0.1);

    for (int i = 0; i < 40; ++i)
    {
        if (c.beatbox)
            voice.hit ((test::Drum) (i % 3), 0.15 + 0.02 * (i % 4));
        else
            voice.steady (SyntheticVoice::noteToHz (60.0, 432.0), 0.15)
                 .leap (SyntheticVoice::noteToHz (64.0, 432.0), SyntheticVoice::noteToHz (67.0, 432.0), 0.04)
                 .silence (i % 3 == 0 ? 0.1 : 0.0);
    }

    const auto signal = voice.render();
    const int block = c.block;
    NoteLedger ledger;
    MidiEventQueue queue;
    int noteOns = 0, dropped = 0;

    for (int64_t start = 0; start < (int64_t) signal.size(); start += block)
    {
        queue.clear();

        while (queue.room() > ((start / block) % 2 == 0 ? c.room : 0))
            queue.push (0, 0xF8, 0, 0);         // a clock tick: none of the engine's

        const int count = (int) std::min<int64_t> (block, (int64_t) signal.size() - start);
        engine.process (signal.data() + start, count, queue);
        dropped += queue.room() == 0;

        for (const auto& e : queue)
            noteOns += (e.status() & 0xf0) == 0x90 && e.data2() > 0;

        ledger.add (queue, start);
    }

    // Room again: silence long enough for the tracker's release and the drum
    // note's end, then everything ended.
    const std::vector<float> silence ((size_t) block, 0.0f);

    for (int i = 0; i < 30; ++i)
    {
        queue.clear();
        engine.process (silence.data(), block, queue);
        ledger.add (queue, (int64_t) signal.size() + i * block);
    }

    queue.clear();
    engine.allNotesOff (0, queue);
    ledger.add (queue, (int64_t) signal.size() + 30 * block);

    EXPECT_GT (dropped, 10) << "the queue never filled";
    EXPECT_GE (noteOns, 8);
    EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.size() << " problems, the first: " << ledger.problems.front();
    EXPECT_TRUE (ledger.sounding.empty()) << ledger.sounding.size() << " notes left sounding";
    EXPECT_TRUE (noNoteHeld (engine));
    EXPECT_EQ (engine.beatboxNote, -1);
}

INSTANTIATE_TEST_SUITE_P (Rooms, CrowdedQueue,
                          ::testing::Values (CrowdedCase { "melody_room_2",   false, false, 2,  480 },
                                             CrowdedCase { "melody_room_5",   false, false, 5,  480 },
                                             CrowdedCase { "chords_room_12",  true,  false, 12, 480 },
                                             CrowdedCase { "chords_room_24",  true,  false, 24, 480 },
                                             CrowdedCase { "beatbox_room_2",  false, true,  2,  128 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// A held chord whose note-offs find room for only two: those two end now, the
// rest stay held and end at the start of the next call, on the chord's channel
// even after the channel moved.
TEST (CrowdedQueue, NoteOffsThatDidNotFitEndAtTheNextCall)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.channel = 2;
    engine.chordOn = true;
    engine.chord = 12;

    SyntheticVoice voice (rate);
    voice.levelDb (-18.0).steady (SyntheticVoice::noteToHz (64.0, engine.a4), 0.5);
    const auto signal = voice.render();

    MidiEventQueue queue;
    NoteLedger ledger;
    engine.process (signal.data(), (int) signal.size(), queue);
    ledger.add (queue, 0);
    const auto chord = ledger.sounding;
    ASSERT_GE (chord.size(), 4u);

    queue.clear();

    while (queue.room() > 2)
        queue.push (0, 0xF8, 0, 0);

    engine.allNotesOff (0, queue);
    ledger.add (queue, (int64_t) signal.size());
    EXPECT_EQ (ledger.sounding.size(), chord.size() - 2);
    EXPECT_FALSE (noNoteHeld (engine));

    engine.channel = 7;
    const std::vector<float> silence (480, 0.0f);
    queue.clear();
    engine.process (silence.data(), (int) silence.size(), queue);
    ledger.add (queue, (int64_t) signal.size());

    ASSERT_GE (queue.size(), (int) chord.size() - 2);

    for (int i = 0; i < (int) chord.size() - 2; ++i)
    {
        EXPECT_EQ (queue[i].status(), 0x82) << i;
        EXPECT_EQ (queue[i].offset(), 0) << i;
    }

    EXPECT_TRUE (ledger.sounding.empty());
    EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.front();
    EXPECT_TRUE (noNoteHeld (engine));
}

} // namespace
} // namespace skerrow
