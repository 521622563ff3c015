/*
 * Checks the transform against a direct evaluation of its defining sum, in both directions, on
 * reproducible random input, then against a pure tone whose spectrum is known beforehand. The
 * transform works in place, so each comparison runs on its own copy of the signal.
 */
#include <gtest/gtest.h>

#include "dsp/Fft.h"

#include <cmath>
#include <random>

namespace skerrow
{
namespace
{

std::vector<std::complex<double>> randomSignal (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<std::complex<double>> x ((size_t) n);

    for (auto& v : x)
        v = { uniform (random), uniform (random) };

    return x;
}

class FftOrders  : public ::testing::TestWithParam<int> {};

// Forward matches the direct DFT with e^(-i 2 pi k n / N); inverse uses the
// conjugate twiddles; neither scales.
TEST_P (FftOrders, MatchesTheDirectTransformUnscaled)
{
    const int order = GetParam();
    const int n = 1 << order;
    const Fft fft (order);
    ASSERT_EQ (fft.getSize(), n);

    // The order doubles as the seed, so each size gets its own signal and a failure repeats
    // exactly.
    const auto x = randomSignal (n, (unsigned) order);
    auto forward = x;
    fft.perform (forward.data(), false);

    for (int inverse = 0; inverse < 2; ++inverse)
    {
        auto y = x;
        fft.perform (y.data(), inverse != 0);
        const double sign = inverse ? 1.0 : -1.0;

        for (int k = 0; k < n; ++k)
        {
            std::complex<double> expected;

            for (int j = 0; j < n; ++j)
                expected += x[(size_t) j] * std::polar (1.0, sign * 2.0 * 3.14159265358979323846 * j * k / n);

            // The allowed error grows with n, as rounding builds up over n summed terms: about
            // 1e-6 at n = 1024.
            EXPECT_NEAR (std::abs (y[(size_t) k] - expected), 0.0, 1.0e-9 * n) << "bin " << k << (inverse ? " inverse" : " forward");
        }
    }

    // As neither direction scales, forward then inverse returns n times the input, hence the
    // division below.
    fft.perform (forward.data(), true);

    for (int j = 0; j < n; ++j)
        EXPECT_NEAR (std::abs (forward[(size_t) j] / (double) n - x[(size_t) j]), 0.0, 1.0e-12);
}

INSTANTIATE_TEST_SUITE_P (Sizes, FftOrders, ::testing::Values (1, 2, 3, 5, 8, 10));

// The sizes the voice engine uses: a tone lands in its bin, with the full N/2 magnitude.
TEST (Fft, ToneLandsInItsBinAtTheEngineSizes)
{
    for (int order : { 10, 11 })
    {
        const Fft fft (order);
        const int n = fft.getSize();
        std::vector<std::complex<double>> x ((size_t) n);

        // A real cosine is two half-amplitude exponentials, so bins 37 and n - 37 each hold n / 2,
        // which is 512 at order 10. Exactly 37 cycles fit in either size, so nothing leaks into
        // bins 36 and 38.
        for (int j = 0; j < n; ++j)
            x[(size_t) j] = std::cos (2.0 * 3.14159265358979323846 * 37.0 * j / n);

        fft.perform (x.data(), false);

        EXPECT_NEAR (std::abs (x[37]), n / 2.0, 1.0e-8);
        EXPECT_NEAR (std::abs (x[(size_t) (n - 37)]), n / 2.0, 1.0e-8);
        EXPECT_NEAR (std::abs (x[36]) + std::abs (x[38]), 0.0, 1.0e-8);
    }
}

} // namespace
} // namespace skerrow
