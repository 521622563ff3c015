#include <gtest/gtest.h>

#include "core/VoiceEngine.h"
#include "support/EngineRun.h"
#include "support/SyntheticVoice.h"

#include <cmath>

namespace skerrow
{
namespace
{

using test::SyntheticVoice;
using test::TimedEvent;

// The note may be fractional: 62.1 is 10 cents above note 62. Reading a4 from the engine keeps the
// sung pitch right if the default tuning changes.
double hzOf (const VoiceEngine& engine, double note)
{
    return SyntheticVoice::noteToHz (note, engine.a4);
}

// The type is the status without its channel, so 0x80 finds 0x83 as well as 0x89. The events keep
// their order in the run, which the index-by-index comparisons rely on.
std::vector<TimedEvent> eventsOfType (const test::EngineRun& run, int type)
{
    std::vector<TimedEvent> result;

    for (const auto& e : run.events)
        if (e.type() == type)
            result.push_back (e);

    return result;
}

//==============================================================================
// A phrase sung a little off the notes, one of them between two scale notes,
// becomes the scale's notes on the chosen channel, each ended on that channel.
TEST (NoteStream, SungPhraseGivesTheKeysNotesOnItsChannel)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.channel = 3;
    engine.root = 2;        // D major: C# and F# in, C and F out
    engine.scale = 0;

    SyntheticVoice voice (rate);
    // The 0.25 s gap is long enough to end the first note, while the second and third tones touch,
    // so their change is legato.
    voice.levelDb (-18.0)
         .silence (0.2)
         .steady (hzOf (engine, 62.1), 0.4)     // D
         .silence (0.25)
         .steady (hzOf (engine, 65.8), 0.3)     // F# (F is out of the scale)
         .steady (hzOf (engine, 60.3), 0.3)     // legato to C, snapped to C#
         .silence (0.3);
    const auto run = test::runEngine (engine, voice.render(), 256);

    const auto ons = run.noteOns();
    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[0].data1, 62);
    EXPECT_EQ (ons[1].data1, 66);
    // 60.3 is closest to C, which D major lacks. Of its neighbours in the scale, C# at 61 is 0.7
    // semitones away and B at 59 is 1.3, so 61 wins.
    EXPECT_EQ (ons[2].data1, 61);

    for (const auto& on : ons)
    {
        EXPECT_EQ (on.status, 0x93);
        EXPECT_GT (on.data2, 70);
        EXPECT_LT (on.data2, 115);
    }

    const auto offs = eventsOfType (run, 0x80);
    ASSERT_EQ (offs.size(), 3u);

    // Comparing by index is enough, because only one melody note sounds at a time and the notes
    // end in the order they began.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (offs[i].status, 0x83);
        EXPECT_EQ (offs[i].data1, ons[i].data1);
        EXPECT_GT (offs[i].sample, ons[i].sample);
    }

    // The legato change ends the old note where the new one starts.
    EXPECT_EQ (offs[1].sample, ons[2].sample);

    // Silence ends a note 45 ms after the last voiced frame, which comes at most
    // one pitch window (43 ms) after the voice stops.
    const double endOfFirst = (0.2 + 0.4) * rate;
    // With the voice ending at sample 28800, the note-off has to fall between 30960 and 33552. The
    // upper bound adds the pitch window and 11 ms of slack to the 45 ms.
    EXPECT_GT ((double) offs[0].sample, endOfFirst + 0.045 * rate);
    EXPECT_LT ((double) offs[0].sample, endOfFirst + (0.045 + 0.043 + 0.011) * rate);
    EXPECT_EQ (engine.currentNote.load(), -1);
}

//==============================================================================
struct OnsetCase
{
    double sampleRate;
    float ghostMs;
};

// Prints the rate and ghost time when a case fails, since this suite is given no names of its own.
std::ostream& operator<< (std::ostream& os, const OnsetCase& c)
{
    return os << c.sampleRate << " Hz, ghost " << c.ghostMs << " ms";
}

class FirstNote  : public ::testing::TestWithParam<OnsetCase> {};

