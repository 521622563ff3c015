#include <gtest/gtest.h>

#include "core/VoiceEngine.h"
#include "support/AllocationCounter.h"
#include "support/EngineRun.h"
#include "support/SyntheticVoice.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace skerrow
{
namespace
{

using test::SyntheticVoice;

std::vector<float> sungVowel (double rate, test::Vowel vowel, double seconds)
{
    SyntheticVoice voice (rate);
    voice.vowel (vowel).levelDb (-20.0).steady (130.0, seconds);
    return voice.render();
}

void processAll (VoiceEngine& engine, const std::vector<float>& signal, MidiEventQueue& queue, int block = 512)
{
    for (size_t start = 0; start < signal.size(); start += (size_t) block)
    {
        queue.clear();
        engine.process (signal.data() + start, (int) std::min<size_t> ((size_t) block, signal.size() - start), queue);
    }
}

//==============================================================================
// Room tone: the mean level over analysis frames, counting every frame.
TEST (Capture, RoomToneMeasuresTheMeanLevel)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.setCaptureMode (0);

    SyntheticVoice room (rate);
    room.noiseDb (-50.0).silence (1.0);
    MidiEventQueue queue;
    processAll (engine, room.render(), queue);

    float level = 0.0f, zero = 1.0f;
    int32_t count = 0;
    ASSERT_TRUE (engine.readCapture (0, level, zero, count));
    EXPECT_EQ (count, (int) (48000 / test::samplesPerFrame (rate)));
    EXPECT_GT (level, -60.0f);
    EXPECT_LT (level, -45.0f);
    EXPECT_EQ (zero, 0.0f);
}

// The measured values carry the mode they belong to: right after a new mode is
// set, the previous step's values are not handed back as the new step's.
TEST (Capture, ValuesOfThePreviousModeAreNotHandedBack)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    MidiEventQueue queue;

    engine.setCaptureMode (1);
    processAll (engine, sungVowel (rate, test::vowels::a, 0.8), queue);

    float f1 = 0.0f, f2 = 0.0f;
    int32_t count = 0;
    ASSERT_TRUE (engine.readCapture (1, f1, f2, count));
    EXPECT_GT (count, 20);
    EXPECT_NEAR (f1, test::vowels::a.f1, 40.0f);

    engine.setCaptureMode (3);
    EXPECT_EQ (engine.captureCount.load(), 0);
    float a = -1.0f, b = -1.0f;
    int32_t n = -1;
    EXPECT_FALSE (engine.readCapture (3, a, b, n));
    EXPECT_EQ (n, -1);

    // The audio thread's next block takes the new mode, with nothing measured yet.
    const std::vector<float> silence (1, 0.0f);
    processAll (engine, silence, queue);
    ASSERT_TRUE (engine.readCapture (3, a, b, n));
    EXPECT_EQ (n, 0);

    processAll (engine, sungVowel (rate, test::vowels::i, 0.8), queue);
    ASSERT_TRUE (engine.readCapture (3, a, b, n));
    EXPECT_GT (n, 20);
    EXPECT_NEAR (a, test::vowels::i.f1, 40.0f);
    EXPECT_NEAR (b, test::vowels::i.f2, 40.0f);
}

// Measuring the same mode again starts from nothing, even when no block saw the
// first capture end (the audio stopped in between): its count and sums are not
// carried into the new capture.
TEST (Capture, MeasuringTheSameModeAgainStartsAfresh)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    MidiEventQueue queue;

    engine.setCaptureMode (1);
    processAll (engine, sungVowel (rate, test::vowels::a, 0.8), queue);

    float f1 = 0.0f, f2 = 0.0f;
    int32_t first = 0;
    ASSERT_TRUE (engine.readCapture (1, f1, f2, first));
    ASSERT_GT (first, 20);

    engine.setCaptureMode (-1);
    engine.setCaptureMode (1);

    float a = -1.0f, b = -1.0f;
    int32_t n = -1;
    EXPECT_FALSE (engine.readCapture (1, a, b, n));

    processAll (engine, sungVowel (rate, test::vowels::i, 0.4), queue);
    ASSERT_TRUE (engine.readCapture (1, a, b, n));
    EXPECT_GT (n, 5);
    EXPECT_LT (n, first);
    EXPECT_NEAR (a, test::vowels::i.f1, 40.0f);
    EXPECT_NEAR (b, test::vowels::i.f2, 40.0f);
}

// Hit capture: the mean band shares over hits, and nothing is played.
TEST (Capture, HitsAreMeasuredNotPlayed)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.setCaptureMode (6);

    SyntheticVoice voice (rate);
    voice.levelDb (-12.0).silence (0.1).hit (test::Drum::kick, 0.3).hit (test::Drum::kick, 0.3).hit (test::Drum::kick, 0.3);
    const auto run = test::runEngine (engine, voice.render(), 512);

    float low = 0.0f, high = 0.0f;
    int32_t count = 0;
    ASSERT_TRUE (engine.readCapture (6, low, high, count));
    EXPECT_EQ (count, 3);
    EXPECT_GT (low, 0.4f);
    EXPECT_LT (high, 0.05f);

    for (const auto& e : run.events)
        EXPECT_NE (e.channel(), 9);
}

