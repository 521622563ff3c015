/*
 * Compares makeSound with reference renders worked out here from each sound's formula, and
 * otherwise checks properties such as repeat period, seed, length, peak and display name. A
 * reference is built in a fixed order: rendered fills a stereo buffer from a lambda, drive and
 * tape follow where they apply, then fadeAndNormalise shapes the edges and sets the peak, and
 * expectClose measures the largest difference. Several lambdas carry phase or filter state from
 * one sample to the next, so they depend on being called in sample order.
 */
#include <gtest/gtest.h>

#include "engines/SoundMaker.h"
#include "engines/TapeColour.h"
#include "support/BufferCompare.h"

#include <cmath>
#include <functional>

using namespace skerrow;
using skerrow::test::identical;

namespace
{

constexpr double sr = 48000.0;
constexpr double twoPi = 6.283185307179586;

// The pitch is passed for each kind, even one that ignores it, and the fixed default seed keeps a
// render repeatable between calls.
SoundMakerParams params (int kind, double pitch = 440.0, double length = 0.5, float bright = 0.5f, uint32_t seed = 1)
{
    SoundMakerParams p;
    p.kind = kind;
    p.pitch = pitch;
    p.length = length;
    p.bright = bright;
    p.seed = seed;
    return p;
}

/** The fades and the normalisation written out from their definition, on a raw render. */
void fadeAndNormalise (juce::AudioBuffer<float>& x, double inSeconds, double outSeconds)
{
    const int n = x.getNumSamples();
    // Each fade is capped at a quarter of the sound, so the two can't overlap. A 2 s pad has 96000
    // samples, so its 0.4 s fade of 19200 stays below the cap of 24000.
    const int in = std::min ((int) (inSeconds * sr), n / 4);
    const int out = std::min ((int) (outSeconds * sr), n / 4);
    float peak = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            double g = 1.0;
            // Sample 0 gets gain 0 and sample `in` full gain. A fade of length 0 never enters its
            // branch, so neither division sees a zero.
            if (i < in)             g *= (double) i / in;
            if (i >= n - out)       g *= 1.0 - (double) (i - (n - out)) / out;
            x.setSample (c, i, (float) (x.getSample (c, i) * g));
            // One peak is taken over both channels, so a single gain keeps the stereo balance. The
            // render must hold some sound, because this peak becomes a divisor.
            peak = std::max (peak, std::abs (x.getSample (c, i)));
        }

    x.applyGain (0.891f / peak);
}

// Calls the lambda exactly once per index, in rising order, and uses that one result for both
// channels. Lambdas that accumulate phase rely on this.
juce::AudioBuffer<float> rendered (int n, const std::function<std::pair<double, double> (int)>& sample)
{
    juce::AudioBuffer<float> x (2, n);

    for (int i = 0; i < n; ++i)
    {
        const auto [l, r] = sample (i);
        x.setSample (0, i, (float) l);
        x.setSample (1, i, (float) r);
    }

    return x;
}

// The size check comes first because the loop reads both buffers with one index. A failed ASSERT
// leaves this helper, not the test that called it.
void expectClose (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, float tolerance)
{
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    float worst = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (actual.getSample (c, i) - expected.getSample (c, i)));

    EXPECT_LT (worst, tolerance);
}

} // namespace

TEST (SoundMaker, BellFollowsItsFormulaWithItsStereoDetune)
{
    const double f = 330.0, b = 0.25;
    auto expected = rendered ((int) (0.5 * sr), [&] (int i)
    {
        const double t = i / sr;
        // Both channels share this modulator, and the detune sits in the carriers alone. With b at
        // 0.25 the depth starts at 2 radians, and the right carrier runs at 330.99 Hz.
        const double m = (1.0 + 4.0 * b) * std::exp (-2.5 * t) * std::sin (twoPi * 3.5 * f * t);
        const double a = std::exp (-1.6 * t);
        return std::pair { 0.8 * a * std::sin (twoPi * f * t + m), 0.8 * a * std::sin (twoPi * 1.003 * f * t + m) };
    });
    fadeAndNormalise (expected, 0.001, 0.08);

    expectClose (makeSound (params (soundBell, f, 0.5, (float) b), sr), expected, 1.0e-4f);
}

