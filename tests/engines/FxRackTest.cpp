/*
 * Runs an effects rack offline on synthetic signals and compares the result with values worked out
 * from each module's formula. The settings helpers switch modules on, the signal helpers build
 * stereo buffers, and Rig feeds a buffer through a prepared rack in place, block by block. A rack
 * keeps its state between runs, so the tests build a fresh Rig wherever a case must start clean
 * and reuse one where a change is the subject. A newly loaded impulse response takes effect only
 * while blocks are processed, so those tests push silence through until the reported size matches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

#include "core/Parameters.h"
#include "engines/FxRack.h"
#include "support/AllocationCounter.h"

namespace skerrow
{
namespace
{

constexpr double rate = 48000.0;

// Everything but the listed switches keeps its FxSettings default, so a test sets only the values
// it depends on.
FxSettings only (std::initializer_list<FxKind> kinds)
{
    FxSettings s;

    for (const auto k : kinds)
        s.fxOn[(int) k] = true;

    return s;
}

FxSettings everyModule()
{
    FxSettings s;

    // Taken by reference; a copy would leave the switches in s unchanged.
    for (auto& on : s.fxOn)
        on = true;

    return s;
}

// The fixed seed gives the same samples on each call with the same arguments, in the range
// -amplitude up to amplitude. Channel 0 is filled before channel 1, so the two channels differ.
juce::AudioBuffer<float> noise (int numSamples, float amplitude = 0.5f, int seed = 7)
{
    juce::AudioBuffer<float> b (2, numSamples);
    juce::Random random (seed);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return b;
}

/** A unit impulse on both channels, after `at` samples of silence. */
juce::AudioBuffer<float> impulse (int numSamples, int at = 0)
{
    juce::AudioBuffer<float> b (2, numSamples);
    // The sizing constructor leaves the samples uninitialised, so the silence has to be written.
    b.clear();
    b.setSample (0, at, 1.0f);
    b.setSample (1, at, 1.0f);
    return b;
}

// The phase is worked out at the 48 kHz test rate, so hz is the true pitch only in a rig running
// at that rate.
juce::AudioBuffer<float> sine (int numSamples, double hz, float amplitude)
{
    juce::AudioBuffer<float> b (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        b.setSample (0, i, v);
        b.setSample (1, i, v);
    }

    return b;
}

/** A prepared rack that runs whole buffers in blocks. */
struct Rig
{
    explicit Rig (int blockSize = 256, double sampleRate = rate) : block (blockSize)
    {
        // The rack is prepared for the same block size that run() cuts to, so no block exceeds
        // what it was told to expect.
        rack.prepare (sampleRate, blockSize);
    }

    void run (juce::AudioBuffer<float>& b, const FxSettings& s)
    {
        for (int pos = 0; pos < b.getNumSamples(); pos += block)
        {
            // The last block may be short: 1000 samples at a block size of 128 make seven full
            // blocks and one of 104.
            const int n = juce::jmin (block, b.getNumSamples() - pos);
            // The view points into b's own memory, so the rack's output replaces the input without
            // a copy back.
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), b.getNumChannels(), pos, n);
            rack.process (view, n, s);
        }
    }

    FxRack rack;
    int block;
};

// An exact comparison without tolerance over the first two channels. The length comes from a, so b
// must be at least as long; a NaN on either side makes the result false.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;

    return true;
}

// Sums in double so that long windows lose no precision. The length must be above zero, and start
// + length must stay inside the buffer.
double rmsOf (const juce::AudioBuffer<float>& b, int channel, int start, int length)
{
    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);

    return std::sqrt (sum / length);
}

/** A WAV file in the temporary folder, deleted with the object. */
struct TempWav
{
    TempWav (const std::vector<float>& samples, int numChannels, double sampleRate = rate)
    {
        juce::AudioBuffer<float> b (numChannels, (int) samples.size());

        // Each channel gets the same samples, so both sides of a stereo response can be checked
        // against one list.
        for (int ch = 0; ch < numChannels; ++ch)
            b.copyFrom (ch, 0, samples.data(), (int) samples.size());

        auto stream = file.getFile().createOutputStream();
        juce::WavAudioFormat wav;
        // The writer takes over the stream. It is destroyed when the constructor returns, which
        // completes the file before a test loads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), sampleRate,
                                                                              (unsigned int) numChannels, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }

    // The tests declare the TempWav before the rack, so the file is still there for as long as the
    // rack exists.
    juce::TemporaryFile file { ".wav" };
};

