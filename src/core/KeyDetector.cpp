/*
 * Estimates the musical key of an audio signal from the pitch classes of its spectral peaks.
 * feed() filters and decimates samples into a ring, and analyseFrame() turns the ring into peaks,
 * damps likely harmonics and adds the rest to the atomic accumulators allPeaks and lowPeaks. On
 * the reading side, chroma() measures the tuning, folds those bins into twelve weights and
 * rankKeys() scores them against three major and three minor profiles. prepare() sets the rates
 * and filters and must not overlap with feed(); a running session is restarted through
 * requestReset().
 */
#include "core/KeyDetector.h"

#include "core/KeyProfiles.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{

namespace
{
    constexpr double pi = 3.14159265358979323846;
}

//==============================================================================
KeyDetector::KeyDetector()
{
    // A Hann window, which fades the frame's ends to keep a strong tone from leaking across
    // distant bins. Dividing by frameSize, not frameSize - 1, makes it periodic over the transform
    // length.
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * i / frameSize);

    prepare (48000.0);
}

void KeyDetector::prepare (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        sampleRate = 48000.0;

    // Rounding down keeps the decimated rate at 11025 Hz or more for device rates from 11025 Hz
    // up: 48000 gives a factor of 4 and 12000 Hz, 44100 gives 4 and 11025 Hz. Lower rates are not
    // decimated.
    decimation = std::max (1, (int) std::floor (sampleRate / 11025.0));
    decimatedRate = sampleRate / decimation;

    // The cutoff is 0.42 of the decimated rate, 5040 Hz at 48000, which lies below the 6000 Hz
    // where aliasing begins. The outer limit keeps it under half the device rate when that rate is
    // tiny.
    const double cutoff = std::min (0.49 * sampleRate, std::max (5.0, 0.42 * sampleRate / decimation));
    makeLowPass (antiAlias1, sampleRate, cutoff, 0.7071);
    makeLowPass (antiAlias2, sampleRate, cutoff, 0.7071);

    startSession();
}

void KeyDetector::reset() noexcept
{
    for (auto& a : allPeaks)
        a.store (0.0);

    for (auto& a : lowPeaks)
        a.store (0.0);
}

void KeyDetector::startSession() noexcept
{
    // Without clearing the ring, the first frame of a new session would still
    // hold 4096 samples of the previous one.
    antiAlias1.reset();
    antiAlias2.reset();
    ring.fill (0.0);
    writeIndex = 0;
    hopCounter = 0;
    decimationPhase = 0;
    filled = 0;
    reset();
}

void KeyDetector::setListening (double weight, double bandLowHz, double bandHighHz) noexcept
{
    // The three values are stored one after another, so a frame analysed in between can see a mix.
    // The band affects frames still to come; the weight is applied when chroma() reads, so it also
    // changes results already gathered.
    lowRegisterWeight.store (weight);
    bandLow.store (bandLowHz);
    bandHigh.store (bandHighHz);
}

//==============================================================================
void KeyDetector::feed (const float* samples, int numSamples) noexcept
{
    // exchange() takes the request and clears it in one step, so one request starts one session.
    // It comes before the null check and is therefore honoured even without samples.
    if (resetRequest.exchange (0) != 0)
        startSession();

    if (samples == nullptr)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // One non-finite sample would leave the filters NaN for the rest of the session.
        const float in = samples[i];
        const double y = antiAlias2.process (antiAlias1.process (std::isfinite (in) ? (double) in : 0.0));

        // The filters must see each input sample; just the storing is thinned out, to one sample
        // in every "decimation".
        if (++decimationPhase < decimation)
            continue;

        decimationPhase = 0;
        ring[(size_t) writeIndex] = y;
        // The mask wraps the index from 8191 to 0 and relies on frameSize being a power of two.
        writeIndex = (writeIndex + 1) & (frameSize - 1);
        filled = std::min (filled + 1, frameSize);   // only compared with 4095; never overflows
        ++hopCounter;

        // The first frame comes at 4096 stored samples, with the older half of the ring still
        // zero, and later ones follow every 2048. At 12000 Hz that is about 0.34 s, then every
        // 0.17 s.
        if (hopCounter > hopSize - 1 && filled > minimumFill - 1)
        {
            hopCounter = 0;
            analyseFrame();
        }
    }
}

