/*
 * Drives the tape model with short stereo signals and checks the result sample by sample against
 * exact values, closed formulas or a plain double-precision reference. Each test makes fresh
 * models and, except where the unprepared state is the subject, calls prepare with the rate before
 * running audio. The buffers are processed in place and in blocks, so the delay, filters and
 * phases have to carry over from one process call to the next. Comparing with ASSERT_EQ means
 * bit-for-bit equality, while the reference match allows a small rounding error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engines/TapeColour.h"

namespace skerrow
{
namespace
{

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n, float value = 0.0f) : left (n, value), right (n, value) {}

    // Output replaces the input in left and right. The default block of 97 divides none of the
    // lengths used here, so a run ends on a short block: 256 samples go through as 97, 97 and 62.
    void run (TapeColour& tape, float noise, float saturation, float wow, float cutoff, int block = 97)
    {
        for (size_t pos = 0; pos < left.size(); pos += (size_t) block)
        {
            const int n = (int) std::min ((size_t) block, left.size() - pos);
            float* channels[] { left.data() + pos, right.data() + pos };
            tape.process (channels, 2, n, noise, saturation, wow, cutoff);
        }
    }
};

/** The model written out plainly in double precision, reading an unbounded
    history instead of a ring. Only the two phases are float radians, as the
    model keeps them (their rounding moves the wow by a measurable amount over
    a second). Noise must be 0 (the reference has no generator).
*/
std::vector<double> referenceTape (const std::vector<float>& x, double rate,
                                   double saturation, double wow, double cutoff)
{
    const double twoPi = 2.0 * 3.14159265358979323846;
    // One-pole coefficient for the clamped cutoff. A cutoff of 150 is treated as 200, which at 48
    // kHz gives t of about 0.026.
    const double t = 1.0 - std::exp (-twoPi * std::clamp (cutoff, 200.0, 20000.0) / rate);
    const double drive = 7.0 * saturation + 1.0;
    const float twoPiF = (float) twoPi;
    float wowPhase = 0.0f, flutterPhase = 0.0f;
    double lowA = 0.0, lowB = 0.0;
    std::vector<double> y (x.size());

    // Reads before the first sample give silence, as an empty ring would. No upper check is
    // needed: with wow up to 1 the delay never falls below 3.8 ms, so k + 1 stays behind n.
    auto at = [&x] (long k) { return k < 0 ? 0.0 : (double) x[(size_t) k]; };

    for (size_t n = 0; n < x.size(); ++n)
    {
        // The phases advance before they are used, so the first sample already sees one step. The
        // step is worked out in float as well, to round as the model does.
        wowPhase += twoPiF * 0.55f / (float) rate;
        flutterPhase += twoPiF * 6.3f / (float) rate;

        if (wowPhase > twoPiF)      wowPhase -= twoPiF;
        if (flutterPhase > twoPiF)  flutterPhase -= twoPiF;

        // Delay in samples: 6 ms, swung by up to 2.2 ms because the two sine weights add up to 1.
        // At 48 kHz with wow 1 that is 288 plus or minus 105.6.
        const double m = 0.006 * rate + 0.0022 * rate * wow * (0.75 * std::sin ((double) wowPhase) + 0.25 * std::sin ((double) flutterPhase));
        const double p = (double) n - m;
        // Floor, not a plain cast, keeps the fraction from 0 to 1 for negative positions: -0.5
        // gives k = -1 and fraction 0.5.
        const auto k = (long) std::floor (p);
        const double r = at (k) + (at (k + 1) - at (k)) * (p - (double) k);
        // Dividing by tanh (drive) keeps full scale at full scale for any drive, and drive is at
        // least 1, so the divisor is never zero. Saturation then blends the shaped and dry
        // signals.
        const double s = std::tanh (drive * r) / std::tanh (drive) * saturation + (1.0 - saturation) * r;
        lowA += (s - lowA) * t;
        lowB += (lowA - lowB) * t;
        y[n] = lowB;
    }

    return y;
}

std::vector<float> testTones (size_t n, double rate)
{
    std::vector<float> x (n);

    for (size_t i = 0; i < n; ++i)
        x[i] = (float) (0.5 * std::sin (2.0 * 3.14159265358979 * 220.0 * (double) i / rate)
                        + 0.3 * std::sin (2.0 * 3.14159265358979 * 1300.0 * (double) i / rate));

    return x;
}

TEST (TapeColour, PrepareSizesTheRingForTheRate)
{
    struct Case { double rate; int size; };

    for (const auto& c : { Case { 44100.0, 2048 }, Case { 48000.0, 2048 }, Case { 96000.0, 4096 }, Case { 25.0, 1 } })
    {
        TapeColour tape;
        tape.prepare (c.rate);
        EXPECT_EQ (tape.getSampleRate(), c.rate);
        EXPECT_EQ (tape.getRingSize(), c.size) << c.rate;
    }
}

// Noise, saturation and wow are all at full, so any processing at all would alter the constant
// input.
TEST (TapeColour, DoesNothingBeforePrepare)
{
    TapeColour tape;
    Stereo s (256, 0.25f);
    s.run (tape, 1.0f, 1.0f, 1.0f, 1000.0f);

    for (size_t i = 0; i < s.left.size(); ++i)
        ASSERT_EQ (s.left[i], 0.25f);
}