TEST (SoundMaker, KickSweepsDownFrom155HzAndIgnoresThePitch)
{
    double phase = 0.0;
    auto expected = rendered ((int) (0.4 * sr), [&] (int i)
    {
        const double t = i / sr;
        // The frequency changes per sample, so it is summed into a phase rather than multiplied by
        // t. The step comes before the sine: sample 0 already stands at 2 pi x 155 / 48000, about
        // 0.020 radians.
        phase += twoPi * (45.0 + 110.0 * std::exp (-28.0 * t)) / sr;
        const double v = 0.95 * std::exp (-4.0 * t) * std::sin (phase);
        return std::pair { v, v };
    });
    fadeAndNormalise (expected, 0.001, 0.01);

    // With no brightness there is no click, so no random value is heard.
    expectClose (makeSound (params (soundKick, 100.0, 0.4, 0.0f), sr), expected, 1.0e-4f);
    EXPECT_TRUE (identical (makeSound (params (soundKick, 100.0, 0.4, 0.7f), sr),
                            makeSound (params (soundKick, 5000.0, 0.4, 0.7f), sr)));
}

TEST (SoundMaker, SnareBodyRingsAt185Hz)
{
    // The body is the one tone under the high-passed noise: the frequency whose
    // decaying sine matches the sound best, whatever the noise's seed.
    for (const uint32_t seed : { 1u, 2u, 77u })
    {
        const auto snare = makeSound (params (soundSnare, 440.0, 0.4, 0.0f, seed), sr);
        double bestHz = 0.0, best = 0.0;

        for (double hz = 120.0; hz <= 260.0; hz += 0.5)
        {
            double re = 0.0, im = 0.0;

            for (int i = 0; i < (int) (0.3 * sr); ++i)
            {
                const double t = i / sr;
                const double envelope = std::exp (-22.0 * t);
                // Correlating with both cosine and sine makes the result independent of the body's
                // starting phase. Weighting by the decay favours the early samples, where the body
                // is strongest.
                re += snare.getSample (0, i) * envelope * std::cos (twoPi * hz * t);
                im += snare.getSample (0, i) * envelope * std::sin (twoPi * hz * t);
            }

            if (re * re + im * im > best)
            {
                best = re * re + im * im;
                bestHz = hz;
            }
        }

        // The tolerance is four steps of the 0.5 Hz search grid, which leaves room for the noise
        // to shift the best match a little.
        EXPECT_NEAR (bestHz, 185.0, 2.0) << seed;
    }
}

TEST (SoundMaker, PadIsFourDetunedSawsThroughOnePoles)
{
    const double f = 220.0, b = 0.4;
    double ph[4] { 0.1, 0.4, 0.7, 0.2 };
    const double detune[4] { 0.989, 0.996, 1.005, 1.012 };
    // One-pole coefficient for a cutoff of 300 + 5000 x 0.4 = 2300 Hz, which gives about 0.26.
    const double c = 1.0 - std::exp (-6.2832 * (300.0 + 5000.0 * b) / sr);
    double l = 0.0, r = 0.0;
    auto expected = rendered ((int) (2.0 * sr), [&] (int)
    {
        // Phases advance before they are read, so the listed start values are never heard
        // themselves. Saws 0 and 2 then feed the left channel, 1 and 3 the right.
        for (int v = 0; v < 4; ++v)
            ph[v] = std::fmod (ph[v] + f * detune[v] / sr, 1.0);

        l += ((2 * ph[0] - 1) + (2 * ph[2] - 1) - l) * c;
        r += ((2 * ph[1] - 1) + (2 * ph[3] - 1) - r) * c;
        return std::pair { 0.35 * l, 0.35 * r };
    });
    fadeAndNormalise (expected, 0.4, 0.08);

    expectClose (makeSound (params (soundPad, f, 2.0, (float) b), sr), expected, 1.0e-4f);
}

