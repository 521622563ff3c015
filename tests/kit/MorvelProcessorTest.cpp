/*
 * Checks the audio processor base through a small gain effect: block splitting, meters, scope
 * rings, bus layouts, the six-second capture and its analysis, programs and saved state. Tests set
 * parameters, push a tone through processBlock, then read the processor's atomics and the effect's
 * own records. The scan tests share a fixture in which processBlock fills the capture and a direct
 * call of timerCallback picks it up. A scan must be toggled on before blocks are captured, and
 * prepareAsHost must run before audio can come out.
 */
#include <gtest/gtest.h>

#include "TestEffect.h"
#include "core/Parameters.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <utility>

namespace
{

using namespace morvel;
using namespace morvel::test;

// Takes a value in the parameter's own units and passes it on normalised to 0..1, as a host does.
// An unknown id records a fatal failure and returns before the null pointer is used; the calling
// test goes on.
void setPlain (MorvelProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Reads by spec index, not by id, so it also reaches a spec that shares its id with an earlier
// one.
float plain (MorvelProcessor& p, int spec)
{
    return p.rawValueOf (spec);
}

void process (MorvelProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

//==============================================================================
TEST (KitShellBlock, ProcessesInChunkSizedSpans)
{
    TestEffect fx;
    fx.prepareAsHost (48000.0, 256);
    EXPECT_EQ (fx.preparedChunk, 256);
    EXPECT_DOUBLE_EQ (fx.preparedRate, 48000.0);

    setPlain (fx, "gain", 6.0f);
    // 1000 is no multiple of 256: three full spans take 768 samples and the last takes the
    // remaining 232.
    auto buffer = toneBlock (2, 1000, 0.25f);
    const auto input = buffer;
    process (fx, buffer);

    ASSERT_EQ (fx.numSpans, 4);
    EXPECT_EQ (fx.spans[0], 256);
    EXPECT_EQ (fx.spans[1], 256);
    EXPECT_EQ (fx.spans[2], 256);
    EXPECT_EQ (fx.spans[3], 232);
    EXPECT_EQ (fx.lastChannels, 2);

    // Every span is processed in place: the whole block comes out 6 dB up.
    const auto gain = std::pow (10.0f, 6.0f / 20.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; i += 37)
            EXPECT_NEAR (buffer.getSample (ch, i), gain * input.getSample (ch, i), 1.0e-6f);

    // Input is metered before the gain and output after it, both over the whole block and not just
    // its last span.
    EXPECT_NEAR (fx.inputPeak[0].load(), input.getMagnitude (0, 0, 1000), 1.0e-6f);
    EXPECT_NEAR (fx.outputPeak[1].load(), buffer.getMagnitude (1, 0, 1000), 1.0e-6f);
}

TEST (KitShellBlock, SmallBlocksStillGetAChunkOfThirtyTwo)
{
    TestEffect fx;
    // A host block of 8 still gets a work buffer of 32 samples. The capture follows the rate: 6 s
    // * 44100 = 264600.
    fx.prepareAsHost (44100.0, 8);
    EXPECT_EQ (fx.chunk.getNumSamples(), 32);
    EXPECT_EQ (fx.chunk.getNumChannels(), 2);
    EXPECT_EQ (fx.captureCapacity, 264600);
}

TEST (KitShellBlock, ABlockBeforePreparingIsSilencedAndReturns)
{
    TestEffect fx;
    auto buffer = toneBlock (2, 512, 0.5f);
    // Unprepared, the tone must come out as silence rather than pass through, and processChunk
    // must not be reached.
    process (fx, buffer);

    EXPECT_EQ (fx.numSpans, 0);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

TEST (KitShellBlock, NoChannelsOrNoSamplesLeaveMetersAndRingsAlone)
{
    TestEffect fx;
    fx.prepareAsHost (48000.0, 64);
    // Marker values: an empty block that got as far as the meters would replace them.
    fx.inputPeak[0] = 0.7f;
    fx.outputPeak[0] = 0.6f;

    juce::AudioBuffer<float> empty (2, 0);
    process (fx, empty);

    juce::AudioBuffer<float> none (0, 64);
    process (fx, none);

    EXPECT_FLOAT_EQ (fx.inputPeak[0].load(), 0.7f);
    EXPECT_FLOAT_EQ (fx.outputPeak[0].load(), 0.6f);
    EXPECT_EQ (fx.scopeWrite.load(), 0);
    EXPECT_EQ (fx.numSpans, 0);
}

TEST (KitShellBlock, MonoInputFeedsBothOutputChannels)
{
    TestEffect fx (testProduct(), false);
    ASSERT_EQ (fx.getTotalNumInputChannels(), 1);
    fx.prepareAsHost (48000.0, 128);

    // Starting at sample 3 makes the first sample 0.5 * sin (pi / 8), about 0.19, so a right
    // channel fed from the left can be told from the cleared one.
    auto buffer = toneBlock (2, 128, 0.5f, 1000.0, 48000.0, 3);
    buffer.clear (1, 0, 128);
    buffer.setSample (1, 5, 0.9f);   // what a host left in the output-only channel
    const auto input = buffer;
    process (fx, buffer);

    // The block fits one span, so this is the block's first right sample as processChunk received
    // it, before any gain.
    EXPECT_DOUBLE_EQ (fx.firstRightSample, (double) input.getSample (0, 0));

    for (int i = 0; i < 128; ++i)
        EXPECT_FLOAT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
}

TEST (KitShellBlock, MonoOutputReadsOnlyChannelZero)
{
    TestEffect fx (testProduct(), false, false);
    ASSERT_EQ (fx.getTotalNumOutputChannels(), 1);
    fx.prepareAsHost (48000.0, 256);
    setPlain (fx, "gain", -6.0f);
    fx.inputPeak[1] = 0.77f;
    fx.outputPeak[1] = 0.66f;
    // Listening is on so that the capture also runs on a buffer of one channel.
    fx.toggleTwindleListening();

    // A host hands a mono processor a buffer of one channel: nothing may read a second.
    auto buffer = toneBlock (1, 200, 0.5f, 1000.0, 48000.0, 1);
    const auto input = buffer;
    process (fx, buffer);

    EXPECT_EQ (fx.lastChannels, 1);
    EXPECT_NEAR (fx.inputPeak[0].load(), input.getMagnitude (0, 0, 200), 1.0e-6f);
    EXPECT_NEAR (fx.outputPeak[0].load(), buffer.getMagnitude (0, 0, 200), 1.0e-6f);
    // -6 dB is a factor of about 0.501, so the output peak lies below 0.6 of the input peak. Equal
    // peaks would mean that both meters read the same side of the gain.
    EXPECT_LT (fx.outputPeak[0].load(), 0.6f * fx.inputPeak[0].load());
    EXPECT_FLOAT_EQ (fx.inputPeak[1].load(), 0.77f);      // no second channel to meter
    EXPECT_FLOAT_EQ (fx.outputPeak[1].load(), 0.66f);
    EXPECT_EQ (fx.scopeWrite.load(), 200);
    ASSERT_EQ (fx.capturePos.load(), 200);

    // The scope holds processed output while the capture holds the input from before the gain.
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ (fx.scopeL[i].load(), buffer.getSample (0, i)) << i;
        ASSERT_EQ (fx.scopeR[i].load(), buffer.getSample (0, i)) << i;   // the one channel on both sides
        ASSERT_EQ (fx.captureR[(size_t) i], input.getSample (0, i)) << i;
    }
}

TEST (KitShellBlock, ChannelsBeyondTheInputsAreCleared)
{
    TestEffect fx;
    fx.prepareAsHost (48000.0, 64);
    // Channels 2 and 3 arrive with the tone in them, so zeros there mean they were cleared.
    auto buffer = toneBlock (4, 64, 0.5f);
    process (fx, buffer);

    EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.4f);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (2, 0, 64), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (3, 0, 64), 0.0f);
}

TEST (KitShellBlock, NonFiniteOutputBecomesZero)
{
    TestEffect fx;
    fx.prepareAsHost (48000.0, 64);
    fx.makeNaN = true;
    // A start of 1 keeps the tone away from zero at samples 0, 64, 128 and 192; a start of 0 would
    // put zero crossings at 0 and 192 and hide a missing replacement.
    auto buffer = toneBlock (2, 200, 0.5f, 1000.0, 48000.0, 1);
    process (fx, buffer);

    // The hook writes NaN at the start of each of its four spans.
    for (const auto at : { 0, 64, 128, 192 })
        EXPECT_EQ (buffer.getSample (0, at), 0.0f) << at;

    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));

    EXPECT_TRUE (std::isfinite (fx.outputPeak[0].load()));
}