/** Silence through the rack until the convolution runs a response of the length
    or the tries run out.
*/
bool waitForImpulseSize (FxRack& rack, int length, int tries = 400)
{
    juce::AudioBuffer<float> silence (2, 256);
    const auto s = only ({ FxKind::convolution });

    for (int i = 0; i < tries && rack.getImpulseResponseSize() != length; ++i)
    {
        // process() writes into the buffer, so without clearing it the tail of one block would
        // become the input of the next.
        silence.clear();
        rack.process (silence, 256, s);
        // Leaves other threads time to prepare the response. With 400 tries the wait is at least 2
        // s before it gives up.
        juce::Thread::sleep (5);
    }

    // Past the 50 ms crossfade to the new response.
    for (int i = 0; i < 20; ++i)
    {
        // Twenty blocks of 256 are 5120 samples, about 107 ms at 48 kHz.
        silence.clear();
        rack.process (silence, 256, s);
    }

    return rack.getImpulseResponseSize() == length;
}

//==============================================================================
TEST (FxOrder, ParsesEveryTextToAFullOrder)
{
    struct Case { const char* text; const char* order; };

    // Entries are split at commas, and repeated or out-of-range numbers are dropped. Text that is
    // no number counts as 0: in "3,3,12,x,,1" the second 3 and the 12 go, x gives 0, the empty
    // entry repeats it, and 1 follows, so the order starts 3,0,1. Had x been dropped, it would
    // start 3,1,0. Modules not named are appended in ascending order.
    const Case cases[] {
        { "", "0,1,2,3,4,5,6,7,8,9" },
        { "9,8,7,6,5,4,3,2,1,0", "9,8,7,6,5,4,3,2,1,0" },
        { "3,3,12,x,,1", "3,0,1,2,4,5,6,7,8,9" },
        { "-1, 2 ,abc", "2,0,1,3,4,5,6,7,8,9" },
        { "  7 , 07,+4", "7,4,0,1,2,3,5,6,8,9" },
        { "123456789012345678901234567890,5", "5,0,1,2,3,4,6,7,8,9" },
        { "000000000000000000000000000003", "3,0,1,2,4,5,6,7,8,9" },
        { "8;2", "8,0,1,2,3,4,5,6,7,9" },
        { "1,1,1,1,1,1,1,1,1,1,1,1", "1,0,2,3,4,5,6,7,8,9" },
        { ",,,", "0,1,2,3,4,5,6,7,8,9" },
    };

    for (const auto& c : cases)
    {
        // The order can be set and read on a rack that has not been prepared.
        FxRack rack;
        parseFxOrder (rack, c.text);
        EXPECT_EQ (formatFxOrder (rack), c.order) << "'" << c.text << "'";

        // Its own text reads back to the same order.
        FxRack again;
        parseFxOrder (again, formatFxOrder (rack));
        EXPECT_EQ (again.getOrder(), rack.getOrder()) << c.text;
    }
}

TEST (FxOrder, FreshRackRunsTheDefaultOrder)
{
    FxRack rack;
    EXPECT_EQ (formatFxOrder (rack), "0,1,2,3,4,5,6,7,8,9");
}

//==============================================================================
TEST (FxRack, PassesTheSignalBeforePrepare)
{
    FxRack rack;
    auto b = noise (256);
    // A copy with its own samples, since process() overwrites b.
    const auto input = b;
    rack.process (b, 256, everyModule());
    EXPECT_TRUE (identical (b, input));
}

TEST (FxRack, AllModulesOffIsBitExact)
{
    Rig rig (128);
    auto b = noise (1000);
    const auto input = b;
    rig.run (b, FxSettings {});
    EXPECT_TRUE (identical (b, input));
}

TEST (FxRack, ProcessesOnlyTheChunkItIsGiven)
{
    Rig rig (256);
    auto b = noise (256);
    const auto input = b;
    rig.rack.process (b, 100, only ({ FxKind::gain, FxKind::distortion, FxKind::reverb }));

    // Proves that the rack did work inside the chunk; otherwise a rack that does nothing would
    // pass the check below.
    EXPECT_NE (b.getSample (0, 50), input.getSample (0, 50));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 100; i < 256; ++i)
            ASSERT_EQ (b.getSample (ch, i), input.getSample (ch, i)) << i;
}