// The first note-on comes in the frame that completes max(ghost, 5 ms) of
// voicing, at the offset of that frame's last sample.
TEST_P (FirstNote, StartsAfterTheShortestNoteOfVoicing)
{
    const auto c = GetParam();
    VoiceEngine engine;
    engine.prepare (c.sampleRate);
    engine.ghost = c.ghostMs;
    engine.channel = 1;

    // The run uses blocks of one frame, so block boundaries and frame boundaries coincide.
    const int frame = test::samplesPerFrame (c.sampleRate);
    SyntheticVoice voice (c.sampleRate);
    voice.levelDb (-20.0).silence (0.1).steady (hzOf (engine, 67.0), 0.4);
    const auto run = test::runEngine (engine, voice.render(), frame);

    size_t firstVoiced = 0;

    // Stops at the end of the readings if no frame is voiced; the assertion below then fails
    // before the index is used.
    while (firstVoiced < run.readings.size() && ! run.readings[firstVoiced].voiced)
        ++firstVoiced;

    ASSERT_LT (firstVoiced, run.readings.size());

    // One frame advances by 128 samples at the decimated rate, which depends on the input rate, so
    // the expected count has to be worked out for each case.
    const double hop = 128.0 / engine.getDecimatedRate();
    // Ghost times of 0 and 3 ms are both raised to the 5 ms floor.
    const double shortest = std::max (c.ghostMs / 1000.0, 0.005);
    int framesNeeded = 0;

    // Counts frames by rounding shortest / hop up. If the hop were 10 ms, a 35 ms ghost would pass
    // at t = 0, 10, 20 and 30 and need 4 frames.
    for (double t = 0.0; t < shortest; t += hop)
        ++framesNeeded;

    const auto ons = run.noteOns();
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons[0].status, 0x91);
    EXPECT_EQ (ons[0].data1, 67);
    // The first voiced frame is itself one of the frames needed, hence the first - 1. endSample
    // lies one past the frame's last sample, hence the second.
    EXPECT_EQ (ons[0].sample, run.readings[firstVoiced + (size_t) framesNeeded - 1].endSample - 1);
}

// The cases lie on both sides of the 5 ms floor and cover three sample rates.
INSTANTIATE_TEST_SUITE_P (GhostTimes, FirstNote,
                          ::testing::Values (OnsetCase { 48000.0, 35.0f }, OnsetCase { 48000.0, 0.0f },
                                             OnsetCase { 48000.0, 60.0f }, OnsetCase { 44100.0, 35.0f },
                                             OnsetCase { 44100.0, 3.0f }, OnsetCase { 96000.0, 35.0f }));

//==============================================================================
// A chord on the melody channel and the resonance notes whose level is above
// 0.02 on the channel above, at their scaled velocities.
TEST (NoteStream, ChordAndResonanceNotesOnTheirChannels)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    // Zero-based, so melody statuses are 0x94 and 0x84, and resonance statuses 0x95 and 0x85.
    engine.channel = 4;
    engine.chordOn = true;
    engine.chord = 2;       // Major
    engine.voicing = 0;
    engine.resOn = true;
    // The second level is zero and the last, 0.01, is under the 0.02 threshold. That leaves three
    // resonance notes, which with the three chord notes make the six expected below.
    engine.res = { 0.5f, 0.0f, 0.6f, 0.3f, 0.01f };

    SyntheticVoice voice (rate);
    voice.levelDb (-18.0).silence (0.1).steady (hzOf (engine, 60.0), 0.4).silence (0.2);
    const auto run = test::runEngine (engine, voice.render(), 512);

    const auto ons = run.noteOns();
    ASSERT_EQ (ons.size(), 6u);

    // The other velocities are checked relative to the first note's, so the test does not depend
    // on the exact velocity at this level.
    const int v = ons[0].data2;
    // The resonance notes lie 12 below and 19 and 31 above the sung 60. Their velocities round
    // half away from zero: v = 101 at 0.5 gives 51. The order counts too, chord first and then
    // resonance.
    const std::vector<std::array<int, 3>> expected { { 0x94, 60, v }, { 0x94, 64, v }, { 0x94, 67, v },
                                                     { 0x95, 48, (int) std::lround (v * 0.5) },
                                                     { 0x95, 79, (int) std::lround (v * 0.6) },
                                                     { 0x95, 91, (int) std::lround (v * 0.3) } };

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (ons[i].status, expected[i][0]) << i;
        EXPECT_EQ (ons[i].data1, expected[i][1]) << i;
        EXPECT_EQ (ons[i].data2, expected[i][2]) << i;
        EXPECT_EQ (ons[i].sample, ons[0].sample);
    }

    int melodyOffs = 0, resonanceOffs = 0;

    // The note-offs are counted by channel, so a resonance note ended on the melody channel would
    // upset both totals.
    for (const auto& e : eventsOfType (run, 0x80))
    {
        melodyOffs += e.status == 0x84 ? 1 : 0;
        resonanceOffs += e.status == 0x85 ? 1 : 0;
    }

    EXPECT_EQ (melodyOffs, 3);
    EXPECT_EQ (resonanceOffs, 3);

    for (auto& word : engine.heldNotes)
        EXPECT_EQ (word.load(), 0u);
}

