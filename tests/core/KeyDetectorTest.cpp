/*
 * Drives the key detector with synthesised phrases, sines, noise and silence, and checks the
 * chroma, tuning offset and key ranking it reports. Most tests follow one path:
 * makeListeningDetector sets a detector up and leaves a reset pending, feed passes the signal in
 * blocks and so takes that reset, and the results are read afterwards. Frames run only after fixed
 * counts of decimated samples, so several tests choose signal lengths to stop just before or
 * exactly on a frame. The remaining tests call the static helpers and the histogram percentile on
 * small hand-made data.
 */
#include <gtest/gtest.h>

#include "core/KeyDetector.h"
#include "core/KeyProfiles.h"
#include "core/VoiceEngine.h"
#include "support/AllocationCounter.h"
#include "support/SungPhrase.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace skerrow
{
namespace
{

using test::renderSine;

std::vector<float> renderPhrase (double sampleRate, double a4, int tonicMidi, bool minor)
{
    return test::renderSungPhrase (sampleRate, a4, tonicMidi, minor);
}

/** Feeds a signal in blocks, as the audio callback would. */
void feed (KeyDetector& detector, const std::vector<float>& signal, int blockSize = 512)
{
    // The last block is shortened to what is left: 1000 samples in blocks of 512 go in as 512 and
    // 488.
    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
        detector.feed (signal.data() + start, (int) std::min ((size_t) blockSize, signal.size() - start));
}

std::unique_ptr<KeyDetector> makeListeningDetector (double sampleRate)
{
    auto detector = std::make_unique<KeyDetector>();
    detector->prepare (sampleRate);
    detector->setListening (0.1, 80.0, 2100.0);
    // The reset is only requested here. The first feed carries it out, so a result read before
    // that says nothing about the new session.
    detector->requestReset();
    return detector;
}

double chromaSum (const KeyDetector::Chroma& c)
{
    double s = 0.0;

    for (auto v : c)
        s += v;

    return s;
}

//==============================================================================
struct PhraseCase
{
    double sampleRate;
    double a4;
    int tonicMidi;
    bool minor;
};

class KeyDetectorPhrase : public ::testing::TestWithParam<PhraseCase> {};

TEST_P (KeyDetectorPhrase, FindsTheKeyAndTheTuningOfASungPhrase)
{
    const auto c = GetParam();
    auto detector = makeListeningDetector (c.sampleRate);
    feed (*detector, renderPhrase (c.sampleRate, c.a4, c.tonicMidi, c.minor));

    const auto keys = detector->rankKeys();
    // Roots are pitch classes with C as 0, so the octave of the tonic drops out: MIDI note 57
    // gives 57 % 12 = 9, which is A.
    EXPECT_EQ (keys[0].root, c.tonicMidi % 12);
    EXPECT_EQ (keys[0].minor, c.minor);
    EXPECT_GT (keys[0].probability, keys[1].probability);

    // The offset is measured from 440 Hz: for A4 = 432 it is 1200 x log2 (432 / 440), about -31.8
    // cents. Five cents near 440 Hz is roughly 1.3 Hz, so the limit of 1.5 Hz below is the
    // slightly looser of the two.
    const double expectedCents = 1200.0 * std::log2 (c.a4 / 440.0);
    const double cents = detector->tuningOffsetCents();
    EXPECT_NEAR (cents, expectedCents, 5.0);
    EXPECT_NEAR (440.0 * std::pow (2.0, cents / 1200.0), c.a4, 1.5);

    // Once something has been heard, the twelve chroma values are shares that add up to 1. Before
    // that they are all zero, as the tests further down rely on.
    EXPECT_NEAR (chromaSum (detector->chroma()), 1.0, 1e-9);
}

// The VOICE page's running key (the voice engine's, from tracked notes) and
// TWINDLE's detector (from the spectrum) hear the same phrase in the same key.
TEST_P (KeyDetectorPhrase, AgreesWithTheVoiceEnginesRunningKey)
{
    const auto c = GetParam();
    const auto phrase = renderPhrase (c.sampleRate, c.a4, c.tonicMidi, c.minor);

    auto detector = makeListeningDetector (c.sampleRate);
    feed (*detector, phrase);

    VoiceEngine engine;
    engine.prepare (c.sampleRate);
    // The engine is told the tuning, while the detector has to find it from the sound. An
    // agreement on the key therefore also depends on the detector's own tuning estimate.
    engine.a4 = (float) c.a4;
    MidiEventQueue events;

    for (size_t start = 0; start < phrase.size(); start += 512)
    {
        // The note events are of no interest here. The queue is emptied before each block so that
        // it holds no more than one block's events.
        events.clear();
        engine.process (phrase.data() + start, (int) std::min ((size_t) 512, phrase.size() - start), events);
    }

    const auto best = detector->rankKeys()[0];
    EXPECT_EQ (engine.keyRoot.load(), best.root);
    EXPECT_EQ (engine.keyMinor.load(), best.minor);
}

INSTANTIATE_TEST_SUITE_P (Keys, KeyDetectorPhrase, ::testing::Values (
    PhraseCase { 44100.0, 432.0, 57, true },    // A minor, A4 = 432
    PhraseCase { 48000.0, 432.0, 57, true },
    PhraseCase { 96000.0, 432.0, 57, true },    // decimation 8
    PhraseCase { 48000.0, 440.0, 62, false },   // D major
    PhraseCase { 44100.0, 445.0, 54, true },    // F# minor, sharp
    PhraseCase { 48000.0, 436.0, 63, false })); // Eb major, flat

//==============================================================================
TEST (KeyDetector, AnalysesFirstAfter4096DecimatedSamplesThenEvery2048)
{
    auto detector = makeListeningDetector (48000.0);     // decimation 4
    ASSERT_EQ (detector->getDecimationFactor(), 4);

    // At decimation 4 these 16380 samples make 4095 decimated ones, a single one short of the
    // first frame. The chroma must still be exactly zero, not merely small.
    feed (*detector, renderSine (48000.0, 440.0, 4095 * 4));
    EXPECT_EQ (chromaSum (detector->chroma()), 0.0);

    feed (*detector, renderSine (48000.0, 440.0, 4));
    const auto afterFirst = detector->chroma();
    // Index 9 is A, the class of the 440 Hz tone.
    EXPECT_GT (afterFirst[9], 0.9);

    // A different note for one hop less a sample leaves the accumulators alone...
    feed (*detector, renderSine (48000.0, 311.13, 2047 * 4));
    EXPECT_EQ (detector->chroma(), afterFirst);

    // ...and its last sample runs the next frame.
    feed (*detector, renderSine (48000.0, 311.13, 4));
    // Index 3 is D sharp, the class of 311.13 Hz. The bound is low because the new note fills only
    // the newest 2048 decimated samples of a frame that also covers the 4096 of A before them, and
    // the first frame's A is still in the accumulators.
    EXPECT_GT (detector->chroma()[3], 0.01);
}

TEST (KeyDetector, ANewSessionStartsWithAnEmptyRing)
{
    auto detector = makeListeningDetector (48000.0);
    feed (*detector, renderSine (48000.0, 261.63, 48000 * 3));       // C4
    ASSERT_GT (detector->chroma()[0], 0.9);

    // The new session's first frame comes after 4096 decimated samples; the
    // older half of that frame must be silence, not the previous session's C.
    detector->requestReset();
    // This length runs exactly one frame. With more input, later frames of F sharp would dilute
    // any C left in the ring and could hide it.
    feed (*detector, renderSine (48000.0, 369.99, 4096 * 4));        // F#4

    const auto c = detector->chroma();
    EXPECT_GT (c[6], 0.95);
    EXPECT_LT (c[0], 0.001);
}

TEST (KeyDetector, AResetRequestIsTakenByTheNextFeed)
{
    auto detector = makeListeningDetector (48000.0);
    feed (*detector, renderSine (48000.0, 440.0, 48000));
    ASSERT_GT (chromaSum (detector->chroma()), 0.0);

    detector->requestReset();
    EXPECT_GT (chromaSum (detector->chroma()), 0.0);   // only the audio thread clears

    // 64 samples are 16 decimated ones, far too few for a frame. The zeros below thus show the
    // reset alone, with no new analysis on top.
    feed (*detector, renderSine (48000.0, 440.0, 64));
    EXPECT_EQ (chromaSum (detector->chroma()), 0.0);
    EXPECT_EQ (detector->tuningOffsetCents(), 0.0);
}

TEST (KeyDetector, SilenceAndAQuietInputAddNothing)
{
    auto detector = makeListeningDetector (44100.0);
    feed (*detector, std::vector<float> (44100 * 2, 0.0f));
    // Both inputs last two seconds, long enough for several frames. The zero below therefore comes
    // from their level, not from a frame that was still waiting for samples.
    feed (*detector, renderSine (44100.0, 440.0, 44100 * 2, 0.0001));   // rms 0.00007

    EXPECT_EQ (chromaSum (detector->chroma()), 0.0);
}

TEST (KeyDetector, ANonFiniteSampleDoesNotSpoilTheSession)
{
    auto detector = makeListeningDetector (48000.0);
    auto signal = renderSine (48000.0, 369.99, 48000 * 2);           // F#4
    // One NaN in a recursive filter or a running sum makes what follows it NaN as well. Both bad
    // samples fall in the first block of 512, so the nearly two seconds after them must still give
    // a usable result.
    signal[100] = std::numeric_limits<float>::quiet_NaN();
    signal[200] = std::numeric_limits<float>::infinity();
    feed (*detector, signal);

    const auto c = detector->chroma();
    EXPECT_GT (c[6], 0.9);
    EXPECT_TRUE (std::isfinite (detector->tuningOffsetCents()));
}

TEST (KeyDetector, ADetectorThatHeardNothingRanksKeysInTheirOwnOrder)
{
    // This detector is neither prepared nor fed, so ranking has to work on the state the
    // constructor leaves.
    KeyDetector detector;
    const auto keys = detector.rankKeys();

    for (int i = 0; i < 24; ++i)
    {
        // With all scores equal, the ranking keeps the index order: 0 to 11 are the major keys
        // from C, 12 to 23 the minor ones. Index 14, for example, is D minor. The probability is
        // an even 1/24 rather than the result of dividing by a zero total.
        EXPECT_EQ (keys[(size_t) i].root, i % 12);
        EXPECT_EQ (keys[(size_t) i].minor, i >= 12);
        EXPECT_EQ (keys[(size_t) i].score, 0.0);
        EXPECT_NEAR (keys[(size_t) i].probability, 1.0 / 24.0, 1e-12);
    }
}

TEST (KeyDetector, FeedingAllocatesNothing)
{
    if (! test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    auto detector = makeListeningDetector (48000.0);
    const auto phrase = renderPhrase (48000.0, 432.0, 57, true);
    auto noise = std::vector<float> (48000);
    juce::Random random (7);

    for (auto& x : noise)
        x = random.nextFloat() - 0.5f;

    // Counting starts here, after the detector, phrase and noise have been built, since their own
    // buffers would be counted too. The reset between the two feeds lies inside the scope, so
    // clearing the session must not allocate either.
    test::AllocationCounter::Scope scope;
    feed (*detector, phrase, 128);
    detector->requestReset();
    feed (*detector, noise, 128);
    EXPECT_EQ (scope.allocations(), 0);
}

//==============================================================================
TEST (KeyDetectorPeaks, FindsLogParabolicPeaksAboveTheFloor)
{
    std::vector<double> mag (64, 0.0);
    // A symmetric peak at 10, a lopsided one at 20, one under 1.5 % at 30,
    // and a plateau at 40 whose left edge is not a peak.
    mag[9] = 0.5;   mag[10] = 1.0;  mag[11] = 0.5;
    mag[19] = 0.2;  mag[20] = 0.64; mag[21] = 0.4;
    mag[29] = 0.001; mag[30] = 0.014; mag[31] = 0.001;
    // The left neighbour is zero and the right one equal, so the parabola through the logarithms
    // puts the top about half a bin up, near 40.5. That is why the check on this peak allows 0.5.
    mag[40] = 0.3;  mag[41] = 0.3;

    SpectralPeak peaks[8];
    const double rate = 8192.0;     // one hertz per bin
    const int n = KeyDetector::findPeaks (mag.data(), 2, 60, rate, peaks, 8);

    ASSERT_EQ (n, 3);
    // Equal neighbours cancel in the interpolation, so the peak stays exactly on its bin.
    EXPECT_DOUBLE_EQ (peaks[0].frequency, 10.0);
    EXPECT_DOUBLE_EQ (peaks[0].amplitude, 1.0);

    const double a = std::log (0.2 + 1e-12), b = std::log (0.4 + 1e-12), c = std::log (0.64 + 1e-12);
    // With left 0.2, centre 0.64 and right 0.4 the offset is 0.5 x -0.693 / -1.633, about 0.212.
    // The peak moves to 20.212, towards the louder neighbour. The 1e-12 inside the logarithms
    // keeps an empty bin from giving minus infinity.
    EXPECT_NEAR (peaks[1].frequency, 20.0 + 0.5 * (a - b) / (a - 2.0 * c + b), 1e-12);
    EXPECT_GT (peaks[1].frequency, 20.0);
    // The reported amplitude is the square root of the bin's value: 0.64 becomes 0.8.
    EXPECT_DOUBLE_EQ (peaks[1].amplitude, 0.8);

    // On a plateau the rising edge wins (>= on the right, > on the left).
    EXPECT_NEAR (peaks[2].frequency, 40.0, 0.5);
}

TEST (KeyDetectorPeaks, AnAllZeroBandHasNoPeaks)
{
    std::vector<double> mag (64, 0.0);
    SpectralPeak peaks[4];
    EXPECT_EQ (KeyDetector::findPeaks (mag.data(), 2, 60, 8192.0, peaks, 4), 0);
}

struct HarmonicCase
{
    double ratio;           // upper partial / lower partial
    double lowerAmplitude;
    bool scaled;
};

class KeyDetectorHarmonics : public ::testing::TestWithParam<HarmonicCase> {};

// The ratio rows bracket the tolerance: 1.1 % above a third harmonic is still damped, 1.3 % above
// or below is not. Ratios 2, 4 and 7 leave the upper partial as it is, even under a strong lower
// one.
TEST_P (KeyDetectorHarmonics, DampsOnlyThirdFifthAndSixthHarmonicsOfAStrongPartial)
{
    const auto c = GetParam();
    SpectralPeak peaks[] { { 200.0, c.lowerAmplitude }, { 200.0 * c.ratio, 0.8 } };
    KeyDetector::suppressHarmonics (peaks, 2);

    EXPECT_DOUBLE_EQ (peaks[0].amplitude, c.lowerAmplitude);
    EXPECT_DOUBLE_EQ (peaks[1].amplitude, c.scaled ? 0.8 * 0.35 : 0.8);
}

INSTANTIATE_TEST_SUITE_P (Ratios, KeyDetectorHarmonics, ::testing::Values (
    HarmonicCase { 3.0, 1.0, true },
    HarmonicCase { 3.0 * 1.011, 1.0, true },
    HarmonicCase { 3.0 * 1.013, 1.0, false },
    HarmonicCase { 3.0 * 0.987, 1.0, false },
    HarmonicCase { 5.0, 1.0, true },
    HarmonicCase { 6.0, 1.0, true },
    HarmonicCase { 2.0, 1.0, false },
    HarmonicCase { 4.0, 1.0, false },
    HarmonicCase { 7.0, 1.0, false },
    HarmonicCase { 3.0, 0.25, true },       // 0.25 > 0.3 x 0.8
    HarmonicCase { 3.0, 0.24, false }));    // not stronger than 0.3 x 0.8

TEST (KeyDetectorHarmonics, EachStrongLowerPartialDampsOnce)
{
    // 600 Hz is 3 x 200 and 2 x 300 (no match) and 6 x 100.
    SpectralPeak peaks[] { { 100.0, 1.0 }, { 200.0, 1.0 }, { 300.0, 1.0 }, { 600.0, 1.0 } };
    // The factors multiply: 600 Hz is damped once for 100 Hz and once for 200 Hz, which leaves
    // 0.35 x 0.35 = 0.1225.
    KeyDetector::suppressHarmonics (peaks, 4);

    EXPECT_DOUBLE_EQ (peaks[2].amplitude, 0.35);            // 3 x 100
    EXPECT_DOUBLE_EQ (peaks[3].amplitude, 0.35 * 0.35);     // 6 x 100, 3 x 200
}

//==============================================================================
TEST (KeyDetector, PitchBinsCountTenthsOfASemitoneAboveC)
{
    // A is nine semitones above C, at ten bins a semitone. The octave drops out, so the bins run
    // from 0 to 119.
    EXPECT_EQ (KeyDetector::pitchBinOf (440.0), 90);
    EXPECT_EQ (KeyDetector::pitchBinOf (261.6256), 0);
    EXPECT_EQ (KeyDetector::pitchBinOf (440.0 * std::pow (2.0, -0.3 / 12.0)), 87);
    EXPECT_EQ (KeyDetector::pitchBinOf (261.6256 * std::pow (2.0, -0.04 / 12.0)), 0);
    // Bins are rounded and then wrapped. 0.04 semitones below C is -0.4 bins, which rounds to 0;
    // 0.06 below is -0.6, which rounds to -1 and wraps round to 119.
    EXPECT_EQ (KeyDetector::pitchBinOf (261.6256 * std::pow (2.0, -0.06 / 12.0)), 119);
}

TEST (KeyDetector, ProfileCorrelationFollowsTheRoot)
{
    KeyDetector::Chroma g {};

    // The profile is written seven steps up, so its tonic weight, k = 0, lands on index 7.
    // Correlating at root 7 undoes the shift and must give a perfect match.
    for (int k = 0; k < 12; ++k)
        g[(size_t) ((k + 7) % 12)] = kkMajor[(size_t) k];   // G major shape

    EXPECT_NEAR (KeyDetector::profileCorrelation (g, kkMajor, 7), 1.0, 1e-12);
    EXPECT_LT (KeyDetector::profileCorrelation (g, kkMajor, 0), 0.8);

    KeyDetector::Chroma flat;
    flat.fill (1.0 / 12.0);
    // A flat or empty chroma has no variance, so the correlation formula would divide zero by
    // zero. Such input has to give exactly 0.
    EXPECT_EQ (KeyDetector::profileCorrelation (flat, kkMajor, 0), 0.0);
    EXPECT_EQ (KeyDetector::profileCorrelation (KeyDetector::Chroma {}, kkMinor, 3), 0.0);
}

TEST (KeyDetector, ProfilesStartWithTheirPublishedValues)
{
    EXPECT_EQ (kkMajor[0], 6.35);
    EXPECT_EQ (kkMajor[2], 3.48);
    EXPECT_EQ (temperleyMinor[2], 0.474);
    EXPECT_EQ (albrechtMajor[2], 0.111);
    EXPECT_EQ (albrechtMinor[2], 0.104);
}

//==============================================================================
struct PercentileCase
{
    std::vector<int32_t> counts;
    double fraction;
    double base;
    double width;
    double expected;
};

class HistogramPercentile : public ::testing::TestWithParam<PercentileCase> {};

TEST_P (HistogramPercentile, ReturnsTheCentreOfTheBinThatReachesTheFraction)
{
    const auto& c = GetParam();
    // The result is base + (bin + 0.5) x width for the first bin where the running count reaches
    // fraction x total. For { 1, 1, 1, 1 } at 0.75 the target is 3, bin 2 reaches it, and 2.5 x 2
    // gives 5.
    EXPECT_DOUBLE_EQ (histogramPercentile (c.counts.data(), (int) c.counts.size(), c.fraction, c.base, c.width), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, HistogramPercentile, ::testing::Values (
    PercentileCase { { 0, 0, 0, 0 }, 0.5, -100.0, 1.0, -100.0 },          // empty: base
    PercentileCase { { 0, 4, 0, 0 }, 0.05, -100.0, 1.0, -98.5 },
    PercentileCase { { 1, 19, 0, 0 }, 0.05, -100.0, 1.0, -99.5 },         // 1 reaches 0.05 x 20
    PercentileCase { { 1, 19, 0, 0 }, 0.051, -100.0, 1.0, -98.5 },
    PercentileCase { { 1, 1, 1, 1 }, 0.75, 0.0, 2.0, 5.0 },
    PercentileCase { { 1, 1, 1, 1 }, 1.5, 0.0, 2.0, 8.0 },                // never reached: n width + base
    PercentileCase { { 0, 0, 5 }, 0.0, 0.0, 2.0, 1.0 }));                 // fraction 0: the first bin

} // namespace
} // namespace skerrow