// Every module on its own changes a tone and stays finite and bounded.
TEST (FxRack, EveryModuleWorksOnItsOwn)
{
    for (int k = 0; k < numFxKinds; ++k)
    {
        Rig rig (128);
        auto s = only ({ (FxKind) k });
        // Moves gain, EQ and compressor well away from neutral. The tone peaks at 0.5, about -6
        // dB, so it lies 24 dB over the compressor's threshold. The other modules run on their
        // defaults.
        s.fxGain = 6.0f;
        s.eqMid = 9.0f;
        s.compThr = -30.0f;
        s.compRatio = 6.0f;

        auto b = sine (24000, 880.0, 0.5f);
        const auto input = b;
        rig.run (b, s);

        double difference = 0.0;
        float peak = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                // Checked before the peak is taken, because comparisons with NaN are false and the
                // maximum could hide one.
                ASSERT_TRUE (std::isfinite (b.getSample (ch, i))) << k;
                difference += std::abs (b.getSample (ch, i) - input.getSample (ch, i));
                peak = juce::jmax (peak, std::abs (b.getSample (ch, i)));
            }
        }

        // The sum covers both channels but is divided by the length of one, so the limit means an
        // average change of 0.0025 per sample.
        EXPECT_GT (difference / b.getNumSamples(), 0.005) << effectNames()[k];
        EXPECT_LT (peak, 3.0f) << effectNames()[k];
    }
}

TEST (FxRack, GainStartsAtItsSettingAndRampsOverTwentyMilliseconds)
{
    // One block is exactly the 20 ms ramp: 960 samples at 48 kHz.
    Rig rig (960);
    auto s = only ({ FxKind::gain });
    s.fxGain = -6.0f;

    juce::AudioBuffer<float> ones (2, 960);
    ones.clear();

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, 960);

    auto b = ones;
    rig.run (b, s);
    const float minus6 = std::pow (10.0f, -0.3f);
    // The very first sample already has the gain of 0.501; a ramp up from some other starting
    // level would show here.
    EXPECT_NEAR (b.getSample (0, 0), minus6, 1.0e-6f);
    EXPECT_NEAR (b.getSample (1, 959), minus6, 1.0e-6f);

    // A change ramps linearly over 960 samples.
    s.fxGain = 0.0f;
    // Only the buffer is reset. The same rig keeps running, so the gain starts from -6 dB.
    b = ones;
    rig.run (b, s);
    // Index 479 is step 480 of 960, so the gain is halfway, about 0.751. A ramp that is linear in
    // decibels would be at about 0.708 there, far outside the tolerance.
    EXPECT_NEAR (b.getSample (0, 479), minus6 + (1.0f - minus6) * 0.5f, 2.0e-3f);
    EXPECT_NEAR (b.getSample (0, 959), 1.0f, 1.0e-5f);
}

TEST (FxRack, EqBandsShapeTheirFrequencies)
{
    struct Case { float low, mid, high; double hz; double expectedDb; };

    for (const auto& c : { Case { 12, 0, 0, 40.0, 12.0 },    Case { 12, 0, 0, 8000.0, 0.0 },
                           Case { 0, -12, 0, 1000.0, -12.0 }, Case { 0, -12, 0, 60.0, 0.0 },
                           Case { 0, 0, 12, 16000.0, 12.0 },  Case { 0, 0, 12, 100.0, 0.0 },
                           Case { 0, 0, 0, 3000.0, 0.0 } })
    {
        Rig rig (256);
        auto s = only ({ FxKind::eq });
        s.eqLow = c.low;
        s.eqMid = c.mid;
        s.eqHigh = c.high;
        auto b = sine (48000, c.hz, 0.1f);
        rig.run (b, s);

        // Measures the second half only, after the filters have settled. Half a second holds whole
        // cycles of each listed frequency, so no partial cycle disturbs the level.
        const double db = 20.0 * std::log10 (rmsOf (b, 0, 24000, 24000) / (0.1 / std::sqrt (2.0)));
        EXPECT_NEAR (db, c.expectedDb, 1.0) << c.hz << " Hz " << c.low << "/" << c.mid << "/" << c.high;
    }
}