TEST (KitShellBlock, ScopeRingsHoldTheNewestOutputAndWrap)
{
    TestEffect fx;
    fx.prepareAsHost (48000.0, 4096);
    setPlain (fx, "gain", -6.0f);

    // Five blocks make 20000 samples, more than the 16384 a ring holds, so the last block is
    // written across the wrap.
    for (int block = 0; block < 5; ++block)
    {
        auto buffer = toneBlock (2, 4000, 0.5f, 440.0, 48000.0, block * 4000);
        buffer.applyGain (1, 0, 4000, 0.5f);
        process (fx, buffer);

        if (block == 4)
        {
            const auto write = fx.scopeWrite.load();
            EXPECT_EQ (write, (5 * 4000) & 16383);

            // Walks back from the newest sample. The write position is 20000 & 16383 = 3616, so a
            // larger step back goes negative and the mask wraps it: 3616 - 3997 = -381 becomes
            // 16003.
            for (int back = 1; back <= 4000; back += 111)
            {
                const auto at = (write - back) & 16383;
                EXPECT_FLOAT_EQ (fx.scopeL[at].load(), buffer.getSample (0, 4000 - back));
                EXPECT_FLOAT_EQ (fx.scopeR[at].load(), buffer.getSample (1, 4000 - back));
            }
        }
    }
}

