#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/Editor.h"
#include "editor/Palette.h"
#include "editor/TasteTest.h"
#include "platform/PlatformFolders.h"
#include "EditorTestSupport.h"
#include "support/AudioThreadFeeder.h"
#include "support/ProcessorHarness.h"
#include "support/Rendering.h"
#include "support/SyntheticVoice.h"

namespace skerrow::ui
{
namespace
{

using test::SyntheticVoice;

constexpr double rate = 48000.0;

// The signals the singer gives, by index: the room, the five vowels, the three sounds, silence.
enum Signal { roomTone = 0, vowelA = 1, kick = 6, snare = 7, hat = 8, quiet = 9 };

// The order is shared: entry v is sung as signal vowelA + v, measured by step v + 1 and stored at
// index v of the calibration's f1 and f2.
const test::Vowel sungVowels[] { test::vowels::a, test::vowels::e, test::vowels::i, test::vowels::o, test::vowels::u };

// The push order must match Signal, because the feeder picks a signal by its index: one room tone
// at 0, five vowels at 1 to 5, three drums at 6 to 8, silence at 9.
std::vector<std::vector<float>> singerSignals()
{
    std::vector<std::vector<float>> s;

    SyntheticVoice room (rate);
    room.noiseDb (-60.0).silence (1.0);
    s.push_back (room.render());

    for (const auto& v : sungVowels)
    {
        SyntheticVoice voice (rate);
        voice.vowel (v).levelDb (-20.0).steady (130.0, 1.5);
        s.push_back (voice.render());
    }

    for (auto drum : { test::Drum::kick, test::Drum::snare, test::Drum::hat })
    {
        SyntheticVoice voice (rate);
        // Four hits are given because the drum steps need a count of at least 2, which leaves a
        // margin if one is not detected.
        voice.levelDb (-12.0).silence (0.1).hit (drum, 0.3).hit (drum, 0.3).hit (drum, 0.3).hit (drum, 0.3);
        s.push_back (voice.render());
    }

    // 4800 zero samples are 0.1 s at 48000 Hz.
    s.push_back (std::vector<float> (4800, 0.0f));
    return s;
}

const std::vector<std::vector<float>>& signals()
{
    // Rendered on the first call and then kept for the whole run, so tests share one copy and the
    // returned reference stays valid.
    static const auto s = singerSignals();
    return s;
}

/** A wizard on a Processor with its own empty profile folder and a hand-driven clock. */
class TasteTestFixture  : public ::testing::Test
{
protected:
    // previousRoot is the parent of the current data folder, which is what setTestFolderRoot takes
    // back in the destructor. It has to be read before the root is changed.
    TasteTestFixture()
    {
        previousRoot = platform::userApplicationDataFolder().getParentDirectory();
        root.createDirectory();
        platform::setTestFolderRoot (root);
    }

    // The wizard goes first because its destructor still writes to the engine, then the feeder, so
    // that no audio thread runs during the rest. The folder root is put back before the temporary
    // folder is deleted, so it never points at a folder that is gone.
    ~TasteTestFixture() override
    {
        wizard.reset();
        feeder.reset();
        platform::setTestFolderRoot (previousRoot);
        root.deleteRecursively();
    }

    // From here on blocks run on another thread. Tests that write exact values with measured() do
    // not call this, since a running block could overwrite them.
    void startAudio()
    {
        feeder = std::make_unique<test::AudioThreadFeeder> (processor, signals());
    }

    // Can be called again for a fresh wizard. The new one is built before the assignment destroys
    // the old one, whose destructor ends the capture, so a step must be started only after this
    // returns.
    void openWizard()
    {
        wizard = std::make_unique<TasteTest> (processor);
        wizard->setSize (1000, 720);
        wizard->clock = [this] { return now; };
        wizard->onClose = [this] { ++closes; };
    }

    /** START, then the step's time of the given signal, then the tick that ends it. */
    void runStep (int signal)
    {
        // Looked up before the tick, which may move the wizard on. This works for steps 0 to 8; at
        // step 9 the button saves and there is nothing to measure.
        const auto& step = tasteTestSteps[(size_t) wizard->getStep()];
        feeder->play (signal);
        ASSERT_TRUE (feeder->hear (0.02));      // the blocks already carry the new signal

        wizard->startOrSave();
        // A failed ASSERT here leaves only this helper, not the test that called it, which is why
        // callers check getStep() afterwards.
        ASSERT_TRUE (wizard->isRunning());
        ASSERT_TRUE (feeder->hear (step.seconds));

        // The feeder has let the audio thread hear the step's time, but the wizard reads now, in
        // milliseconds. A 2 s vowel step adds 2000, and this single tick then sees the time as
        // over.
        now += step.seconds * 1000.0;
        wizard->tick();
    }

