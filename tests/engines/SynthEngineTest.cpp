#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engines/SynthEngine.h"
#include "support/AllocationCounter.h"

namespace skerrow
{
namespace
{

constexpr double rate = 48000.0;
constexpr int noteOn = 0x90, noteOff = 0x80, controller = 0xB0, pitchBend = 0xE0;
constexpr int drumNoteOn = 0x99;

int seconds (double s)   { return (int) std::lround (s * rate); }

/** A plain sine with a flat envelope, so pitch can be read off the signal. */
SoundPreset makeSinePreset()
{
    SoundPreset p ("Test Sine", "", engineAnalog);
    p.waveform1 = 0;
    p.attack = 0.001f;
    p.decay = 0.01f;
    p.sustain = 1.0f;
    p.release = 0.2f;
    return p;
}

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
    explicit SynthRig (int sound = 1)          { engine.prepare (rate); engine.a4 = 440.0f; engine.soundIndex = sound; }
    explicit SynthRig (const SoundPreset& p) : SynthRig()   { preset = &p; }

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

            if (preset != nullptr)
                engine.renderWithPreset (queue, out.data() + pos, n, *preset);
            else
                engine.render (queue, out.data() + pos, n);

            queue.clear();
        }

        return out;
    }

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

float peak (const std::vector<float>& s, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
{
    float p = 0.0f;

    for (size_t i = from; i < std::min (to, s.size()); ++i)
        p = std::max (p, std::abs (s[i]));

    return p;
}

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
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + s[i - 1] / (double) (s[i - 1] - s[i]);

            if (first < 0.0)
                first = t;

            last = t;
            ++crossings;
        }
    }

    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

//==============================================================================
TEST (SynthEngineAllocation, TwelveNotesFillTheVoicesAndFurtherNotesStealTheOldest)
{
    const auto sine = makeSinePreset();
    SynthRig rig (sine);

    for (int i = 0; i < SynthEngine::numVoices; ++i)
        rig.event (0, noteOn, 60 + i, 100);

    rig.run (256);

    for (int i = 0; i < SynthEngine::numVoices; ++i)
    {
        EXPECT_EQ (rig.engine.getVoice (i).note, 60 + i);
        EXPECT_EQ (rig.engine.getVoice (i).envState, 3);
    }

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

    rig.run (seconds (1.0));
    ASSERT_EQ (rig.engine.getVoice (5).envState, 0);

    rig.event (0, noteOn, 90, 100).run (128);
    EXPECT_EQ (rig.engine.getVoice (5).note, 90);
    EXPECT_EQ (rig.engine.getVoice (0).note, 60);
}

TEST (SynthEngineAllocation, ChannelTenNotesNeverTakeAMelodicVoice)
{
    const auto sine = makeSinePreset();
    SynthRig rig (sine);

    rig.event (0, drumNoteOn, 36, 100).event (0, drumNoteOn, 38, 100).event (0, drumNoteOn, 42, 100).run (128);
    EXPECT_EQ (rig.soundingVoices(), 0);

    for (int slot = 0; slot < SynthEngine::numDrums; ++slot)
        EXPECT_TRUE (rig.engine.getDrum (slot).isSounding()) << slot;

    for (int i = 0; i < SynthEngine::numVoices; ++i)
        rig.event (0, noteOn, 60 + i, 100);

    rig.event (10, drumNoteOn, 36, 100).event (10, drumNoteOn, 50, 100).run (128);

    for (int i = 0; i < SynthEngine::numVoices; ++i)
        EXPECT_EQ (rig.engine.getVoice (i).note, 60 + i);
}

TEST (SynthEngineAllocation, DrumsPlayWhileTheSoundIsOff)
{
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
    rig.event (0, 0xF0, 60, 100).event (0, 0xF1, 60, 100).event (0, 0xFE, 0, 0).run (128);
    EXPECT_EQ (rig.soundingVoices(), 0);

    rig.event (0, noteOn, 60, 100).run (128);
    rig.event (0, 0xF0, 60, 0).event (0, 0xF8, 123, 0).run (128);
    EXPECT_EQ (rig.engine.getVoice (0).envState, 3);
}

