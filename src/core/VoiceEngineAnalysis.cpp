/*
 * Analyses the newest decimated samples in the ring for pitch and for the two lowest formants, and
 * turns formants into pad and vowel values and chroma into a running key. The pitch and formant
 * estimators copy their frames out of the ring, ending at ringWrite, into member buffers, so they
 * cannot run concurrently on one engine. Formants come back as raw values, while the vowel code
 * reads smoothedF1 and smoothedF2, which have to be up to date when it runs. Pitch and formant
 * estimates can fail on quiet or unclear input; results for display go out through atomics.
 */
#include "VoiceEngine.h"

#include "core/KeyProfiles.h"
#include "core/VoiceEngineHelpers.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{

using voiceengine::roundToInt;

namespace
{
    /** Where hz lies between low and high on a log scale, 0..1. */
    double padCoordinate (double hz, double low, double high) noexcept
    {
        // The floor keeps the logarithm finite when hz is 0. Equal frequency ratios give equal
        // distances: between 700 and 2600, about 1349 Hz, the geometric mean, lands on 0.5.
        return std::clamp ((std::log (std::max (hz, 1.0e-9)) - std::log (low)) / (std::log (high) - std::log (low)), 0.0, 1.0);
    }
}

//==============================================================================
double VoiceEngine::estimatePitch (double& confidence) noexcept
{
    // Confidence is cleared first so that every early return of 0 Hz, meaning no pitch, carries
    // confidence 0. The estimate is the lag of a peak in the normalised autocorrelation, refined
    // below one sample.
    confidence = 0.0;

    // The shorter window responds faster but halves the largest usable lag: at 24000 Hz, 512
    // samples stop at lag 256, about 94 Hz, while 1024 samples reach lag 480, which is 50 Hz.
    const int w = response ? 512 : 1024;
    const Fft& fft = response ? fft512 : fft1024;
    double* x = pitchFrame.data();

    double energy = 0.0;
    const int start = (ringWrite - w) & (ringSize - 1);

    for (int k = 0; k < w; ++k)
    {
        const double v = ring[(size_t) ((start + k) & (ringSize - 1))];
        x[k] = v;
        energy += v * v;
    }

    if (energy < 1.0e-10)
        return 0.0;

    // The zero-padded 2W-point autocorrelation through W-point transforms: the
    // real frame is packed as W complex values, its spectrum untangled into the
    // power spectrum, and that packed again for the inverse.
    auto* z = reinterpret_cast<double*> (transform.data());
    const auto* tw = reinterpret_cast<const double*> ((response ? splitTwiddles1024 : splitTwiddles2048).data());

    for (int k = 0; k < w; ++k)
        z[k] = x[k];

    // The zero half keeps the autocorrelation linear; without it the end of the frame would wrap
    // round and correlate with its start.
    std::fill (z + w, z + 2 * w, 0.0);
    fft.perform (transform.data(), false);

    for (int k = 0; k <= w / 2; ++k)
    {
        const int m = (w - k) & (w - 1);

        // Bins k and k + W of the full transform from Z[k] and Z[W - k]; then
        // the same for the mirror bin.
        auto power = [&] (int bin, const double* zk, const double* zm, double& lower, double& upper)
        {
            const double er = 0.5 * (zk[0] + zm[0]), ei = 0.5 * (zk[1] - zm[1]);
            const double orr = 0.5 * (zk[1] + zm[1]), oi = -0.5 * (zk[0] - zm[0]);
            const double wr = tw[2 * bin], wi = tw[2 * bin + 1];
            const double tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
            lower = (er + tr) * (er + tr) + (ei + ti) * (ei + ti);
            upper = (er - tr) * (er - tr) + (ei - ti) * (ei - ti);
        };

        auto pack = [&] (int bin, double lower, double upper, double* out)
        {
            // E = (P[k] + P[k + W]) / 2 and O = (P[k] - P[k + W]) conj(W^k) / 2; Y = E + i O.
            const double e = 0.5 * (lower + upper), d = 0.5 * (lower - upper);
            const double wr = tw[2 * bin], wi = tw[2 * bin + 1];
            const double orr = d * wr, oi = -d * wi;
            out[0] = e - oi;
            out[1] = orr;
        };

        // Both bins are copied before either is written, because the result replaces the spectrum
        // in place and each output needs the old values of both. Bins 0 and w / 2 are their own
        // mirrors and are packed once.
        double zk[2] { z[2 * k], z[2 * k + 1] }, zm[2] { z[2 * m], z[2 * m + 1] };
        double lowerK = 0.0, upperK = 0.0;
        power (k, zk, zm, lowerK, upperK);

        if (m != k)
        {
            double lowerM = 0.0, upperM = 0.0;
            power (m, zm, zk, lowerM, upperM);
            pack (m, lowerM, upperM, z + 2 * m);
        }

        pack (k, lowerK, upperK, z + 2 * k);
    }

    fft.perform (transform.data(), true);

    // r[2n] and r[2n + 1] are the real and imaginary parts of the inverse, over W.
    auto autocorrelation = [z, w] (int lag) { return z[lag] / w; };

    const int maxLag = std::min ((int) (decimatedRate / 50.0), w / 2);
    const int minLag = std::max ((int) (decimatedRate / 1500.0), 2);
    double* nd = nsdf.data();

    double m = 2.0 * energy;
    nd[0] = m > 1.0e-12 ? 2.0 * autocorrelation (0) / m : 0.0;

    for (int tau = 1; tau <= maxLag; ++tau)
    {
        // m holds the energy of the two overlapping stretches at this lag. Dropping one sample
        // from each end per step avoids summing it anew, and dividing by it keeps long lags, which
        // overlap less, comparable with short ones.
        m -= x[tau - 1] * x[tau - 1] + x[w - tau] * x[w - tau];
        nd[tau] = m > 1.0e-12 ? 2.0 * autocorrelation (tau) / m : 0.0;
    }

    // The lobe around lag 0 is skipped from lag 1, so a short period's own peak
    // (at or just above the smallest lag) is not mistaken for part of it.
    int tau = 1;

    while (tau < maxLag && nd[tau] > 0.0)
        ++tau;

    // The curve never fell to zero or below before the largest lag, so there is no separate period
    // peak to find.
    if (tau >= maxLag)
        return 0.0;

    std::array<int, maxPeaks> peaks {};
    int numPeaks = 0;
    double highest = 0.0;
    int runLag = -1;

    auto recordRun = [&]
    {
        // Each positive run contributes just its highest point, and one that peaks below minLag
        // counts neither as a candidate nor towards highest.
        if (runLag >= minLag && numPeaks < maxPeaks)
        {
            peaks[(size_t) numPeaks++] = runLag;
            highest = std::max (highest, nd[runLag]);
        }

        runLag = -1;
    };

    for (; tau <= maxLag; ++tau)
    {
        if (nd[tau] > 0.0)
        {
            if (runLag < 0 || nd[tau] > nd[runLag])
                runLag = tau;
        }
        else if (runLag >= 0)
        {
            recordRun();
        }
    }

    // A run still rising at the largest lag is a period the window cannot hold:
    // its top is only the window's edge, so it is no pitch. A run that has
    // turned down inside the window keeps its peak.
    if (runLag >= 0 && runLag < maxLag)
        recordRun();

    if (numPeaks == 0 || highest < 0.3)
        return 0.0;

    // The first peak close to the highest wins, since multiples of the period peak about as
    // strongly. With 0.85 at lag 100 and 0.90 at lag 200 the threshold is 0.792, so lag 100 is
    // taken: 240 Hz rather than 120 at a rate of 24000.
    int lag = peaks[0];

    for (int p = 0; p < numPeaks; ++p)
    {
        if (nd[peaks[(size_t) p]] >= 0.88 * highest)
        {
            lag = peaks[(size_t) p];
            break;
        }
    }

    // Guards against a jump up an octave from the last voiced note. After note 57 (220 Hz) the
    // expected lag at 24000 Hz is about 109; a found lag of 55 doubles to 110, within 6 percent,
    // and is accepted if its peak is nearly as high.
    if (lastVoicedNote >= 0.0)
    {
        const double expected = decimatedRate / (440.0 * std::pow (2.0, (lastVoicedNote - 69.0) / 12.0));
        const int doubled = 2 * lag;

        if (doubled < maxLag && std::abs (doubled - expected) < 0.06 * expected && nd[doubled] > 0.93 * nd[lag])
            lag = doubled;
    }

    double refined = lag;

    // Fits a parabola through the peak and its neighbours; nd is filled only up to maxLag, hence
    // the bound. Values 0.90, 0.95, 0.92 around lag 100 give 100.125.
    if (lag > 0 && lag < maxLag)
    {
        const double denominator = nd[lag - 1] - 2.0 * nd[lag] + nd[lag + 1];

        if (std::abs (denominator) > 1.0e-12)
            refined = lag + 0.5 * (nd[lag - 1] - nd[lag + 1]) / denominator;
    }

    confidence = nd[lag];
    return refined > 0.0 ? decimatedRate / refined : 0.0;
}