TEST (FxRack, EqMidBandIsAPeakOfQ08)
{
    // A -12 dB peak at 1 kHz with Q 0.8 is -5.05 dB an octave below and -5.02 dB an octave above.
    struct Case { double hz; double expectedDb; };

    for (const auto& c : { Case { 1000.0, -12.0 }, Case { 500.0, -5.05 }, Case { 2000.0, -5.02 } })
    {
        Rig rig (256);
        auto s = only ({ FxKind::eq });
        s.eqMid = -12.0f;
        auto b = sine (48000, c.hz, 0.1f);
        rig.run (b, s);

        // The centre reads -12 dB whatever the bandwidth; only the octave points reveal a wrong Q,
        // hence a tighter tolerance than in the test of the three bands.
        const double db = 20.0 * std::log10 (rmsOf (b, 0, 24000, 24000) / (0.1 / std::sqrt (2.0)));
        EXPECT_NEAR (db, c.expectedDb, 0.2) << c.hz << " Hz";
    }
}

TEST (FxRack, ChorusCentreDelayIsSevenMilliseconds)
{
    // Without depth the wet path is one delay of 7 ms, fed back at 0.1.
    Rig rig (256);
    auto s = only ({ FxKind::chorus });
    s.choDepth = 0.0f;
    s.choMix = 1.0f;

    // A quarter of a second of silence comes first, so that nothing still settling after the start
    // is measured.
    auto b = impulse (24000, 12000);
    rig.run (b, s);

    // 336 samples at 48 kHz. The cast truncates, which the tolerance of one sample below allows
    // for.
    const int delay = (int) (0.007 * rate);
    int loudest = 12000;

    // Stops 10 samples short of the second echo, so that only the direct sound and the first echo
    // compete.
    for (int i = 12000; i < 12000 + 2 * delay - 10; ++i)
        if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, loudest)))
            loudest = i;

    EXPECT_NEAR (loudest, 12000 + delay, 1);
    // Takes the largest of five samples around the expected place, so an echo a sample or two off
    // is still found. The ratio of the two echoes then cancels the wet level and leaves the
    // feedback amount.
    const float first = b.getMagnitude (0, 12000 + delay - 2, 5);
    const float second = b.getMagnitude (0, 12000 + 2 * delay - 2, 5);
    EXPECT_NEAR (second / first, 0.1f, 0.01f);
}

TEST (FxRack, PhaserFeedsBackAtPlusPointFour)
{
    // The six all-passes pass a steady level unchanged; the feedback loop subtracts
    // 0.4 of the output, so the fully wet output settles at the input / 1.4.
    Rig rig (256);
    auto s = only ({ FxKind::phaser });
    s.phDepth = 0.0f;
    s.phMix = 1.0f;

    juce::AudioBuffer<float> b (2, 48000);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), 0.25f, b.getNumSamples());

    rig.run (b, s);
    // From y = x - 0.4y follows y = x / 1.4, here about 0.179. Feedback of the opposite sign would
    // settle at x / 0.6, about 0.417. The last sample is read, after one second of settling.
    EXPECT_NEAR (b.getSample (0, 47999), 0.25f / 1.4f, 0.002f);
    EXPECT_NEAR (b.getSample (1, 47999), 0.25f / 1.4f, 0.002f);
}

TEST (FxRack, ReverbDirectPathIsOneMinusHalfTheMix)
{
    // The reverb's answer starts well after its input, so the first sample is the direct path alone.
    for (const float mix : { 0.0f, 0.25f, 0.6f, 1.0f })
    {
        Rig rig (256);
        auto s = only ({ FxKind::reverb });
        s.rvbMix = mix;

        auto b = impulse (4096, 2048);
        rig.run (b, s);

        // A mix of 0.25 leaves 0.875 of the direct signal, 0.6 leaves 0.7, and full mix still
        // leaves half.
        EXPECT_NEAR (b.getSample (0, 2048), 1.0f - 0.5f * mix, 1.0e-3f) << mix;
        EXPECT_NEAR (b.getSample (1, 2048), 1.0f - 0.5f * mix, 1.0e-3f) << mix;
    }
}

TEST (FxRack, ReverbSizeSetsTheTailAndDampingItsBrightness)
{
    struct Tail { double late, bright; };

    auto tailOf = [] (float size, float damping)
    {
        Rig rig (256);
        auto s = only ({ FxKind::reverb });
        s.rvbSize = size;
        s.rvbDamp = damping;
        s.rvbMix = 1.0f;

        auto b = impulse (72000, 2048);
        rig.run (b, s);

        // Late energy, and the share of it in sample-to-sample differences (high frequencies).
        double energy = 0.0, difference = 0.0;

        // The window opens about 457 ms after the impulse, when only the tail is left.
        for (int i = 24000; i < 48000; ++i)
        {
            energy += b.getSample (0, i) * b.getSample (0, i);
            const double d = b.getSample (0, i) - b.getSample (0, i - 1);
            difference += d * d;
        }

        // Dividing by the energy makes the share independent of loudness; the lower limit avoids a
        // division by zero for a silent tail.
        return Tail { energy, difference / juce::jmax (1.0e-30, energy) };
    };

    const auto small = tailOf (0.3f, 0.5f);
    const auto large = tailOf (0.9f, 0.5f);
    EXPECT_GT (large.late, 10.0 * small.late);

    const auto dull = tailOf (0.9f, 0.9f);
    const auto bright = tailOf (0.9f, 0.1f);
    EXPECT_GT (bright.bright, 1.5 * dull.bright);
}