void KeyDetector::analyseFrame() noexcept
{
    double sumSquares = 0.0;

    for (int i = 0; i < frameSize; ++i)
    {
        // After the last write, writeIndex points at the oldest sample, so reading from there puts
        // the frame in time order under the window.
        const double x = ring[(size_t) ((writeIndex + i) & (frameSize - 1))];
        sumSquares += x * x;
        transform[(size_t) i] = { x * window[(size_t) i], 0.0 };
    }

    const double rms = std::sqrt (sumSquares / frameSize);

    // Frames below about -80 dB of full scale add nothing, so silence and faint noise do not blur
    // the accumulators.
    if (! std::isfinite (rms) || rms < 0.0001)
        return;

    fft.perform (transform.data(), false);

    // Clamped before truncating, so that no band value can make an out-of-range bin.
    auto binOf = [this] (double hz)
    {
        // At 12000 Hz, 80 Hz gives 54.6 and thus bin 54. The upper limit of 4093 leaves room for
        // the two neighbours that findPeaks() reads above the band.
        const double k = frameSize * hz / decimatedRate;
        return std::isfinite (k) ? (int) std::clamp (k, 0.0, frameSize / 2.0 - 3.0) : 0;
    };

    // Bin 2 is the lowest start because the peak test looks two bins down.
    const int kLow = std::max (binOf (bandLow.load()), 2);
    const int kHigh = binOf (bandHigh.load());

    if (kHigh < kLow)
        return;

    for (int k = kLow - 2; k <= kHigh + 2; ++k)
        magnitudes[(size_t) k] = std::abs (transform[(size_t) k]);

    const int numPeaks = findPeaks (magnitudes.data(), kLow, kHigh, decimatedRate, peakList.data(), maxPeaks);
    suppressHarmonics (peakList.data(), numPeaks);

    std::array<double, numPitchBins> all {}, low {};
    double total = 0.0;

    for (int i = 0; i < numPeaks; ++i)
    {
        const auto& p = peakList[(size_t) i];
        const int bin = pitchBinOf (p.frequency);
        all[(size_t) bin] += p.amplitude;

        if (p.frequency < 220.0)
            low[(size_t) bin] += p.amplitude;

        total += p.amplitude;
    }

    if (! (total > 0.0))
        return;

    for (size_t i = 0; i < (size_t) numPitchBins; ++i)
    {
        // Dividing by the frame's total gives each counted frame the same weight, loud or quiet.
        // Load and store are separate steps, not one atomic addition, so this relies on a single
        // writing thread.
        allPeaks[i].store (allPeaks[i].load() + all[i] / total);
        lowPeaks[i].store (lowPeaks[i].load() + low[i] / total);
    }
}

//==============================================================================
int KeyDetector::findPeaks (const double* mag, int kLow, int kHigh, double rate,
                            SpectralPeak* peaks, int capacity) noexcept
{
    double largest = 0.0;

    for (int k = kLow; k <= kHigh; ++k)
        largest = std::max (largest, mag[k]);

    if (! (largest > 0.0))
        return 0;

    int count = 0;

    for (int k = kLow; k <= kHigh && count < capacity; ++k)
    {
        const double m = mag[k];

        // Strict on the left and inclusive on the right, so two equal neighbouring bins yield one
        // peak, the lower. Peaks under 1.5 % of the largest, about -36 dB, are ignored.
        if (! (m >= 0.015 * largest && m > mag[k - 1] && m >= mag[k + 1] && m > mag[k - 2] && m >= mag[k + 2]))
            continue;

        // Parabola through the log magnitudes: the sub-bin position of the peak.
        const double a = std::log (mag[k - 1] + 1e-12);
        const double b = std::log (mag[k + 1] + 1e-12);
        const double c = std::log (m + 1e-12);
        const double denominator = a - 2.0 * c + b;
        // The shift leans towards the higher neighbour: logs of 1, 2 and 1.5 give 0.5 * -0.5 /
        // -1.5, or 0.17 of a bin upwards.
        const double delta = denominator != 0.0 ? std::clamp (0.5 * (a - b) / denominator, -0.5, 0.5) : 0.0;

        // The square root narrows the gap between strong and weak peaks: a quarter of the largest
        // magnitude counts as 0.5.
        peaks[count++] = { (k + delta) * rate / frameSize, std::sqrt (m / largest) };
    }

    return count;
}

void KeyDetector::suppressHarmonics (SpectralPeak* peaks, int numPeaks) noexcept
{
    // Multiples 2 and 4 are left out because octaves share the pitch class of the lower tone.
    constexpr double harmonics[] = { 3.0, 5.0, 6.0 };

    for (int i = 1; i < numPeaks; ++i)
    {
        auto& p = peaks[i];

        for (int j = 0; j < i; ++j)
        {
            const auto& q = peaks[j];

            // A peak above P / 2.9 cannot be within 1.2 % of P / 3 or lower:
            // stopping there skips nothing that could match.
            if (q.frequency >= p.frequency || q.frequency * 2.9 > p.frequency)
                break;

            for (auto h : harmonics)
            {
                // With peaks at 110 and 330 Hz, 330 / (3 * 110) is 1, so the upper one is cut to
                // 35 %. The tolerance is about 20 cents. The break leaves just the multiples, so
                // another lower peak can damp the same one again. Amplitudes of lower peaks are
                // compared after their own damping.
                if (std::abs (p.frequency / (h * q.frequency) - 1.0) < 0.012 && q.amplitude > 0.3 * p.amplitude)
                {
                    p.amplitude *= 0.35;
                    break;
                }
            }
        }
    }
}

int KeyDetector::pitchBinOf (double frequencyHz) noexcept
{
    if (! (frequencyHz > 0.0) || ! std::isfinite (frequencyHz))
        return 0;

    // 440 Hz gives 690, which is 90 modulo 120: A, nine semitones above C. Frequencies below about
    // 8 Hz give a negative remainder, which is moved back into range.
    const long bin = std::lround ((12.0 * std::log2 (frequencyHz / 440.0) + 69.0) * 10.0) % numPitchBins;
    return (int) (bin < 0 ? bin + numPitchBins : bin);
}