TEST (KitShellBlock, DoubleBuffersTakeTheSameRoad)
{
    TestEffect a, b;
    a.prepareAsHost (48000.0, 100);
    b.prepareAsHost (48000.0, 100);
    setPlain (a, "gain", 12.0f);
    setPlain (b, "gain", 12.0f);

    auto floats = toneBlock (2, 300, 0.1f);
    juce::AudioBuffer<double> doubles (2, 300);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            doubles.setSample (ch, i, floats.getSample (ch, i));

    juce::MidiBuffer midi;
    a.processBlock (floats, midi);
    b.processBlock (doubles, midi);

    EXPECT_EQ (b.numSpans, 3);

    for (int i = 0; i < 300; i += 7)
        EXPECT_NEAR (doubles.getSample (0, i), floats.getSample (0, i), 1.0e-6);

    // The scope and meters have to advance on the double path too, not just the audio.
    EXPECT_EQ (a.scopeWrite.load(), b.scopeWrite.load());
    EXPECT_NEAR (b.outputPeak[0].load(), a.outputPeak[0].load(), 1.0e-6f);
}

TEST (KitShellBlock, ProcessBlockDoesNotAllocate)
{
    // Skips instead of passing, since a count of 0 would prove nothing without the counter.
    if (! skerrow::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    TestEffect fx;
    fx.prepareAsHost (48000.0, 256);
    fx.toggleTwindleListening();
    auto buffer = toneBlock (2, 1000, 0.5f);
    juce::AudioBuffer<double> doubles (2, 1000);
    doubles.clear();
    // One loud sample keeps this block from being pure silence, which the capture leaves out.
    doubles.setSample (0, 10, 0.5);
    juce::MidiBuffer midi;

    // Counting starts here, so buffers and the prepared effect have to exist before this line.
    skerrow::test::AllocationCounter::Scope scope;
    fx.processBlock (buffer, midi);
    fx.processBlock (doubles, midi);
    EXPECT_EQ (scope.allocations(), 0);
    EXPECT_GT (fx.capturePos.load(), 0);
}

TEST (KitShellBlock, BusLayouts)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto quad = juce::AudioChannelSet::quadraphonic();

    struct Row { juce::AudioChannelSet in, out; bool monoAllowed, expected; };
    // The flag decides mono to stereo, which appears once with each answer. Mono to mono passes
    // without it, and stereo to mono and quad are refused even with it.
    const Row rows[] {
        { stereo, stereo, false, true },
        { mono, mono, false, true },
        { mono, stereo, true, true },
        { mono, stereo, false, false },
        { stereo, mono, true, false },
        { quad, quad, true, false },
    };

    // testProduct returns a shared constant, so the flag is changed in copies.
    auto withMono = testProduct();
    withMono.monoInputAllowed = true;
    auto withoutMono = testProduct();
    withoutMono.monoInputAllowed = false;
    TestEffect allowing (withMono), refusing (withoutMono);

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        auto& fx = row.monoAllowed ? allowing : refusing;
        EXPECT_EQ (fx.checkBusesLayoutSupported (layout), row.expected)
            << row.in.getDescription() << " -> " << row.out.getDescription();
    }
}

