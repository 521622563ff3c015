#pragma once

#include <algorithm>
#include <cmath>

namespace skerrow::voiceengine
{

/** A linear level in dB; 1e-9 or less counts as -180 dB. */
inline double toDb (double linear) noexcept
{
    return linear > 1.0e-9 ? 20.0 * std::log10 (linear) : -180.0;
}

/** Rounds to the nearest integer; a non-finite value gives 0, a huge one is bounded. */
inline int roundToInt (double x) noexcept
{
    return std::isfinite (x) ? (int) std::lround (std::clamp (x, -1.0e9, 1.0e9)) : 0;
}

} // namespace skerrow::voiceengine
