/*
 * Tests SynthEngine by sending it MIDI events and examining both the voices and the rendered
 * signal. SynthRig queues events, renders them in blocks of 128 and keeps the engine's state
 * between runs, so a test can play, listen and play again. The first tests cover voice allocation,
 * mono glide, tuning, timing, note endings, repeatability, odd input and allocation-free
 * rendering. The later ones measure pitch, partial levels and decay on the signal and compare them
 * with values worked out here from formulas. They share the measuring helpers and a reference
 * noise generator, and need long, steady notes for their windows to resolve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/Fft.h"
#include "engines/SynthEngine.h"
#include "support/AllocationCounter.h"

namespace skerrow
{
namespace
{

constexpr double rate = 48000.0;
// The low four bits of a status byte are the channel, so these stand for channel 1 and tests OR in
// another channel: noteOn | 1 is channel 2. drumNoteOn already carries channel 10.
constexpr int noteOn = 0x90, noteOff = 0x80, controller = 0xB0, pitchBend = 0xE0;
constexpr int drumNoteOn = 0x99;

// Rounds to the nearest sample, since truncation could lose one when the product falls just below
// a whole number.
int seconds (double s)   { return (int) std::lround (s * rate); }

/** A plain sine with a flat envelope, so pitch can be read off the signal. */
SoundPreset makeSinePreset()
{
    // Sustain equals the full level, so the decay has nowhere to fall and a note holds in state 3
    // within 256 samples. Several tests count on that.
    SoundPreset p ("Test Sine", "", engineAnalog);
    p.waveform1 = 0;
    p.attack = 0.001f;
    p.decay = 0.01f;
    p.sustain = 1.0f;
    p.release = 0.2f;
    return p;
}

// Returns the first match. A missing name records a failure but doesn't stop the test, which then
// goes on with index 0, the silent sound.
int findSound (const char* name)
{
    const auto& bank = getSoundBank();

    for (size_t i = 0; i < bank.size(); ++i)
        if (std::string (bank[i].name) == name)
            return (int) i;

    ADD_FAILURE() << "no sound " << name;
    return 0;
}

/** One engine, the events of its next block, and a sound: a bank index or a test preset. */
struct SynthRig
{
    // The index applies when the engine renders from its own bank. The tests assume index 1 is a
    // sound that plays.
    explicit SynthRig (int sound = 1)          { engine.prepare (rate); engine.a4 = 440.0f; engine.soundIndex = sound; }
    // Stores a pointer, not a copy. The preset must therefore outlive the rig, and an edit or a
    // swap of the pointer takes effect at the next block.
    explicit SynthRig (const SoundPreset& p) : SynthRig()   { preset = &p; }

    // Returns the rig so that events can be chained. The offset counts samples from the start of
    // the next run.
    SynthRig& event (int offset, int status, int data1, int data2)
    {
        queue.push (offset, status, data1, data2);
        return *this;
    }

    /** Renders in blocks of 128; the queued events go into the first block. */
    std::vector<float> run (int numSamples)
    {
        std::vector<float> out ((size_t) numSamples, 0.0f);

        for (int pos = 0; pos < numSamples; pos += 128)
        {
            const int n = std::min (128, numSamples - pos);

            // A test preset takes precedence over the engine's sound index.
            if (preset != nullptr)
                engine.renderWithPreset (queue, out.data() + pos, n, *preset);
            else
                engine.render (queue, out.data() + pos, n);

            // Without this the same events would fire again in each later block of the run.
            queue.clear();
        }

        return out;
    }

    // Counts releasing voices too. As the tests below use it, envState is 2 while decaying, 3
    // while holding, 4 while releasing and 0 when free.
    int soundingVoices() const
    {
        int n = 0;

        for (int i = 0; i < SynthEngine::numVoices; ++i)
            n += engine.getVoice (i).envState != 0 ? 1 : 0;

        return n;
    }

    SynthEngine engine;
    MidiEventQueue queue;
    const SoundPreset* preset = nullptr;
};

// The end is clipped to the signal, so the default reaches the last sample. A range that starts
// past the end gives 0.
float peak (const std::vector<float>& s, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
{
    float p = 0.0f;

    for (size_t i = from; i < std::min (to, s.size()); ++i)
        p = std::max (p, std::abs (s[i]));

    return p;
}

// The range must be non-empty and lie within the signal, as neither is checked here.
double rms (const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0.0;

    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * s[i];

    return std::sqrt (sum / (double) (to - from));
}

bool allFinite (const std::vector<float>& s)
{
    return std::all_of (s.begin(), s.end(), [] (float x) { return std::isfinite (x); });
}

/** Frequency from the interpolated rising zero crossings after sample `from`. */
double measureFrequency (const std::vector<float>& s, size_t from)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = from + 1; i < s.size(); ++i)
    {
        // A sample of exactly zero counts as the upper side, so a crossing that lands on it is
        // counted once, not twice.
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            // Places the crossing on the straight line between the two samples: -0.2 followed by
            // 0.6 crosses a quarter of the way along.
            const double t = (double) (i - 1) + s[i - 1] / (double) (s[i - 1] - s[i]);

            if (first < 0.0)
                first = t;

            last = t;
            ++crossings;
        }
    }

    // n crossings span n - 1 cycles. With fewer than two there is no period to measure, and 0
    // stands for no pitch.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

//==============================================================================
TEST (SynthEngineAllocation, TwelveNotesFillTheVoicesAndFurtherNotesStealTheOldest)
{
    const auto sine = makeSinePreset();
    SynthRig rig (sine);

    // Simultaneous notes take free voices in index order, which lets the checks below pair voice i
    // with note 60 + i.
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        rig.event (0, noteOn, 60 + i, 100);

    rig.run (256);

    for (int i = 0; i < SynthEngine::numVoices; ++i)
    {
        EXPECT_EQ (rig.engine.getVoice (i).note, 60 + i);
        EXPECT_EQ (rig.engine.getVoice (i).envState, 3);
    }

    // Voice 0 was started first, so it is the one taken. It is then the newest, and the next steal
    // falls on voice 1.
    rig.event (0, noteOn, 80, 100).run (128);
    EXPECT_EQ (rig.engine.getVoice (0).note, 80);
    EXPECT_EQ (rig.engine.getVoice (1).note, 61);

    rig.event (0, noteOn, 81, 100).run (128);
    EXPECT_EQ (rig.engine.getVoice (0).note, 80);
    EXPECT_EQ (rig.engine.getVoice (1).note, 81);
    EXPECT_EQ (rig.engine.getVoice (2).note, 62);
}

TEST (SynthEngineAllocation, AFreedVoiceIsReusedBeforeAnyIsStolen)
{
    const auto sine = makeSinePreset();
    SynthRig rig (sine);

    for (int i = 0; i < SynthEngine::numVoices; ++i)
        rig.event (0, noteOn, 60 + i, 100);

    rig.run (256);
    rig.event (0, noteOff, 65, 0).run (128);
    EXPECT_EQ (rig.engine.getVoice (5).envState, 4);

    // Far longer than the 0.2 s release, so voice 5 ends and becomes free.
    rig.run (seconds (1.0));
    ASSERT_EQ (rig.engine.getVoice (5).envState, 0);

    // Voice 0 is the oldest and would be the one stolen if the search for a free voice didn't come
    // first.
    rig.event (0, noteOn, 90, 100).run (128);
    EXPECT_EQ (rig.engine.getVoice (5).note, 90);
    EXPECT_EQ (rig.engine.getVoice (0).note, 60);
}

TEST (SynthEngineAllocation, ChannelTenNotesNeverTakeAMelodicVoice)
{
    const auto sine = makeSinePreset();
    SynthRig rig (sine);

    // These notes go to drum slots 0, 1 and 2 in that order, so each slot should be busy
    // afterwards.
    rig.event (0, drumNoteOn, 36, 100).event (0, drumNoteOn, 38, 100).event (0, drumNoteOn, 42, 100).run (128);
    EXPECT_EQ (rig.soundingVoices(), 0);

    for (int slot = 0; slot < SynthEngine::numDrums; ++slot)
        EXPECT_TRUE (rig.engine.getDrum (slot).isSounding()) << slot;

    for (int i = 0; i < SynthEngine::numVoices; ++i)
        rig.event (0, noteOn, 60 + i, 100);

    // Arrives when all melodic voices are taken, the moment at which a drum that needed a voice
    // would have to steal one.
    rig.event (10, drumNoteOn, 36, 100).event (10, drumNoteOn, 50, 100).run (128);

    for (int i = 0; i < SynthEngine::numVoices; ++i)
        EXPECT_EQ (rig.engine.getVoice (i).note, 60 + i);
}