TEST (FxRack, CompressorHoldsALoudToneDown)
{
    Rig rig (256);
    auto s = only ({ FxKind::compressor });
    s.compThr = -24.0f;
    s.compRatio = 4.0f;
    auto b = sine (48000, 500.0, 1.0f);
    rig.run (b, s);

    // 24 dB over the threshold at 4:1 leaves 6 dB over it.
    const float peak = b.getMagnitude (0, 36000, 12000);
    EXPECT_NEAR (20.0 * std::log10 (peak), -18.0, 1.5);

    // A ratio below 1 is held at 1: no compression.
    Rig flat (256);
    // A fresh rig, so no gain reduction from the loud run carries over. The new tone is just as
    // loud and the threshold is still -24 dB, so only the ratio keeps it unchanged.
    s.compRatio = 0.5f;
    auto quiet = sine (4800, 500.0, 1.0f);
    flat.run (quiet, s);
    EXPECT_NEAR (quiet.getMagnitude (0, 2400, 2400), 1.0f, 1.0e-3f);
}

TEST (FxRack, DistortionFollowsItsFormulaExactly)
{
    struct Case { float drive, mix; };

    for (const auto& c : { Case { 0.0f, 1.0f }, Case { 0.0f, 0.0f }, Case { 18.0f, 0.5f }, Case { 36.0f, 1.0f } })
    {
        Rig rig (128);
        auto s = only ({ FxKind::distortion });
        s.drive = c.drive;
        s.driveMix = c.mix;
        // The amplitude of 1.2 also covers input beyond full scale.
        auto b = noise (512, 1.2f);
        const auto input = b;
        rig.run (b, s);

        const double d = std::pow (10.0, c.drive / 20.0);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 512; ++i)
            {
                const double x = input.getSample (ch, i);
                // Dividing by tanh(d) maps an input of 1 to 1 at any drive. At 0 dB, d is 1 and a
                // fully wet input of 1.2 gives about 1.095.
                const double expected = std::tanh (d * x) / std::tanh (d) * c.mix + (1.0 - c.mix) * x;
                ASSERT_NEAR (b.getSample (ch, i), expected, 2.0e-6) << c.drive << " " << c.mix;
            }
        }

        // Without wet signal the output must equal the input bit for bit, not just within the
        // tolerance.
        if (c.mix == 0.0f)
        {
            EXPECT_TRUE (identical (b, input));
        }
    }
}

TEST (FxRack, DelayEchoesAtItsTimesWithFeedback)
{
    struct Case { float timeMs; int left; };

    // 0 ms is held at one sample, 5 s at two seconds.
    for (const auto& c : { Case { 100.0f, 4800 }, Case { 0.0f, 1 }, Case { 5000.0f, 96000 }, Case { 2000.0f, 96000 } })
    {
        Rig rig (512);
        auto s = only ({ FxKind::delay });
        s.dlyTime = c.timeMs;
        s.dlyFb = 0.5f;
        s.dlyMix = 0.8f;

        // The right echo comes 528 samples, or 11 ms, after the left one, even when the left is at
        // its two-second limit. The buffer is long enough for the second right echo.
        const int right = c.left + 528;
        auto b = impulse (right * 2 + 10);
        rig.run (b, s);

        // The dry signal is never reduced.
        EXPECT_FLOAT_EQ (b.getSample (0, 0), 1.0f) << c.timeMs;
        EXPECT_FLOAT_EQ (b.getSample (0, c.left), 0.8f) << c.timeMs;
        // The first echo is the mix, 0.8; each further one is multiplied by the feedback of 0.5.
        EXPECT_FLOAT_EQ (b.getSample (0, 2 * c.left), 0.4f) << c.timeMs;
        EXPECT_FLOAT_EQ (b.getSample (1, right), 0.8f) << c.timeMs;
        EXPECT_FLOAT_EQ (b.getSample (1, 2 * right), 0.4f) << c.timeMs;
        // Normally the sample after an echo must be exactly zero, so the echo is not smeared over
        // neighbours. With a delay of one sample the next echo sits there, so the third echo is
        // checked instead: 0.8, 0.4, 0.2.
        EXPECT_EQ (b.getSample (0, c.left > 1 ? c.left + 1 : 3 * c.left), c.left > 1 ? 0.0f : 0.2f) << c.timeMs;
        // Still silent at the left channel's echo time, so the left echo does not leak into the
        // right channel.
        EXPECT_EQ (b.getSample (1, c.left), 0.0f) << c.timeMs;
    }
}