TEST (SoundMaker, ToneWithoutBrightnessIsAPureSineAtItsPitch)
{
    const auto x = makeSound (params (soundTone, 500.0, 1.0, 0.0f), sr);
    auto expected = rendered ((int) sr, [] (int i)
    {
        const double v = 0.7 * std::sin (twoPi * 500.0 * i / sr);
        return std::pair { v, v };
    });
    fadeAndNormalise (expected, 0.02, 0.08);

    expectClose (x, expected, 1.0e-4f);
}

TEST (SoundMaker, PluckRepeatsWithTheStringLength)
{
    // 8000 Hz at 48 kHz: a six-sample string, so the sound repeats every six samples, decaying.
    const auto x = makeSound (params (soundPluck, 8000.0, 0.5, 1.0f), sr);
    const auto* s = x.getReadPointer (0);

    // Correlations at one full string length and at half of it. The half-length one must stay low,
    // or a slowly changing signal would pass the first check too.
    double same = 0.0, shifted = 0.0, energy = 0.0;

    for (int i = 1000; i < 2000; ++i)
    {
        same += s[i] * s[i + 6];
        shifted += s[i] * s[i + 3];
        energy += s[i] * s[i];
    }

    EXPECT_GT (same / energy, 0.9);
    EXPECT_LT (shifted / energy, 0.5);
}

TEST (SoundMaker, DriveAndTapeShapeTheSoundAsTheirFormulasSay)
{
    auto p = params (soundBell, 330.0, 0.5, 0.0f);
    p.drive = 0.5f;
    p.tape = 0.6f;

    // A drive of 0.5 gives k = 5. Dividing by tanh (k) below maps an input of 1 back to 1.
    const double k = 1.0 + 8.0 * 0.5;
    auto expected = rendered ((int) (0.5 * sr), [&] (int i)
    {
        const double t = i / sr;
        const double m = std::exp (-2.5 * t) * std::sin (twoPi * 3.5 * 330.0 * t);
        const double a = std::exp (-1.6 * t);
        const double l = (float) (0.8 * a * std::sin (twoPi * 330.0 * t + m));
        const double r = (float) (0.8 * a * std::sin (twoPi * 1.003 * 330.0 * t + m));
        return std::pair { (float) (std::tanh (k * l) / std::tanh (k)), (float) (std::tanh (k * r) / std::tanh (k)) };
    });

    TapeColour tape;
    tape.prepare (sr);
    // The tape runs after the drive and before the fades. At 0.6 its arguments come to 0.24, 0.3,
    // 0.6 and 11000.
    tape.process (expected.getArrayOfWritePointers(), 2, expected.getNumSamples(), 0.4f * 0.6f, 0.5f * 0.6f, 0.6f,
                  20000.0f - 15000.0f * 0.6f);
    fadeAndNormalise (expected, 0.001, 0.08);

    expectClose (makeSound (p, sr), expected, 1.0e-4f);
}

TEST (SoundMaker, TapeHissIsAFreshTapeModelOnSilenceWithItsFixedSeed)
{
    juce::AudioBuffer<float> expected (2, (int) sr);
    expected.clear();
    TapeColour tape;
    tape.prepare (sr);
    tape.process (expected.getArrayOfWritePointers(), 2, expected.getNumSamples(), 1.0f, 0.3f, 0.6f, 3000.0f + 9000.0f * 0.5f);
    // The later normalisation divides by the peak, so this gain has no effect on the final level
    // beyond rounding.
    expected.applyGain (6.0f);
    fadeAndNormalise (expected, 0.001, 0.08);

    expectClose (makeSound (params (soundTapeHiss, 440.0, 1.0, 0.5f, 1), sr), expected, 1.0e-5f);

    // The tape model's generator has its own fixed seed, so the sound's seed does not change the hiss.
    EXPECT_TRUE (identical (makeSound (params (soundTapeHiss, 440.0, 1.0, 0.5f, 1), sr),
                            makeSound (params (soundTapeHiss, 440.0, 1.0, 0.5f, 2), sr)));
}