    /** Pretends an audio block has measured the running step, for exact values. */
    void measured (float a, float b, int count)
    {
        // Must come after startOrSave: copying the current request and mode marks the values as
        // the answer to the step just started. With an older request they would count as left over
        // from an earlier step.
        auto& e = processor.engine;
        e.captureA = a;
        e.captureB = b;
        e.captureCount = count;
        e.captureValuesRequest = e.captureRequest.load();
        e.captureValuesMode = e.captureMode.load();
    }

    // Ends a step without any audio. The step's time is read before the tick, while getStep()
    // still names the running step.
    void endStepWith (float a, float b, int count)
    {
        wizard->startOrSave();
        measured (a, b, count);
        now += tasteTestSteps[(size_t) wizard->getStep()].seconds * 1000.0;
        wizard->tick();
    }

    // Reads the raw JSON rather than going through loadMicProfile, so the file's own keys are
    // checked. The setup number is the key as text, such as "3". A missing file or entry gives a
    // void value, so callers test isObject() first.
    juce::var profileEntry (int setup)
    {
        return juce::JSON::parse (micProfilesFile().loadFileAsString())[juce::Identifier (juce::String (setup))];
    }

    juce::File previousRoot;
    // createTempFile only picks an unused name; the constructor makes the folder.
    juce::File root { juce::File::createTempFile ("taste-test") };
    // Milliseconds, read by the wizard through its clock callback.
    double now = 1000.0;
    int closes = 0;