TEST (FxRack, ConvolutionMixesDryAndWetByItsFormula)
{
    const auto input = noise (4096, 0.5f);
    // Each mix runs in a fresh rig on a copy of the same input, so the three results differ by the
    // mix alone.
    auto runWith = [&] (float mix)
    {
        Rig rig (64);
        auto s = only ({ FxKind::convolution });
        s.convMix = mix;
        auto b = input;
        rig.run (b, s);
        return b;
    };

    const auto wet = runWith (1.0f);
    const auto dry = runWith (0.0f);
    const auto part = runWith (0.3f);

    EXPECT_TRUE (identical (dry, input));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (part.getSample (ch, i), 0.7f * input.getSample (ch, i) + 0.3f * wet.getSample (ch, i), 1.0e-6f);
}

// The built-in room is in place from the first block and has no latency: its
// answer to an impulse starts at once and rings for well over a second.
TEST (FxRack, BuiltInRoomRingsFromTheFirstSample)
{
    Rig rig (32);
    // 1.8 s at 48 kHz are 86400 samples.
    EXPECT_EQ (rig.rack.getImpulseResponseSize(), (int) (1.8 * rate));

    auto s = only ({ FxKind::convolution });
    s.convMix = 1.0f;
    auto b = impulse (96000);
    rig.run (b, s);

    EXPECT_GT (b.getMagnitude (0, 1, 31), 0.0f);
    EXPECT_GT (rmsOf (b, 0, 48000, 4800), 1.0e-5);
    EXPECT_GT (rmsOf (b, 0, 0, 4800), 10.0 * rmsOf (b, 0, 72000, 4800));
    // The window starts 600 samples past the end of the response, where a finite response must
    // have died out.
    EXPECT_LT (b.getMagnitude (0, 87000, 9000), 1.0e-6f);
}

TEST (FxRack, RunsTheModulesInItsOrder)
{
    auto s = only ({ FxKind::gain, FxKind::distortion });
    s.fxGain = 12.0f;
    s.drive = 6.0f;
    s.driveMix = 1.0f;
    const auto input = noise (2048, 0.4f);

    // The buffer is passed by value, so input stays intact for the next call, and a fresh rig lets
    // no state cross between passes.
    auto through = [&] (const char* order, const FxSettings& settings, juce::AudioBuffer<float> b)
    {
        Rig rig (128);
        parseFxOrder (rig.rack, order);
        rig.run (b, settings);
        return b;
    };

    const auto gainFirst = through ("0,3", s, input);
    const auto driveFirst = through ("3,0", s, input);
    // The distortion is not linear, so swapping the two must change the result. If it did not, the
    // comparisons below would prove nothing about order.
    EXPECT_FALSE (identical (gainFirst, driveFirst));

    const auto gainOnly = only ({ FxKind::gain });
    const auto driveOnly = only ({ FxKind::distortion });
    // Copies only the switches and keeps the values of base. The result of only() by itself would
    // bring back the default gain and drive.
    auto withSettings = [&] (FxSettings base, const FxSettings& on) { std::copy (on.fxOn, on.fxOn + numFxKinds, base.fxOn); return base; };

    // The inner call runs first. Both modules in one rack must match two passes with one module
    // each, bit for bit.
    EXPECT_TRUE (identical (gainFirst, through ("", withSettings (s, driveOnly), through ("", withSettings (s, gainOnly), input))));
    EXPECT_TRUE (identical (driveFirst, through ("", withSettings (s, gainOnly), through ("", withSettings (s, driveOnly), input))));
}

