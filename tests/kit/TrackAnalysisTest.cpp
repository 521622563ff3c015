#include <gtest/gtest.h>

#include "kit/TrackAnalysis.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <numeric>
#include <random>

namespace
{

using morvel::analyseTrack;
using morvel::percentileOf;
using morvel::TrackAnalysis;

constexpr double fs = 48000.0;

// Both vectors must have the same length: size() reads only left, and analyse passes that count
// for both channels.
struct Stereo
{
    std::vector<float> left, right;
    int size() const { return (int) left.size(); }
};

// The right channel is the left times rightGain: 1 gives two equal channels, -1 makes them cancel
// in a sum, and -0.5 gives an inverted copy at half the level.
Stereo sine (int n, double amplitude, double frequency, double rightGain = 1.0)
{
    Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };

    for (int i = 0; i < n; ++i)
    {
        const auto v = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / fs);
        s.left[(size_t) i] = (float) v;
        s.right[(size_t) i] = (float) (rightGain * v);
    }

    return s;
}

TrackAnalysis analyse (const Stereo& s, double rate = fs)
{
    return analyseTrack (s.left.data(), s.right.data(), s.size(), rate);
}

// The comparisons are exact because an unmeasured result must hold these fixed values and nothing
// computed from the input.
void expectNothingMeasured (const TrackAnalysis& a)
{
    EXPECT_FALSE (a.heard);
    EXPECT_EQ (a.level, -100.0);
    EXPECT_EQ (a.noise, -100.0);
    EXPECT_EQ (a.crest, 12.0);
    EXPECT_EQ (a.correlation, 1.0);
    EXPECT_EQ (a.width, -60.0);
    EXPECT_EQ (a.sibilanceHz, 6390.0);
    EXPECT_EQ (a.seconds, 0.0);

    for (auto band : a.bands)
        EXPECT_EQ (band, 0.0);
}

TEST (Percentile, IndexesTheSortedList)
{
    // Unsorted on purpose, so the function has to order the values itself. The index is the
    // fraction times (size - 1): 0.5 * 4 = 2 picks the third smallest, 3.0.
    const std::vector<double> values { 5.0, 1.0, 4.0, 2.0, 3.0 };
    EXPECT_EQ (percentileOf (values, 0.0), 1.0);
    EXPECT_EQ (percentileOf (values, 0.5), 3.0);
    EXPECT_EQ (percentileOf (values, 0.95), 4.0);   // index 3.8 truncates to 3
    EXPECT_EQ (percentileOf (values, 1.0), 5.0);
    // Fractions outside 0..1 are held to the ends of the list.
    EXPECT_EQ (percentileOf (values, 2.0), 5.0);
    EXPECT_EQ (percentileOf (values, -1.0), 1.0);
    EXPECT_EQ (percentileOf ({ 7.0 }, 0.9), 7.0);
}

TEST (TrackAnalysis, TooShortOrNoRateMeasuresNothing)
{
    expectNothingMeasured (analyse (sine (4095, 0.5, 1000.0)));
    // A full second of clear tone, so only the zero or negative rate can be the reason that
    // nothing is measured.
    expectNothingMeasured (analyse (sine (48000, 0.5, 1000.0), 0.0));
    expectNothingMeasured (analyse (sine (48000, 0.5, 1000.0), -48000.0));
}

TEST (TrackAnalysis, SilenceAndCancellingChannelsAreNotHeard)
{
    expectNothingMeasured (analyse (sine (4096, 0.0, 1000.0)));
    // Each channel alone is at about -9 dB, but their sum is zero at every sample, so the track
    // must count as silent.
    expectNothingMeasured (analyse (sine (48000, 0.5, 1000.0, -1.0)));
}

