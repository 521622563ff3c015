/*
 * Checks TWINDLE, which listens to singing and sets eight parameters from it. The first half calls
 * evaluateTwindle() with hand-made statistics, so each rule (key, tuning, gate, snap, stick,
 * ghost, sensitivity) is tested without audio. The second half runs a Processor with a thread that
 * plays the audio device. The test thread and that thread share engine.statsState: listening sets
 * it to 1, a freeze is asked for with 2 and answered with 3, and 0 ends the session. The audio
 * thread must answer before the counters are read, so the tests also cover audio that is missing
 * or starts too late.
 */
#include <gtest/gtest.h>

#include "core/KeyDetector.h"
#include "core/Processor.h"
#include "core/Twindle.h"
#include "core/VoiceEngine.h"
#include "support/SungPhrase.h"

#include <atomic>
#include <memory>
#include <numeric>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace skerrow
{
namespace
{

/** Statistics of a phrase heard for 3 s (hop 1/128 s is exact in binary). */
TwindleStatistics heardFor (double seconds, double hop = 1.0 / 128.0)
{
    TwindleStatistics s;
    s.hopSeconds = hop;
    // Rounding matters for hops that aren't exact in binary: 258 * hop / hop may come out just
    // under 258, and a plain cast would then lose a frame.
    s.voicedFrames = (int32_t) std::lround (seconds / hop);
    s.voicedLevels[50] = 1;         // -49.5 dB
    return s;
}

/** Puts all of a histogram's counts into the bin whose centre is value. */
template <size_t n>
void fillAt (std::array<int32_t, n>& counts, double value, double base, double width, int32_t count = 10)
{
    // A centre falls in its own bin: -60.5 with base -100 and width 1 gives 39.5, so bin 39, and
    // 19 with base 0 and width 2 gives bin 9. value must lie within the histogram, as the index
    // isn't checked.
    counts.fill (0);
    counts[(size_t) std::floor ((value - base) / width)] = count;
}

const KeyCandidate aMinor { 9, true, 0.8, 0.87 };

//==============================================================================
TEST (TwindleEvaluation, NeedsOneAndAHalfSecondsOfSinging)
{
    auto shortTake = heardFor (0.0);
    shortTake.hopSeconds = 0.01;
    shortTake.voicedFrames = 149;       // 1.49 s

    const auto tooShort = evaluateTwindle (shortTake, aMinor, 0.0);
    EXPECT_FALSE (tooShort.ok);
    EXPECT_EQ (tooShort.text, "TWINDLE didn't hear enough singing. Sing a phrase or two and try again.");

    shortTake.voicedFrames = 150;       // 1.5 s
    const auto enough = evaluateTwindle (shortTake, aMinor, 0.0);
    EXPECT_TRUE (enough.ok);
    EXPECT_TRUE (enough.text.startsWith ("Twindled: "));

    // The engine's own hop at 44.1 kHz: 258 frames fall short, 259 do not.
    EXPECT_FALSE (evaluateTwindle (heardFor (258 * 128.0 / 22050.0, 128.0 / 22050.0), aMinor, 0.0).ok);
    // One hop is about 5.805 ms, so 258 frames make 1.4977 s and 259 make 1.5035 s, on either side
    // of the limit.
    EXPECT_TRUE (evaluateTwindle (heardFor (259 * 128.0 / 22050.0, 128.0 / 22050.0), aMinor, 0.0).ok);
}

TEST (TwindleEvaluation, ReportsKeyTuningVelocityAndSnapInOneLine)
{
    auto s = heardFor (3.0);
    s.voicedLevels.fill (0);
    // One count in 20 is exactly 5 %, which puts the low percentile in this bin and the high one
    // in bin 87. The text cuts fractions off where the fields keep them: -45.5 shows as -45, and
    // snap 23.75 as 23.
    s.voicedLevels[54] = 1;             // p5 = -45.5
    s.voicedLevels[87] = 19;            // p95 = -12.5
    fillAt (s.pitchDeviations, 19.0, 0.0, 2.0);     // q90 = 19 cents: snap 23.75

    const auto r = evaluateTwindle (s, aMinor, 0.0);
    ASSERT_TRUE (r.ok);
    EXPECT_EQ (r.text, "Twindled: A minor (VELMOTH 87%), A4 = 440.0 Hz, velocity -45 to -12 dB, snap 23 cents.");
    EXPECT_EQ (r.root, 9);
    EXPECT_EQ (r.scale, 1);
    EXPECT_DOUBLE_EQ (r.snap, 23.75);
}

TEST (TwindleEvaluation, NamesKeysTheWayTheReportSpellsThem)
{
    EXPECT_EQ (keyName (1, false), "Db major");
    EXPECT_EQ (keyName (1, true), "C# minor");
    EXPECT_EQ (keyName (8, false), "Ab major");
    EXPECT_EQ (keyName (8, true), "G# minor");
    EXPECT_EQ (keyName (10, true), "Bb minor");
    EXPECT_EQ (keyName (6, false), "F# major");

    const auto r = evaluateTwindle (heardFor (2.0), { 3, false, 0.5, 0.994 }, 0.0);
    EXPECT_TRUE (r.text.startsWith ("Twindled: Eb major (VELMOTH 99%), "));
    EXPECT_EQ (r.scale, 0);
}

TEST (TwindleEvaluation, ADetectorThatHeardNothingGivesCMajorAtFourPercent)
{
    KeyDetector detector;
    // A detector that was never fed still has to rank its keys, as element 0 is read straight
    // away. 4 % fits an equal share among 24 keys, 1/24 = 4.17 %.
    const auto r = evaluateTwindle (heardFor (2.0), detector.rankKeys()[0], detector.tuningOffsetCents());

    EXPECT_TRUE (r.text.startsWith ("Twindled: C major (VELMOTH 4%), A4 = 440.0 Hz, "));
    EXPECT_EQ (r.root, 0);
    EXPECT_EQ (r.scale, 0);
}

//==============================================================================
struct TuningCase
{
    // The tuning offset becomes 440 * 2^(cents / 1200), held between 415 and 466 Hz: -100 cents
    // gives 415.3, while -200 would give 392.0 and stops at 415.
    double cents;
    double a4;
    const char* text;
};

class TwindleTuning : public ::testing::TestWithParam<TuningCase> {};

TEST_P (TwindleTuning, SetsConcertPitchWithinTheParameterRange)
{
    const auto c = GetParam();
    const auto r = evaluateTwindle (heardFor (2.0), aMinor, c.cents);

    EXPECT_NEAR (r.a4, c.a4, 0.05);
    EXPECT_TRUE (r.text.contains (c.text)) << r.text;
}

INSTANTIATE_TEST_SUITE_P (Table, TwindleTuning, ::testing::Values (
    TuningCase { 0.0, 440.0, "A4 = 440.0 Hz" },
    TuningCase { -31.7667, 432.0, "A4 = 432.0 Hz" },
    TuningCase { -50.0, 427.47, "A4 = 427.5 Hz" },
    TuningCase { 50.0, 452.89, "A4 = 452.9 Hz" },
    TuningCase { -100.0, 415.3, "A4 = 415.3 Hz" },
    TuningCase { -200.0, 415.0, "A4 = 415.0 Hz" },      // clamped
    TuningCase { 200.0, 466.0, "A4 = 466.0 Hz" }));     // clamped

//==============================================================================
struct GateCase
{
    // The gate is the larger of noise80 + 6 and p5 - 6, held between -72 and -24. For p5 -60.5 and
    // noise -70.5 that is the larger of -64.5 and -66.5, so -64.5. In the noisy room the noise
    // wins with -24.5, even though this lies above the quiet singing at -40.5.
    double p5;          // a bin centre
    double noise80;     // a bin centre, or -200 for no unvoiced frames
    double gate;
};

class TwindleGate : public ::testing::TestWithParam<GateCase> {};

TEST_P (TwindleGate, SitsAboveTheNoiseAndBelowTheQuietestSinging)
{
    const auto c = GetParam();
    auto s = heardFor (2.0);
    fillAt (s.voicedLevels, c.p5, -100.0, 1.0);

    if (c.noise80 > -100.0)
        fillAt (s.unvoicedLevels, c.noise80, -100.0, 1.0);

    EXPECT_DOUBLE_EQ (evaluateTwindle (s, aMinor, 0.0).gate, c.gate);
}

INSTANTIATE_TEST_SUITE_P (Table, TwindleGate, ::testing::Values (
    GateCase { -60.5, -70.5, -64.5 },       // noise + 6 wins
    GateCase { -50.5, -80.5, -56.5 },       // p5 - 6 wins
    GateCase { -60.5, -200.0, -66.5 },      // no unvoiced frames: noise80 is -100
    GateCase { -77.5, -99.5, -72.0 },       // clamped below
    GateCase { -65.5, -99.5, -71.5 },       // just inside the lower clamp
    GateCase { -17.5, -99.5, -24.0 },       // clamped above
    GateCase { -40.5, -30.5, -24.5 }));     // noisy room

//==============================================================================
struct TrackingCase
{
    // snap is 1.25 * q90, held between 15 and 80, and stick is 0.6 * q75, held between 5 and 40.
    // For 9 and 13 that gives 16.25 and 5.4, and the text cuts the snap to 16.
    double q75, q90;        // bin centres of the deviations, or -1 for an empty histogram
    double snap, stick;
    const char* text;
};

class TwindleTracking : public ::testing::TestWithParam<TrackingCase> {};

TEST_P (TwindleTracking, SetsSnapAndStickFromTheVoicesDrift)
{
    const auto c = GetParam();
    auto s = heardFor (2.0);
    s.pitchDeviations.fill (0);

    if (c.q75 >= 0.0)
    {
        // 80 % of the frames at q75, 20 % at q90: the 75th percentile is q75, the 90th q90.
        s.pitchDeviations[(size_t) (c.q75 / 2.0)] += 80;
        // Adding instead of assigning matters when both values share a bin, as 65 and 65 do: that
        // bin then holds all 100 counts.
        s.pitchDeviations[(size_t) (c.q90 / 2.0)] += 20;
    }

    const auto r = evaluateTwindle (s, aMinor, 0.0);
    EXPECT_DOUBLE_EQ (r.snap, c.snap);
    EXPECT_DOUBLE_EQ (r.stick, c.stick);
    EXPECT_TRUE (r.text.endsWith (c.text)) << r.text;
}

INSTANTIATE_TEST_SUITE_P (Table, TwindleTracking, ::testing::Values (
    TrackingCase { -1.0, -1.0, 15.0, 5.0, "snap 15 cents." },       // empty: q75 = q90 = 0
    TrackingCase { 1.0, 11.0, 15.0, 5.0, "snap 15 cents." },        // 13.75 clamps to 15
    TrackingCase { 9.0, 13.0, 16.25, 5.4, "snap 16 cents." },
    TrackingCase { 33.0, 63.0, 78.75, 19.8, "snap 78 cents." },
    TrackingCase { 65.0, 65.0, 80.0, 39.0, "snap 80 cents." },      // 81.25 clamps to 80
    TrackingCase { 67.0, 119.0, 80.0, 40.0, "snap 80 cents." }));   // stick 40.2 clamps to 40

struct GhostCase
{
    int32_t noteChanges;
    double ghost;
};

class TwindleGhost : public ::testing::TestWithParam<GhostCase> {};

TEST_P (TwindleGhost, ShortensTheShortestNoteForFastSingers)
{
    const auto c = GetParam();
    // With this exact length, ten note changes come to 0.15 s each and sit right on the limit,
    // where ghost has to stay at 40. No changes at all must give 40 too.
    auto s = heardFor (1.5);            // exactly 192 frames of 1/128 s
    s.noteChanges = c.noteChanges;

    EXPECT_DOUBLE_EQ (evaluateTwindle (s, aMinor, 0.0).ghost, c.ghost);
}

INSTANTIATE_TEST_SUITE_P (Table, TwindleGhost, ::testing::Values (
    GhostCase { 0, 40.0 },
    GhostCase { 5, 40.0 },
    GhostCase { 10, 40.0 },     // 0.15 s a note: not below 0.15
    GhostCase { 11, 25.0 },     // 0.136 s a note
    GhostCase { 100, 25.0 }));

//==============================================================================
struct SensCase
{
    double p5;      // a bin centre; sets the gate to p5 - 6 (clamped)
    double p95;     // a bin centre
};

class TwindleSensitivity : public ::testing::TestWithParam<SensCase> {};

TEST_P (TwindleSensitivity, PutsTheLoudSingingAtVelocity119)
{
    const auto c = GetParam();
    auto s = heardFor (2.0);
    s.voicedLevels.fill (0);
    // The cast drops the half of the bin centre: -66.5 + 100 = 33.5 goes to bin 33. Five counts of
    // 100 put the 5th percentile here and the 95th in the bin of p95. With no unvoiced frames, the
    // gate then follows from p5 alone.
    s.voicedLevels[(size_t) (c.p5 + 100.0)] = 5;
    s.voicedLevels[(size_t) (c.p95 + 100.0)] = 95;

    const auto r = evaluateTwindle (s, aMinor, 0.0);
    // A sensitivity stopped at either end could not place p95 at velocity 119, so these two checks
    // make sure that the row tests the formula and not the clamp.
    ASSERT_GT (r.sens, 0.0);
    ASSERT_LT (r.sens, 100.0);
    EXPECT_NEAR (velocityFromLevel (c.p95, r.gate, r.sens / 100.0), 119, 1) << "gate " << r.gate << " sens " << r.sens;
}

// Across the gate's range, with the loud end between 84 % and 97 % of the way
// from the gate to -6 dB (outside that the sensitivity clamps at 0 or 1).
INSTANTIATE_TEST_SUITE_P (Table, TwindleSensitivity, ::testing::Values (
    SensCase { -66.5, -15.5 }, SensCase { -66.5, -9.5 },        // gate -72
    SensCase { -54.5, -14.5 }, SensCase { -54.5, -8.5 },        // gate -60.5
    SensCase { -42.5, -11.5 }, SensCase { -42.5, -7.5 },        // gate -48.5
    SensCase { -30.5, -9.5 }, SensCase { -30.5, -7.5 },         // gate -36.5
    SensCase { -17.5, -8.5 }, SensCase { -17.5, -6.5 }));       // gate -24

//==============================================================================
const char* const twindleParameters[] { "root", "scale", "a4", "gate", "sens", "snap", "stick", "ghost" };

/** Records which of TWINDLE's parameters were set, in order. */
struct ParameterRecorder  : private juce::AudioProcessorParameter::Listener
{
    explicit ParameterRecorder (Processor& p)  : processor (p)
    {
        for (auto* id : twindleParameters)
            processor.parameters.getParameter (id)->addListener (this);
    }

    // The recorder is created after the processor and goes first, so it has to unregister, or the
    // processor would go on calling a listener that no longer exists.
    ~ParameterRecorder() override
    {
        for (auto* id : twindleParameters)
            processor.parameters.getParameter (id)->removeListener (this);
    }

    std::vector<juce::String> order;

private:
    void parameterValueChanged (int index, float) override
    {
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            order.push_back (p->paramID);
    }

    void parameterGestureChanged (int, bool) override {}

    Processor& processor;
};

std::vector<float> rawValues (Processor& p)
{
    std::vector<float> v;

    for (auto* id : twindleParameters)
        v.push_back (p.rawValue (id));

    return v;
}

/** What the test's audio thread runs per block of 128 samples. */
enum class Driver
{
    processBlock,           // the whole block processing
    engineAndDetector       // only its voice analysis and TWINDLE feed, as processBlock calls them
};

/** Runs blocks on its own thread with a looped signal, as a device would. */
struct AudioThread
{
    AudioThread (Processor& p, std::vector<float> input, Driver d)
        : processor (p), signal (std::move (input)), driver (d)
    {
        // Must come before the thread starts, so that no block can run while the processor is
        // still being prepared.
        processor.prepareToPlay (48000.0, 128);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        // The loop ends after its current block. Without the join, destroying a running
        // std::thread would end the program.
        running = false;
        thread.join();
    }

    // Blocks follow each other with no wait, so audio time isn't tied to clock time. The buffer is
    // filled afresh each time, as processBlock() may write its output into it. signal must not be
    // empty, since its size is the divisor of the index.
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        MidiEventQueue events;
        size_t pos = 0;

        while (running)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (c, i, signal[(pos + (size_t) i) % signal.size()]);

            pos = (pos + 128) % signal.size();

            if (driver == Driver::processBlock)
            {
                processor.processBlock (buffer, midi);
                // Events the block put out would otherwise come back as input to the next one.
                midi.clear();
            }
            else
            {
                events.clear();
                processor.engine.process (buffer.getReadPointer (0), 128, events);

                if (processor.twindleListening.load())
                    processor.keyDetector->feed (buffer.getReadPointer (0), 128);
            }
        }
    }

    Processor& processor;
    std::vector<float> signal;
    const Driver driver;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** True when the audio thread's blocks run the voice engine's analysis frames. */
bool engineAnswersFreeze (Processor& p)
{
    // 2 asks for the freeze and 3 is the answer, given by the audio thread from within an analysis
    // frame. If the blocks don't reach that code, the word stays at 2 and the loop gives up after
    // 500 waits of 2 ms, about a second.
    p.engine.statsState = 2;

    for (int i = 0; i < 500 && p.engine.statsState.load() != 3; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    // exchange() reads the answer and resets the word in one step, so nothing can change it in
    // between, and it ends at 0 whether or not the answer came.
    return p.engine.statsState.exchange (0) == 3;
}

TEST (TwindleHandshake, WithoutAudioGivesUpAfterAbout400msAndChangesNothing)
{
    Processor p;
    p.startTwindleListening();
    const auto before = rawValues (p);
    ParameterRecorder recorder (p);

    const auto start = std::chrono::steady_clock::now();
    const auto text = p.twindle();
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ (text, "TWINDLE needs the audio running (press play or open the app's input).");
    // The lower bound leaves 10 ms of slack below the 400 ms wait. The upper one is wide, because
    // a loaded machine can stretch the sleeps.
    EXPECT_GE (seconds, 0.39);
    EXPECT_LT (seconds, 5.0);
    EXPECT_EQ (rawValues (p), before);
    EXPECT_TRUE (recorder.order.empty());
    EXPECT_FALSE (p.twindleListening.load());
    EXPECT_EQ (p.engine.statsState.load(), 0);
}

TEST (TwindleHandshake, StartingClearsTheStatisticsAndStoppingEndsCollection)
{
    Processor p;
    p.engine.voicedLevels[40] = 5;
    p.engine.unvoicedLevels[10] = 3;
    p.engine.pitchDeviations[2] = 7;
    p.engine.voicedFrames = 300;
    p.engine.noteChanges = 4;
    p.engine.statsState = 3;

    p.startTwindleListening();
    EXPECT_TRUE (p.twindleListening.load());
    EXPECT_EQ (p.engine.statsState.load(), 1);
    // voicedFrames may still hold the 300 from above, as the next check shows for voicedLevels,
    // yet the heard time must already read 0.
    EXPECT_EQ (p.getTwindleHeardSeconds(), 0.0);

    // The audio thread owns the counters: it zeroes them before the first frame it
    // counts, so a frame it was still counting for the old session cannot leak in.
    EXPECT_EQ (p.engine.voicedLevels[40], 5);

    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    p.processBlock (silence, midi);

    EXPECT_EQ (p.engine.voicedLevels[40], 0);
    EXPECT_EQ (p.engine.unvoicedLevels[10], 0);
    EXPECT_EQ (p.engine.pitchDeviations[2], 0);
    EXPECT_EQ (p.engine.noteChanges, 0);
    // The hop is 128 samples at half the device rate, so 256 samples at 48 kHz, and the block of
    // 512 holds two. Both are silent and land in the unvoiced histogram.
    EXPECT_EQ (std::accumulate (p.engine.unvoicedLevels.begin(), p.engine.unvoicedLevels.end(), 0), 2)
        << "the two silent frames of the block";
    EXPECT_EQ (p.getTwindleHeardSeconds(), 0.0);

    p.stopTwindleListening();
    EXPECT_FALSE (p.twindleListening.load());
    EXPECT_EQ (p.engine.statsState.load(), 0);
}

class TwindleWithAudio : public ::testing::TestWithParam<Driver>
{
protected:
    /** Starts the audio thread; false when its blocks never answer the freeze. */
    bool startAudio (std::vector<float> signal)
    {
        auto& p = processor;
        audio = std::make_unique<AudioThread> (p, std::move (signal), GetParam());
        // Checked before each test proper, so that a driver whose blocks never reach the analysis
        // fails here and not later with a misleading text from twindle().
        return engineAnswersFreeze (p);
    }

    Processor processor;
    std::unique_ptr<AudioThread> audio;     // declared last: stops before the processor goes
};

TEST_P (TwindleWithAudio, SungPhraseSetsTheEightParametersInOrder)
{
    auto& p = processor;

    // The phrase is tuned to A4 = 432 Hz and built on MIDI note 57, an A (57 % 12 = 9), which is
    // where the expected root, scale and a4 come from.
    ASSERT_TRUE (startAudio (test::renderSungPhrase (48000.0, 432.0, 57, true))) << "the voice engine never answered the freeze";

    p.startTwindleListening();

    // Poll the heard time while the audio thread counts, as the VOICE page does.
    double heard = 0.0;

    // Gives up after 3000 waits of 5 ms, about 15 s. 4 s of singing is well above the 1.5 s that
    // TWINDLE needs.
    for (int i = 0; i < 3000 && heard < 4.0; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        const double now = p.getTwindleHeardSeconds();
        EXPECT_GE (now, heard);
        heard = now;
    }

    ASSERT_GE (heard, 4.0);

    // Attached just before the call, so that order holds what twindle() itself sets.
    ParameterRecorder recorder (p);
    const auto text = p.twindle();

    EXPECT_TRUE (text.startsWith ("Twindled: A minor (VELMOTH ")) << text;
    ASSERT_EQ (recorder.order.size(), 8u);

    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (recorder.order[i], twindleParameters[i]);

    EXPECT_EQ ((int) p.rawValue ("root"), 9);
    EXPECT_EQ ((int) p.rawValue ("scale"), 1);
    EXPECT_NEAR (p.rawValue ("a4"), 432.0, 1.5);
    EXPECT_FALSE (p.twindleListening.load());
    EXPECT_EQ (p.engine.statsState.load(), 0);
}

TEST_P (TwindleWithAudio, NoSingingSaysSoAndChangesNothing)
{
    auto& p = processor;

    ASSERT_TRUE (startAudio (std::vector<float> (48000, 0.0f))) << "the voice engine never answered the freeze";

    p.startTwindleListening();
    // Gives the audio thread time to count frames. They are all unvoiced, so the heard time stays
    // at 0 however many there are.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));

    const auto before = rawValues (p);
    ParameterRecorder recorder (p);

    EXPECT_EQ (p.twindle(), "TWINDLE didn't hear enough singing. Sing a phrase or two and try again.");
    EXPECT_EQ (rawValues (p), before);
    EXPECT_TRUE (recorder.order.empty());
}

TEST (TwindleHandshake, AFreezeAnsweredAfterTheTimeoutLeavesTheWordAtZero)
{
    Processor p;
    EXPECT_EQ (p.twindle(), "TWINDLE needs the audio running (press play or open the app's input).");

    // Audio that starts only now must not turn the abandoned request into a stuck 3.
    AudioThread audio (p, std::vector<float> (48000, 0.0f), Driver::engineAndDetector);
    // Long enough for many blocks to run: had twindle() left the word at 2, the engine would
    // answer it with 3 in this time, and nobody would be waiting to reset it.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (p.engine.statsState.load(), 0);
}

// Without the name function, the two runs would show up as 0 and 1 in the test names.
INSTANTIATE_TEST_SUITE_P (Drivers, TwindleWithAudio, ::testing::Values (Driver::engineAndDetector, Driver::processBlock),
                          [] (const auto& info) { return info.param == Driver::processBlock ? "processBlock" : "engineAndDetector"; });

} // namespace
} // namespace skerrow