TEST (SynthEngineAllocation, DrumsPlayWhileTheSoundIsOff)
{
    // Index 0 is the silent sound: a melodic note is not even given a voice, while drums have
    // their own path to the output.
    SynthRig rig (0);
    const auto melodic = rig.event (0, noteOn, 60, 100).run (seconds (0.2));
    EXPECT_EQ (peak (melodic), 0.0f);
    EXPECT_EQ (rig.soundingVoices(), 0);

    const auto drums = rig.event (0, drumNoteOn, 36, 100).run (seconds (0.2));
    EXPECT_GT (peak (drums), 0.05f);
}

TEST (SynthEngineAllocation, OnlyChannelNoteOnsOnTheDrumNibbleHitADrum)
{
    // Every one of these carries 9 in its low nibble, but none is a channel-10 note-on.
    const int statuses[] = { 0xF9, 0x89, 0xA9, 0xB9, 0xC9, 0xD9, 0xE9, 0x09 };

    for (int status : statuses)
    {
        SCOPED_TRACE (status);
        // The silent sound is chosen so that anything heard can come from a drum alone. A new rig
        // per status keeps an earlier hit from hiding a later one.
        SynthRig rig (0);
        const auto out = rig.event (0, status, 36, 100).event (0, status, 42, 100).run (seconds (0.1));

        EXPECT_EQ (peak (out), 0.0f);

        for (int slot = 0; slot < SynthEngine::numDrums; ++slot)
            EXPECT_FALSE (rig.engine.getDrum (slot).isSounding());
    }

    SynthRig rig (0);
    rig.event (0, drumNoteOn, 42, 0).run (128);
    EXPECT_FALSE (rig.engine.getDrum (2).isSounding()) << "velocity 0 is a note-off";
}

TEST (SynthEngineAllocation, SystemMessagesNeverStartOrStopMelodicVoices)
{
    const auto sine = makeSinePreset();
    SynthRig rig (sine);
    // With the top nibble ignored or taken for a channel message, data such as 60, 100 would look
    // like a playable note.
    rig.event (0, 0xF0, 60, 100).event (0, 0xF1, 60, 100).event (0, 0xFE, 0, 0).run (128);
    EXPECT_EQ (rig.soundingVoices(), 0);

    rig.event (0, noteOn, 60, 100).run (128);
    // The data bytes would release the note if misread as a velocity of 0 or as controller 123.
    // The voice must stay in its holding state.
    rig.event (0, 0xF0, 60, 0).event (0, 0xF8, 123, 0).run (128);
    EXPECT_EQ (rig.engine.getVoice (0).envState, 3);
}

//==============================================================================
TEST (SynthEngineMono, ASecondNoteGlidesTheSameVoiceAndOnlyTheHeldNoteReleases)
{
    const int sound = findSound ("808 Long Glide");
    const auto& preset = getSoundBank()[(size_t) sound];
    // The test depends on these properties of a bank sound, so a change to the bank shows up here
    // and not as a puzzling failure further down.
    ASSERT_TRUE (preset.mono);
    ASSERT_GT (preset.glide, 0.0f);

    SynthRig rig (sound);
    rig.event (0, noteOn, 48, 100).run (seconds (0.1));
    ASSERT_EQ (rig.soundingVoices(), 1);

    // A reference, so later runs are visible through it. The start order and level are copied
    // first, as they are needed for comparison afterwards.
    const auto& voice = rig.engine.getVoice (0);
    const auto order = voice.startOrder;
    const double levelBefore = voice.envLevel;
    EXPECT_EQ (voice.pitch, 48.0);

    // After one time constant a one-pole glide has covered 1 - 1/e of the way.
    const int glideSamples = (int) std::lround (preset.glide * rate);
    rig.event (0, noteOn, 60, 90).run (glideSamples);

    EXPECT_EQ (rig.soundingVoices(), 1);
    EXPECT_EQ (voice.note, 60);
    // An unchanged start order and a level that keeps falling show that the second note moved the
    // pitch of a running voice rather than starting it again.
    EXPECT_EQ (voice.startOrder, order);
    EXPECT_EQ (voice.envState, 2) << "the envelope must not restart";
    EXPECT_LT (voice.envLevel, levelBefore);
    // 12 / e is about 4.41 semitones still to go, so the pitch should be near 55.59.
    EXPECT_NEAR (voice.pitch, 60.0 - 12.0 * std::exp (-1.0), 1.0e-3);

    // The voice now belongs to note 60, so letting go of the earlier key must not end it.
    rig.event (0, noteOff, 48, 0).run (128);
    EXPECT_EQ (voice.envState, 2) << "the replaced note's note-off releases nothing";

    rig.event (0, noteOff, 60, 0).run (128);
    EXPECT_EQ (voice.envState, 4);
}

TEST (SynthEngineMono, NotesOnAnotherChannelTakeTheirOwnVoice)
{
    const int sound = findSound ("808 Long Glide");
    SynthRig rig (sound);
    // Gliding applies within one channel. A note on channel 2 finds no voice of its own to glide
    // and starts a new one.
    rig.event (0, noteOn, 48, 100).event (0, noteOn | 1, 55, 100).run (128);
    EXPECT_EQ (rig.soundingVoices(), 2);
}

//==============================================================================
struct TuningCase
{
    const char* name;
    float a4;
    int bendStatus;     // 0 = no bend
    int bendValue;
    double expectedHz;
};

TEST (SynthEngineTuning, FrequencyFollowsA4AndTheBendOfTheNotesChannel)
{
    // A 14-bit bend is centred on 8192, so the top value 16383 reaches 8191/8192 of the range,
    // slightly less than two semitones. The bottom value 0 reaches the full two.
    const double fullUp = 440.0 * std::pow (2.0, 2.0 * 8191.0 / 8192.0 / 12.0);
    const double fullDown = 440.0 * std::pow (2.0, -2.0 / 12.0);

    const TuningCase cases[] = {
        { "a4 440",                   440.0f, 0,             0,     440.0 },
        { "a4 432",                   432.0f, 0,             0,     432.0 },
        { "full bend up",             440.0f, pitchBend,     16383, fullUp },
        { "full bend down",           440.0f, pitchBend,     0,     fullDown },
        { "centre bend",              440.0f, pitchBend,     8192,  440.0 },
        { "bend on another channel",  440.0f, pitchBend | 1, 16383, 440.0 },
        { "bend on the drum channel", 440.0f, pitchBend | 9, 16383, 440.0 },
    };

    const auto sine = makeSinePreset();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthRig rig (sine);
        rig.engine.a4 = c.a4;
        rig.engine.bendRange = 2.0f;

        // The low seven bits go first: 16383 is sent as 127, 127 and 8192 as 0, 64. The bend is
        // queued before the note, so the pitch is right from the first sample.
        if (c.bendStatus != 0)
            rig.event (0, c.bendStatus, c.bendValue & 0x7f, c.bendValue >> 7);

        const auto out = rig.event (0, noteOn, 69, 100).run (seconds (1.0));
        // Measuring starts after 50 ms to skip the attack. Averaging over nearly a second makes
        // the tight limit of 0.002 Hz possible.
        EXPECT_NEAR (measureFrequency (out, (size_t) seconds (0.05)), c.expectedHz, 0.002);
    }
}

//==============================================================================
TEST (SynthEngineTiming, ANoteOnSoundsFromItsOwnSampleOffset)
{
    SynthRig rig (findSound ("Drawbar Organ"));
    const auto out = rig.event (100, noteOn, 60, 100).run (128);

    EXPECT_EQ (peak (out, 0, 100), 0.0f);
    // The very first sample of the note must be non-zero, so the sound has to be one that doesn't
    // start at zero. The event splits the block at exactly this index.
    EXPECT_NE (out[100], 0.0f);
}

TEST (SynthEngineTiming, EventsBeyondTheBlockApplyAfterItsLastSample)
{
    SynthRig rig (findSound ("Drawbar Organ"));
    rig.event (200, noteOn, 60, 100);

    const auto first = rig.run (128);
    EXPECT_EQ (peak (first), 0.0f);
    // The late event is neither dropped nor moved forward into the block. Its voice has started,
    // but the first sample it renders is the first one of the next block.
    EXPECT_EQ (rig.soundingVoices(), 1);

    const auto second = rig.run (128);
    EXPECT_NE (second[0], 0.0f);
}