//==============================================================================
class KitShellScan : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can count their blocks
    // against 8000 * 6 = 48000 samples.
    void SetUp() override
    {
        fx.prepareAsHost (8000.0, 512);   // a short capture: 48000 samples
        ASSERT_EQ (fx.captureCapacity, 48000);
    }

    // Plays 1 kHz at 8 kHz, eight samples a cycle. Successive calls join into one unbroken sine,
    // which the check of the last captured sample relies on.
    void loudBlock (int n = 512, float amplitude = 0.3f)
    {
        auto buffer = toneBlock (2, n, amplitude, 1000.0, 8000.0, sample);
        sample += n;
        process (fx, buffer);
    }

    TestEffect fx;
    // Samples handed out by loudBlock, not the capture's position: it also grows while nothing is
    // listening.
    int sample = 0;
};

TEST_F (KitShellScan, GathersSixSecondsOfSoundNotOfTime)
{
    // State 1 is listening, 2 is a finished scan and 0 is stopped; the timer runs while listening.
    fx.toggleTwindleListening();
    EXPECT_EQ (fx.captureState.load(), 1);
    EXPECT_TRUE (fx.isTimerRunning());

    loudBlock();
    EXPECT_EQ (fx.capturePos.load(), 512);

    // Pauses add nothing.
    for (int i = 0; i < 20; ++i)
    {
        // A peak of 0.00009 is about -81 dBFS: not digital zero, yet still treated as a pause.
        auto quiet = toneBlock (2, 512, 0.00009f);
        process (fx, quiet);
    }

    EXPECT_EQ (fx.capturePos.load(), 512);
    fx.timerCallback();
    EXPECT_EQ (fx.captureState.load(), 1);

    // Ends after 94 loud blocks in all: 93 * 512 = 47616, and the last one adds the 384 samples
    // that still fit.
    while (fx.capturePos.load() < fx.captureCapacity)
        loudBlock();

    EXPECT_EQ (fx.capturePos.load(), 48000);
    // A full capture doesn't start the analysis by itself; that waits for the timer, outside
    // processBlock.
    EXPECT_EQ (fx.analyses, 0);

    fx.timerCallback();
    EXPECT_EQ (fx.captureState.load(), 2);
    EXPECT_FALSE (fx.isTimerRunning());
    ASSERT_EQ (fx.analyses, 1);
    EXPECT_TRUE (fx.lastAnalysis.heard);
    EXPECT_NEAR (fx.lastAnalysis.seconds, 6.0, 1.0e-9);
    // A 0.3 sine: 20 log10 (0.3 / sqrt 2) = -13.5 dBFS.
    EXPECT_NEAR (fx.lastAnalysis.level, -13.5, 0.1);
    EXPECT_TRUE (fx.twindled);
    // The level is -13.47 before rounding, hence -13 here and not -14.
    EXPECT_TRUE (fx.status.startsWith ("TWINDLED  6 s heard: level -13 dBFS, dynamics 0 dB, noise "));
    EXPECT_TRUE (fx.status.endsWith (" kHz"));
}

TEST_F (KitShellScan, CompletesWhenTheCaptureIsExactlyFull)
{
    fx.toggleTwindleListening();

    // 93 blocks of 512 and one of 383: one sample short of the 48000.
    for (int i = 0; i < 93; ++i)
        loudBlock();

    loudBlock (383);
    ASSERT_EQ (fx.capturePos.load(), 47999);
    fx.timerCallback();
    EXPECT_EQ (fx.captureState.load(), 1);
    EXPECT_EQ (fx.analyses, 0);

    // One more sample reaches the capacity exactly, so the timer's test for a full capture has to
    // include equality.
    loudBlock (1);
    ASSERT_EQ (fx.capturePos.load(), 48000);
    fx.timerCallback();
    EXPECT_EQ (fx.captureState.load(), 2);
    EXPECT_EQ (fx.analyses, 1);
    EXPECT_FALSE (fx.isTimerRunning());
}

