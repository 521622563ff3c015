/*
 * Plays three synthetic signals into a Processor from a feeder thread and walks the TasteTest
 * wizard through its steps against them. The wizard's time comes from the variable now, which
 * moves only when the test moves it, while the feeder decides how much audio has been heard.
 */
#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/TasteTest.h"
#include "support/AudioThreadFeeder.h"
#include "support/SyntheticVoice.h"

namespace skerrow::ui
{
namespace
{

// The wizard on the message thread against blocks on an audio thread: the room,
// a vowel and a kick, each measured while the blocks run, then a step with the
// blocks stopped.
TEST (TasteTestAudioStress, StepsMeasureWhileBlocksRun)
{
    constexpr double rate = 48000.0;
    std::vector<std::vector<float>> signals;

    test::SyntheticVoice room (rate);
    room.noiseDb (-60.0).silence (1.0);
    signals.push_back (room.render());

    test::SyntheticVoice vowel (rate);
    vowel.vowel (test::vowels::a).levelDb (-20.0).steady (130.0, 1.5);
    signals.push_back (vowel.render());

    test::SyntheticVoice kick (rate);
    kick.levelDb (-12.0).silence (0.1).hit (test::Drum::kick, 0.3).hit (test::Drum::kick, 0.3);
    signals.push_back (kick.render());

    Processor processor;
    test::AudioThreadFeeder feeder (processor, signals);
    TasteTest wizard (processor);
    double now = 0.0;
    wizard.clock = [&now] { return now; };

    // Runs one measuring step: some of the new signal must be heard before the step starts, and
    // its full length before the clock jumps on and tick() looks at the result. A failed ASSERT
    // leaves just this lambda, so the step check after the call still runs.
    const auto runStep = [&] (int signal)
    {
        feeder.play (signal);
        ASSERT_TRUE (feeder.hear (0.02, 60000));
        wizard.startOrSave();
        const double seconds = tasteTestSteps[(size_t) wizard.getStep()].seconds;
        ASSERT_TRUE (feeder.hear (seconds, 60000));
        now += seconds * 1000.0;
        wizard.tick();
    };

    runStep (0);
    EXPECT_EQ (wizard.getStep(), 1) << wizard.getMessage();
    runStep (1);
    EXPECT_EQ (wizard.getStep(), 2) << wizard.getMessage();

    while (wizard.getStep() < 6)
        wizard.skipStep();

    runStep (2);
    EXPECT_EQ (wizard.getStep(), 7) << wizard.getMessage();

    feeder.pause (true);
    wizard.startOrSave();
    // The clock moves three seconds with no blocks arriving, so the step must stay at 7 and report
    // the missing audio.
    now += 3000.0;
    wizard.tick();
    EXPECT_EQ (wizard.getStep(), 7);
    EXPECT_TRUE (wizard.getMessage().startsWith ("No audio")) << wizard.getMessage();
}

} // namespace
} // namespace skerrow::ui
