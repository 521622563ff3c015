#pragma once

namespace skerrow
{

/** A second-order filter in transposed direct form II.

    The coefficients are already divided by a0. Designing a filter with
    makeLowPass() or makeHighPass() leaves its states untouched, so a running
    filter can be redesigned without a click.
*/
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    /** Filters one sample. */
    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    /** Clears the two states. */
    void reset() noexcept   { z1 = z2 = 0.0; }
};

/** Designs a cookbook low-pass at cutoff f (Hz) and quality q for sample rate fs. */
void makeLowPass (Biquad& filter, double fs, double f, double q) noexcept;

/** Designs a cookbook high-pass at cutoff f (Hz) and quality q for sample rate fs. */
void makeHighPass (Biquad& filter, double fs, double f, double q) noexcept;

} // namespace skerrow