    // Declared before the feeder and the wizard, which both hold on to it, so it is also destroyed
    // after them.
    Processor processor;
    std::unique_ptr<test::AudioThreadFeeder> feeder;    // stops before the processor goes
    std::unique_ptr<TasteTest> wizard;
};

std::array<float, 5> array5 (const juce::var& v)
{
    // Starts at zero, so elements that readFloatArray does not fill have a defined value.
    std::array<float, 5> a {};
    readFloatArray (v, a.data(), 5);
    return a;
}

//==============================================================================
TEST_F (TasteTestFixture, StepsMatchTheirCaptureModesTimesAndCounts)
{
    // One row per step, with the mode equal to the step's index. The loop below runs to the size
    // of the real table, so a step added there needs a row here too.
    const struct { int mode; double seconds; int minimum; } expected[] {
        { 0, 2, 20 }, { 1, 2, 6 }, { 2, 2, 6 }, { 3, 2, 6 }, { 4, 2, 6 }, { 5, 2, 6 }, { 6, 3, 2 }, { 7, 3, 2 }, { 8, 3, 2 },
    };

    for (size_t i = 0; i < tasteTestSteps.size(); ++i)
    {
        EXPECT_EQ (tasteTestSteps[i].mode, expected[i].mode) << i;
        EXPECT_EQ (tasteTestSteps[i].seconds, expected[i].seconds) << i;
        EXPECT_EQ (tasteTestSteps[i].minimumCount, expected[i].minimum) << i;
    }

    EXPECT_STREQ (tasteTestSteps[1].name, "Sing \"ah\"");
    EXPECT_STREQ (tasteTestSteps[6].instruction, "Make three or four kick sounds: \"buh\", \"puh\".");
}

TEST_F (TasteTestFixture, ButtonsLayoutAndFirstState)
{
    openWizard();

    // The positions hold for the 1000 x 720 size set in openWizard. The row runs from 244 to 756,
    // which is centred on 500.
    EXPECT_EQ (wizard->startButton.getBounds(), juce::Rectangle<int> (244, 490, 200, 46));
    EXPECT_EQ (wizard->skipButton.getBounds(), juce::Rectangle<int> (454, 490, 120, 46));
    EXPECT_EQ (wizard->closeButton.getBounds(), juce::Rectangle<int> (636, 490, 120, 46));
    EXPECT_EQ (wizard->closeButton.findColour (juce::TextButton::buttonColourId), juce::Colour (112, 108, 117));
    EXPECT_EQ (wizard->startButton.getButtonText(), "START");
    EXPECT_TRUE (wizard->skipButton.isEnabled());
    EXPECT_EQ (wizard->getTitle(), "Taste Test calibration");
    EXPECT_TRUE (wizard->getWantsKeyboardFocus());
    EXPECT_EQ (wizard->getStep(), 0);
    EXPECT_TRUE (wizard->getMessage().isEmpty());
}

//==============================================================================
// The whole run on a Processor fed on an audio thread: every measured value lands
// in the profile file, the calibration, the gate, and "mic" selects the setup.
class TasteTestFullRun  : public TasteTestFixture,
                          public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P (TasteTestFullRun, MeasuresEveryStepAndSavesTheSetup)
{
    // mic is the setup selected at the start, target the one the wizard calibrates and saves. They
    // differ for Generic, where 0 leads to 3.
    const auto [mic, target] = GetParam();
    test::setPlain (processor, "mic", (float) mic);
    processor.timerCallback();     // the Processor applies the chosen setup first
    // Set after the timer call, so that applying the setup cannot replace them. Both are expected
    // in the saved entry further down.
    test::setPlain (processor, "hp", 120.0f);
    test::setPlain (processor, "input", 2.0f);
    startAudio();
    openWizard();
    ASSERT_EQ (wizard->getTarget(), target);

    // Room tone: noise at -60 dB sets the gate 10 dB above it.
    runStep (roomTone);
    ASSERT_EQ (wizard->getStep(), 1) << wizard->getMessage();
    const float gate = wizard->getProfile().gate;
    // -60 dB plus 10 gives -50; the margin of 4 dB allows for measuring real noise. The parameter
    // already holds the new gate here, long before SAVE.
    EXPECT_NEAR (gate, -50.0f, 4.0f);
    EXPECT_FLOAT_EQ (test::plainOf (processor, "gate"), gate);
    EXPECT_TRUE (wizard->getMessage().startsWith ("Room at ")) << wizard->getMessage();
    EXPECT_TRUE (wizard->getMessage().endsWith (" dB: the gate is now " + juce::String (gate) + " dB."));
    EXPECT_EQ (processor.engine.captureMode.load(), -1);

    // Vowel v is measured by step v + 1, so a successful run leaves the wizard at step v + 2: "ah"
    // (v = 0) starts at step 1 and ends at 2.
    for (int v = 0; v < 5; ++v)
    {
        SCOPED_TRACE ("vowel " + std::to_string (v));
        runStep (vowelA + v);
        ASSERT_EQ (wizard->getStep(), 2 + v) << wizard->getMessage();

        const auto& c = wizard->getProfile().calibration;
        EXPECT_NEAR (c.f1[(size_t) v], sungVowels[v].f1, 60.0);
        EXPECT_NEAR (c.f2[(size_t) v], sungVowels[v].f2, 120.0);
        EXPECT_EQ (wizard->getMessage(), "Got it: " + juce::String (c.f1[(size_t) v]) + " / "
                                             + juce::String (c.f2[(size_t) v]) + " Hz.");
    }

    // Steps 6 to 8 take signals 6 to 8, so drum d ends at step 7 + d. The hat (d = 2) leads to 9,
    // where START has become SAVE.
    for (int d = 0; d < 3; ++d)
    {
        SCOPED_TRACE ("drum " + std::to_string (d));
        runStep (kick + d);
        ASSERT_EQ (wizard->getStep(), 7 + d) << wizard->getMessage();
        EXPECT_TRUE (wizard->getMessage().startsWith ("Got ")) << wizard->getMessage();
        EXPECT_TRUE (wizard->getMessage().endsWith (" hits."));
    }

    // A copy, so the checks after SAVE compare against what was measured before it.
    const auto measured = wizard->getProfile();
    const auto& c = measured.calibration;
    // Index 0 is the kick, 1 the snare and 2 the hat. Only their order is checked: low energy
    // falls from kick to hat and high energy rises, whatever the exact values.
    EXPECT_GT (c.low[0], c.low[1]);
    EXPECT_GT (c.low[1], c.low[2]);
    EXPECT_GT (c.high[2], c.high[1]);
    EXPECT_GT (c.high[1], c.high[0]);

    EXPECT_EQ (wizard->startButton.getButtonText(), "SAVE");
    EXPECT_FALSE (wizard->skipButton.isEnabled());

    // triggerClick posts a message instead of clicking at once, so onClose is not reached until
    // the pending messages have run.
    wizard->startButton.triggerClick();
    test::runPendingMessages();
    EXPECT_EQ (closes, 1);

    // The file holds the measurement under the setup's index.
    const auto entry = profileEntry (target);
    ASSERT_TRUE (entry.isObject()) << micProfilesFile().loadFileAsString();
    EXPECT_EQ (array5 (entry["f1"]), c.f1);
    EXPECT_EQ (array5 (entry["f2"]), c.f2);
    EXPECT_FLOAT_EQ ((float) (double) entry["gate"], gate);
    EXPECT_FLOAT_EQ ((float) (double) entry["hp"], 120.0f);
    EXPECT_EQ ((int) entry["input"], 2);
    EXPECT_TRUE ((bool) entry["calibrated"]);
    // The pattern is a compact ISO 8601 time: eight characters of date, T, six of time, a point
    // and milliseconds, with the closing * taking the time zone.
    EXPECT_TRUE (entry["when"].toString().matchesWildcard ("20??????T??????.???*", false)) << entry["when"].toString();

    const auto loaded = loadMicProfile (target);
    EXPECT_EQ (loaded.calibration.toArray(), c.toArray());

    // The Processor uses it, and its timer does not undo it.
    processor.timerCallback();
    EXPECT_EQ (processor.calibration.load().toArray(), c.toArray());
    EXPECT_EQ ((int) processor.rawValue ("mic"), target);
    EXPECT_FLOAT_EQ (test::plainOf (processor, "gate"), gate);
}

// Each pair is the starting "mic" value and the expected target. The first number also names the
// test, as in mic0 and mic2.
INSTANTIATE_TEST_SUITE_P (MicSetups, TasteTestFullRun,
                          ::testing::Values (std::make_pair (0, 3),     // Generic calibrates My Taste Test
                                             std::make_pair (2, 2)),    // Focusrite Scarlett itself
                          [] (const auto& info) { return "mic" + std::to_string (info.param.first); });

//==============================================================================
// With no blocks running, a step says so instead of taking the values that an
// earlier step left in the exchange; once the audio runs, START measures it.
TEST_F (TasteTestFixture, WithoutAudioAStepSaysSoAndKeepsThePreviousValuesOut)
{
    startAudio();
    openWizard();
    wizard->skipStep();

    runStep (vowelA);
    ASSERT_EQ (wizard->getStep(), 2) << wizard->getMessage();
    const auto measuredA = wizard->getProfile().calibration.f1[0];

    // The exchange still holds the values of "ah" when the blocks stop. Without a check that they
    // belong to the new request, step 2 would take them as its own vowel.
    feeder->pause (true);
    const auto before = wizard->getProfile().calibration.toArray();

    // The second attempt shows that the first left the wizard ready to start again, and that a
    // further request does not let the old values in either.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        wizard->startOrSave();
        now += 2000.0;
        wizard->tick();

        EXPECT_EQ (wizard->getStep(), 2);
        EXPECT_EQ (wizard->getMessage(), "No audio is reaching Skerrow. Start the audio (press play or open the app's input) and press START.");
        EXPECT_EQ (wizard->getProfile().calibration.toArray(), before);
        EXPECT_EQ (processor.engine.captureMode.load(), -1);
        EXPECT_EQ (wizard->startButton.getButtonText(), "START");
    }