// A capture mode set without the helper still restarts the count at the next block.
TEST (Capture, ChangingTheModeRestartsTheCount)
{
    const double rate = 44100.0;
    VoiceEngine engine;
    engine.prepare (rate);
    MidiEventQueue queue;
    const std::vector<float> quiet (22050, 0.001f);

    engine.captureMode = 0;
    processAll (engine, quiet, queue);
    EXPECT_GT (engine.captureCount.load(), 10);

    engine.captureMode = 2;
    processAll (engine, std::vector<float> (64, 0.0f), queue);
    EXPECT_EQ (engine.captureCount.load(), 0);
    EXPECT_EQ (engine.captureValuesMode.load(), 2);
}

//==============================================================================
// TWINDLE statistics: collected while 1, frozen on request (2 becomes 3), and a
// stop written meanwhile is never turned back into "frozen".
TEST (Statistics, CollectFreezeAndStop)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    MidiEventQueue queue;

    SyntheticVoice voice (rate);
    voice.levelDb (-20.0).silence (0.2)
         .steady (SyntheticVoice::noteToHz (60.13, engine.a4), 0.5).silence (0.2)
         .steady (SyntheticVoice::noteToHz (64.0, engine.a4), 0.5).silence (0.2);
    const auto phrase = voice.render();

    engine.statsState = 1;
    const auto run = test::runEngine (engine, phrase, 512);
    const int frames = (int) phrase.size() / test::samplesPerFrame (rate);

    const int voicedFrames = engine.voicedFrames.load();
    EXPECT_GT (voicedFrames, frames / 2);
    EXPECT_DOUBLE_EQ (engine.hopSeconds.load(), 128.0 / 24000.0);
    EXPECT_EQ (std::accumulate (engine.voicedLevels.begin(), engine.voicedLevels.end(), 0), voicedFrames);
    EXPECT_EQ (std::accumulate (engine.unvoicedLevels.begin(), engine.unvoicedLevels.end(), 0), frames - voicedFrames);
    EXPECT_EQ (engine.noteChanges, (int) run.noteOns().size());

    // The steady voice sits 13 cents (2-cent bin 6) and 0 cents (bin 0) from its notes.
    const int deviations = std::accumulate (engine.pitchDeviations.begin(), engine.pitchDeviations.end(), 0);
    EXPECT_GT (deviations, voicedFrames / 2);
    EXPECT_GT (engine.pitchDeviations[0] + engine.pitchDeviations[6], deviations * 8 / 10);

    engine.statsState = 2;
    processAll (engine, std::vector<float> (64, 0.0f), queue);
    EXPECT_EQ (engine.statsState.load(), 2) << "no frame yet";
    processAll (engine, std::vector<float> (512, 0.0f), queue);
    EXPECT_EQ (engine.statsState.load(), 3);

    processAll (engine, phrase, queue);
    EXPECT_EQ (engine.voicedFrames.load(), voicedFrames) << "frozen counters changed";

    engine.statsState = 0;
    processAll (engine, phrase, queue);
    EXPECT_EQ (engine.statsState.load(), 0);
    EXPECT_EQ (engine.voicedFrames.load(), voicedFrames);
}

//==============================================================================
// A NaN or an infinity in the input is heard as silence: the engine goes on
// tracking the voice.
TEST (Robustness, NonFiniteSamplesDoNotKillTheEngine)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);

    SyntheticVoice voice (rate);
    voice.levelDb (-20.0).steady (SyntheticVoice::noteToHz (67.0, engine.a4), 1.0);
    auto signal = voice.render();

    for (size_t i : { 100u, 4000u, 4001u, 9000u, 20000u })
        signal[i] = std::numeric_limits<float>::quiet_NaN();

    signal[12000] = std::numeric_limits<float>::infinity();
    signal[12001] = -std::numeric_limits<float>::infinity();

    const auto run = test::runEngine (engine, signal, 480);

    ASSERT_FALSE (run.noteOns().empty());
    EXPECT_EQ (run.noteOns()[0].data1, 67);

    const auto& last = run.readings.back();
    EXPECT_TRUE (last.voiced);
    EXPECT_NEAR (last.noteFloat, 67.0f, 0.5f);
    EXPECT_TRUE (std::isfinite (engine.padX.load()) && std::isfinite (engine.padY.load()));
}

