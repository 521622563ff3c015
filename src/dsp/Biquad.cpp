#include "Biquad.h"

#include <cmath>

namespace skerrow
{

namespace
{
    struct Design
    {
        double cosW0, alpha, a0;
    };

    Design designFor (double fs, double f, double q) noexcept
    {
        const double w0 = 2.0 * 3.14159265358979323846 * f / fs;
        const double alpha = std::sin (w0) / (2.0 * q);
        return { std::cos (w0), alpha, 1.0 + alpha };
    }
}

void makeLowPass (Biquad& filter, double fs, double f, double q) noexcept
{
    const auto d = designFor (fs, f, q);
    filter.b0 = (1.0 - d.cosW0) / 2.0 / d.a0;
    filter.b1 = (1.0 - d.cosW0) / d.a0;
    filter.b2 = filter.b0;
    filter.a1 = -2.0 * d.cosW0 / d.a0;
    filter.a2 = (1.0 - d.alpha) / d.a0;
}

void makeHighPass (Biquad& filter, double fs, double f, double q) noexcept
{
    const auto d = designFor (fs, f, q);
    filter.b0 = (1.0 + d.cosW0) / 2.0 / d.a0;
    filter.b1 = -(1.0 + d.cosW0) / d.a0;
    filter.b2 = filter.b0;
    filter.a1 = -2.0 * d.cosW0 / d.a0;
    filter.a2 = (1.0 - d.alpha) / d.a0;
}

} // namespace skerrow