TEST_F (KitShellScan, AFullCaptureTakesNoMore)
{
    fx.toggleTwindleListening();

    // 93 full blocks leave 384 samples: the next 512-sample block fills exactly that.
    for (int i = 0; i < 93; ++i)
        loudBlock();

    ASSERT_EQ (fx.capturePos.load(), 47616);
    loudBlock();
    EXPECT_EQ (fx.capturePos.load(), 48000);
    // The last slot must hold tone sample 47999: the long block's front is kept and its last 128
    // samples are dropped. 47999 is 7 modulo 8, which gives 0.3 * sin (7 pi / 4), about -0.212.
    EXPECT_NEAR (fx.captureL.back(), 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * 47999 / 8000.0), 1.0e-6f);

    // Until the timer takes it, later blocks leave it as it is.
    const auto last = fx.captureL;
    loudBlock();
    EXPECT_EQ (fx.capturePos.load(), 48000);
    // Compares the contents as well, since an unchanged position alone wouldn't show samples being
    // overwritten.
    EXPECT_EQ (fx.captureL, last);
    fx.timerCallback();
    EXPECT_EQ (fx.captureState.load(), 2);
}

TEST_F (KitShellScan, ASecondPressStopsListening)
{
    fx.toggleTwindleListening();
    loudBlock();
    // Stopping leaves the position at 512; the next start is what sets it back to 0.
    fx.toggleTwindleListening();
    EXPECT_EQ (fx.captureState.load(), 0);
    EXPECT_FALSE (fx.isTimerRunning());

    loudBlock();
    EXPECT_EQ (fx.capturePos.load(), 512);

    fx.toggleTwindleListening();
    EXPECT_EQ (fx.capturePos.load(), 0);
    EXPECT_EQ (fx.captureState.load(), 1);
}

TEST_F (KitShellScan, StopAndRestartWithinOneBlockKeepsTheRestart)
{
    fx.toggleTwindleListening();
    loudBlock();
    loudBlock();
    ASSERT_EQ (fx.capturePos.load(), 1024);

    // The message thread stops and starts the scan while the audio thread is inside
    // a block whose samples it has already captured.
    bool pressed = false;
    // The hook runs at the end of processChunk, while processBlock is still in progress, so one
    // thread can play both parts in a fixed order. std::exchange lets the two presses happen once,
    // however often the hook is called.
    fx.duringChunk = [this, &pressed]
    {
        if (! std::exchange (pressed, true))
        {
            fx.toggleTwindleListening();
            fx.toggleTwindleListening();
        }
    };
    loudBlock();
    // The hook refers to the local `pressed`, while fx belongs to the fixture and outlives this
    // body.
    fx.duringChunk = nullptr;

    EXPECT_EQ (fx.captureState.load(), 1);
    // The rest of the interrupted block must not undo the restart: writing back the old position
    // plus its 512 samples would leave 1536.
    EXPECT_EQ (fx.capturePos.load(), 0);

    loudBlock();
    EXPECT_EQ (fx.capturePos.load(), 512);
}

TEST_F (KitShellScan, NonFiniteInputIsCapturedAsSilence)
{
    fx.toggleTwindleListening();
    // With a start of 1 the tone is non-zero at samples 10, 20 and 30, so zeros there come from
    // replacing the bad values.
    auto buffer = toneBlock (2, 512, 0.3f, 1000.0, 8000.0, 1);
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 30, -std::numeric_limits<float>::infinity());
    process (fx, buffer);

    // The block still counts in full: bad samples neither shorten it nor turn it into a pause.
    ASSERT_EQ (fx.capturePos.load(), 512);
    EXPECT_EQ (fx.captureL[10], 0.0f);
    EXPECT_EQ (fx.captureR[20], 0.0f);
    EXPECT_EQ (fx.captureL[30], 0.0f);

    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (fx.captureL[(size_t) i]) && std::isfinite (fx.captureR[(size_t) i]));
}