// With everything at rest the tape is a 6 ms delay through two one-pole
// low-passes at 20 kHz: unity gain, and the impulse response's centre of mass
// sits at the delay plus the poles' group delay, at whatever rate.
TEST (TapeColour, CleanTapeIsASixMillisecondDelayAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        TapeColour tape;
        tape.prepare (rate);
        Stereo s ((size_t) (0.02 * rate));
        s.left[0] = 1.0f;
        // The right channel carries the mirrored impulse, so a leak between channels or an offset
        // in either breaks the exact negation checked below.
        s.right[0] = -1.0f;
        s.run (tape, 0.0f, 0.0f, 0.0f, 20000.0f);

        double sum = 0.0, moment = 0.0;

        for (size_t i = 0; i < s.left.size(); ++i)
        {
            sum += s.left[i];
            moment += (double) i * s.left[i];
            ASSERT_EQ (s.right[i], -s.left[i]);
        }

        // Each pole's impulse response has its mean at (1 - t) / t samples. At 48 kHz t is about
        // 0.927, so two poles add 0.157 and the centre is expected near 288.157.
        const double t = 1.0 - std::exp (-2.0 * 3.14159265358979 * 20000.0 / rate);
        EXPECT_NEAR (sum, 1.0, 1.0e-4) << rate;
        EXPECT_NEAR (moment / sum, 0.006 * rate + 2.0 * (1.0 - t) / t, 0.02) << rate;
        // Nothing may arrive early. At 44.1 kHz the delay is 264.6 samples, so interpolation first
        // touches sample 264 and sample 262 must still be exactly zero.
        EXPECT_EQ (s.left[(size_t) (0.006 * rate) - 2], 0.0f) << rate;
    }
}

TEST (TapeColour, MatchesTheReferenceModelAt44And48kHz)
{
    struct Case { double rate; float saturation, wow, cutoff; };

    for (const auto& c : { Case { 44100.0, 0.6f, 1.0f, 3000.0f }, Case { 48000.0, 0.6f, 1.0f, 3000.0f },
                           Case { 44100.0, 0.0f, 0.3f, 9000.0f }, Case { 48000.0, 1.0f, 0.0f, 150.0f } })
    {
        // In 0.4 s the flutter passes two and a half cycles, so its phase wrap is exercised; the
        // slower wow covers about a fifth of one.
        const auto n = (size_t) (0.4 * c.rate);
        const auto x = testTones (n, c.rate);
        const auto expected = referenceTape (x, c.rate, c.saturation, c.wow, c.cutoff);

        TapeColour tape;
        tape.prepare (c.rate);
        Stereo s (n);
        s.left = x;
        s.right = x;
        s.run (tape, 0.0f, c.saturation, c.wow, c.cutoff);

        double worst = 0.0;

        for (size_t i = 0; i < n; ++i)
        {
            worst = std::max (worst, std::abs (s.left[i] - expected[i]));
            // Equal inputs without noise must stay equal. This also catches NaN, which is unequal
            // to itself and which std::max above would pass over.
            ASSERT_EQ (s.left[i], s.right[i]);
        }

        EXPECT_LT (worst, 5.0e-5) << c.rate << " sat " << c.saturation << " wow " << c.wow;
    }
}

// The two runs use different block sizes, so the noise must depend on the sample count and not on
// how the audio is cut up. The last check looks at sample 100, before the 288-sample delay has
// passed, so it needs hiss that is added after the delay.
TEST (TapeColour, FreshModelsMakeTheSameHissAndCrackle)
{
    TapeColour a, b;
    a.prepare (48000.0);
    b.prepare (48000.0);

    Stereo sa (48000), sb (48000);
    sa.run (a, 1.0f, 0.0f, 0.0f, 20000.0f);
    sb.run (b, 1.0f, 0.0f, 0.0f, 20000.0f, 64);

    double energy = 0.0;
    int crackles = 0;

    for (size_t i = 0; i < sa.left.size(); ++i)
    {
        ASSERT_EQ (sa.left[i], sb.left[i]);
        ASSERT_EQ (sa.right[i], sb.right[i]);
        energy += (double) sa.left[i] * sa.left[i];

        // Low-passing cannot lift the hiss above its 0.05 peak, so anything over 0.1 belongs to a
        // crackle. Samples are counted, not separate crackles.
        if (std::abs (sa.left[i]) > 0.1f)
            ++crackles;
    }

    // Filtered uniform noise at 0.05 (rms about 0.013), and a crackle in a few
    // hundred samples per second.
    const double rms = std::sqrt (energy / (double) sa.left.size());
    EXPECT_GT (rms, 0.010);
    EXPECT_LT (rms, 0.020);
    EXPECT_GT (crackles, 0);
    EXPECT_LT (crackles, 60);

    // The two channels hiss independently.
    EXPECT_NE (sa.left[100], sa.right[100]);
}

} // namespace
} // namespace skerrow