// A 13 dB louder onset on the held note starts it again, louder: the held note
// is ended right before, at the same sample, so each note-on has its own note-off.
TEST (NoteStream, LoudOnsetOnTheHeldNoteRetriggers)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);

    SyntheticVoice voice (rate);
    voice.levelDb (-23.0).silence (0.1).steady (hzOf (engine, 64.0), 0.3)
         .levelDb (-10.0).steady (hzOf (engine, 64.0), 0.3).silence (0.2);
    const auto run = test::runEngine (engine, voice.render(), 256);

    const auto ons = run.noteOns();
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[1].data1, 64);
    EXPECT_GT (ons[1].data2, ons[0].data2);

    std::vector<TimedEvent> notes;

    for (const auto& e : run.events)
        if (e.isNoteOn() || e.isNoteOff())
            notes.push_back (e);

    ASSERT_EQ (notes.size(), 4u);
    EXPECT_TRUE (notes[0].isNoteOn());
    EXPECT_TRUE (notes[1].isNoteOff() && notes[1].data1 == 64 && notes[1].sample == ons[1].sample);
    EXPECT_TRUE (notes[2].isNoteOn());
    EXPECT_TRUE (notes[3].isNoteOff() && notes[3].data1 == 64 && notes[3].sample > ons[1].sample);
}

//==============================================================================
struct BendCase
{
    // Indexes the names printed below: 0 is Glide, 1 is Snap and 2 is Notes.
    int bendMode;
    double cents;
    // The centre is 8192, and two semitones span the half range. 40 cents is a fifth of that,
    // about 1638 steps, and 45 cents is about 1843.
    int expected;   // the settled 14-bit value at range 2
};

std::ostream& operator<< (std::ostream& os, const BendCase& c)
{
    static const char* const names[] { "Glide", "Snap", "Notes" };
    return os << names[c.bendMode] << " at " << c.cents << " cents";
}

class BendModes  : public ::testing::TestWithParam<BendCase> {};

// A voice held off the note settles the bend at the deviation (Glide; Snap past
// its threshold) or keeps it centred (Snap within it; Notes).
TEST_P (BendModes, SettledBendFollowsTheMode)
{
    const auto c = GetParam();
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.bend = c.bendMode;
    engine.snap = 30.0f;
    engine.range = 2.0f;
    engine.resOn = true;
    // One resonance note is enough to bring the channel above the melody into use, where a copy of
    // the bend is expected.
    engine.res = { 0.0f, 0.0f, 0.6f, 0.0f, 0.0f };

    SyntheticVoice voice (rate);
    voice.levelDb (-20.0).silence (0.05).steady (hzOf (engine, 64.0 + c.cents / 100.0), 0.6).silence (0.2);
    const auto run = test::runEngine (engine, voice.render(), 128);

    const auto offs = eventsOfType (run, 0x80);
    ASSERT_FALSE (offs.empty());

    // Stays at -1 if the melody channel gets no bend at all, so even the centred cases require
    // that a bend message was sent.
    int settled = -1;
    bool resonanceCopy = false;

    for (const auto& e : run.events)
    {
        // Only bends before the first note-off count as settled, because the bend returns to zero
        // once the note is over.
        if (e.isBend() && e.sample < offs[0].sample)
        {
            if (e.channel() == 0)
                settled = e.bendValue();
            else if (e.channel() == 1)
                resonanceCopy = true;
        }
    }

    EXPECT_NEAR (settled, c.expected, 25);    // half a cent
    // The resonance channel gets bend messages only in the cases where the melody's bend leaves
    // the centre.
    EXPECT_EQ (resonanceCopy, c.expected != 8192);

    // The settled value alone would miss a brief excursion, so in the centred cases every bend of
    // the run is checked, on all channels.
    if (c.expected == 8192)
    {
        for (const auto& e : run.events)
            EXPECT_TRUE (! e.isBend() || e.bendValue() == 8192) << e.bendValue();
    }

    EXPECT_EQ (engine.bendSemitones.load(), 0.0f);
}