TEST (SoundMaker, TheSeedChangesOnlyTheKindsThatDrawRandomValues)
{
    struct Case { int kind; float bright; bool seedHeard; };
    const Case cases[] {
        { soundTone, 0.0f, false }, { soundTone, 0.5f, true },
        { soundKick, 0.0f, false }, { soundKick, 0.5f, true },
        { soundSnare, 0.5f, true }, { soundHat, 0.5f, true }, { soundPluck, 0.5f, true },
        { soundBell, 0.5f, false }, { soundPad, 0.5f, false }, { soundTapeHiss, 0.5f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (soundMakerKindName (c.kind) + " bright " + juce::String (c.bright));
        const auto first = makeSound (params (c.kind, 440.0, 0.3, c.bright, 7), sr);

        EXPECT_TRUE (identical (first, makeSound (params (c.kind, 440.0, 0.3, c.bright, 7), sr)));
        // Comparing with seedHeard tests both directions: a kind that draws random values must
        // change, and one that doesn't must stay bit-identical.
        EXPECT_EQ (! identical (first, makeSound (params (c.kind, 440.0, 0.3, c.bright, 8), sr)), c.seedHeard);
    }
}

TEST (SoundMaker, LengthIsLimitedAndEveryKindPeaksAtMinusOneDecibel)
{
    // Requests are held between 0.05 s (2400 samples) and 8 s (384000 samples). A NaN length falls
    // to the lower limit.
    EXPECT_EQ (makeSound (params (soundTone, 440.0, 0.01), sr).getNumSamples(), 2400);
    EXPECT_EQ (makeSound (params (soundTone, 440.0, 20.0), sr).getNumSamples(), 384000);
    EXPECT_EQ (makeSound (params (soundTone, 440.0, 1.0), sr).getNumSamples(), 48000);
    EXPECT_EQ (makeSound (params (soundTone, 440.0, std::nan ("")), sr).getNumSamples(), 2400);

    for (int kind = 0; kind < numSoundMakerKinds; ++kind)
    {
        const auto x = makeSound (params (kind, 440.0, 0.3), sr);
        EXPECT_EQ (x.getNumChannels(), 2);
        // The larger of the two channels is checked, since normalisation uses a common peak and
        // the other channel may be quieter.
        EXPECT_NEAR (std::max (x.getMagnitude (0, 0, x.getNumSamples()), x.getMagnitude (1, 0, x.getNumSamples())),
                     0.891f, 1.0e-6f) << soundMakerKindName (kind);
    }
}

TEST (SoundMaker, DisplayNamesCarryThePitchOfPitchedKinds)
{
    struct Case { int kind; double pitch; const char* name; };
    // Pitches show at most three decimals without trailing zeros, so 261.6256 becomes 261.626 and
    // 369.0 becomes 369. Kinds outside the range still get a name: 42 reads as Tape Hiss and -3 as
    // Tone.
    const Case cases[] {
        { soundKick, 369.0, "Kick" }, { soundTone, 369.0, "Tone 369Hz" }, { soundBell, 261.6256, "Bell 261.626Hz" },
        { soundPad, 110.5, "Pad 110.5Hz" }, { soundPluck, 8000.0, "Pluck 8000Hz" }, { soundTapeHiss, 1.0, "Tape Hiss" },
        { 42, 1.0, "Tape Hiss" }, { -3, 440.0, "Tone 440Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (soundDisplayName (params (c.kind, c.pitch)), juce::String (c.name));
}