//==============================================================================
TEST (SynthEngineLifecycle, AllNotesOffAndAllSoundOffReleaseRatherThanCut)
{
    const auto sine = makeSinePreset();

    for (int cc : { 120, 123 })
    {
        SCOPED_TRACE (cc);
        SynthRig rig (sine);
        const auto before = rig.event (0, noteOn, 60, 100).event (0, noteOn, 67, 100).run (seconds (0.1));
        // Only 10 ms pass after the controller, a small part of the 0.2 s release. A hard cut
        // would make this stretch nearly silent.
        const auto after = rig.event (0, controller, cc, 0).run (seconds (0.01));

        EXPECT_EQ (rig.engine.getVoice (0).envState, 4);
        EXPECT_EQ (rig.engine.getVoice (1).envState, 4);
        // The level before is taken from the second half of the run, so the attack doesn't lower
        // it.
        EXPECT_GT (rms (after, 0, after.size()), 0.5 * rms (before, before.size() / 2, before.size()));

        rig.run (seconds (2.0));
        EXPECT_EQ (rig.soundingVoices(), 0);
        EXPECT_EQ (peak (rig.run (256)), 0.0f);
    }
}

TEST (SynthEngineLifecycle, PianoAndPluckVoicesEndOnTheirOwnAfterTwentySeconds)
{
    for (const char* name : { "Grand Piano", "Guitar Pluck" })
    {
        SCOPED_TRACE (name);
        SynthRig rig (findSound (name));
        // No note-off is sent: the voice must still hold at 19.9 s and be gone at 20.1 s although
        // the key is down.
        rig.event (0, noteOn, 60, 100).run (seconds (19.9));
        EXPECT_EQ (rig.engine.getVoice (0).envState, 3);

        rig.run (seconds (0.2));
        EXPECT_EQ (rig.engine.getVoice (0).envState, 0);
    }
}

TEST (SynthEngineLifecycle, ADecayingSoundWithoutSustainEndsAtTheEndOfItsDecay)
{
    auto p = makeSinePreset();
    p.sustain = 0.0f;
    p.decay = 0.1f;
    SynthRig rig (p);

    // The 1 ms attack comes first, so at 0.1 s the decay still has a little to run. The voice must
    // later free itself without a note-off.
    rig.event (0, noteOn, 60, 100).run (seconds (0.1));
    EXPECT_EQ (rig.engine.getVoice (0).envState, 2);

    rig.run (seconds (0.5));
    EXPECT_EQ (rig.engine.getVoice (0).envState, 0);
}

TEST (SynthEngineLifecycle, TheOffSoundFreezesSoundingVoicesUntilASoundReturns)
{
    const auto sine = makeSinePreset();
    SynthRig rig (sine);
    rig.event (0, noteOn, 60, 100).run (seconds (0.1));
    const double time = rig.engine.getVoice (0).time;

    // Switching to the silent sound stops rendering altogether. The voice keeps its state, and its
    // clock must not move.
    rig.preset = &getSoundBank()[0];
    EXPECT_EQ (peak (rig.run (seconds (0.1))), 0.0f);
    EXPECT_EQ (rig.engine.getVoice (0).envState, 3);
    EXPECT_EQ (rig.engine.getVoice (0).time, time);

    rig.preset = &sine;
    EXPECT_GT (peak (rig.run (seconds (0.05))), 0.1f);
}

TEST (SynthEngineLifecycle, ASoundChangeActsAtOnceButKeepsWhatTheNoteStartedWith)
{
    // The two sounds differ in release and level: one value is fixed when the note starts, the
    // other is read while it plays.
    auto slow = makeSinePreset();
    slow.release = 2.0f;
    auto quiet = makeSinePreset();
    quiet.release = 0.01f;
    quiet.level = 0.5f;

    SynthRig rig (slow);
    const auto loud = rig.event (0, noteOn, 60, 100).run (seconds (0.1));

    rig.preset = &quiet;
    const auto halved = rig.run (seconds (0.1));
    // The peak is taken from the second half of the loud run, so the attack can't affect the
    // comparison.
    EXPECT_NEAR (peak (halved), 0.5f * peak (loud, loud.size() / 2), 1.0e-3f) << "level is read per sample";

    // The release time is the starting sound's: after 0.1 s the note is far from over.
    rig.event (0, noteOff, 60, 0).run (seconds (0.1));
    EXPECT_EQ (rig.engine.getVoice (0).envState, 4);
    // With the new sound's release of 10 ms the voice would have ended long before. At 0.1 s of a
    // 2 s release most of the level is left.
    EXPECT_GT (rig.engine.getVoice (0).envLevel, 0.8);
}

struct DrumCase
{
    int note;
    int slot;
    double length;
};