//==============================================================================
TEST (SynthEngineMono, ASecondNoteGlidesTheSameVoiceAndOnlyTheHeldNoteReleases)
{
    const int sound = findSound ("808 Long Glide");
    const auto& preset = getSoundBank()[(size_t) sound];
    ASSERT_TRUE (preset.mono);
    ASSERT_GT (preset.glide, 0.0f);

    SynthRig rig (sound);
    rig.event (0, noteOn, 48, 100).run (seconds (0.1));
    ASSERT_EQ (rig.soundingVoices(), 1);

    const auto& voice = rig.engine.getVoice (0);
    const auto order = voice.startOrder;
    const double levelBefore = voice.envLevel;
    EXPECT_EQ (voice.pitch, 48.0);

    // After one time constant a one-pole glide has covered 1 - 1/e of the way.
    const int glideSamples = (int) std::lround (preset.glide * rate);
    rig.event (0, noteOn, 60, 90).run (glideSamples);

    EXPECT_EQ (rig.soundingVoices(), 1);
    EXPECT_EQ (voice.note, 60);
    EXPECT_EQ (voice.startOrder, order);
    EXPECT_EQ (voice.envState, 2) << "the envelope must not restart";
    EXPECT_LT (voice.envLevel, levelBefore);
    EXPECT_NEAR (voice.pitch, 60.0 - 12.0 * std::exp (-1.0), 1.0e-3);

    rig.event (0, noteOff, 48, 0).run (128);
    EXPECT_EQ (voice.envState, 2) << "the replaced note's note-off releases nothing";

    rig.event (0, noteOff, 60, 0).run (128);
    EXPECT_EQ (voice.envState, 4);
}

TEST (SynthEngineMono, NotesOnAnotherChannelTakeTheirOwnVoice)
{
    const int sound = findSound ("808 Long Glide");
    SynthRig rig (sound);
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

        if (c.bendStatus != 0)
            rig.event (0, c.bendStatus, c.bendValue & 0x7f, c.bendValue >> 7);

        const auto out = rig.event (0, noteOn, 69, 100).run (seconds (1.0));
        EXPECT_NEAR (measureFrequency (out, (size_t) seconds (0.05)), c.expectedHz, 0.002);
    }
}

//==============================================================================
TEST (SynthEngineTiming, ANoteOnSoundsFromItsOwnSampleOffset)
{
    SynthRig rig (findSound ("Drawbar Organ"));
    const auto out = rig.event (100, noteOn, 60, 100).run (128);

    EXPECT_EQ (peak (out, 0, 100), 0.0f);
    EXPECT_NE (out[100], 0.0f);
}

TEST (SynthEngineTiming, EventsBeyondTheBlockApplyAfterItsLastSample)
{
    SynthRig rig (findSound ("Drawbar Organ"));
    rig.event (200, noteOn, 60, 100);

    const auto first = rig.run (128);
    EXPECT_EQ (peak (first), 0.0f);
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
        const auto after = rig.event (0, controller, cc, 0).run (seconds (0.01));

        EXPECT_EQ (rig.engine.getVoice (0).envState, 4);
        EXPECT_EQ (rig.engine.getVoice (1).envState, 4);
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

    rig.preset = &getSoundBank()[0];
    EXPECT_EQ (peak (rig.run (seconds (0.1))), 0.0f);
    EXPECT_EQ (rig.engine.getVoice (0).envState, 3);
    EXPECT_EQ (rig.engine.getVoice (0).time, time);

    rig.preset = &sine;
    EXPECT_GT (peak (rig.run (seconds (0.05))), 0.1f);
}