TEST (FxRack, TapeRunsAtTheRacksRate)
{
    for (const double sampleRate : { 44100.0, 48000.0 })
    {
        Rig rig (256, sampleRate);
        auto s = only ({ FxKind::tape });
        s.tapeNoise = 0.0f;
        s.tapeSat = 0.0f;
        s.tapeWow = 0.0f;
        s.tapeLofi = 20000.0f;
        auto b = impulse (2048);
        rig.run (b, s);

        double sum = 0.0, moment = 0.0;

        for (int i = 0; i < 2048; ++i)
        {
            sum += b.getSample (0, i);
            // Moment over sum is the centre of gravity of the response: its delay in samples,
            // fractions included and independent of level.
            moment += i * (double) b.getSample (0, i);
        }

        // Each of two one-pole low-passes with coefficient t adds (1 - t) / t samples to the 6 ms
        // delay. At 48 kHz that is 288 + 0.16 samples, at 44.1 kHz 264.6 + 0.12. A delay fixed for
        // 48 kHz would be about 23 samples off at the lower rate.
        const double t = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 20000.0 / sampleRate);
        EXPECT_NEAR (moment / sum, 0.006 * sampleRate + 2.0 * (1.0 - t) / t, 0.02) << sampleRate;
    }
}

TEST (FxRack, FreshRacksMakeIdenticalTapeHiss)
{
    auto s = only ({ FxKind::tape });
    s.tapeNoise = 1.0f;

    // Different block sizes on purpose: the hiss must depend on the sample position, not on how
    // the signal is cut up.
    Rig a (128), b (64);
    auto x = noise (20000, 0.2f);
    auto y = x;
    a.run (x, s);
    b.run (y, s);
    EXPECT_TRUE (identical (x, y));
}

//==============================================================================
TEST (FxRack, UserImpulseResponseSurvivesPrepare)
{
    std::vector<float> ir (400, 0.0f);
    ir[0] = 1.0f;
    ir[300] = 0.5f;
    TempWav wav (ir, 2);

    Rig rig (256);
    ASSERT_TRUE (rig.rack.loadImpulseResponse (wav.file.getFile()));
    EXPECT_EQ (rig.rack.getImpulseResponseFile(), wav.file.getFile());
    // The file has 400 samples, but the silence after the last non-zero one at index 300 is not
    // counted.
    ASSERT_TRUE (waitForImpulseSize (rig.rack, 301));

    // A new device rate or block size keeps the user's response, at once.
    rig.rack.prepare (rate, 128);
    // Read before any block has run, so the response must already be in place when prepare
    // returns.
    EXPECT_EQ (rig.rack.getImpulseResponseSize(), 301);

    auto s = only ({ FxKind::convolution });
    s.convMix = 1.0f;
    auto b = impulse (2048);

    // Cut by hand, because the rig would still send blocks of 256 to a rack now prepared for 128.
    for (int pos = 0; pos < 2048; pos += 128)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, pos, 128);
        rig.rack.process (view, 128, s);
    }

    ASSERT_GT (b.getSample (0, 0), 0.0f);
    // The ratio to the first sample cancels any overall level applied to the response.
    EXPECT_NEAR (b.getSample (0, 300) / b.getSample (0, 0), 0.5f, 1.0e-4f);
    EXPECT_NEAR (b.getSample (1, 300) / b.getSample (1, 0), 0.5f, 1.0e-4f);
    EXPECT_LT (b.getMagnitude (0, 1, 298), 1.0e-4f);
    EXPECT_LT (b.getMagnitude (0, 302, 1700), 1.0e-4f);
}

TEST (FxRack, LongImpulseResponsesAreCutToTenSeconds)
{
    // At a low rate, so that a long response stays quick to build.
    constexpr double lowRate = 8000.0;
    struct Case { double seconds; int expectedSize; bool cut; };

    for (const auto& c : { Case { 12.0, 80000, true }, Case { 9.5, 76000, false } })
    {
        // A constant level up to the end, so that no trailing silence is trimmed and the size
        // depends on the cut alone: 12 s are 96000 samples, cut to 80000, while 9.5 s stay at
        // 76000.
        std::vector<float> ir ((size_t) (c.seconds * lowRate), 0.05f);
        ir[0] = 1.0f;
        TempWav wav (ir, 2, lowRate);

        Rig rig (256, lowRate);
        ASSERT_TRUE (rig.rack.loadImpulseResponse (wav.file.getFile()));
        EXPECT_EQ (rig.rack.isImpulseResponseCut(), c.cut) << c.seconds;
        EXPECT_TRUE (waitForImpulseSize (rig.rack, c.expectedSize, 1000)) << c.seconds;

        // A later prepare keeps the cut.
        rig.rack.prepare (lowRate, 128);
        EXPECT_EQ (rig.rack.getImpulseResponseSize(), c.expectedSize) << c.seconds;
    }
}

