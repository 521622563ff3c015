/*
 * Scores how well twelve pitch-class weights fit a key profile, taking the means in a first pass
 * and the deviations from them in a second.
 */
#include "KeyProfiles.h"

#include <cmath>

namespace skerrow
{

double keyProfileCorrelation (const double* chroma, const std::array<double, 12>& profile, int root) noexcept
{
    // The double remainder also accepts negative roots: -1 reads from index 11.
    auto at = [chroma, root] (int k) { return chroma[((root + k) % 12 + 12) % 12]; };

    double meanX = 0.0, meanY = 0.0, energyX = 0.0;

    for (int k = 0; k < 12; ++k)
    {
        const double x = at (k);
        meanX += x;
        meanY += profile[(size_t) k];
        energyX += x * x;
    }

    meanX /= 12.0;
    meanY /= 12.0;

    double sxy = 0.0, sxx = 0.0, syy = 0.0;

    for (int k = 0; k < 12; ++k)
    {
        const double dx = at (k) - meanX;
        const double dy = profile[(size_t) k] - meanY;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }

    // The limit scales with the chroma's energy, so the result does not depend on its overall
    // level.
    if (sxx <= 1e-12 * energyX || ! (syy > 0.0))
        return 0.0;

    return sxy / std::sqrt (sxx * syy);
}

} // namespace skerrow