//==============================================================================
bool VoiceEngine::analyseFormants (double& f1Out, double& f2Out) noexcept
{
    double* y = formantFrame.data();
    const int start = (ringWrite - formantFrameLength) & (ringSize - 1);
    double previous = 0.0;

    for (int k = 0; k < formantFrameLength; ++k)
    {
        const double v = ring[(size_t) ((start + k) & (ringSize - 1))];
        // Pre-emphasis lifts the high frequencies so that the upper formant is not buried under
        // the spectral tilt of the voice.
        y[k] = (v - 0.94 * previous) * hann[(size_t) k];
        previous = v;
    }

    std::array<double, formantOrder + 1> r {};

    for (int i = 0; i <= formantOrder; ++i)
    {
        double sum = 0.0;

        for (int k = i; k < formantFrameLength; ++k)
            sum += y[k] * y[k - i];

        r[(size_t) i] = sum;
    }

    if (r[0] < 1.0e-10)
        return false;

    // Slightly raising the zero lag acts like a faint noise floor and keeps the recursion below
    // well conditioned.
    r[0] *= 1.0001;

    std::array<double, formantOrder + 1> a {}, old {};
    a[0] = 1.0;
    double error = r[0];

    // Levinson-Durbin recursion: each pass extends the linear predictor by one coefficient. It
    // reads the coefficients from the copy in old, because a[l] and a[j - l] depend on each
    // other's previous values.
    for (int j = 1; j <= formantOrder; ++j)
    {
        double acc = r[(size_t) j];

        for (int l = 1; l < j; ++l)
            acc += a[(size_t) l] * r[(size_t) (j - l)];

        const double k = -acc / error;
        old = a;

        for (int l = 1; l < j; ++l)
            a[(size_t) l] += k * old[(size_t) (j - l)];

        a[(size_t) j] = k;
        error *= 1.0 - k * k;

        // The error is the divisor of the next pass and must stay positive, so a degenerate frame
        // is given up here.
        if (error <= 0.0)
            return false;
    }

    if (numScanPoints == 0)
        return false;

    double envOlder = 0.0, envOld = 0.0;
    int formant1 = -1, formant2 = -1;

    for (int p = 0; p < numScanPoints; ++p)
    {
        const double* c = scanCos.data() + p * (formantOrder + 1);
        const double* s = scanSin.data() + p * (formantOrder + 1);
        double re = 0.0, im = 0.0;

        for (int l = 0; l <= formantOrder; ++l)
        {
            re += a[(size_t) l] * c[l];
            im -= a[(size_t) l] * s[l];
        }

        // The envelope is the reciprocal of the predictor's magnitude at this frequency, floored
        // so that a zero cannot divide.
        const double env = 1.0 / std::max (std::sqrt (re * re + im * im), 1.0e-9);
        const int f = 150 + 20 * p;

        // The peak is recognised one point late, hence f - 20. The strict rise and non-strict fall
        // count a flat top once, at its first point.
        if (f > 190 && envOld > envOlder && envOld >= env)
        {
            const int peak = f - 20;

            if (formant1 < 0)
            {
                if (peak >= 200 && peak <= 1000)
                    formant1 = peak;
            }
            else if (peak >= formant1 + 150 && peak >= 600 && peak <= 3000)
            {
                formant2 = peak;
                break;
            }
        }

        envOlder = envOld;
        envOld = env;
    }

    if (formant1 < 0 || formant2 < 0)
        return false;

    f1Out = formant1;
    f2Out = formant2;
    return true;
}