TEST_F (KitShellScan, AnotherSampleRateResetsTheCapture)
{
    fx.toggleTwindleListening();
    loudBlock();
    // The new rate ends the scan and resizes the capture to 6 * 16000 = 96000 samples.
    fx.prepareAsHost (16000.0, 512);
    EXPECT_EQ (fx.captureState.load(), 0);
    EXPECT_EQ (fx.capturePos.load(), 0);
    EXPECT_EQ (fx.captureCapacity, 96000);
    EXPECT_EQ (fx.captureL.size(), (size_t) 96000);

    // The timer is checked after a tick, so this test allows it to run until then.
    fx.timerCallback();
    EXPECT_FALSE (fx.isTimerRunning());
}

TEST_F (KitShellScan, SilenceIsReportedAndChangesNothing)
{
    // A default TrackAnalysis has `heard` false, so this setting must stay unused and the gain at
    // its default.
    fx.scanSettings = { { "gain", 12.0f } };
    fx.applyTrackAnalysis (TrackAnalysis {});

    EXPECT_EQ (fx.status, "TWINDLE heard only silence: play the track and press again");
    EXPECT_FALSE (fx.twindled);
    EXPECT_FLOAT_EQ (plain (fx, specGain), 0.0f);
}

TEST_F (KitShellScan, SettingsAreLimitedRoundedOrSkipped)
{
    TrackAnalysis heard;
    heard.heard = true;
    // A bad entry must not stop the rest: freq is applied beside a limited gain, while amount and
    // ratio keep their defaults.
    fx.scanSettings = {
        { "gain", 50.0f },                                          // above the range: 24
        { "freq", 2500.0f },
        { "mode", 1.5f },                                           // a choice: rounded half away
        { "amount", std::numeric_limits<float>::quiet_NaN() },      // skipped, not limited
        { "ratio", std::numeric_limits<float>::infinity() },        // skipped
        { "nope", 3.0f },                                           // no such spec
    };
    fx.applyTrackAnalysis (heard);

    EXPECT_FLOAT_EQ (plain (fx, specGain), 24.0f);
    EXPECT_NEAR (plain (fx, specFreq), 2500.0f, 0.01f);
    EXPECT_FLOAT_EQ (plain (fx, specMode), 2.0f);
    EXPECT_FLOAT_EQ (plain (fx, specAmount), 0.5f);
    EXPECT_FLOAT_EQ (plain (fx, specRatio), 4.0f);
    EXPECT_TRUE (fx.twindled);

    // Selecting a program clears the flag that the scan set.
    fx.setCurrentProgram (0);
    EXPECT_FALSE (fx.twindled);
}

TEST_F (KitShellScan, ReportIsBoundedAndReadsTheSameEverywhere)
{
    struct Row { double seconds, level, loud, quiet, noise, sibilanceHz; const char* expected; };
    // Dynamics is loud minus quiet: -10 - (-30) = 20. Sibilance is shown in kHz, so 6390 Hz
    // becomes 6.4. Row two rounds -0.3 to 0 without a minus sign. Row three limits huge values to
    // 1000000000 and writes 0 for NaN and for the infinite difference, which keeps the text short.
    const Row rows[] {
        { 6.0, -20.4, -10.0, -30.0, -50.6, 6390.0,
          "TWINDLED  6 s heard: level -20 dBFS, dynamics 20 dB, noise -51 dBFS, sibilance 6.4 kHz" },
        { 6.0, -0.3, -0.2, -0.4, -3.4, 5097.0,
          "TWINDLED  6 s heard: level 0 dBFS, dynamics 0 dB, noise -3 dBFS, sibilance 5.1 kHz" },
        { 1.0e300, -1.0e300, std::numeric_limits<double>::infinity(), 0.0, std::numeric_limits<double>::quiet_NaN(), 1.0e308,
          "TWINDLED  1000000000 s heard: level -1000000000 dBFS, dynamics 0 dB, noise 0 dBFS, sibilance 1000000000.0 kHz" },
    };

    for (const auto& row : rows)
    {
        TrackAnalysis a;
        a.heard = true;
        a.seconds = row.seconds;
        a.level = row.level;
        a.loud = row.loud;
        a.quiet = row.quiet;
        a.noise = row.noise;
        a.sibilanceHz = row.sibilanceHz;
        fx.applyTrackAnalysis (a);
        EXPECT_EQ (fx.status, row.expected);
        EXPECT_LT (fx.status.length(), 200);
    }
}