// Snap's threshold here is 30 cents: 20 stays centred, while 40 and -45 bend by the full deviation
// and not just by the part beyond the threshold.
INSTANTIATE_TEST_SUITE_P (ThreeModes, BendModes,
                          ::testing::Values (BendCase { 0, 40.0, 8192 + 1638 }, BendCase { 0, -25.0, 8192 - 1024 },
                                             BendCase { 1, 20.0, 8192 }, BendCase { 1, 40.0, 8192 + 1638 },
                                             BendCase { 1, -45.0, 8192 - 1843 },
                                             BendCase { 2, 40.0, 8192 }, BendCase { 2, -45.0, 8192 }));

// Gliding the voice through a note change keeps the sounding pitch (note plus
// bend) continuous: the bend is carried over to the new note, never overshooting.
TEST (NoteStream, LegatoGlideKeepsTheSoundingPitchContinuous)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.bend = 0;
    engine.range = 5.0f;
    engine.glide = 30.0f;

    SyntheticVoice voice (rate);
    voice.levelDb (-20.0).steady (hzOf (engine, 60.0), 0.3).glide (hzOf (engine, 60.0), hzOf (engine, 64.0), 0.4)
         .steady (hzOf (engine, 64.0), 0.3);
    // One frame per block keeps the events in step with the readings that the loop below walks
    // through.
    const auto run = test::runEngine (engine, voice.render(), test::samplesPerFrame (rate));

    int note = -1, bendValue = 8192, changes = 0;
    double previous = -1.0, highest = 0.0, largestStep = 0.0;
    // Carries on from one reading to the next, so each event is applied once. This needs the
    // events in sample order.
    size_t next = 0;

    for (const auto& r : run.readings)
    {
        for (; next < run.events.size() && run.events[next].sample < r.endSample; ++next)
        {
            const auto& e = run.events[next];

            if (e.isNoteOn())
            {
                // The first note-on is not a change; each later one counts, even if it repeats the
                // note.
                changes += note >= 0 ? 1 : 0;
                note = e.data1;
            }
            else if (e.isBend())
            {
                bendValue = e.bendValue();
            }
        }

        // No pitch is sounding before the first note, so those frames must not set previous.
        if (note < 0)
            continue;

        // Turns note and bend back into a pitch at the range of 5 set above. Note 62 with bend
        // value 4915 gives 62 - 3277 / 8191 * 5, which is about 60.0, the pitch just before the
        // change.
        const double sounding = note + (bendValue - 8192) / 8191.0 * 5.0;

        if (previous >= 0.0)
            largestStep = std::max (largestStep, std::abs (sounding - previous));

        highest = std::max (highest, sounding);
        previous = sounding;
    }

    EXPECT_EQ (changes, 2);                 // 60 to 62 to 64 in C major
    // If the bend were not carried over, going from 60 to 62 could jump by up to two semitones in
    // one step.
    EXPECT_LT (largestStep, 0.25);
    EXPECT_LT (highest, 64.1);
    EXPECT_NEAR (previous, 64.0, 0.05);
}