// Places the smoothed formants on the pad, F2 across and F1 up, and weights each vowel by its
// closeness to that point. Pad and weights are published even with vowelOn off; only the
// controllers stop.
void VoiceEngine::updateVowelControllers (int offset, MidiEventQueue& queue) noexcept
{
    const double x = padCoordinate (smoothedF2, 700.0, 2600.0);
    const double y = padCoordinate (smoothedF1, 250.0, 900.0);
    padX.store ((float) x);
    padY.store ((float) y);

    std::array<double, 5> weights {};
    double sum = 0.0;

    for (int v = 0; v < 5; ++v)
    {
        const double dx = x - padCoordinate (calibratedFormant (true, v), 700.0, 2600.0);
        const double dy = y - padCoordinate (calibratedFormant (false, v), 250.0, 900.0);
        weights[(size_t) v] = std::exp (-(dx * dx + dy * dy) / 0.0512);
        sum += weights[(size_t) v];
    }

    for (int v = 0; v < 5; ++v)
    {
        // Far from all five vowels the sum can practically vanish, so the weights fall back to
        // equal shares instead of dividing by almost nothing.
        weights[(size_t) v] = sum > 1.0e-9 ? weights[(size_t) v] / sum : 0.2;
        vowelWeights[(size_t) v].store ((float) weights[(size_t) v]);
    }

    if (! vowelOn)
        return;

    const int cx = roundToInt (127.0 * x);
    const int cy = roundToInt (127.0 * y);

    if (ccX >= 0 && cx != sentControllers[padXController].value)
        sendController (padXController, offset, queue, cx);

    if (ccY >= 0 && cy != sentControllers[padYController].value)
        sendController (padYController, offset, queue, cy);

    if (ccVowel >= 0)
    {
        for (int v = 0; v < 5; ++v)
        {
            const int c = roundToInt (127.0 * weights[(size_t) v]);

            // A one-step change is held back to thin out the traffic: after 64, 65 is not sent but
            // 66 is. Comparing with the last value sent lets a slow drift through in the end.
            if (std::abs (c - sentControllers[(size_t) (firstVowelController + v)].value) > 1)
                sendController (firstVowelController + v, offset, queue, c);
        }
    }
}