TEST (FxRack, TheLastOfSeveralImpulseResponseLoadsPlays)
{
    std::vector<float> ir (600, 0.0f);
    ir[0] = 1.0f;
    ir[200] = 0.5f;
    TempWav first (ir, 2);
    // Each file is written when its TempWav is built, so later changes to ir do not reach it. The
    // last non-zero samples give sizes of 201, 401 and 600, which tell the responses apart.
    ir[400] = 0.5f;
    TempWav second (ir, 2);
    ir[599] = 0.5f;
    TempWav third (ir, 2);

    Rig rig (256);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    const auto s = only ({ FxKind::convolution });

    // Taken by a block, then two more before the next block: only the newest counts.
    ASSERT_TRUE (rig.rack.loadImpulseResponse (first.file.getFile()));
    rig.rack.process (silence, 256, s);
    ASSERT_TRUE (rig.rack.loadImpulseResponse (second.file.getFile()));
    ASSERT_TRUE (rig.rack.loadImpulseResponse (third.file.getFile()));
    EXPECT_TRUE (waitForImpulseSize (rig.rack, 600));
    EXPECT_EQ (rig.rack.getImpulseResponseFile(), third.file.getFile());

    // And again after it, with blocks between the loads.
    ASSERT_TRUE (rig.rack.loadImpulseResponse (first.file.getFile()));
    EXPECT_TRUE (waitForImpulseSize (rig.rack, 201));
    ASSERT_TRUE (rig.rack.loadImpulseResponse (second.file.getFile()));
    EXPECT_TRUE (waitForImpulseSize (rig.rack, 401));
}

TEST (FxRack, RefusesWhatItCannotLoad)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::TemporaryFile garbage (".wav");
    garbage.getFile().replaceWithText ("not audio at all");

    // A path that does not exist, a folder, and a file whose content is not audio.
    for (const auto& file : { folder.getChildFile ("no such response.wav"), folder, garbage.getFile() })
    {
        Rig rig (256);
        EXPECT_FALSE (rig.rack.loadImpulseResponse (file)) << file.getFullPathName();
        EXPECT_EQ (rig.rack.getImpulseResponseFile(), juce::File());
        // No response here has a size of 1, so this uses up all its tries and gives a wrongly
        // accepted file time to show. The built-in room must still be running afterwards.
        EXPECT_FALSE (waitForImpulseSize (rig.rack, 1, 20));
        EXPECT_EQ (rig.rack.getImpulseResponseSize(), (int) (1.8 * rate));
    }
}

TEST (FxRack, EveryModuleOnAllocatesNothing)
{
    if (! test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    std::vector<float> ir (2000, 0.0f);
    ir[0] = 1.0f;
    ir[1500] = 0.3f;
    TempWav wav (ir, 2);

    for (const int blockSize : { 32, 128, 512 })
    {
        FxRack rack;
        rack.prepare (rate, blockSize);
        auto s = everyModule();
        auto b = noise (blockSize);
        const auto input = b;

        ASSERT_TRUE (rack.loadImpulseResponse (wav.file.getFile()));
        long allocations = 0;

        for (int block = 0; block < 300; ++block)
        {
            // Restores the input so that the output is not processed again and again. The copy
            // happens before counting starts.
            b.makeCopyOf (input, true);
            // Values change on every block, so the work of following new settings is counted too,
            // not only steady running.
            s.fxGain = (float) (block % 12);
            s.eqLow = (float) (block % 7) - 3.0f;
            s.dlyTime = 100.0f + (float) block;

            if (block == 150)
                parseFxOrder (rack, "9,8,7,6,5,4,3,2,1,0");

            // Opened after the test's own preparations and read right after process(), so only the
            // rack's work is counted.
            test::AllocationCounter::Scope scope;
            rack.process (b, blockSize, s);
            allocations += scope.allocations();

            // Leaves other threads time to get the loaded response ready while the blocks are
            // still being counted.
            if (block % 10 == 0)
                juce::Thread::sleep (1);
        }

        EXPECT_EQ (allocations, 0) << blockSize;
        // Index 1500 holds the last non-zero sample. This size proves that the change to the
        // loaded response took place during the counted blocks.
        EXPECT_EQ (rack.getImpulseResponseSize(), 1501) << blockSize;
    }
}

} // namespace
} // namespace skerrow
