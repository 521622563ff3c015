#pragma once

#include <vector>

namespace skerrow::test
{

/** A short tonic-weighted melody in a key, sung as harmonic tones (six partials
    falling as 1/n, 15 ms fades): about 7.7 s of degrees 1 3 5 6 5 4 3 2 1 5 7 8
    5 3 2 1 of the major or natural minor scale from tonicMidi.
*/
std::vector<float> renderSungPhrase (double sampleRate, double a4, int tonicMidi, bool minor, double level = 0.2);

/** A sine of numSamples samples. */
std::vector<float> renderSine (double sampleRate, double frequency, int numSamples, double level = 0.3);

} // namespace skerrow::test