    feeder->pause (false);
    runStep (vowelA + 1);
    ASSERT_EQ (wizard->getStep(), 3) << wizard->getMessage();
    EXPECT_NEAR (wizard->getProfile().calibration.f1[1], test::vowels::e.f1, 60.0);
    EXPECT_NEAR (wizard->getProfile().calibration.f2[1], test::vowels::e.f2, 120.0);
    // Compared exactly, because measuring the second vowel must leave the first one's entry
    // untouched.
    EXPECT_EQ (wizard->getProfile().calibration.f1[0], measuredA);
}

// A retried step counts only its own frames, even when no block ran between the
// tries (the audio stopped after a short first try): the first try's frames of
// another vowel do not pass as part of the second.
TEST_F (TasteTestFixture, ARetriedStepCountsOnlyItsOwnFrames)
{
    // Blocks run by hand here, so exactly the wanted audio is heard.
    processor.prepareToPlay (rate, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    size_t pos = 0;

    // Puts the same 256 samples in both channels and moves pos on. The modulo starts the signal
    // again at its end, so a short signal can feed any number of blocks.
    const auto playBlock = [&] (const std::vector<float>& signal)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, signal[(pos + (size_t) i) % signal.size()]);

        pos += 256;
        processor.processBlock (buffer, midi);
        midi.clear();
    };

    openWizard();
    wizard->skipStep();

    // First try: a few frames of "ee", then the audio stops.
    wizard->startOrSave();
    pos = 0;

