/*
 * Reduces a stereo capture to one TrackAnalysis in two passes over the samples. The first
 * band-passes the whole capture into energies of 2048-sample blocks; the second walks
 * half-overlapping 4096-sample frames, and those at or above -70 dB feed running sums, level lists
 * and band powers. The block energies must be finished first, because the frame loop looks them up
 * by index. Afterwards the sums become means, the lists go through percentileOf, and the averaged
 * bands are searched for the sibilance peak.
 */
#include "TrackAnalysis.h"

#include "dsp/Biquad.h"
#include "dsp/Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace morvel
{

namespace
{
    constexpr int frameSize = 4096;
    constexpr int hop = 2048;
    constexpr int blockSize = 2048;
    constexpr double pi = 3.14159265358979323846;

    // The added 1e-24 keeps log10 finite: digital silence reads as -240 dB.
    double toDb (double power) noexcept    { return 10.0 * std::log10 (power + 1.0e-24); }

    /** The six-neighbour prominence measure of a band power. */
    double bandMeasure (double power) noexcept
    {
        return 20.0 * std::log10 (std::max (1.0e-12, std::sqrt (power + 1.0e-24)));
    }
}

double TrackAnalysis::bandEdge (int k) noexcept
{
    // Edges are evenly spaced in pitch, each about 1.155 times the one below: k = 0 gives 20 Hz, k
    // = 24 about 632 Hz and k = 48 gives 20 kHz.
    return 20.0 * std::pow (1000.0, (double) k / (double) numBands);
}

// Takes the list by value because it sorts it, so the caller's order survives. Ten values with p =
// 0.95 give 9 x 0.95 = 8.55, hence index 8; a non-finite p picks the smallest value.
double percentileOf (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto last = (double) (values.size() - 1);
    const auto at = std::isfinite (p) ? std::clamp (last * p, 0.0, last) : 0.0;
    return values[(size_t) at];
}

TrackAnalysis analyseTrack (const float* left, const float* right, int numSamples, double sampleRate)
{
    TrackAnalysis result;

    // Written as a negated comparison so that a NaN sample rate is refused too.
    if (left == nullptr || right == nullptr || numSamples < frameSize || ! (sampleRate > 0.0))
        return result;

    // Captured samples are finite (the shell counts others as 0); keep it so here.
    const auto sample = [] (const float* data, int i) noexcept
    {
        const auto v = (double) data[i];
        return std::isfinite (v) ? v : 0.0;
    };

    std::vector<double> window ((size_t) frameSize);
    double windowPower = 0.0;

    for (int j = 0; j < frameSize; ++j)
    {
        // A Hann window with period frameSize; the sum of its squares, 1536 here, later scales the
        // band powers.
        window[(size_t) j] = 0.5 - 0.5 * std::cos (2.0 * pi * j / frameSize);
        windowPower += window[(size_t) j] * window[(size_t) j];
    }

    // Sibilance: block energies of a band-pass around 6 kHz.
    std::vector<double> blockEnergy ((size_t) (numSamples / blockSize + 1), 0.0);
    {
        // The centre stays below half the sample rate; the 0.49 limit takes over for rates under
        // about 12.2 kHz.
        const auto fc = std::min (0.49 * sampleRate, 6000.0);
        const auto omega = 2.0 * pi * fc / sampleRate;
        const auto alpha = std::sin (omega) / 1.8;
        const auto a0 = 1.0 + alpha;
        skerrow::Biquad bandPass;
        bandPass.b0 = alpha / a0;
        bandPass.b1 = 0.0;
        bandPass.b2 = -alpha / a0;
        bandPass.a1 = -2.0 * std::cos (omega) / a0;
        bandPass.a2 = (1.0 - alpha) / a0;
        double sum = 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto y = bandPass.process ((sample (left, i) + sample (right, i)) / 2.0);
            sum += y * y;

            // Only full blocks are stored, so a trailing partial block leaves its entry at 0.
            if ((i + 1) % blockSize == 0)
            {
                blockEnergy[(size_t) (i / blockSize)] = sum / blockSize;
                sum = 0.0;
            }
        }
    }

    // 2^12 is 4096, so this order has to change together with frameSize.
    const skerrow::Fft fft (12);
    std::vector<std::complex<double>> spectrum ((size_t) frameSize);
    std::vector<double> allLevels, activeLevels, sibilanceLevels;
    double crestSum = 0.0, sumLR = 0.0, sumLL = 0.0, sumRR = 0.0, sumMid = 0.0, sumSide = 0.0;
    int activeFrames = 0;

    // 10000 samples give three frames, starting at 0, 2048 and 4096; the samples from 8192 on
    // count only towards the length in seconds.
    for (int start = 0; start + frameSize <= numSamples; start += hop)
    {
        double sumSq = 0.0, peak = 0.0;

        for (int j = 0; j < frameSize; ++j)
        {
            const auto m = (sample (left, start + j) + sample (right, start + j)) / 2.0;
            sumSq += m * m;
            peak = std::max (peak, std::abs (m));
            spectrum[(size_t) j] = { m * window[(size_t) j], 0.0 };
        }

        const auto frameDb = toDb (sumSq / frameSize);
        // Stored before the -70 dB gate, because the noise estimate needs the quiet frames as
        // well.
        allLevels.push_back (frameDb);

        if (frameDb < -70.0)
            continue;

        activeLevels.push_back (frameDb);
        crestSum += 20.0 * std::log10 (std::max (1.0e-12, peak)) - frameDb;

        for (int j = 0; j < frameSize; ++j)
        {
            // These sums run over all active frames, so loud passages weigh more in correlation
            // and width than soft ones.
            const auto l = sample (left, start + j), r = sample (right, start + j);
            sumLR += l * r;
            sumLL += l * l;
            sumRR += r * r;
            sumMid += (l + r) / 2.0 * ((l + r) / 2.0);
            sumSide += (l - r) / 2.0 * ((l - r) / 2.0);
        }

        // Picks the block under the frame's second half: start 0 reads block 1, samples 2048 to
        // 4095. This relies on hop and blockSize being equal.
        const auto block = (size_t) (start / blockSize + 1);

        if (block < blockEnergy.size())
            sibilanceLevels.push_back (toDb (blockEnergy[block]));

        fft.perform (spectrum.data(), false);

        for (int b = 1; b < frameSize / 2; ++b)
        {
            const auto f = b * sampleRate / frameSize;

            if (f < 20.0 || f >= 20000.0)
                continue;

            // 1000 Hz gives 48 x ln 50 / ln 1000 = 27.2, so band 27. The upper limit catches
            // rounding at the top edge.
            const auto band = std::min (TrackAnalysis::numBands - 1,
                                        (int) (TrackAnalysis::numBands * std::log (f / 20.0) / std::log (1000.0)));
            // The factor 2 accounts for the mirrored negative frequencies. With an unscaled
            // transform, the division makes the bands add up to roughly the mean square of the
            // frame's in-range content.
            result.bands[(size_t) band] += std::norm (spectrum[(size_t) b]) * 2.0 / (windowPower * frameSize);
        }

        ++activeFrames;
    }

    if (activeFrames == 0)
        return result;

    for (auto& band : result.bands)
        band /= activeFrames;

    double powerSum = 0.0;

    for (auto dB : activeLevels)
        powerSum += std::pow (10.0, dB / 10.0);

    // Averages power, not decibels: frames at -10 and -20 dB give about -12.6 dB, not -15.
    result.level = 10.0 * std::log10 (powerSum / activeFrames);
    result.quiet = percentileOf (activeLevels, 0.10);
    result.median = percentileOf (activeLevels, 0.50);
    result.loud = percentileOf (activeLevels, 0.95);
    // Keeps the noise estimate at least 3 dB below the quiet level, even when the track has no
    // pauses.
    result.noise = std::min (result.quiet - 3.0, percentileOf (allLevels, 0.05));
    result.crest = crestSum / activeFrames;

    const auto root = std::sqrt (sumLL * sumRR);
    // With a channel that is silent or nearly so the quotient means nothing, so it counts as fully
    // correlated.
    result.correlation = root > 1.0e-18 ? sumLR / root : 1.0;
    result.width = 10.0 * std::log10 ((sumSide + 1.0e-24) / (sumMid + 1.0e-24));
    result.sibilanceLevel = sibilanceLevels.empty() ? -100.0 : percentileOf (sibilanceLevels, 0.90);

    double bestProminence = 0.0;
    int bestBand = -1;

    // The range keeps k - 3 and k + 3 inside the 48 bands. The centre test then leaves bands 38 to
    // 41, about 5.1 to 7.8 kHz.
    for (int k = 3; k <= 44; ++k)
    {
        const auto centre = std::sqrt (TrackAnalysis::bandEdge (k) * TrackAnalysis::bandEdge (k + 1));

        if (centre < 4500.0 || centre > 8000.0)
            continue;

        double neighbours = 0.0;

        for (int d = 1; d <= 3; ++d)
            neighbours += bandMeasure (result.bands[(size_t) (k - d)]) + bandMeasure (result.bands[(size_t) (k + d)]);

        // Measured in dB against the mean of three neighbours on each side, so an even spectral
        // tilt cancels out and only a local bump scores.
        const auto prominence = bandMeasure (result.bands[(size_t) k]) - neighbours / 6.0;

        // The first candidate is taken even when its prominence is negative; on a tie the lower
        // band stays.
        if (bestBand < 0 || prominence > bestProminence)
        {
            bestProminence = prominence;
            bestBand = k;
        }
    }

    if (bestBand >= 0)
        result.sibilanceHz = std::sqrt (TrackAnalysis::bandEdge (bestBand) * TrackAnalysis::bandEdge (bestBand + 1));

    result.seconds = numSamples / sampleRate;
    result.heard = true;
    return result;
}

} // namespace morvel