TEST (SynthEngineLifecycle, DrumsRingForTheirLengthWhateverControllersArrive)
{
    const DrumCase cases[] = { { 36, 0, 1.2 }, { 38, 1, 0.6 }, { 42, 2, 0.25 }, { 50, 2, 0.25 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        SynthRig rig;
        // All-notes-off is sent on the melodic and the drum channel, followed by a note-off for
        // the drum itself. None of them may shorten the hit.
        rig.event (0, drumNoteOn, c.note, 127)
           .event (10, controller, 123, 0)
           .event (10, controller | 9, 123, 0)
           .event (10, noteOff | 9, c.note, 0);

        // Stops 10 ms before the expected end, and the next run of 20 ms steps over it. That pins
        // the length down to within 10 ms.
        const auto ringing = rig.run (seconds (c.length - 0.01));
        EXPECT_TRUE (rig.engine.getDrum (c.slot).isSounding());
        EXPECT_EQ (rig.engine.getDrum (c.slot).kind, c.slot);
        EXPECT_GT (peak (ringing, ringing.size() - 2000), 0.0f);

        rig.run (seconds (0.02));
        EXPECT_FALSE (rig.engine.getDrum (c.slot).isSounding());
        EXPECT_EQ (peak (rig.run (256)), 0.0f);
    }
}

TEST (SynthEngineLifecycle, ASecondKickRestartsTheSlot)
{
    SynthRig rig;
    rig.event (0, drumNoteOn, 36, 100).run (seconds (1.0));
    // Two seconds have passed in all, so the first kick of 1.2 s would have ended. The slot can
    // sound only if the second hit restarted it.
    rig.event (0, drumNoteOn, 36, 100).run (seconds (1.0));
    EXPECT_TRUE (rig.engine.getDrum (0).isSounding());
    // Age counts samples since the latest hit, so it shows 48000 and not 96000.
    EXPECT_NEAR (rig.engine.getDrum (0).age, (double) seconds (1.0), 1.0);
}

//==============================================================================
TEST (SynthEngineDeterminism, EnginesPreparedAlikeRenderIdenticalOutput)
{
    // Sends the same melodic, drum and bend events on each call. They share the first block of
    // 128, at different offsets, so the splitting of a block is repeated as well.
    auto play = [] (SynthEngine& engine)
    {
        engine.a4 = 440.0f;
        engine.soundIndex = findSound ("Grand Piano");   // hammer noise draws from the generator

        MidiEventQueue events;
        events.push (0, noteOn, 48, 100);
        events.push (3, noteOn, 60, 90);
        events.push (5, drumNoteOn, 38, 120);
        events.push (7, drumNoteOn, 42, 110);
        events.push (64, pitchBend, 0, 80);

        std::vector<float> out (4096, 0.0f);
        engine.render (events, out.data(), 128);

        MidiEventQueue none;

        // The remaining blocks get an empty queue, so the notes are not triggered again.
        for (int pos = 128; pos < (int) out.size(); pos += 128)
            engine.render (none, out.data() + pos, 128);

        return out;
    };

    SynthEngine a, b;
    a.prepare (rate);
    b.prepare (rate);

    const auto first = play (a);
    const auto second = play (b);
    // Without this check two silent renders would count as equal.
    ASSERT_GT (peak (first), 0.01f);
    EXPECT_EQ (std::memcmp (first.data(), second.data(), first.size() * sizeof (float)), 0);

    // A second prepare must clear everything the first performance left, including ringing voices
    // and the noise generator's position.
    a.prepare (rate);
    const auto again = play (a);
    EXPECT_EQ (std::memcmp (first.data(), again.data(), first.size() * sizeof (float)), 0);
}

//==============================================================================
TEST (SynthEngineBank, EverySoundRendersAHeldNoteAndAChordWithinASanePeak)
{
    const auto& bank = getSoundBank();
    ASSERT_EQ ((int) bank.size(), builtInSoundCount);

    for (int sound = 0; sound < (int) bank.size(); ++sound)
    {
        SCOPED_TRACE (bank[(size_t) sound].name);

        SynthRig single (sound);
        const auto held = single.event (0, noteOn, 60, 100).run (seconds (0.5));

        // A separate rig, so the held note's tail can't add to the chord's peak.
        SynthRig chord (sound);

        for (int note : { 48, 55, 60, 64, 67 })
            chord.event (0, noteOn, note, 110);

        const auto chordOut = chord.run (seconds (0.5));

        EXPECT_TRUE (allFinite (held));
        EXPECT_TRUE (allFinite (chordOut));

        // The off sound must be exactly silent, so the lower limits below don't apply to it.
        if (sound == 0)
        {
            EXPECT_EQ (peak (held), 0.0f);
            EXPECT_EQ (peak (chordOut), 0.0f);
            continue;
        }

        EXPECT_GT (peak (held), 0.05f);
        EXPECT_LT (peak (held), 1.0f);
        // Five notes together may pass 1, but must stay below 3 with nothing turned non-finite.
        EXPECT_GT (peak (chordOut), 0.05f);
        EXPECT_LT (peak (chordOut), 3.0f);
    }
}

//==============================================================================
TEST (SynthEngineHardening, NonFiniteOrZeroTuningNeverBreaksTheOutput)
{
    const char* sounds[] = { "Tovel Lead", "Electric Piano", "Drawbar Organ", "Guitar Pluck", "Grand Piano", "808 Clean" };
    // With infinity or 0 the output just has to stay finite. NaN leads to a stricter check below.
    const float tunings[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f };

    for (const char* name : sounds)
    {
        for (float a4 : tunings)
        {
            SCOPED_TRACE (std::string (name) + " a4 " + std::to_string (a4));
            SynthRig rig (findSound (name));
            rig.engine.a4 = a4;
            // The run is far longer than the 0.1 s after which the NaN case must be silent, so a
            // voice that kept sounding would be caught.
            const auto out = rig.event (0, noteOn, 60, 100).run (seconds (0.3));
            EXPECT_TRUE (allFinite (out));

            if (std::isnan (a4))
            {
                EXPECT_EQ (peak (out, (size_t) seconds (0.1)), 0.0f) << "a broken voice falls silent";
            }
        }
    }
}

TEST (SynthEngineHardening, SineLookupIsSafeForAnyPhase)
{
    EXPECT_NEAR (sineLookup (0.25), 1.0f, 1.0e-6f);
    EXPECT_NEAR (sineLookup (-0.25), -1.0f, 1.0e-6f);
    EXPECT_NEAR (sineLookup (1.0e9 + 0.25), 1.0f, 1.0e-6f);
    // For this phase, subtracting the floor rounds to exactly 1.0 in double precision, one step
    // outside [0, 1). A table lookup has to cope with that.
    EXPECT_NEAR (sineLookup (-1.0e-18), 0.0f, 1.0e-6f);

    // Non-finite phases give a non-finite value (which ends a voice), never a stray read.
    EXPECT_FALSE (std::isfinite (sineLookup (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE (std::isfinite (sineLookup (std::numeric_limits<double>::infinity())));
    EXPECT_FALSE (std::isfinite (sineLookup (-std::numeric_limits<double>::infinity())));
}

TEST (SynthEngineHardening, AnOutOfRangeSoundIndexIsClampedToTheBank)
{
    auto render = [] (int sound)
    {
        SynthRig rig (sound);
        return rig.event (0, noteOn, 60, 100).run (seconds (0.1));
    };

    // The last sound must be audible, or the equalities below could hold between silent renders.
    const auto last = render (builtInSoundCount - 1);
    ASSERT_GT (peak (last), 0.0f);
    EXPECT_EQ (render (builtInSoundCount), last);
    EXPECT_EQ (render (std::numeric_limits<int>::max()), last);
    // Negative indices land on 0, the silent sound. The smallest int is included because negating
    // it would overflow.
    EXPECT_EQ (peak (render (-3)), 0.0f);
    EXPECT_EQ (peak (render (std::numeric_limits<int>::min())), 0.0f);
}

TEST (SynthEngineHardening, APluckBeforePrepareIsSilent)
{
    // Deliberately not prepared, so a plucked note starts before the engine has been set up for
    // any sample rate. It must stay silent.
    SynthEngine engine;
    MidiEventQueue events;
    events.push (0, noteOn, 60, 100);
    engine.a4 = 440.0f;
    engine.soundIndex = findSound ("Guitar Pluck");

    std::vector<float> out (512, 0.0f);
    engine.render (events, out.data(), (int) out.size());
    EXPECT_EQ (peak (out), 0.0f);
}

TEST (SynthEngineHardening, RenderNeverAllocates)
{
    if (! test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    SynthEngine engine;
    // A higher rate makes the strings longer in samples: note 16 at about 20.6 Hz needs some 4660
    // samples here, twice as many as at 48 kHz.
    engine.prepare (96000.0);
    engine.a4 = 440.0f;

    const int sounds[] = { findSound ("Hyper Lead"), findSound ("Electric Piano"), findSound ("Church Organ"),
                           findSound ("Guitar Pluck"), findSound ("Grand Piano"), findSound ("808 Clean") };
    std::vector<float> out (128, 0.0f);
    MidiEventQueue events;

    // Counting starts here. The engine, the output vector and the sound lookups come before it, so
    // their own allocations are left out, while pushing events is included.
    test::AllocationCounter::Scope scope;

    for (int sound : sounds)
    {
        engine.soundIndex = sound;
        events.clear();

        // Note 16 is about 20 Hz: the longest pluck string the engine sizes for.
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            events.push (i, noteOn, 16 + 6 * i, 100);

        events.push (20, drumNoteOn, 36, 100);
        events.push (30, drumNoteOn, 38, 100);
        events.push (40, pitchBend, 0, 100);
        // The offset lies beyond the block of 128, so this also covers events applied after the
        // last sample.
        events.push (400, controller, 123, 0);

        // Eight blocks of 128 follow each sound change, with events in the first one alone. Voices
        // from the previous sound may still be running, which tests stealing as well.
        for (int block = 0; block < 8; ++block)
        {
            engine.render (events, out.data(), (int) out.size());
            events.clear();
        }
    }

    EXPECT_EQ (scope.allocations(), 0);
}


//==============================================================================
// The sound itself: every expectation below comes from the synth's formulas,
// measured on the rendered signal.

constexpr double pi = 3.14159265358979323846;

/** Output gain of a voice at full velocity, sustain 1 and level 1. */
constexpr double voiceGain = 0.3;

/** Amplitude of the component at freq in n samples from `from`; the Hann window keeps
    components a few window bins away from leaking in.
*/
double amplitudeAt (const std::vector<float>& s, size_t from, size_t n, double freq)
{
    // `weights` sums the window so that its loss can be divided out at the end. The caller must
    // make sure that from + n samples exist.
    double re = 0.0, im = 0.0, weights = 0.0;

    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) n);
        const double angle = 2.0 * pi * freq * (double) i / rate;
        re += w * s[from + i] * std::cos (angle);
        im -= w * s[from + i] * std::sin (angle);
        weights += w;
    }

    // Correlating a sine of amplitude A with its own frequency gives half of A per unit of weight,
    // hence the factor 2. Taking hypot removes the dependence on phase.
    return 2.0 * std::hypot (re, im) / weights;
}

/** Share of the energy of 2^order samples from `from` that lies at or above a fraction of the rate. */
double energyShareAbove (const std::vector<float>& s, size_t from, int order, double fractionOfRate)
{
    Fft fft (order);
    const int n = fft.getSize();
    std::vector<std::complex<double>> bins ((size_t) n);

    // The window tapers both ends to zero. Without it, leakage from strong low partials would
    // swamp the tiny shares tested with this function.
    for (int i = 0; i < n; ++i)
        bins[(size_t) i] = s[from + (size_t) i] * (0.5 - 0.5 * std::cos (2.0 * pi * i / n));

    fft.perform (bins.data(), false);
    double above = 0.0, total = 0.0;

    // Starts at 1 to leave out DC and stops before the middle bin, so the mirrored upper half
    // isn't counted.
    for (int k = 1; k < n / 2; ++k)
    {
        const double e = std::norm (bins[(size_t) k]);
        total += e;

        if (k >= fractionOfRate * n)   // bin k lies at k / n of the rate
            above += e;
    }

    return total > 0.0 ? above / total : 0.0;
}

/** Interpolated times, in samples, of the rising zero crossings in [from, to). */
std::vector<double> risingCrossings (const std::vector<float>& s, size_t from, size_t to)
{
    std::vector<double> times;

    // Starts at 1 at the earliest, because each step looks back one sample. The times count from
    // the start of the signal, not from `from`.
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, s.size()); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
            times.push_back ((double) (i - 1) + s[i - 1] / (double) (s[i - 1] - s[i]));

    return times;
}

/** The worst error, in cycles, of the measured periods against a frequency curve (Hz over
    seconds): between neighbouring rising crossings the curve must complete one cycle.
*/
template <typename Curve>
double worstCycleError (const std::vector<float>& s, double fromSeconds, double toSeconds, Curve&& hz)
{
    const auto crossings = risingCrossings (s, (size_t) seconds (fromSeconds), (size_t) seconds (toSeconds));

    // Too few crossings to judge counts as an error of a whole cycle, which fails each limit used
    // below. A silent signal therefore can't pass.
    if (crossings.size() < 10)
        return 1.0;

    double worst = 0.0;

    for (size_t i = 1; i < crossings.size(); ++i)
    {
        // Simpson's rule over one period.
        constexpr int steps = 16;
        const double a = crossings[i - 1] / rate, b = crossings[i] / rate, h = (b - a) / steps;
        // The ends weigh 1, odd inner points 4 and even ones 2. The rule needs an even number of
        // steps.
        double sum = hz (a) + hz (b);

        for (int k = 1; k < steps; ++k)
            sum += (k % 2 == 1 ? 4.0 : 2.0) * hz (a + k * h);

        // The integral of frequency over one period should be 1 cycle. A curve that runs 1 % too
        // high gives 1.01 and so an error of 0.01.
        worst = std::max (worst, std::abs (sum * h / 3.0 - 1.0));
    }

    return worst;
}

/** Fundamental frequency by normalised autocorrelation, for waveforms with several
    crossings per period: the shortest lag whose correlation comes near the best.
*/
double autocorrelationPitch (const std::vector<float>& s, size_t from, size_t n)
{
    auto correlation = [&] (int lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;

        for (size_t i = from; i < from + n; ++i)
        {
            const double x = s[i], y = s[i + (size_t) lag];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }

        // The small constant keeps silence from dividing zero by zero and yields a correlation of
        // 0 instead.
        return xy / std::sqrt (xx * yy + 1.0e-30);
    };

    // Lags from 24 to 1200 samples cover 2000 Hz down to 40 Hz. One extra lag on each side gives
    // the peak search its neighbours, so the signal must reach 1201 samples past the window.
    const int minLag = (int) (rate / 2000.0), maxLag = (int) (rate / 40.0);
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    double best = 0.0;

    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
        best = std::max (best, r[(size_t) lag] = correlation (lag));

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];

        // Multiples of the period correlate about as well as the period itself. Taking the first
        // peak within 2 % of the best avoids an answer an octave too low.
        if (b >= 0.98 * best && b >= a && b >= c)
        {
            // Fits a parabola through the three points to find the peak between lags: 0.8, 1.0 and
            // 0.9 put it about 0.17 of a sample later.
            const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
            return rate / (lag + shift);
        }
    }

    return 0.0;
}