TEST (TrackAnalysis, SteadySineLevelCrestAndCorrelation)
{
    const auto a = analyse (sine (48000 * 2, 0.5, 1000.0));
    ASSERT_TRUE (a.heard);

    // 0.5 / sqrt (2) is about 0.354, or -9.03 dB. The tone never changes level, so the quiet,
    // median and loud percentiles all have to agree with it.
    const auto rmsDb = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    EXPECT_NEAR (a.level, rmsDb, 0.05);
    EXPECT_NEAR (a.quiet, rmsDb, 0.05);
    EXPECT_NEAR (a.median, rmsDb, 0.05);
    EXPECT_NEAR (a.loud, rmsDb, 0.05);
    EXPECT_NEAR (a.noise, rmsDb - 3.0, 0.05);
    EXPECT_NEAR (a.crest, 20.0 * std::log10 (std::sqrt (2.0)), 0.05);   // a sine's 3 dB
    EXPECT_NEAR (a.correlation, 1.0, 1.0e-9);
    // Equal channels leave no side signal, so the side to mid ratio drops far below the -60 that
    // an unheard track reports.
    EXPECT_LT (a.width, -200.0);
    EXPECT_NEAR (a.seconds, 2.0, 1.0e-12);

    // The power lands in the band holding 1 kHz.
    const auto band = (int) (48.0 * std::log (1000.0 / 20.0) / std::log (1000.0));
    // The band index above comes from 48 logarithmic bands that start at 20 Hz and span a factor
    // of 1000: 48 * ln (50) / ln (1000) is 27.18, so band 27.
    const auto total = std::accumulate (a.bands.begin(), a.bands.end(), 0.0);
    EXPECT_GT (a.bands[(size_t) band], 0.9 * total);
    // Calibrated: the bands sum to the frame power of the sine, 0.125.
    EXPECT_NEAR (total, 0.125, 0.125 * 0.05);
}

TEST (TrackAnalysis, PercentilesFollowALoudAndAQuietHalf)
{
    auto s = sine (48000 * 2, 0.5, 500.0);

    // Scaling the first second by 0.01 puts it 40 dB under the second one, so the low and high
    // percentiles must land on different halves.
    for (size_t i = 0; i < s.left.size() / 2; ++i)
    {
        s.left[i] *= 0.01f;
        s.right[i] *= 0.01f;
    }

    const auto a = analyse (s);
    const auto loudDb = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    EXPECT_NEAR (a.loud, loudDb, 0.1);
    EXPECT_NEAR (a.quiet, loudDb - 40.0, 0.1);
    EXPECT_GT (a.loud - a.quiet, 39.0);
    // The noise estimate follows the quiet percentile, 3 dB below it, and not the overall level.
    EXPECT_NEAR (a.noise, a.quiet - 3.0, 0.1);
}

TEST (TrackAnalysis, OppositeAndIndependentChannels)
{
    // Right at half of left, inverted: correlation -1, and side exceeds mid.
    const auto inverted = analyse (sine (48000, 0.5, 700.0, -0.5));
    ASSERT_TRUE (inverted.heard);
    EXPECT_NEAR (inverted.correlation, -1.0, 1.0e-9);
    // With left 1 and right -0.5, mid is (1 - 0.5) / 2 = 0.25 and side is (1 + 0.5) / 2 = 0.75.
    // The power ratio is 9, about 9.54 dB.
    EXPECT_NEAR (inverted.width, 10.0 * std::log10 (0.75 * 0.75 / (0.25 * 0.25)), 0.01);

    // The fixed seed keeps the run repeatable. Independent channels of equal power give a
    // correlation near 0 and as much side as mid, hence a width near 0 dB.
    std::mt19937 random (7);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    Stereo independent { std::vector<float> (48000), std::vector<float> (48000) };

    for (int i = 0; i < 48000; ++i)
    {
        independent.left[(size_t) i] = noise (random);
        independent.right[(size_t) i] = noise (random);
    }

    const auto a = analyse (independent);
    EXPECT_NEAR (a.correlation, 0.0, 0.03);
    EXPECT_NEAR (a.width, 0.0, 0.2);
}