    // Stops at 3 frames, below the vowel step's minimum of 6. The limit of 400 blocks is 400 * 256
    // / 48000, about 2.1 s of audio, so a capture that never counts fails the next check instead
    // of looping for ever.
    for (int i = 0; i < 400 && processor.engine.captureCount.load() < 3; ++i)
        playBlock (signals()[vowelA + 2]);

    ASSERT_EQ (processor.engine.captureCount.load(), 3);
    // Blocks did run during this try, so the wizard reports an unsteady note and not missing
    // audio.
    now += 2000.0;
    wizard->tick();
    ASSERT_EQ (wizard->getStep(), 1);
    EXPECT_EQ (wizard->getMessage(), "I didn't catch a steady note. Sing a little louder, closer to the mic, and press START.");
    EXPECT_FLOAT_EQ (wizard->getProgress(), 1.0f);

    // Second try: the audio is back with "ah".
    wizard->startOrSave();
    pos = 0;

    // 0.2 * 48000 / 256 is 37.5, cut to 37 blocks or just under 0.2 s. With so little audio, three
    // frames of "ee" carried over would pull the result away from "ah", hence the tighter limits
    // of 40 and 80 Hz below.
    for (int i = 0; i < (int) (0.2 * rate / 256); ++i)
        playBlock (signals()[vowelA]);

    now += 2000.0;
    wizard->tick();
    ASSERT_EQ (wizard->getStep(), 2) << wizard->getMessage();
    EXPECT_NEAR (wizard->getProfile().calibration.f1[0], test::vowels::a.f1, 40.0);
    EXPECT_NEAR (wizard->getProfile().calibration.f2[0], test::vowels::a.f2, 80.0);
}