/** The shared noise generator, written out from its definition. */
struct ReferenceNoise
{
    float next()
    {
        // The unsigned arithmetic wraps at 2^32, and that wrap is part of the sequence.
        seed = seed * 1664525u + 1013904223u;
        // The top 23 bits scale to [0, 2), and subtracting 1 gives [-1, 1): -1 can occur, but 1
        // can't.
        return (float) ((double) (seed >> 9) * std::pow (2.0, -22.0) - 1.0);
    }

    uint32_t seed = 0x1234567u;
};

// Equal temperament around note 69: 57 gives 220 Hz and 81 gives 880 Hz. The note may be
// fractional, which the glide and vibrato curves use.
double noteHz (double note, double a4 = 440.0)     { return a4 * std::pow (2.0, (note - 69.0) / 12.0); }

//==============================================================================
TEST (SynthEngineOscillators, PolyBlepIsTheTwoSidedPolynomialAroundTheStep)
{
    // With t 0.002 and dt 0.01, u is 0.2 and the result 0.4 - 0.04 - 1 = -0.64. With t 0.8 and dt
    // 0.25, u is -0.8 and gives 0.64 - 1.6 + 1 = 0.04.
    struct Case { double t, dt, expected; };

    // u = t / dt after the step: 2u - u^2 - 1; u = (t - 1) / dt before it: u^2 + 2u + 1.
    const Case cases[] = {
        { 0.0,    0.01, -1.0 },   { 0.002, 0.01, -0.64 },  { 0.005, 0.01, -0.25 },
        { 0.995,  0.01, 0.25 },   { 0.9999, 0.01, 0.9801 }, { 0.01,  0.01, 0.0 },
        { 0.5,    0.01, 0.0 },    { 0.1,   0.25, -0.36 },  { 0.8,   0.25, 0.04 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (polyBlep (c.t, c.dt), c.expected, 1.0e-9) << "t " << c.t << ", dt " << c.dt;
}

TEST (SynthEngineOscillators, WaveformsAtTheirEdgesAndFlats)
{
    struct Case { const char* name; int waveform; double phase, dt, expected; };

    // Near a step the polynomial is mixed in: the saw at 0.005 is -0.99 + 0.25 = -0.74. Pulses are
    // shifted to have no DC, so the 25 % one is 1.5 for a quarter and -0.5 for the rest. Numbers
    // outside the known waveforms give 0.
    const Case cases[] = {
        { "sine peak",                 0, 0.25,  0.01, 1.0 },
        { "sine trough",               0, 0.75,  0.01, -1.0 },
        { "sine eighth",               0, 0.125, 0.01, std::sqrt (0.5) },
        { "triangle start",            1, 0.0,   0.01, -1.0 },
        { "triangle top",              1, 0.5,   0.01, 1.0 },
        { "triangle falling",          1, 0.9,   0.01, -0.6 },
        { "saw middle",                2, 0.5,   0.01, 0.0 },
        { "saw quarter",               2, 0.25,  0.01, -0.5 },
        { "saw at its step",           2, 0.0,   0.01, 0.0 },
        { "saw just after its step",   2, 0.005, 0.01, -0.74 },
        { "saw just before its step",  2, 0.995, 0.01, 0.74 },
        { "square high",               3, 0.25,  0.01, 1.0 },
        { "square low",                3, 0.75,  0.01, -1.0 },
        { "square at its fall",        3, 0.5,   0.01, 0.0 },
        { "square before its fall",    3, 0.495, 0.01, 0.75 },
        { "square at its rise",        3, 0.0,   0.01, 0.0 },
        { "pulse 25 % high",           4, 0.1,   0.01, 1.5 },
        { "pulse 25 % low",            4, 0.6,   0.01, -0.5 },
        { "pulse 25 % at its fall",    4, 0.25,  0.01, 0.5 },
        { "pulse 12.5 % high",         5, 0.05,  0.01, 1.75 },
        { "pulse 12.5 % low",          5, 0.5,   0.01, -0.25 },
        { "no oscillator",             7, 0.3,   0.01, 0.0 },
        { "unknown number",            -1, 0.3,  0.01, 0.0 },
    };

    SynthEngine engine;
    engine.prepare (rate);

    for (const auto& c : cases)
        EXPECT_NEAR (oscillatorSample (engine, c.waveform, c.phase, c.dt), c.expected, 1.0e-6) << c.name;
}

TEST (SynthEngineOscillators, EveryPeriodicWaveformIsFreeOfDc)
{
    SynthEngine engine;
    engine.prepare (rate);

    for (int waveform = 0; waveform <= 5; ++waveform)
    {
        constexpr int n = 1000;
        double sum = 0.0;

        // The increment matches the spacing of the points, so the sum covers exactly one period
        // and includes the smoothed samples at each step.
        for (int k = 0; k < n; ++k)
            sum += oscillatorSample (engine, waveform, (double) k / n, 1.0 / n);

        EXPECT_NEAR (sum / n, 0.0, 1.0e-3) << "waveform " << waveform;
    }
}

TEST (SynthEngineOscillators, NoiseRestartsTheSameUniformSequenceOnEveryPrepare)
{
    SynthEngine engine;
    engine.prepare (rate);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ReferenceNoise reference;
        float lowest = 1.0f, highest = -1.0f;
        double sum = 0.0;
        constexpr int n = 20000;

        for (int i = 0; i < n; ++i)
        {
            const float expected = reference.next();
            // Every few values come through the oscillator, which draws from the same generator.
            const float value = i % 3 == 0 ? (float) oscillatorSample (engine, 6, 0.3, 0.01) : engine.nextNoise();
            // Exact equality: a single extra or missing draw on either path would shift the
            // sequence and fail here.
            ASSERT_EQ (value, expected) << "value " << i;

            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
            sum += value;
        }

        EXPECT_GE (lowest, -1.0f);
        EXPECT_LT (highest, 1.0f);
        EXPECT_LT (lowest, -0.999f);
        EXPECT_GT (highest, 0.999f);
        EXPECT_NEAR (sum / n, 0.0, 0.02);

        // Moves the engine one draw beyond the reference, so the second round passes only if
        // prepare really sets the generator back.
        engine.nextNoise();
        engine.prepare (rate);
    }
}

//==============================================================================
TEST (SynthEngineSound, UnisonCopiesSpreadEvenlyOverTheirCentsAtEqualPower)
{
    struct Case { int unison; float cents; std::vector<double> centsOfCopies; };

    // Copies sit at equal steps across the full width: four over 300 cents are 100 apart. A
    // request for twelve gives eight, so 1400 cents fall into seven steps of 200.
    const Case cases[] = {
        { 1, 50.0f,   { 0.0 } },
        { 2, 700.0f,  { -350.0, 350.0 } },
        { 3, 1200.0f, { -600.0, 0.0, 600.0 } },
        { 4, 300.0f,  { -150.0, -50.0, 50.0, 150.0 } },
        { 12, 1400.0f, { -700.0, -500.0, -300.0, -100.0, 100.0, 300.0, 500.0, 700.0 } },   // at most eight
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.unison);
        auto p = makeSinePreset();
        p.unison = c.unison;
        p.unisonCents = c.cents;
        SynthRig rig (p);
        const auto out = rig.event (0, noteOn, 69, 127).run (seconds (0.8));

        // Each copy is scaled by one over the root of their number, so four copies play at 0.15
        // each. Their powers then add up to that of a single voice.
        const double each = voiceGain / std::sqrt ((double) c.centsOfCopies.size());
        double power = 0.0;

        for (double cents : c.centsOfCopies)
        {
            // The closest copies, 100 cents apart around 440 Hz, lie about 25 Hz from each other.
            // That is many times the 1.7 Hz resolution of a 0.6 s window, so each is measured
            // alone.
            const double a = amplitudeAt (out, (size_t) seconds (0.1), (size_t) seconds (0.6), 440.0 * std::pow (2.0, cents / 1200.0));
            EXPECT_NEAR (a, each, 0.02 * each) << cents << " cents";
            power += a * a;
        }

        EXPECT_NEAR (power, voiceGain * voiceGain, 0.04 * voiceGain * voiceGain);
    }
}