TEST (SynthEngineLifecycle, ASoundChangeActsAtOnceButKeepsWhatTheNoteStartedWith)
{
    auto slow = makeSinePreset();
    slow.release = 2.0f;
    auto quiet = makeSinePreset();
    quiet.release = 0.01f;
    quiet.level = 0.5f;

    SynthRig rig (slow);
    const auto loud = rig.event (0, noteOn, 60, 100).run (seconds (0.1));

    rig.preset = &quiet;
    const auto halved = rig.run (seconds (0.1));
    EXPECT_NEAR (peak (halved), 0.5f * peak (loud, loud.size() / 2), 1.0e-3f) << "level is read per sample";

    // The release time is the starting sound's: after 0.1 s the note is far from over.
    rig.event (0, noteOff, 60, 0).run (seconds (0.1));
    EXPECT_EQ (rig.engine.getVoice (0).envState, 4);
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
        rig.event (0, drumNoteOn, c.note, 127)
           .event (10, controller, 123, 0)
           .event (10, controller | 9, 123, 0)
           .event (10, noteOff | 9, c.note, 0);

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
    rig.event (0, drumNoteOn, 36, 100).run (seconds (1.0));
    EXPECT_TRUE (rig.engine.getDrum (0).isSounding());
    EXPECT_NEAR (rig.engine.getDrum (0).age, (double) seconds (1.0), 1.0);
}

//==============================================================================
TEST (SynthEngineDeterminism, EnginesPreparedAlikeRenderIdenticalOutput)
{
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

        for (int pos = 128; pos < (int) out.size(); pos += 128)
            engine.render (none, out.data() + pos, 128);

        return out;
    };

    SynthEngine a, b;
    a.prepare (rate);
    b.prepare (rate);

    const auto first = play (a);
    const auto second = play (b);
    ASSERT_GT (peak (first), 0.01f);
    EXPECT_EQ (std::memcmp (first.data(), second.data(), first.size() * sizeof (float)), 0);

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

        SynthRig chord (sound);

        for (int note : { 48, 55, 60, 64, 67 })
            chord.event (0, noteOn, note, 110);

        const auto chordOut = chord.run (seconds (0.5));

        EXPECT_TRUE (allFinite (held));
        EXPECT_TRUE (allFinite (chordOut));

        if (sound == 0)
        {
            EXPECT_EQ (peak (held), 0.0f);
            EXPECT_EQ (peak (chordOut), 0.0f);
            continue;
        }

        EXPECT_GT (peak (held), 0.05f);
        EXPECT_LT (peak (held), 1.0f);
        EXPECT_GT (peak (chordOut), 0.05f);
        EXPECT_LT (peak (chordOut), 3.0f);
    }
}

//==============================================================================
TEST (SynthEngineHardening, NonFiniteOrZeroTuningNeverBreaksTheOutput)
{
    const char* sounds[] = { "Tovel Lead", "Electric Piano", "Drawbar Organ", "Guitar Pluck", "Grand Piano", "808 Clean" };
    const float tunings[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f };

    for (const char* name : sounds)
    {
        for (float a4 : tunings)
        {
            SCOPED_TRACE (std::string (name) + " a4 " + std::to_string (a4));
            SynthRig rig (findSound (name));
            rig.engine.a4 = a4;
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

    const auto last = render (builtInSoundCount - 1);
    ASSERT_GT (peak (last), 0.0f);
    EXPECT_EQ (render (builtInSoundCount), last);
    EXPECT_EQ (render (std::numeric_limits<int>::max()), last);
    EXPECT_EQ (peak (render (-3)), 0.0f);
    EXPECT_EQ (peak (render (std::numeric_limits<int>::min())), 0.0f);
}

TEST (SynthEngineHardening, APluckBeforePrepareIsSilent)
{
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
    engine.prepare (96000.0);
    engine.a4 = 440.0f;

    const int sounds[] = { findSound ("Hyper Lead"), findSound ("Electric Piano"), findSound ("Church Organ"),
                           findSound ("Guitar Pluck"), findSound ("Grand Piano"), findSound ("808 Clean") };
    std::vector<float> out (128, 0.0f);
    MidiEventQueue events;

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
        events.push (400, controller, 123, 0);

        for (int block = 0; block < 8; ++block)
        {
            engine.render (events, out.data(), (int) out.size());
            events.clear();
        }
    }

    EXPECT_EQ (scope.allocations(), 0);
}

} // namespace
} // namespace skerrow
