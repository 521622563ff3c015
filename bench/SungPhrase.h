#pragma once

#include <vector>

namespace skerrow::bench
{

/** A sung phrase for the benchmarks, the same on every call: five notes of a
    harmonic voice through two formant resonators, with short breaths between
    them and a little noise.
*/
std::vector<float> sungPhrase (double sampleRate);

} // namespace skerrow::bench