// Calibration values arrive through the settings; non-finite ones fall back to
// the defaults instead of poisoning the vowel weights or the drum choice.
TEST (Robustness, NonFiniteCalibrationFallsBackToDefaults)
{
    const double rate = 48000.0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    VoiceEngine engine;
    engine.prepare (rate);
    engine.f1 = { nan, inf, -inf, 480.0f, 330.0f };
    engine.f2 = { inf, nan, 2300.0f, -1.0f, 800.0f };
    engine.low = { nan, 0.12f, inf };
    engine.high = { 0.03f, -inf, nan };

    SyntheticVoice voice (rate);
    voice.vowel (test::vowels::a).levelDb (-20.0).steady (150.0, 0.6).silence (0.4)
         .levelDb (-12.0).hit (test::Drum::kick, 0.2);
    const auto sung = voice.render();

    test::runEngine (engine, sung, 512);     // vowel weights from the sung A

    float sum = 0.0f;

    for (auto& w : engine.vowelWeights)
    {
        EXPECT_TRUE (std::isfinite (w.load()));
        sum += w.load();
    }

    EXPECT_NEAR (sum, 1.0f, 1.0e-4f);
    EXPECT_GT (engine.vowelWeights[0].load(), 0.5f) << "the sung A weighs A";

    engine.mode = 1;
    const auto run = test::runEngine (engine, sung, 512);
    const auto ons = run.noteOns();
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons.back().status, 0x99);
    EXPECT_EQ (ons.back().data1, 36);
}

//==============================================================================
// The envelope controller goes out on even frames only, on the melody channel,
// scaled from the gate (0) to full scale (127); never when switched off.
TEST (Controllers, EnvelopeControllerOnEvenFrames)
{
    const double rate = 48000.0;
    const int frame = test::samplesPerFrame (rate);

    for (int controller : { 11, -1 })
    {
        VoiceEngine engine;
        engine.prepare (rate);
        engine.ccEnv = controller;
        engine.channel = 5;

        SyntheticVoice voice (rate);
        voice.levelDb (-20.0).steady (220.0, 0.5).silence (0.3);
        const auto run = test::runEngine (engine, voice.render(), frame);

        int sent = 0;

        for (const auto& e : run.events)
        {
            if (e.type() != 0xB0)
                continue;

            ++sent;
            EXPECT_EQ (e.status, 0xB5);
            EXPECT_EQ (e.data1, 11);
            EXPECT_EQ ((e.sample + 1) % (2 * frame), 0) << "sent on an odd frame";
        }

        if (controller < 0)
            EXPECT_EQ (sent, 0);
        else
            EXPECT_GT (sent, 5);
    }
}

// With the vowel controllers on, the pad position and the five weights go out
// on their controllers, ccVowel to ccVowel + 4.
TEST (Controllers, VowelControllersFollowThePad)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.vowelOn = true;
    engine.ccEnv = -1;
    engine.ccVowel = 30;

    const auto run = test::runEngine (engine, sungVowel (rate, test::vowels::i, 0.6), 512);

    std::array<int, 128> lastValue;
    lastValue.fill (-1);

    for (const auto& e : run.events)
        if (e.type() == 0xB0)
            lastValue[(size_t) e.data1] = e.data2;

    EXPECT_EQ (lastValue[74], (int) std::lround (127.0f * engine.padX.load()));
    EXPECT_EQ (lastValue[71], (int) std::lround (127.0f * engine.padY.load()));
    EXPECT_GT (lastValue[32], 64) << "the I weight";

    for (int c = 30; c < 35; ++c)
        EXPECT_NEAR (lastValue[(size_t) c], 127.0f * engine.vowelWeights[(size_t) (c - 30)].load(), 2.5f) << c;
}

//==============================================================================
// process() never allocates, with every feature of the engine at work; nor do reset() and prepare().
TEST (RealTime, ProcessAllocatesNothing)
{
    if (! test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    engine.chordOn = true;
    engine.chord = 12;
    engine.voicing = 5;
    engine.resOn = true;
    engine.vowelOn = true;
    engine.bend = 0;
    engine.statsState = 1;

    SyntheticVoice voice (rate);
    voice.levelDb (-18.0).noiseDb (-60.0)
         .steady (220.0, 0.4).glide (220.0, 330.0, 0.3).vibrato (330.0, 50.0, 5.0, 0.4).silence (0.2)
         .hit (test::Drum::kick, 0.2).hit (test::Drum::snare, 0.2).hit (test::Drum::hat, 0.2);
    const auto signal = voice.render();
    MidiEventQueue queue;

    test::AllocationCounter::Scope scope;

    for (int pass = 0; pass < 4; ++pass)
    {
        engine.mode = pass % 2;
        engine.response = pass >= 2;
        engine.captureMode = pass == 3 ? 7 : -1;
        processAll (engine, signal, queue, 256);
        engine.allNotesOff (0, queue);
        engine.reset();
    }

    engine.prepare (44100.0);      // a new rate reuses the buffers too
    processAll (engine, signal, queue, 256);

    EXPECT_EQ (scope.allocations(), 0);
}

} // namespace
} // namespace skerrow
