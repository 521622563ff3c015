#pragma once

#include <array>
#include <vector>

namespace morvel
{

/** What the kit's smart scan measured of a stretch of a stereo track.
    The initial values are those of a capture in which nothing was measured.
*/
struct TrackAnalysis
{
    static constexpr int numBands = 48;

    /** Mean band powers (linear), band k covering 20 x 1000^(k/48) .. 20 x 1000^((k+1)/48) Hz. */
    std::array<double, numBands> bands {};
    double seconds = 0.0;              ///< length of the capture
    double level = -100.0;             ///< power mean of the active frame levels, dBFS
    double quiet = -100.0;             ///< 10th percentile of the active frame levels, dB
    double median = -100.0;            ///< 50th percentile
    double loud = -100.0;              ///< 95th percentile
    double noise = -100.0;             ///< noise floor estimate, dBFS
    double crest = 12.0;               ///< mean crest factor of the active frames, dB
    double correlation = 1.0;          ///< stereo correlation -1 .. +1
    double width = -60.0;              ///< side-to-mid energy ratio, dB
    double sibilanceLevel = -100.0;    ///< 90th percentile of the sibilance-band block levels, dB
    double sibilanceHz = 6390.0;       ///< centre of the most prominent band between 4.5 and 8 kHz
    bool heard = false;                ///< at least one frame was louder than -70 dB

    /** The lower edge in Hz of band k (k = 48 gives the top edge, 20 kHz). */
    static double bandEdge (int k) noexcept;
};

/** Measures a capture of numSamples stereo samples: frame levels and their
    percentiles, noise floor, crest, stereo correlation and width, the 48-band
    spectrum and the sibilance band. Message thread; allocates its work buffers.
*/
TrackAnalysis analyseTrack (const float* left, const float* right, int numSamples, double sampleRate);

/** The value at index (n - 1) x p (truncated, limited to 0 .. n-1) of the list sorted
    ascending; 0 for an empty list.
*/
double percentileOf (std::vector<double> values, double p);

} // namespace morvel