TEST (TrackAnalysis, FramesAtMinusSeventyAreActive)
{
    // A square wave of amplitude 10^(-70/20) has a frame level of exactly -70 dB.
    // (The float nearest the exact amplitude, nudged up so rounding cannot put it below.)
    auto amplitude = (float) std::pow (10.0, -70.0 / 20.0);

    while (20.0 * std::log10 ((double) amplitude) < -70.0)
        amplitude = std::nextafter (amplitude, 1.0f);

    // Two more float steps leave room for rounding inside the analysis, and are far too small to
    // matter to the 1.0e-4 tolerance below.
    amplitude = std::nextafter (std::nextafter (amplitude, 1.0f), 1.0f);
    Stereo square { std::vector<float> (6144), std::vector<float> (6144) };

    // Every sample has the same magnitude, so a frame's RMS equals the amplitude wherever the
    // frame starts. The sign flips every 24 samples, which makes 1 kHz at 48 kHz.
    for (int i = 0; i < 6144; ++i)
        square.left[(size_t) i] = square.right[(size_t) i] = (i / 24) % 2 == 0 ? amplitude : -amplitude;

    const auto a = analyse (square);
    EXPECT_TRUE (a.heard);
    EXPECT_NEAR (a.level, -70.0, 1.0e-4);
    EXPECT_NEAR (a.seconds, 6144.0 / fs, 1.0e-12);

    // A hair quieter and nothing is active.
    for (auto* channel : { &square.left, &square.right })
        for (auto& v : *channel)
            v *= 0.999f;

    // 0.999 lowers the level by only about 0.009 dB, which is enough to fall under the -70 dB
    // limit.
    EXPECT_FALSE (analyse (square).heard);
}

TEST (TrackAnalysis, SibilanceFindsTheProminentBand)
{
    // Quiet pink-ish bed of low tones plus a strong 6.8 kHz whistle.
    auto s = sine (48000, 0.1, 200.0);
    const auto whistle = sine (48000, 0.3, 6800.0);

    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] += whistle.left[i];
        s.right[i] += whistle.right[i];
    }

    const auto a = analyse (s);
    ASSERT_TRUE (a.heard);
    // The result is the geometric centre of the winning band, not the whistle's own frequency.
    // Band 40 runs from about 6325 to 7303 Hz, so 6800 Hz is reported as about 6796 Hz.
    EXPECT_NEAR (a.sibilanceHz, std::sqrt (TrackAnalysis::bandEdge (40) * TrackAnalysis::bandEdge (41)), 1.0e-6);
    EXPECT_NEAR (a.sibilanceHz, 6796.0, 1.0);

    // The 6 kHz band-pass passes the whistle: its block level sits near the whistle's power.
    const auto whistleDb = 20.0 * std::log10 (0.3 / std::sqrt (2.0));
    EXPECT_NEAR (a.sibilanceLevel, whistleDb, 3.0);

    // Without it, the 200 Hz tone alone is far down in the sibilance band.
    const auto low = analyse (sine (48000, 0.1, 200.0));
    EXPECT_LT (low.sibilanceLevel, whistleDb - 30.0);
}

TEST (TrackAnalysis, TheLowerOfTwoEquallyProminentBandsWins)
{
    // At 8 kHz nothing reaches the bands above 4.1 kHz: bands 40 and 41 and all their
    // neighbours hold no power, so both stand out from them by exactly 0 dB. Bands 38
    // and 39 have a 3.8 kHz tone among their neighbours, which puts them below 0 dB.
    const auto a = analyse (sine (16384, 0.5, 3800.0 * fs / 8000.0), 8000.0);
    ASSERT_TRUE (a.heard);
    ASSERT_EQ (a.bands[40], 0.0);
    ASSERT_EQ (a.bands[44], 0.0);
    ASSERT_GT (a.bands[36], 0.0);
    EXPECT_DOUBLE_EQ (a.sibilanceHz, std::sqrt (TrackAnalysis::bandEdge (40) * TrackAnalysis::bandEdge (41)));
}

TEST (TrackAnalysis, NonFiniteSamplesCountAsSilence)
{
    auto s = sine (48000, 0.5, 1000.0);
    // One bad sample in each channel, of a different kind and at a different place. Left in,
    // either would turn every sum it enters non-finite.
    s.left[100] = std::numeric_limits<float>::quiet_NaN();
    s.right[5000] = std::numeric_limits<float>::infinity();

    const auto a = analyse (s);
    EXPECT_TRUE (a.heard);
    EXPECT_TRUE (std::isfinite (a.level));
    EXPECT_TRUE (std::isfinite (a.correlation));
    EXPECT_TRUE (std::isfinite (a.sibilanceLevel));
}

} // namespace