TEST_F (TasteTestFixture, RoomToneSetsTheGateTenDecibelsAboveWithinLimits)
{
    // The gate is the level plus 10, held between -72 and -24. So -80 gives -70 and -45.5 gives
    // -35.5, while -20 would give -10 and stops at -24, and -90 would give -80 and stops at -72.
    const struct { float level, gate; } cases[] { { -80.0f, -70.0f }, { -20.0f, -24.0f }, { -90.0f, -72.0f }, { -45.5f, -35.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        // A measured room tone moves the wizard to step 1, so each case needs a new one to be back
        // at step 0.
        openWizard();
        endStepWith (c.level, 0.0f, 25);

        EXPECT_EQ (wizard->getStep(), 1);
        EXPECT_FLOAT_EQ (wizard->getProfile().gate, c.gate);
        EXPECT_NEAR (test::plainOf (processor, "gate"), c.gate, 0.01f);
        EXPECT_EQ (wizard->getMessage(), "Room at " + juce::String (c.level) + " dB: the gate is now " + juce::String (c.gate) + " dB.");
    }
}

TEST_F (TasteTestFixture, AShortCountKeepsTheStepWithItsHint)
{
    // Each count is one below its step's minimum: 19 of 20 for the room, 5 of 6 for a vowel, 1 of
    // 2 for a drum.
    const struct { int step; int count; const char* message; } cases[] {
        { 0, 19, "Hmm, no sound reached Skerrow. Check the input and press START." },
        { 3, 5,  "I didn't catch a steady note. Sing a little louder, closer to the mic, and press START." },
        { 7, 1,  "I heard fewer than two hits. Try again a bit louder." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        openWizard();

        for (int i = 0; i < c.step; ++i)
            wizard->skipStep();

        const auto before = wizard->getProfile().calibration.toArray();
        // If the short vowel count were accepted, 700 and 1100 would appear in the calibration and
        // differ from before.
        endStepWith (700.0f, 1100.0f, c.count);

        EXPECT_EQ (wizard->getStep(), c.step);
        EXPECT_EQ (wizard->getMessage(), c.message);
        EXPECT_EQ (wizard->getProfile().calibration.toArray(), before);
        EXPECT_FLOAT_EQ (wizard->getProgress(), 1.0f);     // the ring stays full
        EXPECT_EQ (wizard->startButton.getButtonText(), "START");

        wizard->skipStep();
        EXPECT_FLOAT_EQ (wizard->getProgress(), 0.0f);
    }
}

TEST_F (TasteTestFixture, AnAllZeroInputIsNoRoomToneAndKeepsTheGate)
{
    // No device, or a muted one: the blocks run, and every sample is zero. The feeder
    // starts with room tone; the engine's analysis window must have let go of it
    // before START, or a slow run measures its tail.
    startAudio();
    feeder->play (quiet);
    ASSERT_TRUE (feeder->hear (0.5));
    openWizard();
    test::setPlain (processor, "gate", -48.0f);
    const auto profileGate = wizard->getProfile().gate;

    runStep (quiet);

    EXPECT_EQ (wizard->getStep(), 0);
    EXPECT_EQ (wizard->getMessage(), "Hmm, no sound reached Skerrow. Check the input and press START.");
    EXPECT_NEAR (test::plainOf (processor, "gate"), -48.0f, 0.01f);
    EXPECT_EQ (wizard->getProfile().gate, profileGate);
    EXPECT_EQ (wizard->startButton.getButtonText(), "START");

    // The same from the measured value alone; a real room, however quiet, still counts.
    // No blocks run from here, or one would publish its own measurement over these.
    feeder.reset();
    endStepWith (-180.0f, 0.0f, 40);
    EXPECT_EQ (wizard->getStep(), 0);
    EXPECT_NEAR (test::plainOf (processor, "gate"), -48.0f, 0.01f);

    endStepWith (-120.0f, 0.0f, 40);
    EXPECT_EQ (wizard->getStep(), 1);
    EXPECT_NEAR (test::plainOf (processor, "gate"), -72.0f, 0.01f);
}

TEST_F (TasteTestFixture, TheLastStepShowsNoHintLeftFromTheStepBefore)
{
    openWizard();

    for (int i = 0; i < 8; ++i)
        wizard->skipStep();

    endStepWith (0.5f, 0.5f, 1);    // the hi-hat heard once: a hint to try again
    ASSERT_EQ (wizard->getStep(), 8);
    ASSERT_TRUE (wizard->getMessage().isNotEmpty());

    wizard->skipStep();
    ASSERT_EQ (wizard->getStep(), 9);
    EXPECT_EQ (wizard->startButton.getButtonText(), "SAVE");
    EXPECT_EQ (wizard->getMessage(), "");

    // The card reads as one that reached the end without hints.
    const auto shown = test::snapshot (*wizard);
    wizard.reset();
    openWizard();

    for (int i = 0; i < 9; ++i)
        wizard->skipStep();

    EXPECT_TRUE (test::samePixels (shown, test::snapshot (*wizard)));
}

TEST_F (TasteTestFixture, LongInstructionsAndHintsWrapOntoTheirLines)
{
    openWizard();
    const auto card = wizard->getCardArea();
    const auto roomTone = test::snapshot (*wizard);         // the longest instruction
    test::writeArtefact (roomTone, "taste_test_room_tone.png");

    wizard->skipStep();
    wizard->skipStep();
    const auto bed = test::snapshot (*wizard);              // "As in "bed".": one short line

    // The instruction's second line (its box starts 150 px down the card, in 16 px type).
    const juce::Rectangle<int> secondLine (card.getX() + 30, card.getY() + 172, 500, 18);
    EXPECT_GT (test::countDifferentPixels (roomTone, bed, secondLine), 50) << "squeezed onto one line";

    // A hint of three quarters of its box's width wraps too.
    wizard->skipStep();
    const auto before = test::snapshot (*wizard);
    endStepWith (700.0f, 1100.0f, 1);
    ASSERT_EQ (wizard->getMessage(), "I didn't catch a steady note. Sing a little louder, closer to the mic, and press START.");
    const auto hint = test::snapshot (*wizard);
    const juce::Rectangle<int> hintSecondLine (card.getX() + 30, card.getY() + 240, 360, 18);
    EXPECT_GT (test::countDifferentPixels (before, hint, hintSecondLine), 30);
}

TEST_F (TasteTestFixture, StartWhileRunningDoesNothingAndSkipEndsTheCapture)
{
    openWizard();
    wizard->startOrSave();
    EXPECT_EQ (processor.engine.captureMode.load(), 0);
    EXPECT_EQ (wizard->getMessage(), "Listening...");

    // Half of the room step's 2000 ms, so the ring stands at 0.5.
    now += 1000.0;
    wizard->tick();
    EXPECT_FLOAT_EQ (wizard->getProgress(), 0.5f);

    wizard->startOrSave();
    wizard->tick();
    EXPECT_FLOAT_EQ (wizard->getProgress(), 0.5f);     // the step's clock did not restart
    EXPECT_TRUE (wizard->isRunning());

    wizard->skipStep();
    EXPECT_FALSE (wizard->isRunning());
    EXPECT_EQ (wizard->getStep(), 1);
    EXPECT_EQ (processor.engine.captureMode.load(), -1);
    EXPECT_FLOAT_EQ (wizard->getProgress(), 0.0f);
}

TEST_F (TasteTestFixture, SkippingEveryStepSavesTheLoadedProfileWithNewInputSettings)
{
    // A new Processor's setup leads to target 3, so a profile stored there before the wizard opens
    // is the one it loads.
    MicProfile stored;
    stored.gate = -41.0f;
    stored.calibration.f1[2] = 333.0f;
    stored.calibration.high[1] = 0.25f;
    ASSERT_TRUE (saveMicProfile (stored, 3));
    test::setPlain (processor, "hp", 150.0f);

    openWizard();

    // Nine skips reach the end; the other three show that skipping stops at step 9.
    for (int i = 0; i < 12; ++i)
        wizard->skipStep();

    EXPECT_EQ (wizard->getStep(), 9);
    EXPECT_EQ (wizard->startButton.getButtonText(), "SAVE");
    EXPECT_FALSE (wizard->skipButton.isEnabled());

    wizard->startOrSave();
    EXPECT_EQ (closes, 1);

    const auto saved = loadMicProfile (3);
    // Gate and calibration come from the stored profile, while hp and input are taken from the
    // current parameters: 150 as set above, and 0 for the untouched input.
    EXPECT_EQ (saved.gate, -41.0f);
    EXPECT_EQ (saved.calibration.toArray(), stored.calibration.toArray());
    EXPECT_EQ (saved.hp, 150.0f);
    EXPECT_EQ (saved.input, 0);
    EXPECT_TRUE (saved.calibrated);
    EXPECT_FALSE (saved.when.isEmpty());
    EXPECT_EQ ((int) processor.rawValue ("mic"), 3);
}

// A save that cannot write is reported; the wizard stays open with its measurement,
// which is in use from memory, and the Processor's timer does not replace it with
// what the file held. SAVE can be pressed again once writing works.
TEST_F (TasteTestFixture, AFailedSaveIsReportedAndTheMeasurementStaysInUse)
{
    // The 900 marks the file's old value, so a reload from the file would show up in the
    // calibration checks.
    MicProfile old;
    old.calibration.f1[0] = 900.0f;
    ASSERT_TRUE (saveMicProfile (old, 3));

    startAudio();
    openWizard();
    wizard->skipStep();
    runStep (vowelA);
    ASSERT_EQ (wizard->getStep(), 2) << wizard->getMessage();

    while (wizard->getStep() < 9)
        wizard->skipStep();

    const auto measuredA = wizard->getProfile().calibration.f1[0];
    ASSERT_NEAR (measuredA, test::vowels::a.f1, 60.0);

    // The profile file's place is taken by a folder that cannot be replaced.
    const auto file = micProfilesFile();
    const auto kept = root.getChildFile ("kept.json");
    ASSERT_TRUE (file.moveFileTo (kept));
    ASSERT_TRUE (file.createDirectory());
    // The file inside keeps the folder from being empty; an empty one might simply be replaced by
    // the save.
    ASSERT_TRUE (file.getChildFile ("x").replaceWithText ("x"));

    wizard->startOrSave();
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (wizard->getMessage(), "Couldn't save the mic profile, so it is in use for now only. Press SAVE to try again.");
    EXPECT_EQ (wizard->getStep(), 9);
    EXPECT_EQ (wizard->getProfile().calibration.f1[0], measuredA);
    EXPECT_EQ (processor.calibration.load().f1[0], measuredA);
    EXPECT_EQ ((int) processor.rawValue ("mic"), 3);

    processor.timerCallback();
    EXPECT_EQ (processor.calibration.load().f1[0], measuredA);

    // Writing works again: SAVE stores it and closes.
    ASSERT_TRUE (file.deleteRecursively());
    ASSERT_TRUE (kept.moveFileTo (file));
    wizard->startOrSave();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (loadMicProfile (3).calibration.f1[0], measuredA);
}

TEST_F (TasteTestFixture, CloseAndDestructionEndTheCaptureAndSaveNothing)
{
    openWizard();
    wizard->startOrSave();
    ASSERT_EQ (processor.engine.captureMode.load(), 0);

    wizard->close();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (processor.engine.captureMode.load(), -1);
    EXPECT_FALSE (micProfilesFile().exists());

    // The closed wizard still exists until this replaces it: close() only calls onClose, and the
    // owner decides when to destroy it.
    openWizard();
    wizard->skipStep();
    wizard->startOrSave();
    ASSERT_EQ (processor.engine.captureMode.load(), 1);
    wizard.reset();
    EXPECT_EQ (processor.engine.captureMode.load(), -1);
}

TEST_F (TasteTestFixture, ClosingTheEditorEndsACaptureInProgress)
{
    auto editor = std::make_unique<Editor> (processor);
    editor->openTasteTest();
    auto* test = dynamic_cast<TasteTest*> (editor->getOverlay());
    ASSERT_NE (test, nullptr);

    test->startOrSave();
    ASSERT_EQ (processor.engine.captureMode.load(), 0);

    // The editor owns the overlay, so the wizard is destroyed with it and test must not be used
    // after this line.
    editor.reset();
    EXPECT_EQ (processor.engine.captureMode.load(), -1);
}

//==============================================================================
TEST_F (TasteTestFixture, TheCardIsPaintedOncePerStep)
{
    openWizard();

    for (int i = 0; i < 3; ++i)
    {
        // Time passes between the snapshots, so a card redrawn on every paint would push the count
        // above 1.
        now += 300.0;
        test::snapshot (*wizard);
    }

    EXPECT_EQ (wizard->getNumStaticRenders(), 1);

    // The cached card keeps its drips, which hang below the card.
    const auto image = test::snapshot (*wizard);
    const auto card = wizard->getCardArea();
    // A pixel well outside the card, used as the plain background colour. Pixels in the ten rows
    // below the card that differ from it are counted as drips.
    const auto dim = image.getPixelAt (20, 20);
    int drips = 0;

    for (int y = card.getBottom() + 10; y < card.getBottom() + 20; ++y)
        for (int x = card.getX(); x < card.getRight(); ++x)
            drips += image.getPixelAt (x, y) != dim ? 1 : 0;

    EXPECT_GT (drips, 20);

    // The ring moves without repainting the card.
    wizard->startOrSave();
    now += 700.0;
    wizard->tick();
    test::snapshot (*wizard);
    EXPECT_EQ (wizard->getNumStaticRenders(), 1);

    wizard->skipStep();
    test::snapshot (*wizard);
    EXPECT_EQ (wizard->getNumStaticRenders(), 2);
}

// Over the editor, mid-step: the dimmed editor, the card, the step and the ring.
TEST_F (TasteTestFixture, ScreenshotOverTheEditor)
{
    Editor editor (processor);
    // Taken before the wizard opens, as the undimmed reference for the brightness checks at the
    // end.
    const auto plain = editor.createComponentSnapshot (editor.getLocalBounds());
    editor.openTasteTest();
    auto* test = dynamic_cast<TasteTest*> (editor.getOverlay());
    ASSERT_NE (test, nullptr);

    // Must be replaced before the step starts, so that its start and its tick are read from the
    // same clock. 1300 of the vowel step's 2000 ms then gives 0.65.
    test->clock = [this] { return now; };
    test->skipStep();
    test->startOrSave();
    now += 1300.0;
    test->tick();

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    // The local variable test does not get in the way here: before :: only namespaces, types and
    // templates are looked up.
    const auto file = test::writeArtefact (image, "taste-test-over-editor.png");
    EXPECT_TRUE (file.existsAsFile());

    // The ring's arc runs clockwise from twelve o'clock: 65 % of it is pink, the
    // nine o'clock side still slate.
    const auto card = test->getCardArea();
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 60;
    };
    // The three points lie 40 pixels from (470, 250) in the card. 65 % of the circle is 234
    // degrees, so the arc has passed the top (0) and the right (90) but not the left (270).
    const auto top = image.getPixelAt (card.getX() + 470, card.getY() + 210);
    const auto right = image.getPixelAt (card.getX() + 510, card.getY() + 250);
    const auto left = image.getPixelAt (card.getX() + 430, card.getY() + 250);
    EXPECT_TRUE (near (top, Palette::pink)) << top.toDisplayString (true);
    EXPECT_TRUE (near (right, Palette::pink)) << right.toDisplayString (true);
    EXPECT_TRUE (near (left, Palette::slate)) << left.toDisplayString (true);

    // Outside the card the editor shows through, dimmed.
    for (auto p : { juce::Point<int> (160, 30), juce::Point<int> (830, 170), juce::Point<int> (600, 660) })
    {
        const auto before = plain.getPixelAt (p.x, p.y).getBrightness();
        const auto after = image.getPixelAt (p.x, p.y).getBrightness();
        EXPECT_NEAR (after, 0.4f * before, 0.08f) << p.toString();
    }

    test->close();
}

} // namespace
} // namespace skerrow::ui