//==============================================================================
double KeyDetector::tuningOffsetCents() const noexcept
{
    double s = 0.0, t = 0.0;

    for (int i = 0; i < numPitchBins; ++i)
    {
        const double v = allPeaks[(size_t) i].load();
        // The ten bins of a semitone are spread round a circle, so that averaging works across the
        // semitone's edge: bins 1 and 9 stand for +10 and -10 cents and average to 0, not to 50.
        const double angle = 2.0 * pi * (i % 10) / 10.0;
        s += v * std::cos (angle);
        t += v * std::sin (angle);
    }

    if (s == 0.0 && t == 0.0)
        return 0.0;

    return std::atan2 (t, s) / (2.0 * pi) * 100.0;
}

void KeyDetector::foldPitchBins (const PitchBins& accumulators, double offsetSemitones, Chroma& out) noexcept
{
    out.fill (0.0);

    for (int i = 0; i < numPitchBins; ++i)
    {
        const double a = i / 10.0 - offsetSemitones;
        const double c = std::round (a);
        // Weight falls from 1 at the semitone's centre to 0 halfway to the next. With no offset,
        // bin 93 lies at 9.3 and gives about 35 % to A, the rest to nothing; with an offset of 0.3
        // it counts in full.
        const double w = std::cos (pi * std::abs (a - c));
        // Rounding can give -1 or 12 at the ends, which wrap to B and C.
        const int pitchClass = (((int) c % 12) + 12) % 12;
        out[(size_t) pitchClass] += w * w * accumulators[(size_t) i].load();
    }
}

void KeyDetector::normaliseChroma (Chroma& chroma) noexcept
{
    double sum = 0.0;

    for (auto v : chroma)
        sum += v;

    if (sum > 0.0)
        for (auto& v : chroma)
            v /= sum;
}

KeyDetector::Chroma KeyDetector::chroma() const noexcept
{
    const double offset = tuningOffsetCents() / 100.0;

    Chroma all, low;
    foldPitchBins (allPeaks, offset, all);
    foldPitchBins (lowPeaks, offset, low);
    normaliseChroma (all);
    normaliseChroma (low);

    const double weight = lowRegisterWeight.load();

    // Both chromas sum to 1 here, so a weight of 0.1 adds the register below 220 Hz at a tenth of
    // the whole's strength, however few peaks it held.
    for (size_t k = 0; k < 12; ++k)
        all[k] += weight * low[k];

    normaliseChroma (all);
    return all;
}

double KeyDetector::profileCorrelation (const Chroma& chroma, const Profile& profile, int root) noexcept
{
    return keyProfileCorrelation (chroma.data(), profile, root);
}

std::array<KeyCandidate, 24> KeyDetector::rankKeys() const noexcept
{
    static constexpr const Profile* majors[] = { &kkMajor, &temperleyMajor, &albrechtMajor };
    static constexpr const Profile* minors[] = { &kkMinor, &temperleyMinor, &albrechtMinor };

    const auto c = chroma();
    std::array<KeyCandidate, 24> keys;

    for (int i = 0; i < 24; ++i)
    {
        auto& key = keys[(size_t) i];
        key.root = i % 12;
        key.minor = i >= 12;

        double sum = 0.0;

        for (int p = 0; p < 3; ++p)
            sum += profileCorrelation (c, key.minor ? *minors[p] : *majors[p], key.root);

        key.score = sum / 3.0;
    }

    double highest = -2.0;

    for (const auto& key : keys)
        highest = std::max (highest, key.score);

    double total = 0.0;

    for (auto& key : keys)
    {
        // Subtracting the highest score makes the largest term 1, so the total cannot be 0. A key
        // 0.03 behind the leader gets about 37 % of its probability; equal scores give 1/24 each.
        key.probability = std::exp ((key.score - highest) / 0.03);
        total += key.probability;
    }

    for (auto& key : keys)
        key.probability /= total;

    // Stable, so that equal scores (a detector that heard nothing) always give C major.
    std::stable_sort (keys.begin(), keys.end(),
                      [] (const KeyCandidate& a, const KeyCandidate& b) { return a.score > b.score; });
    return keys;
}

//==============================================================================
double histogramPercentile (const int32_t* counts, int n, double fraction, double base, double width) noexcept
{
    if (counts == nullptr || n <= 0)
        return base;

    double total = 0.0;

    for (int i = 0; i < n; ++i)
        total += counts[i];

    if (! (total > 0.0))
        return base;

    double running = 0.0;

    for (int i = 0; i < n; ++i)
    {
        running += counts[i];

        // Counts 1, 2, 1 with fraction 0.5 need a running count of 2, reached in bin 1; with base
        // 0 and width 10 the result is 15. A fraction of 0 gives the first bin's centre even if
        // that bin is empty.
        if (total * fraction <= running)
            return (i + 0.5) * width + base;
    }

    return n * width + base;
}

} // namespace skerrow
