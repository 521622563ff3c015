#pragma once

#include <array>

namespace skerrow
{

/** Krumhansl-Kessler probe-tone ratings of the twelve pitch classes in a major key, tonic first. */
constexpr std::array<double, 12> kkMajor { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };

/** Krumhansl-Kessler probe-tone ratings of the twelve pitch classes in a minor key, tonic first. */
constexpr std::array<double, 12> kkMinor { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

/** Temperley's major-key profile from the Kostka-Payne corpus, tonic first. */
constexpr std::array<double, 12> temperleyMajor { 0.748, 0.060, 0.488, 0.082, 0.670, 0.460, 0.096, 0.715, 0.104, 0.366, 0.057, 0.400 };

/** Temperley's minor-key profile from the Kostka-Payne corpus, tonic first. */
constexpr std::array<double, 12> temperleyMinor { 0.712, 0.084, 0.474, 0.618, 0.049, 0.460, 0.105, 0.747, 0.404, 0.067, 0.133, 0.330 };

/** Albrecht-Shanahan major-key profile, tonic first. */
constexpr std::array<double, 12> albrechtMajor { 0.238, 0.006, 0.111, 0.006, 0.137, 0.094, 0.016, 0.214, 0.009, 0.080, 0.008, 0.081 };

/** Albrecht-Shanahan minor-key profile, tonic first. */
constexpr std::array<double, 12> albrechtMinor { 0.220, 0.006, 0.104, 0.123, 0.019, 0.103, 0.012, 0.214, 0.062, 0.022, 0.061, 0.052 };

/** The Pearson correlation of twelve pitch-class weights, read from the given root
    on, with a key profile; 0 when either side has no variance (a flat chroma's
    rounding residue counts as none).
*/
double keyProfileCorrelation (const double* chroma, const std::array<double, 12>& profile, int root) noexcept;

} // namespace skerrow
