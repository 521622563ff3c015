/*
 * Runs cleanTake on recorded takes and checks the one-track MIDI file it returns along with its
 * counts of kept and ghost notes. The table test compares the track, flattened to text by dump,
 * with an exact string. The other two write the file to memory and read it back: one sits at the
 * longest time a file can hold, the other uses random takes and checks rules instead of exact
 * results. Times go in as seconds and come out as ticks at 960 per quarter note, so before any
 * snapping an expected tick is seconds * BPM / 60 * 960, rounded.
 */
#include <gtest/gtest.h>

#include "core/Exchange.h"
#include "core/TakeCleaner.h"

#include <map>

namespace skerrow
{
namespace
{

// Takes plain ints so that callers can write 0x90 | ch or 8000 >> 7 without casts. Only the low 8
// bits survive, and nothing here checks that a data byte is within 0..127.
TakeEvent ev (double t, int status, int d1, int d2)
{
    // The braces would reject the int arguments as narrowing conversions without these casts.
    return { t, (uint8_t) status, (uint8_t) d1, (uint8_t) d2 };
}

// The channel counts from 0 here but from 1 in the text made by dump: ch 9 gives status 0x99 and
// prints as "on10/...".
TakeEvent on (double t, int note, int vel = 100, int ch = 0)  { return ev (t, 0x90 | ch, note, vel); }
TakeEvent off (double t, int note, int ch = 0)                { return ev (t, 0x80 | ch, note, 0); }

/** The track as text: "tick:what" joined by spaces. */
juce::String dump (const juce::MidiMessageSequence& seq)
{
    juce::StringArray parts;

    for (const auto* h : seq)
    {
        const auto& m = h->message;
        // The cast drops any fraction, so the text alone does not show whether a time stamp was a
        // whole tick.
        juce::String s ((int) m.getTimeStamp());
        s << ":";

        // The tempo prints as whole microseconds per quarter note: 120 BPM is 0.5 s, so T500000.
        // Further down, isNoteOn is false for a note-on with velocity 0 and isNoteOff is true for
        // it, so such an event prints as "off".
        if (m.isTempoMetaEvent())
            s << "T" << juce::roundToInt (m.getTempoSecondsPerQuarterNote() * 1.0e6);
        else if (m.isNoteOn())
            s << "on" << m.getChannel() << "/" << m.getNoteNumber() << "/" << (int) m.getVelocity();
        else if (m.isNoteOff())
            s << "off" << m.getChannel() << "/" << m.getNoteNumber();
        else if (m.isPitchWheel())
            s << "bend" << m.getChannel() << "/" << m.getPitchWheelValue();
        else if (m.isController())
            s << "cc" << m.getChannel() << "/" << m.getControllerNumber() << "=" << m.getControllerValue();
        else
            s << "other";

        parts.add (s);
    }

    return parts.joinIntoString (" ");
}

// The arguments of one cleanTake call and what it must give. The table fills it by position, so a
// change in the order of the fields changes the meaning of every row.
struct CleanCase
{
    const char* name;
    std::vector<TakeEvent> events;
    // Latency is in seconds and is taken off the event times; tempo is in BPM.
    double latency, tempo;
    // Steps per whole note, 0 for no snapping: 16 gives 4 * 960 / 16 = 240 ticks.
    int divisions;
    int kept, ghosts;
    const char* track;
};

TEST (TakeCleaner, Table)
{
    // NaN compares false with every number, so a bare "tempo < 20" test would let it through; the
    // case that uses it expects 120 BPM.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // At 120 BPM a second is 1920 ticks. With 1/16 steps, 0.30 s is tick 576, or 2.4 steps, so the
    // note-on goes to 480 and its note-off moves by the same -96, from 960 to 864. Starts at 0.20
    // s (1.6 steps) and 0.30 s both land on 480, where the older note is dropped and counted as a
    // ghost. Thinning compares with the last value written, not the last received: after a 10, the
    // 11 is dropped and the 12, now a step of 2, is kept.
    const std::vector<CleanCase> cases {
        { "empty take", {}, 0.0, 120.0, 0, 0, 0, "0:T500000" },
        { "tempo missing gives 120 and 1920 ticks per second",
          { on (1.0, 60), off (2.0, 60) }, 0.0, nan, 0, 1, 0, "0:T500000 1920:on1/60/100 3840:off1/60" },
        { "tempo below 20 gives 120", { on (1.0, 60), off (2.0, 60) }, 0.0, 19.9, 0, 1, 0,
          "0:T500000 1920:on1/60/100 3840:off1/60" },
        { "tempo above 999 is limited", { on (1.0, 60), off (2.0, 60) }, 0.0, 5000.0, 0, 1, 0,
          "0:T60060 15984:on1/60/100 31968:off1/60" },
        { "quantise at 1/16 moves the note-off with its note-on",
          { on (0.30, 60), off (0.50, 60) }, 0.0, 120.0, 16, 1, 0, "0:T500000 480:on1/60/100 864:off1/60" },
        { "halves round away from zero", { on (0.0625, 60), off (0.5, 60) }, 0.0, 120.0, 16, 1, 0,
          "0:T500000 240:on1/60/100 1080:off1/60" },
        { "shortest note boundary: 0.0599 s is a ghost, 0.06 s at velocity 10 stays",
          { on (0.5, 60, 100), off (0.5599, 60), on (1.0, 62, 10), off (1.06, 62) }, 0.0, 120.0, 0, 1, 1,
          "0:T500000 1920:on1/62/10 2035:off1/62" },
        { "velocity 9 is a ghost however long", { on (0.5, 60, 9), off (2.0, 60) }, 0.0, 120.0, 0, 0, 1, "0:T500000" },
        { "orphan note-off disappears", { off (0.5, 64), on (1.0, 60), off (1.5, 60) }, 0.0, 120.0, 0, 1, 0,
          "0:T500000 1920:on1/60/100 2880:off1/60" },
        { "open note closes 0.05 s after the last event",
          { on (1.0, 60), ev (2.0, 0xB0, 74, 20) }, 0.0, 120.0, 0, 1, 0,
          "0:T500000 1920:on1/60/100 3840:cc1/74=20 3936:off1/60" },
        { "a quiet note still open at the end is a ghost",
          { on (1.0, 60, 9), on (1.0, 62, 10), ev (2.0, 0xB0, 74, 20) }, 0.0, 120.0, 0, 1, 1,
          "0:T500000 1920:on1/62/10 3840:cc1/74=20 3936:off1/62" },
        { "open notes close in key order", { on (1.0, 64, 90, 1), on (1.0, 60, 80) }, 0.0, 120.0, 0, 2, 0,
          "0:T500000 1920:on2/64/90 1920:on1/60/80 2016:off1/60 2016:off2/64" },
        { "two centre bends within 8 ms are both written",
          { ev (1.0, 0xE0, 0, 64), ev (1.004, 0xE0, 0, 64) }, 0.0, 120.0, 0, 0, 0,
          "0:T500000 1920:bend1/8192 1928:bend1/8192" },
        { "a close bend within 8 ms is thinned, after 8 ms it is kept",
          { ev (1.0, 0xE0, 8000 & 127, 8000 >> 7), ev (1.004, 0xE0, 8040 & 127, 8040 >> 7),
            ev (1.010, 0xE0, 8040 & 127, 8040 >> 7) }, 0.0, 120.0, 0, 0, 0,
          "0:T500000 1920:bend1/8000 1939:bend1/8040" },
        { "controller steps below 2 within 10 ms are thinned",
          { ev (1.0, 0xB0, 74, 10), ev (1.005, 0xB0, 74, 11), ev (1.006, 0xB0, 74, 12), ev (1.007, 0xB0, 71, 12) },
          0.0, 120.0, 0, 0, 0, "0:T500000 1920:cc1/74=10 1932:cc1/74=12 1933:cc1/71=12" },
        { "a controller's rest value after a 1 within 10 ms is kept",
          { ev (1.0, 0xB0, 64, 1), ev (1.004, 0xB0, 64, 0), ev (1.006, 0xB0, 64, 1), ev (1.02, 0xB0, 64, 2) },
          0.0, 120.0, 0, 0, 0, "0:T500000 1920:cc1/64=1 1928:cc1/64=0 1958:cc1/64=2" },
        { "each controller's last value is kept, on its own channel",
          { ev (1.0, 0xB0, 74, 10), ev (1.004, 0xB0, 74, 11), ev (1.005, 0xB1, 74, 30), ev (1.006, 0xB1, 74, 31) },
          0.0, 120.0, 0, 0, 0, "0:T500000 1920:cc1/74=10 1928:cc1/74=11 1930:cc2/74=30 1932:cc2/74=31" },
        { "events inside the latency land at 0",
          { ev (0.01, 0xB0, 11, 5), on (0.02, 60), off (0.30, 60) }, 0.1, 120.0, 0, 1, 0,
          "0:T500000 0:cc1/11=5 0:on1/60/100 384:off1/60" },
        { "a retrigger closes the older note at the newer one's time",
          { on (1.0, 60), on (1.5, 60, 90), off (2.0, 60) }, 0.0, 120.0, 0, 2, 0,
          "0:T500000 1920:on1/60/100 2880:off1/60 2880:on1/60/90 3840:off1/60" },
        { "the older note keeps its note-off when the newer is a ghost",
          { on (1.0, 60), on (1.5, 60, 5), off (2.0, 60) }, 0.0, 120.0, 0, 1, 1,
          "0:T500000 1920:on1/60/100 2880:off1/60" },
        { "quantising shifts each note with its own note-off",
          { on (0.30, 60), on (0.40, 60, 90), off (0.70, 60) }, 0.0, 120.0, 16, 2, 0,
          "0:T500000 480:on1/60/100 672:off1/60 720:on1/60/90 1296:off1/60" },
        { "repeats quantised onto one grid line keep the later note whole",
          { on (0.20, 60), off (0.29, 60), on (0.30, 60, 90), off (0.50, 60) }, 0.0, 120.0, 16, 1, 1,
          "0:T500000 480:on1/60/90 864:off1/60" },
        { "beatbox hits keep their 50 ms but not a low velocity",
          { on (1.0, 36, 100, 9), off (1.05, 36, 9), on (2.0, 38, 9, 9), off (2.05, 38, 9),
            on (3.0, 60), off (3.05, 60) }, 0.0, 120.0, 0, 1, 2,
          "0:T500000 1920:on10/36/100 2016:off10/36" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // No case expects -1, so a count that cleanTake leaves unset fails, even where 0 is right.
        int kept = -1, ghosts = -1;
        const auto file = cleanTake (c.events, c.latency, 0.06, c.tempo, c.divisions, kept, ghosts);

        EXPECT_EQ (file.getTimeFormat(), 960);
        // An ASSERT ends the whole test, not just this case; it has to, as the next line
        // dereferences the track.
        ASSERT_EQ (file.getNumTracks(), 1);
        EXPECT_EQ (dump (*file.getTrack (0)), juce::String (c.track));
        EXPECT_EQ (kept, c.kept);
        EXPECT_EQ (ghosts, c.ghosts);
    }
}

//==============================================================================
/** A take as the voice engine makes it: melody notes with retriggers and fast repeats,
    chord notes that overlap, beatbox hits of 50 ms on channel 10, bends and controllers. */
std::vector<TakeEvent> randomTake (juce::Random& r)
{
    std::vector<TakeEvent> take;
    // The start lies within 50 ms while the caller's latency goes up to 100 ms, so some takes
    // begin before time 0 once it is taken off.
    double t = r.nextDouble() * 0.05;
    const int steps = 5 + r.nextInt (60);

    for (int i = 0; i < steps; ++i)
    {
        const int note = 55 + r.nextInt (12);
        // The range includes 0, which MIDI reads as a note-off, and 1 to 9, which are ghosts at
        // any length.
        const int vel = r.nextInt (128);

        switch (r.nextInt (7))
        {
            case 0:     // plain note
                take.push_back (on (t, note, vel));
                take.push_back (off (t + r.nextDouble() * 0.4, note));
                break;
            case 1:     // retrigger: a new note-on before the note-off
                take.push_back (on (t, note, vel));
                take.push_back (on (t + r.nextDouble() * 0.08, note, r.nextInt (128)));
                // This note-off comes 0.1 s or more after the first note-on and the second comes
                // less than 0.08 s after it, so it follows both. Half the time neither note gets
                // one.
                if (r.nextBool())
                    take.push_back (off (t + 0.1 + r.nextDouble() * 0.2, note));
                break;
            case 2:     // chord overlap
                for (int k : { 0, 4, 7 })
                    take.push_back (on (t, note + k, vel));
                // Moving t itself puts the releases after the shared start; their small random
                // offsets then shuffle the order in which the keys end.
                t += r.nextDouble() * 0.3;
                for (int k : { 7, 0, 4 })
                    take.push_back (off (t + r.nextDouble() * 0.01, note + k));
                break;
            case 3:     // fast repeat
                for (int k = 0; k < 3; ++k)
                {
                    take.push_back (on (t, note, vel));
                    // The note-off is written as a note-on with velocity 0. The next repeat starts
                    // 0 to 30 ms after this one, so it can come before this note's end at 10 ms.
                    take.push_back (ev (t + 0.01, 0x90, note, 0));
                    t += r.nextDouble() * 0.03;
                }
                break;
            case 4:     // beatbox hit
            {
                const int drum = std::array<int, 3> { 36, 38, 42 } [(size_t) r.nextInt (3)];
                take.push_back (on (t, drum, vel, 9));
                // 50 ms is under the 0.06 s minimum the tests pass, so these hits survive only
                // through the exception for channel 10.
                take.push_back (off (t + 0.05, drum, 9));
                break;
            }
            case 5:     // bends and controllers
                // Ten pairs 3 ms apart span 27 ms, enough to fall both inside and outside the 8 ms
                // bend and 10 ms controller windows.
                for (int k = 0; k < 10; ++k)
                {
                    const int v = r.nextInt (16384);
                    take.push_back (ev (t + k * 0.003, 0xE0, v & 127, v >> 7));
                    take.push_back (ev (t + k * 0.003, 0xB0, 74, r.nextInt (128)));
                }
                break;
            default:    // a note left open, or an orphan note-off
                take.push_back (r.nextBool() ? on (t, note, vel) : off (t, note));
                break;
        }

        t += r.nextDouble() * 0.25;
        // A note-off may lie 0.4 s ahead while t advances by less than 0.25 s, so a later step can
        // start before it. The sort restores time order, and being stable it leaves events with
        // equal times in the order they were added.
        std::stable_sort (take.begin(), take.end(),
                          [] (const TakeEvent& a, const TakeEvent& b) { return a.seconds < b.seconds; });
    }

    return take;
}

/** Writes the file and reads it back, as a DAW would. */
juce::MidiFile roundTrip (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE (file.writeTo (out, 1));

    // The false means the stream reads the bytes of out in place, so out must outlive it.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    juce::MidiFile read;
    // With false the reader adds no missing note-offs of its own, which would hide a note left
    // open by cleanTake.
    EXPECT_TRUE (read.readFrom (in, false));
    return read;
}

// Hours at a fast tempo go past the longest delta time a file can hold
// (2^28 - 1 ticks, 16794 s at 999 BPM): nothing is written past it, so the
// file reads back with every note ended and nothing folded onto the wrong tick.
TEST (TakeCleaner, ATakeLongerThanAFileHoldsEndsAtItsLastTick)
{
    constexpr int lastTick = 0x0FFFFFFF;
    // 15984 ticks per second, which puts the last tick at about 16794 s.
    const double ticksPerSecond = 999.0 / 60.0 * 960.0;
    const double end = lastTick / ticksPerSecond;

    // The final time, 1.0e300 s, is far outside any integer tick, so it also checks that the limit
    // is applied before a tick is stored as an integer.
    const std::vector<TakeEvent> take { on (1.0, 60), off (2.0, 60),
                                        on (end - 100.0, 62), off (end + 50.0, 62),    // sounds past the end
                                        on (end - 10.0, 64),                           // still held
                                        ev (end - 5.0, 0xB0, 74, 20),
                                        on (end + 1.0, 65), off (end + 2.0, 65),       // starts past the end
                                        ev (end + 3.0, 0xB0, 74, 30), on (1.0e300, 67) };

    int kept = 0, ghosts = 0;
    const auto cleaned = cleanTake (take, 0.0, 0.06, 999.0, 0, kept, ghosts);
    // Notes 60, 62 and 64 count. Those that start past the end, 65 and 67, are counted neither as
    // kept nor as ghosts.
    EXPECT_EQ (kept, 3);
    EXPECT_EQ (ghosts, 0);

    const auto read = roundTrip (cleaned);
    ASSERT_EQ (read.getNumTracks(), 1);
    auto seq = *read.getTrack (0);
    // The file was read without pairing, so the lookup of matching note-offs below finds nothing
    // until this has run. It changes the sequence, hence the copy above.
    seq.updateMatchedPairs();

    // Events before the limit keep their exact ticks; both late note-offs are pulled back to the
    // last tick, and the controller at end + 3 s is gone.
    const auto expected = juce::String ("0:T60060 15984:on1/60/100 31968:off1/60 ")
                        + juce::String (juce::roundToInt ((end - 100.0) * ticksPerSecond)) + ":on1/62/100 "
                        + juce::String (juce::roundToInt ((end - 10.0) * ticksPerSecond)) + ":on1/64/100 "
                        + juce::String (juce::roundToInt ((end - 5.0) * ticksPerSecond)) + ":cc1/74=20 "
                        + juce::String (lastTick) + ":off1/62 " + juce::String (lastTick) + ":off1/64 "
                        + juce::String (lastTick) + ":other";    // the end of the track
    EXPECT_EQ (dump (seq), expected);

    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        if (seq.getEventPointer (i)->message.isNoteOn())
        {
            EXPECT_GE (seq.getIndexOfMatchingKeyUp (i), 0) << "note-on " << i << " never ends";
        }
    }
}

TEST (TakeCleaner, EveryNoteOnOfAWrittenFileHasItsNoteOff)
{
    // The fixed seed makes each run repeatable, so the run number in a failure is enough to find
    // the take again.
    juce::Random r (0x5eed);
    const double tempos[] = { 120.0, 97.3, 20.0, 999.0, 0.0 };
    const int grids[] = { 0, 8, 16, 32 };

    for (int run = 0; run < 400; ++run)
    {
        const auto take = randomTake (r);
        const double tempo = tempos[run % 5];
        // The grid changes every five runs, once each tempo has been used, so 20 runs cover all
        // the pairs and 400 runs give each pair 20 takes. Tempo 0.0 goes through the fallback to
        // 120.
        const int grid = grids[(run / 5) % 4];
        const double latency = r.nextDouble() * 0.1;
        SCOPED_TRACE (juce::String ("run ") + juce::String (run) + " tempo " + juce::String (tempo)
                      + " grid " + juce::String (grid));

        int kept = 0, ghosts = 0;
        const auto cleaned = cleanTake (take, latency, 0.06, tempo, grid, kept, ghosts);

        juce::MemoryOutputStream out;
        ASSERT_TRUE (cleaned.writeTo (out, 1));

        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        juce::MidiFile read;
        int type = -1;
        ASSERT_TRUE (read.readFrom (in, false, &type));
        EXPECT_EQ (type, 1);
        ASSERT_EQ (read.getNumTracks(), 1);
        EXPECT_EQ (read.getTimeFormat(), 960);

        const auto& seq = *read.getTrack (0);
        ASSERT_GT (seq.getNumEvents(), 0);
        EXPECT_TRUE (seq.getEventPointer (0)->message.isTempoMetaEvent());
        EXPECT_EQ (seq.getEventPointer (0)->message.getTimeStamp(), 0.0);

        std::map<int, bool> sounding;
        int noteOns = 0;

        for (const auto* h : seq)
        {
            const auto& m = h->message;
            // Notes stay below 128, so each channel and note has a key of its own: note 60 on
            // channel 10 is 1340.
            const int key = m.getChannel() * 128 + m.getNoteNumber();

            if (m.isNoteOn())
            {
                ++noteOns;
                // Looking up a new key inserts false, so a key's first note-on passes and a
                // note-off with nothing before it fails.
                EXPECT_FALSE (sounding[key]) << "note-on over a sounding note at tick " << m.getTimeStamp();
                sounding[key] = true;
            }
            else if (m.isNoteOff())
            {
                EXPECT_TRUE (sounding[key]) << "note-off without note-on at tick " << m.getTimeStamp();
                sounding[key] = false;
            }
        }

        for (const auto& [key, isOn] : sounding)
            EXPECT_FALSE (isOn) << "note " << key << " never ends";

        // The reported count must match the file itself, so a note dropped late, such as one of
        // two on the same grid line, must not stay in it.
        EXPECT_EQ (noteOns, kept);
    }
}

} // namespace
} // namespace skerrow