/** Magnitude of the trapezoidal state-variable low-pass: the analogue 1 / (s^2 + k s + 1)
    through the bilinear transform warped at the cutoff.
*/
double lowPassGain (double hz, double cutoff, double resonance)
{
    const double w = std::tan (pi * hz / rate) / std::tan (pi * cutoff / rate);
    // At the cutoff w is 1 and the gain is 1 / k: 0.5 without resonance and about 4.1 at 0.9. The
    // upper limit of 0.97 keeps k at 0.1085, so the gain stays finite.
    const double k = 2.0 - 1.95 * std::clamp (resonance, 0.0, 0.97);
    return 1.0 / std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (k * w) * (k * w));
}

TEST (SynthEngineSound, FilterAttenuatesAboveItsTrackedCutoffAndPeaksWithResonance)
{
    struct Case { const char* name; int note; float cutoff, resonance, keyTrack; };

    const Case cases[] = {
        { "an octave above a fixed cutoff",    69, 220.0f,  0.0f,  0.0f },
        { "two octaves above a fixed cutoff",  69, 110.0f,  0.0f,  0.0f },
        { "at the cutoff, fully damped",       69, 440.0f,  0.0f,  0.0f },
        { "at the cutoff, half resonance",     69, 440.0f,  0.5f,  0.0f },
        { "resonant peak",                     69, 440.0f,  0.9f,  0.0f },
        { "resonance stops at 0.97",           69, 440.0f,  1.5f,  0.0f },
        { "full key tracking",                 81, 440.0f,  0.0f,  1.0f },
        { "half key tracking",                 81, 440.0f,  0.3f,  0.5f },
        { "tracking down from middle C",       45, 300.0f,  0.0f,  1.0f },
        { "cutoff held at 30 Hz",              45, 10.0f,   0.0f,  0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = makeSinePreset();
        p.cutoff = c.cutoff;
        p.resonance = c.resonance;
        p.keyTrack = c.keyTrack;
        SynthRig rig (p);
        const auto out = rig.event (0, noteOn, c.note, 127).run (seconds (0.8));

        const double hz = noteHz (c.note);
        // Tracking scales the cutoff by the note's distance from 261.6 Hz. Note 81 with full
        // tracking moves 440 Hz up to about 1480 Hz, and note 45 moves 300 Hz down to about 126
        // Hz.
        const double fc = std::clamp (std::pow (hz / 261.6, (double) c.keyTrack) * c.cutoff, 30.0, 0.45 * rate);
        const double expected = voiceGain * lowPassGain (hz, fc, c.resonance);
        // Measured from 0.3 s on, when the start-up ringing of even the most resonant case has
        // died away.
        EXPECT_NEAR (amplitudeAt (out, (size_t) seconds (0.3), (size_t) seconds (0.5), hz), expected, 0.01 * expected);
    }
}

SoundPreset makePianoPreset (float detuneCents)
{
    // Sustain is at full level and the noise is off, so any fading that is measured belongs to the
    // partials themselves.
    SoundPreset p ("Test Piano", "", enginePiano);
    p.attack = 0.001f;
    p.decay = 1.0f;
    p.sustain = 1.0f;
    p.noiseLevel = 0.0f;
    p.pianoDetuneCents = detuneCents;
    return p;
}

// The ratio is held at 0.3 from below, so notes under about 78 Hz share one value.
double pianoInharmonicity (double hz)     { return 0.00025 * std::pow (std::max (hz / 261.6, 0.3), 1.5); }
// The stretch grows with the partial number: at 261.6 Hz, partial 4 lies at about 4.008 times the
// fundamental.
double pianoPartialRatio (double hz, int n)  { return n * std::sqrt (1.0 + pianoInharmonicity (hz) * n * n); }

TEST (SynthEngineSound, PianoPartialsAreStretchedAndDieFasterTheHigherTheyAre)
{
    // Note 57 is 220 Hz, one octave above 110, so 9 - 2.6 = 6.4 s. Note 33 lies an octave below
    // and gives 11.6 s. Note 93 would give -1.4 and is held at 1.2 s.
    struct Case { int note; float pianoDecay; double decayTime; };

    // decayTime = clamp (9 - 2.6 log2 (max (f / 110, 0.25)), 1.2, 12) x pianoDecay
    const Case cases[] = {
        { 57, 1.0f, 6.4 },
        { 57, 0.5f, 3.2 },
        { 33, 1.0f, 11.6 },
        { 93, 1.0f, 1.2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        // No detune, because two strings slightly apart would beat and disturb the measured decay.
        auto p = makePianoPreset (0.0f);
        p.pianoDecay = c.pianoDecay;
        SynthRig rig (p);
        const auto out = rig.event (0, noteOn, c.note, 127).run (seconds (0.6));

        const double hz = noteHz (c.note);
        // Two windows of equal length this far apart are compared as a ratio, which cancels the
        // partial's own level. For note 57 the first partial should keep about 0.76 and the fourth
        // about 0.49.
        const double gap = 0.25;
        const auto window = (size_t) seconds (0.2);

        for (int n = 1; n <= 4; ++n)
        {
            SCOPED_TRACE (n);
            const double partialHz = pianoPartialRatio (hz, n) * hz;
            const double early = amplitudeAt (out, (size_t) seconds (0.05), window, partialHz);
            const double late = amplitudeAt (out, (size_t) seconds (0.05 + gap), window, partialHz);

            // Partial n falls 6.9 nepers (60 dB) in decayTime / (1 + 0.55 (n - 1)).
            const double expectedRatio = std::exp (-6.9 * gap * (1.0 + 0.55 * (n - 1)) / c.decayTime);
            EXPECT_GT (early, 1.0e-3);
            EXPECT_NEAR (late / early, expectedRatio, 0.03 * expectedRatio);

            // Where the stretch is wider than the window's resolution, the plain harmonic is far weaker.
            if ((pianoPartialRatio (hz, n) - n) * hz > 30.0)
            {
                EXPECT_LT (amplitudeAt (out, (size_t) seconds (0.05), window, n * hz), 0.2 * early);
            }
        }
    }
}

TEST (SynthEngineSound, PianoPutsNoEnergyAboveFortyFivePercentOfTheRate)
{
    struct Case { const char* name; int note; double a4; float detuneCents; };

    // An a4 that puts partial 7 of note 100 at 0.449 of the rate: only the second,
    // detuned string reaches 0.45, and that is enough to drop the partial.
    const double target = 0.449 * rate;
    // Bisection for the fundamental whose stretched partial 7 hits the target. There is no simple
    // inverse, as the stretch itself depends on the frequency. A hundred halvings go past double
    // precision.
    double lo = 1000.0, hi = 5000.0;

    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (pianoPartialRatio (mid, 7) * mid < target ? lo : hi) = mid;
    }

    // Note 100 lies 31 semitones above note 69, so the fundamental is brought down by that
    // interval to get the tuning.
    const double straddlingA4 = lo / std::pow (2.0, 31.0 / 12.0);
    const double detune9 = std::pow (2.0, 9.0 / 1200.0);
    // Uses the tuning rounded to float, because the engine stores it that way. The asserts below
    // then confirm that rounding hasn't moved the partial across the limit.
    const double f7 = pianoPartialRatio (noteHz (100, (float) straddlingA4), 7) * noteHz (100, (float) straddlingA4);
    ASSERT_LT (f7 / rate, 0.45);
    // Nine cents raise a frequency by about 0.52 %, which takes 0.449 of the rate to about 0.4513.
    ASSERT_GE (f7 * detune9 / rate, 0.45);

    const Case cases[] = {
        { "note 100",                        100, 440.0,        0.0f },
        { "note 108",                        108, 440.0,        1.0f },
        { "note 120",                        120, 440.0,        1.0f },
        { "note 96, wide detune",            96,  440.0,        9.0f },
        { "a partial only the detune drops", 100, straddlingA4, 9.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto p = makePianoPreset (c.detuneCents);
        SynthRig rig (p);
        rig.engine.a4 = (float) c.a4;
        const auto out = rig.event (0, noteOn, c.note, 127).run (seconds (0.4));

        // A silent note would meet the energy limit below trivially, so some sound is required
        // first.
        EXPECT_GT (rms (out, (size_t) seconds (0.02), (size_t) seconds (0.4)), 1.0e-3);
        // The threshold is 0.448 rather than 0.45, so in the last case the undetuned string's
        // partial at 0.449 has to be gone as well. The 16384 samples of order 14 fit into the 0.4
        // s render.
        EXPECT_LT (energyShareAbove (out, (size_t) seconds (0.02), 14, 0.448), 1.0e-8);
    }
}

TEST (SynthEngineSound, FmSidebandsFollowTheModulationIndex)
{
    // At full velocity and hardly any decay, an fmIndex of 1 gives 1.2 radians. In the third case
    // the envelope is gone, and 0.15 x 3 x 1.2 leaves 0.54.
    struct Case { float fmIndex; int velocity; float modDecay; };

    // index = (0.85 modEnv + 0.15) x fmIndex x (0.7 velocity + 0.5), in radians
    const Case cases[] = {
        { 1.0f, 127, 1000.0f },
        { 2.0f, 64,  1000.0f },
        { 3.0f, 127, 0.01f },    // the envelope has gone: 0.15 of the depth stays
        { 0.5f, 1,   1000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fmIndex);
        SoundPreset p ("Test FM", "", engineFm);
        p.fmRatio = 3.5f;   // sidebands at f (1 + 3.5 k), none on the carrier
        p.fmIndex = c.fmIndex;
        p.modDecay = c.modDecay;
        p.attack = 0.001f;
        p.decay = 0.01f;
        p.sustain = 1.0f;
        SynthRig rig (p);
        const auto out = rig.event (0, noteOn, 57, c.velocity).run (seconds (0.6));

        const double v = c.velocity / 127.0;
        // The window is centred here, and the slow envelope hardly changes across it, so one index
        // describes the whole measurement.
        const double centre = 0.35;
        const double modEnv = std::exp (-centre / c.modDecay);
        const double index = (0.85 * modEnv + 0.15) * c.fmIndex * (0.7 * v + 0.5);
        const double gain = (0.25 + 0.75 * v) * voiceGain;
        const auto from = (size_t) seconds (centre - 0.15), length = (size_t) seconds (0.3);

        const double carrier = amplitudeAt (out, from, length, 220.0);
        // The first sidebands lie at 1 + 3.5 and 1 - 3.5 times the carrier. The second is negative
        // and shows up mirrored at 2.5 times, which is 550 Hz.
        const double upper = amplitudeAt (out, from, length, 220.0 * 4.5);
        const double lower = amplitudeAt (out, from, length, 220.0 * 2.5);
        // For sine phase modulation the carrier's level follows the Bessel function J0 and the
        // first pair of sidebands J1. Magnitudes are compared, since the measurement has no sign.
        EXPECT_NEAR (carrier, gain * std::abs (std::cyl_bessel_j (0.0, index)), 0.01 * gain);
        EXPECT_NEAR (upper, gain * std::abs (std::cyl_bessel_j (1.0, index)), 0.01 * gain);
        EXPECT_NEAR (lower, gain * std::abs (std::cyl_bessel_j (1.0, index)), 0.01 * gain);
    }
}

TEST (SynthEngineSound, OrganDrawbarsShareOneNormalisedLevel)
{
    struct Case { const char* name; int note; std::array<float, 7> drawbars; };

    const Case cases[] = {
        { "one drawbar",                       57,  { 0, 1, 0, 0, 0, 0, 0 } },
        { "two quiet drawbars stay unscaled",  57,  { 0.5f, 0, 0, 0, 0, 0, 0.5f } },
        { "every drawbar",                     57,  { 1, 1, 1, 1, 1, 1, 1 } },
        { "uneven drawbars",                   57,  { 0.8f, 1, 0.8f, 0.5f, 0.3f, 0, 0.2f } },
        { "the top drawbar is past the limit", 102, { 1, 1, 1, 1, 1, 1, 1 } },
    };

    const double harmonics[7] = { 0.5, 1, 2, 3, 4, 6, 8 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SoundPreset p ("Test Organ", "", engineOrgan);
        p.drawbars = c.drawbars;
        p.attack = 0.001f;
        p.decay = 0.01f;
        p.sustain = 1.0f;
        SynthRig rig (p);
        const auto out = rig.event (0, noteOn, c.note, 127).run (seconds (0.5));

        const double hz = noteHz (c.note);
        double weight = 0.0;

        // A drawbar past 0.45 of the rate doesn't count towards the weight either. At note 102 the
        // eighth harmonic falls near 23680 Hz and is left out.
        for (size_t j = 0; j < 7; ++j)
            if (c.drawbars[j] > 0.0f && hz * harmonics[j] / rate < 0.45)
                weight += c.drawbars[j];

        for (size_t j = 0; j < 7; ++j)
        {
            const bool sounds = hz * harmonics[j] / rate < 0.45;
            // The divisor never drops below 1: two drawbars at 0.5 weigh 0.6 and stay unscaled,
            // while seven full ones are divided by 4.2.
            const double expected = sounds ? voiceGain * c.drawbars[j] / std::max (0.6 * weight, 1.0) : 0.0;
            // A drawbar past the limit isn't measured directly. Its absence shows in the level of
            // the others, which are divided by 3.6 instead of 4.2.
            const double measured = sounds ? amplitudeAt (out, (size_t) seconds (0.1), (size_t) seconds (0.3), hz * harmonics[j]) : 0.0;
            EXPECT_NEAR (measured, expected, 0.01 * voiceGain) << "harmonic " << harmonics[j];
        }
    }
}

TEST (SynthEngineSound, EachEngineSoundsAtItsNotesPitch)
{
    struct Case { const char* name; SoundPreset preset; int note; double expectedHz; };

    // A saw with a square an octave above it crosses zero several times per period, so counting
    // crossings would misread the pitch. That is why this test uses autocorrelation.
    auto analog = makeSinePreset();
    analog.waveform1 = 2;
    analog.waveform2 = 3;
    analog.osc2Semitones = 12.0f;
    analog.osc2Level = 0.5f;

    SoundPreset fm ("Test FM", "", engineFm);
    fm.fmRatio = 2.0f;
    fm.fmIndex = 1.5f;
    fm.sustain = 1.0f;

    SoundPreset organ ("Test Organ", "", engineOrgan);
    organ.drawbars = { 0, 1, 0.8f, 0.5f, 0, 0, 0 };
    organ.sustain = 1.0f;

    SoundPreset pluck ("Test Pluck", "", enginePluck);
    pluck.fmIndex = 0.5f;
    pluck.modDecay = 3.0f;

    // The string is round (rate / f) samples long, and its two-point average adds half a sample.
    const auto stringHz = [] (int note) { return rate / (std::round (rate / noteHz (note)) + 0.5); };

    const Case cases[] = {
        { "analog",    analog, 57, noteHz (57) },
        { "analog, high", analog, 81, noteHz (81) },
        { "FM",        fm,     57, noteHz (57) },
        { "organ",     organ,  64, noteHz (64) },
        { "pluck",     pluck,  57, stringHz (57) },
        { "pluck, high", pluck, 76, stringHz (76) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthRig rig (c.preset);
        const auto out = rig.event (0, noteOn, c.note, 127).run (seconds (0.5));
        // The limit of 0.05 % is finer than the pluck's own offset: note 57 has a string of 218 +
        // 0.5 samples and sounds at about 219.68 Hz, not 220.
        EXPECT_NEAR (autocorrelationPitch (out, (size_t) seconds (0.1), (size_t) seconds (0.2)), c.expectedHz, 5.0e-4 * c.expectedHz);
    }
}

TEST (SynthEngineSound, PitchFallOfThe808)
{
    // In the first case the 110 Hz note starts near 220 Hz. After 0.05 s it is still 12 / e, about
    // 4.41 semitones, high and sounds near 142 Hz. A negative depth starts low and rises.
    struct Case { float osc2Semitones, modDecay; double depth, timeConstant; };

    // The note starts depth semitones high and falls back with the time constant.
    const Case cases[] = {
        { 0.0f,  0.05f,  12.0, 0.05 },    // 0 means an octave
        { 7.0f,  0.02f,  7.0,  0.02 },
        { -5.0f, 0.1f,   -5.0, 0.1 },
        { 0.0f,  0.001f, 12.0, 0.005 },   // the fall never gets shorter than 5 ms
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.depth);
        SoundPreset p ("Test 808", "", engine808);
        p.osc2Semitones = c.osc2Semitones;
        p.modDecay = c.modDecay;
        p.attack = 0.001f;
        p.decay = 0.01f;
        p.sustain = 1.0f;
        SynthRig rig (p);
        const auto out = rig.event (0, noteOn, 45, 127).run (seconds (0.6));

        // The voice reads its pitch half a sample ahead of the phase it advances.
        const auto curve = [&c] (double t)
        {
            t += 0.5 / rate;
            return noteHz (45.0 + c.depth * std::exp (-t / c.timeConstant));
        };
        // The check runs from the very start, where the pitch moves fastest, so both the depth and
        // the time constant are covered.
        EXPECT_LT (worstCycleError (out, 0.0, 0.6, curve), 2.0e-3);
    }
}

TEST (SynthEngineSound, VibratoFadesInOverAQuarterSecond)
{
    struct Case { float rateHz, depth; };
    const Case cases[] = { { 5.0f, 1.0f }, { 7.0f, 0.5f }, { 3.0f, 2.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rateHz);
        auto p = makeSinePreset();
        p.vibratoRate = c.rateHz;
        p.vibratoDepth = c.depth;
        SynthRig rig (p);
        const auto out = rig.event (0, noteOn, 69, 127).run (seconds (0.7));

        const auto curve = [&c] (double t)
        {
            t += 0.5 / rate;
            // The depth is in semitones and grows linearly: half of it is reached at 0.125 s, all
            // of it at 0.25 s, and it stays there.
            return noteHz (69.0 + std::sin (2.0 * pi * c.rateHz * t) * c.depth * std::min (4.0 * t, 1.0));
        };

        EXPECT_LT (worstCycleError (out, 0.0, 0.7, curve), 5.0e-4);
    }
}

TEST (SynthEngineSound, DrumsAreTheirFormulasAtFourTenthsOfTheVelocity)
{
    // Both velocities and lengths vary, and note 44 shares the formula of 42. The render runs 50
    // ms past each length, so the end can be checked too.
    struct Case { int note, velocity; double length; };
    const Case cases[] = { { 36, 127, 1.2 }, { 36, 50, 1.2 }, { 38, 100, 0.6 }, { 42, 127, 0.25 }, { 44, 70, 0.25 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        SynthRig rig (0);
        const auto out = rig.event (0, drumNoteOn, c.note, c.velocity).run (seconds (c.length + 0.05));

        // Matches the engine's generator value for value, because the drum is the first and sole
        // user of noise in this new engine.
        ReferenceNoise noise;
        const double v = c.velocity / 127.0;
        double phase = 0.0, low1 = 0.0, low2 = 0.0, hat = 0.0;
        double worst = 0.0;
        size_t k = 0;

        // The loop has no end condition. It leaves through the break, and k is declared outside so
        // the check after it knows where the drum ended.
        for (;; ++k)
        {
            const double t = (double) k / rate;
            double s = 0.0;

            if (c.note == 36)
            {
                // The phase advances before the sine is read and is kept within one cycle, so the
                // first sample is already one step in.
                phase += (48.0 + 102.0 * std::exp (-t / 0.03)) / rate;
                phase -= std::floor (phase);
                s = std::tanh (1.6 * std::sin (2.0 * pi * phase)) * std::exp (-t / 0.28);
            }
            else if (c.note == 38)
            {
                // Two low-passes in series, the second fed by the first one's new value. Their
                // difference keeps the band between them, which is the snare's noise.
                low1 += (noise.next() - low1) * 0.35;
                low2 += (low1 - low2) * 0.08;
                phase += 185.0 / rate;
                s = 0.5 * std::sin (2.0 * pi * phase) * std::exp (-t / 0.05) + 1.6 * (low1 - low2) * std::exp (-t / 0.11);
            }
            else
            {
                // The filter state from before this sample is subtracted from the new noise value,
                // which makes a high-pass. Updating `hat` first would change the result.
                const double h = hat;
                const double n = noise.next();
                hat = 0.85 * h + 0.15 * n;
                s = 0.7 * (n - h) * std::exp (-t / 0.035);
            }

            worst = std::max (worst, std::abs (out[k] - s * v * 0.4));

            // The first sample past the length is still compared, because the break follows the
            // comparison. Silence is required from the sample after it.
            if (t > c.length)
                break;
        }

        EXPECT_LT (worst, 1.0e-5);
        EXPECT_EQ (peak (out, k + 1), 0.0f) << "silent after its length";
    }
}

TEST (SynthEngineSound, KickFallsFromAHundredAndFiftyToFortyEightHertz)
{
    SynthRig rig (0);
    const auto out = rig.event (0, drumNoteOn, 36, 127).run (seconds (1.2));

    const auto curve = [] (double t) { return 48.0 + 102.0 * std::exp (-t / 0.03); };
    // The tanh in the kick is an odd function and leaves zero crossings where they are, so the
    // shaped signal can be timed against the plain sweep.
    EXPECT_LT (worstCycleError (out, 0.0, 1.15, curve), 2.0e-3);

    // By 0.4 s the sweep has less than 0.001 Hz left to fall, so the average over this stretch
    // gives the resting pitch.
    const auto late = risingCrossings (out, (size_t) seconds (0.4), (size_t) seconds (1.15));
    ASSERT_GT (late.size(), 10u);
    EXPECT_NEAR ((late.size() - 1) * rate / (late.back() - late.front()), 48.0, 0.05);
}
} // namespace
} // namespace skerrow