//==============================================================================
// Beatbox: kick, snare and hi-hat bursts give 36, 38 and 42 on channel 10, each
// ended 50 ms later; no melody notes, while the envelope controller still runs.
TEST (Beatbox, BurstsGiveDrumNotesOnChannelTen)
{
    // The drum timing is held in samples, so it is checked at two rates: 50 ms is 2205 samples at
    // one and 2400 at the other.
    for (double rate : { 44100.0, 48000.0 })
    {
        VoiceEngine engine;
        engine.prepare (rate);
        engine.mode = 1;

        SyntheticVoice voice (rate);
        // The 220 Hz tone after the bursts would be a melody note in the normal mode, and here it
        // must not become one.
        voice.levelDb (-12.0).silence (0.1)
             .hit (test::Drum::kick, 0.3).hit (test::Drum::snare, 0.3).hit (test::Drum::hat, 0.3)
             .levelDb (-20.0).steady (220.0, 0.3).silence (0.1);
        const auto run = test::runEngine (engine, voice.render(), 256);

        std::vector<TimedEvent> drums, offs;
        int controllers = 0;

        for (const auto& e : run.events)
        {
            if (e.isNoteOn() || e.isNoteOff())
            {
                EXPECT_EQ (e.channel(), 9) << "melody note in Beatbox mode: " << e.data1;
            }

            if (e.status == 0x99)
                drums.push_back (e);
            else if (e.status == 0x89)
                offs.push_back (e);
            else if (e.type() == 0xB0 && e.data1 == 11)
                ++controllers;
        }

        // A minimum and not an exact count, so a hit caused by the tone after the bursts does not
        // fail the test.
        ASSERT_GE (drums.size(), 3u);
        EXPECT_EQ (drums[0].data1, 36);
        EXPECT_EQ (drums[1].data1, 38);
        EXPECT_EQ (drums[2].data1, 42);

        // Each burst lasts 0.3 s, so at 48 kHz they start near samples 4800, 19200 and 33600. The
        // first hit is then due at 5376, give or take 144.
        const int64_t hitStarts[] { (int64_t) (0.1 * rate), (int64_t) (0.4 * rate), (int64_t) (0.7 * rate) };

        for (size_t i = 0; i < 3; ++i)
        {
            // Classified 12 ms after the onset.
            EXPECT_NEAR ((double) drums[i].sample, (double) hitStarts[i] + 0.012 * rate, 0.003 * rate);
            EXPECT_GE (drums[i].data2, 1);

            ASSERT_GT (offs.size(), i);
            EXPECT_EQ (offs[i].data1, drums[i].data1);
            // Exact to the sample: at 48 kHz the note-off comes 2399 samples after the note-on.
            EXPECT_EQ (offs[i].sample - drums[i].sample, (int64_t) (0.05 * rate) - 1);
        }

        EXPECT_GT (controllers, 0);

        // The tracker has to report no voicing at all in this mode, not even during the pitched
        // tone.
        for (const auto& r : run.readings)
            EXPECT_FALSE (r.voiced);

        EXPECT_EQ (engine.beatboxNote, -1);
    }
}

//==============================================================================
TEST (Velocity, CurveThroughTheGateAndSensitivity)
{
    struct Row { double level, gate, sens; int velocity; };

    // At gate -48 the level runs from 0 at the gate to 1 at -6 dB, so -27 lies halfway.
    // Sensitivity 0.5 leaves it linear: 1 + 0.5 * 126 = 64. Sensitivity 1 raises the same level to
    // about 100 and 0 lowers it to about 19. Levels outside the span are held at 1 and 127.
    for (const auto& r : { Row { -27.0, -48.0, 0.5, 64 }, Row { -48.0, -48.0, 0.5, 1 }, Row { -60.0, -48.0, 0.5, 1 },
                           Row { -6.0, -48.0, 0.5, 127 }, Row { 0.0, -48.0, 0.5, 127 },
                           Row { -27.0, -48.0, 1.0, 1 + (int) std::lround (std::pow (0.5, std::pow (2.0, -1.5)) * 126.0) },
                           Row { -27.0, -48.0, 0.0, 1 + (int) std::lround (std::pow (0.5, std::pow (2.0, 1.5)) * 126.0) },
                           Row { -3.0, -6.0, 0.5, 64 } })    // a gate near full scale still spans 6 dB
    {
        EXPECT_EQ (velocityFromLevel (r.level, r.gate, r.sens), r.velocity) << r.level << " dB, gate " << r.gate << ", sens " << r.sens;
    }

    VoiceSettings settings;
    settings.gate = -48.0f;
    settings.sens = 0.5f;
    // The overload that takes the settings has to give the same result as the first row, whose
    // values it is handed.
    EXPECT_EQ (velocityFromLevel (settings, -27.0), 64);
}

// A second onset within the 60 ms hold-off makes no second hit.
TEST (Beatbox, HitsWithinTheHoldOffCountOnce)
{
    const double rate = 48000.0;

    // The gap is the length of the first burst and so the distance between the two onsets. 40 ms
    // falls inside the hold-off and 200 ms well outside it.
    for (auto [gap, hits] : { std::pair { 0.04, 1 }, std::pair { 0.2, 2 } })
    {
        VoiceEngine engine;
        engine.prepare (rate);
        engine.mode = 1;

        SyntheticVoice voice (rate);
        // The second burst is 20 dB louder, so in the short case it is not missed for being weak;
        // the long case shows that the same burst is heard.
        voice.levelDb (-30.0).silence (0.1).hit (test::Drum::hat, gap).levelDb (-10.0).hit (test::Drum::hat, 0.2);
        const auto run = test::runEngine (engine, voice.render(), 512);

        EXPECT_EQ ((int) run.noteOns().size(), hits) << "gap " << gap;
    }
}

} // namespace
} // namespace skerrow