//==============================================================================
TEST (KitShellPrograms, PresetsSetEveryParameterFromDefaultsAndEntries)
{
    TestEffect fx;
    // Moved off its default and not named by preset 1, so the program change itself has to reset
    // it.
    setPlain (fx, "amount", 0.9f);

    fx.setCurrentProgram (1);
    EXPECT_EQ (fx.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (plain (fx, specGain), 6.0f);
    EXPECT_FLOAT_EQ (plain (fx, specMode), 2.0f);
    EXPECT_FLOAT_EQ (plain (fx, specAmount), 0.5f);   // back to its default

    fx.setCurrentProgram (2);                          // names "gain" twice: the later wins
    EXPECT_FLOAT_EQ (plain (fx, specGain), -9.0f);
    // Program 1 left this at 2; program 2 doesn't name it, so it returns to its default.
    EXPECT_FLOAT_EQ (plain (fx, specMode), 0.0f);

    fx.setCurrentProgram (3);                          // out-of-range entries are limited
    EXPECT_FLOAT_EQ (plain (fx, specFreq), 20000.0f);
    EXPECT_FLOAT_EQ (plain (fx, specRatio), 1.0f);

    for (const auto outside : { 7, -1 })
    {
        // An index outside 0 to 6 is ignored, not limited to the nearest program.
        fx.setCurrentProgram (outside);
        EXPECT_EQ (fx.getCurrentProgram(), 3);
        EXPECT_FLOAT_EQ (plain (fx, specFreq), 20000.0f);
    }
}

TEST (KitShellPrograms, NamesAreTheProductsProgramNames)
{
    TestEffect fx;
    EXPECT_EQ (fx.getNumPrograms(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (fx.getProgramName (i), skerrow::presetNames()[i]);

    EXPECT_EQ (fx.getProgramName (7), "");
    EXPECT_EQ (fx.getProgramName (-1), "");
}

TEST (KitShellPrograms, NamesComeFromTheProductsDescriptor)
{
    auto named = testProduct();
    named.presetNames = { "P1 Dawn", "P2 Noon", "P3 Dusk" };
    TestEffect fx (named);

    EXPECT_EQ (fx.getProgramName (0), "P1 Dawn");
    EXPECT_EQ (fx.getProgramName (2), "P3 Dusk");
    EXPECT_EQ (fx.getProgramName (3), "");      // a product that names fewer than seven
}

TEST (KitShellState, RoundTripsValuesAndProgram)
{
    TestEffect a;
    // The program comes first because selecting it resets the parameters. The values set after it
    // differ from what it loads, so a restore that applied the program last would lose them.
    a.setCurrentProgram (4);
    setPlain (a, "freq", 3150.0f);
    setPlain (a, "mode", 1.0f);
    setPlain (a, "gain", -7.5f);

    juce::MemoryBlock state;
    a.getStateInformation (state);

    TestEffect b;
    b.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (b.getCurrentProgram(), 4);

    for (int s = 0; s < numTestSpecs; ++s)
        EXPECT_NEAR (plain (b, s), plain (a, s), 1.0e-3f) << testProduct().params[(size_t) s].id;
}

TEST (KitShellState, BadStatesAreIgnoredOrMadeSafe)
{
    TestEffect fx;
    setPlain (fx, "gain", 5.0f);

    // Packs a tree in JUCE's binary XML form, so edited trees reach setStateInformation the way a
    // saved state does.
    const auto saved = [] (const juce::ValueTree& tree)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
        return block;
    };

    // Not XML at all, and a tree of another type.
    const char junk[] = "not a state";
    fx.setStateInformation (junk, (int) sizeof (junk));
    const auto other = saved (juce::ValueTree ("SKERROW"));
    fx.setStateInformation (other.getData(), (int) other.getSize());
    EXPECT_FLOAT_EQ (plain (fx, specGain), 5.0f);

    // A program beyond the seven restores the last; a value that is not a number loads the default.
    auto tree = fx.parameters.copyState();
    // copyState returns a separate copy, so fx isn't touched by these edits. getChildWithProperty
    // returns a handle to the same node, so setting a value on the temporary changes the tree.
    tree.setProperty ("program", 9, nullptr);
    tree.getChildWithProperty ("id", "freq").setProperty ("value", "nan", nullptr);
    tree.getChildWithProperty ("id", "ratio").setProperty ("value", "-inf", nullptr);
    const auto block = saved (tree);
    fx.setStateInformation (block.getData(), (int) block.getSize());

    // A loaded 9 is limited to 6, unlike in setCurrentProgram, which ignores it. The good gain
    // value beside it still loads.
    EXPECT_EQ (fx.getCurrentProgram(), 6);
    EXPECT_FLOAT_EQ (plain (fx, specGain), 5.0f);
    EXPECT_NEAR (plain (fx, specFreq), 1000.0f, 0.01f);
    EXPECT_NEAR (plain (fx, specRatio), 4.0f, 0.01f);

    // Without a stored number the program becomes 0; it doesn't stay at the 6 from the load
    // before.
    tree.removeProperty ("program", nullptr);
    const auto noProgram = saved (tree);
    fx.setStateInformation (noProgram.getData(), (int) noProgram.getSize());
    EXPECT_EQ (fx.getCurrentProgram(), 0);
}

TEST (KitShellState, ASpecIdGivenTwiceBelongsToItsFirstSpec)
{
    auto twice = testProduct();
    // Copies the freq spec and gives it another range, unit and default, so any use of the later
    // spec shows in the values or the text.
    auto second = twice.params[specFreq];
    second.name = "Freq 2";
    second.unit = "";
    second.minValue = 0.0f;
    second.maxValue = 1.0f;
    second.defaultValue = 0.5f;
    twice.params.push_back (second);
    const auto dup = (int) twice.params.size() - 1;

    TestEffect fx (twice);
    EXPECT_EQ (fx.getParameters().size(), numTestSpecs);      // one parameter per id
    EXPECT_EQ (fx.indexOfParam ("freq"), specFreq);

    auto* freq = fx.parameters.getParameter ("freq");
    ASSERT_NE (freq, nullptr);
    EXPECT_EQ (freq->getText (freq->convertTo0to1 (1500.0f), 20), "1.50 kHz");   // the first spec's text

    // 2500 lies far outside the later spec's 0 to 1, so reading it back through `dup` shows that
    // this range isn't applied.
    setPlain (fx, "freq", 2500.0f);
    EXPECT_NEAR (plain (fx, dup), 2500.0f, 0.01f);            // the later spec reads the same parameter

    // Presets and a scan set the parameter as the first spec says.
    fx.setCurrentProgram (0);
    // This is the first spec's default; the later one's would be 0.5.
    EXPECT_NEAR (plain (fx, specFreq), 1000.0f, 0.01f);
    fx.scanSettings = { { "freq", 4000.0f } };
    TrackAnalysis heard;
    heard.heard = true;
    fx.applyTrackAnalysis (heard);
    EXPECT_NEAR (plain (fx, specFreq), 4000.0f, 0.01f);

    juce::MemoryBlock state;
    fx.getStateInformation (state);
    TestEffect restored (twice);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (plain (restored, specFreq), 4000.0f, 0.01f);
    EXPECT_NEAR (plain (restored, dup), 4000.0f, 0.01f);
}

TEST (KitShellState, ModuleMetersAndSpecsOutsideTheirRangeReadZero)
{
    TestEffect fx;
    // Index 7 is the last meter, which makes 8 the first index past the end.
    fx.moduleMeters[7] = 3.0f;
    EXPECT_FLOAT_EQ (fx.moduleMeter (7), 3.0f);
    EXPECT_FLOAT_EQ (fx.moduleMeter (8), 0.0f);
    EXPECT_FLOAT_EQ (fx.moduleMeter (-1), 0.0f);
    EXPECT_FLOAT_EQ (fx.rawValueOf (numTestSpecs), 0.0f);
    EXPECT_FLOAT_EQ (fx.rawValueOf (-1), 0.0f);
    EXPECT_EQ (fx.indexOfParam ("ratio"), specRatio);
    EXPECT_EQ (fx.indexOfParam ("nope"), -1);
}

} // namespace