//==============================================================================
double VoiceEngine::pearsonCorrelation12 (const double* values, const std::array<double, 12>& profile, int root) noexcept
{
    return keyProfileCorrelation (values, profile, root);
}

void VoiceEngine::updateRunningKey() noexcept
{
    double sum = 0.0;

    for (auto c : chroma)
        sum += c;

    if (sum < 0.5)
    {
        // Too little chroma means no key. The mode and confidence keep their old values, so they
        // mean something only while keyRoot is not -1.
        keyRoot.store (-1);
        return;
    }

    // Correlations never go below -1, so the first candidate always replaces these starting
    // values.
    double best = -2.0, second = -2.0;
    int bestRoot = 0;
    bool bestMinor = false;

    for (int root = 0; root < 12; ++root)
    {
        for (int minor = 0; minor < 2; ++minor)
        {
            const double score = pearsonCorrelation12 (chroma.data(), minor ? kkMinor : kkMajor, root);

            if (score > best)
            {
                second = best;
                best = score;
                bestRoot = root;
                bestMinor = minor != 0;
            }
            else if (score > second)
            {
                second = score;
            }
        }
    }

    keyRoot.store (bestRoot);
    keyMinor.store (bestMinor);
    // Confidence combines the lead over the runner-up with the fit itself: 0.8 against 0.7 gives
    // 0.5 + 0.4 = 0.9. A completely flat chroma scores 0 for every key, which leaves C major with
    // confidence 0.
    keyConfidence.store ((float) std::clamp ((best - second) * 5.0 + std::max (best, 0.0) * 0.5, 0.0, 1.0));
}

} // namespace skerrow
