/*
 * Runs sines through the two filter designs and compares measured gains with expected decibel
 * values, then checks that a redesign changes no filter state. Each parameterised case designs its
 * own filter and hands it by value to the measuring function.
 */
#include <gtest/gtest.h>

#include "dsp/Biquad.h"

#include <cmath>

namespace skerrow
{
namespace
{

// Steady-state gain of a filter for a sine, in dB.
double gainDb (Biquad filter, double fs, double hz)
{
    filter.reset();
    const int settle = (int) fs, measure = (int) fs;
    double inEnergy = 0.0, outEnergy = 0.0;

    // The first second only lets the start-up transient die away. The second one is summed, and at
    // the whole-number probe frequencies used here it holds complete cycles.
    for (int i = 0; i < settle + measure; ++i)
    {
        const double x = std::sin (2.0 * 3.14159265358979323846 * hz * i / fs);
        const double y = filter.process (x);

        if (i >= settle)
        {
            inEnergy += x * x;
            outEnergy += y * y;
        }
    }

    // The factor is 10 and not 20 because these are energies, already squared: half the energy
    // reads as -3.01 dB.
    return 10.0 * std::log10 (outEnergy / inEnergy);
}

struct GainCase
{
    bool highPass;
    double cutoff, q, probe, expectedDb, toleranceDb;
};

std::ostream& operator<< (std::ostream& os, const GainCase& c)
{
    return os << (c.highPass ? "high-pass " : "low-pass ") << c.cutoff << " Hz Q " << c.q << " at " << c.probe << " Hz";
}

class BiquadGain  : public ::testing::TestWithParam<GainCase> {};

TEST_P (BiquadGain, ResponseOfTheCookbookDesign)
{
    const auto c = GetParam();
    const double fs = 48000.0;
    Biquad filter;

    if (c.highPass)
        makeHighPass (filter, fs, c.cutoff, c.q);
    else
        makeLowPass (filter, fs, c.cutoff, c.q);

    EXPECT_NEAR (gainDb (filter, fs, c.probe), c.expectedDb, c.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P (Designs, BiquadGain, ::testing::Values (
    GainCase { false, 1000.0, 0.7071, 50.0, 0.0, 0.01 },        // pass band
    GainCase { false, 1000.0, 0.7071, 1000.0, -3.01, 0.05 },    // -3 dB at the cutoff
    GainCase { false, 1000.0, 0.7071, 4000.0, -24.1, 0.5 },     // 12 dB per octave beyond
    GainCase { false, 1000.0, 2.0, 1000.0, 6.02, 0.05 },        // Q sets the gain at the cutoff
    GainCase { true, 1000.0, 0.7071, 12000.0, 0.0, 0.05 },
    GainCase { true, 1000.0, 0.7071, 1000.0, -3.01, 0.05 },
    GainCase { true, 1000.0, 0.7071, 250.0, -24.1, 0.5 }));

// Redesigning a running filter keeps its states, so it goes on without a jump.
TEST (Biquad, DesigningKeepsTheStates)
{
    Biquad filter;
    makeLowPass (filter, 48000.0, 500.0, 0.7071);

    for (int i = 0; i < 100; ++i)
        filter.process (1.0);

    const double z1 = filter.z1, z2 = filter.z2;
    makeHighPass (filter, 48000.0, 200.0, 0.7071);
    EXPECT_EQ (filter.z1, z1);
    EXPECT_EQ (filter.z2, z2);

    filter.reset();
    EXPECT_EQ (filter.z1, 0.0);
    EXPECT_EQ (filter.z2, 0.0);
}

} // namespace
} // namespace skerrow
