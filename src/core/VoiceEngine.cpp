#include "VoiceEngine.h"

#include "core/KeyProfiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace skerrow
{

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int centreBend = 8192;
    constexpr std::array<int, 5> resonanceOffsets { -12, -19, 19, 31, 38 };

    double toDb (double linear) noexcept
    {
        return linear > 1.0e-9 ? 20.0 * std::log10 (linear) : -180.0;
    }

    int roundToInt (double x) noexcept
    {
        return std::isfinite (x) ? (int) std::lround (std::clamp (x, -1.0e9, 1.0e9)) : 0;
    }

    double padCoordinate (double hz, double low, double high) noexcept
    {
        return std::clamp ((std::log (std::max (hz, 1.0e-9)) - std::log (low)) / (std::log (high) - std::log (low)), 0.0, 1.0);
    }
}

//==============================================================================
int velocityFromLevel (double levelDb, double gateDb, double sens) noexcept
{
    double x = (levelDb - gateDb) / std::max (-6.0 - gateDb, 6.0);
    x = std::isfinite (x) ? std::clamp (x, 0.0, 1.0) : 0.0;
    const double p = std::pow (2.0, (0.5 - sens) * 3.0);
    return std::clamp (roundToInt (std::pow (x, p) * 126.0 + 1.0), 1, 127);
}

int velocityFromLevel (const VoiceSettings& settings, double levelDb) noexcept
{
    return velocityFromLevel (levelDb, settings.gate, settings.sens);
}

//==============================================================================
VoiceEngine::VoiceEngine()
    : ring ((size_t) ringSize),
      pitchFrame (2048),
      nsdf (1024),
      formantFrame ((size_t) formantFrameLength),
      hann ((size_t) formantFrameLength),
      scanCos ((size_t) (maxScanPoints * (formantOrder + 1))),
      scanSin ((size_t) (maxScanPoints * (formantOrder + 1))),
      transform (2048),
      splitTwiddles1024 (512),
      splitTwiddles2048 (1024)
{
    for (auto* table : { &splitTwiddles1024, &splitTwiddles2048 })
    {
        const auto n = 2 * table->size();

        for (size_t k = 0; k < table->size(); ++k)
            (*table)[k] = std::polar (1.0, -2.0 * pi * (double) k / (double) n);
    }

    for (int i = 0; i < formantFrameLength; ++i)
        hann[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * i / (formantFrameLength - 1));

    prepare (48000.0);
}

void VoiceEngine::prepare (double sampleRate) noexcept
{
    rate = (std::isfinite (sampleRate) && sampleRate >= 1000.0) ? sampleRate : 48000.0;

    decimation = (int) std::lround (rate / 22050.0);
    if (decimation < 2)
        decimation = 1;

    decimatedRate = rate / decimation;

    const double antiAliasCutoff = std::min (0.45 * rate, 0.42 * decimatedRate);
    makeLowPass (antiAlias1, rate, antiAliasCutoff, 0.54);
    makeLowPass (antiAlias2, rate, antiAliasCutoff, 1.31);
    makeLowPass (lowBand, rate, 180.0, 0.707);
    makeHighPass (highBand, rate, std::min (0.4 * rate, 5000.0), 0.707);

    auto coefficient = [this] (double seconds) { return std::exp (-1.0 / (rate * seconds)); };
    cLevelUp = coefficient (0.004);
    cLevelDown = coefficient (0.080);
    cFastUp = coefficient (0.0005);
    cFastDown = coefficient (0.015);
    cSlowUp = coefficient (0.030);
    cSlowDown = coefficient (0.150);

    // The formant envelope is scanned on a fixed 20 Hz grid: its phasors depend
    // only on the analysis rate, so they are computed here, not per frame.
    const double top = std::min (0.45 * decimatedRate, 3400.0);
    numScanPoints = 0;

    if (top >= 150.0)
    {
        for (double f = 150.0; f <= top && numScanPoints < maxScanPoints; f += 20.0)
        {
            for (int l = 0; l <= formantOrder; ++l)
            {
                const double w = 2.0 * pi * f * l / decimatedRate;
                const auto index = (size_t) (numScanPoints * (formantOrder + 1) + l);
                scanCos[index] = std::cos (w);
                scanSin[index] = std::sin (w);
            }

            ++numScanPoints;
        }
    }

    reset();
}

void VoiceEngine::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);

    for (auto* f : { &antiAlias1, &antiAlias2, &inputHighPass, &lowBand, &highBand })
        f->reset();

    levelEnv = fastEnv = slowEnv = 0.0;
    decimationPhase = hopPhase = ringWrite = frameCounter = 0;
    onset = false;

    lastVoicedNote = -1.0;
    noteHistory = { -1.0, -1.0, -1.0 };
    silenceTime = 1.0;
    pendingNote = -1;
    pendingTime = 0.0;
    pendingPeak = -180.0;

    // Notes that still sound are ended by the next process() call, on their own
    // channels: a reset cannot send anything itself.
    if (holdsNotes())
    {
        releasePending = true;
    }
    else
    {
        trackedNote = -1;
        smoothedBend = 0.0;
        snapOn = false;
        lastBendMelody = lastBendResonance = -1;
    }

    lastPadX = lastPadY = lastEnvCc = -1;
    lastVowelCc.fill (-1);
    smoothedF1 = smoothedF2 = 0.0;
    chroma.fill (0.0);

    holdOff = 0;
    hitWindow = -1;
    hitLow = hitHigh = hitTotal = hitPeak = 0.0;

    // A sounding drum note ends on the first sample of the next block.
    noteOffCountdown = beatboxNote >= 0 ? 1 : 0;

    lastCaptureMode = -2;
    captureSumA = captureSumB = 0.0;
    captureCounter = 0;

    for (auto& word : heldNotes)
        word.store (0);

    for (int i = 0; i < melodyCount; ++i)
        setHeldBit (melodyNotes[(size_t) i]);

    for (int i = 0; i < resonanceCount; ++i)
        setHeldBit (resonanceNotes[(size_t) i]);

    if (beatboxNote >= 0)
        setHeldBit (beatboxNote);

    designedHighPass = -1;
}

//==============================================================================
void VoiceEngine::setCaptureMode (int32_t newMode) noexcept
{
    captureCount.store (0);
    captureRequest.fetch_add (1);
    captureMode.store (newMode);
}

bool VoiceEngine::readCapture (int32_t forMode, float& a, float& b, int32_t& count) const noexcept
{
    const auto current = [this, forMode]
    {
        return captureValuesMode.load() == forMode && captureValuesRequest.load() == captureRequest.load();
    };

    if (! current())
        return false;

    const float valueA = captureA.load();
    const float valueB = captureB.load();
    const int32_t valueCount = captureCount.load();

    if (! current())
        return false;

    a = valueA;
    b = valueB;
    count = valueCount;
    return true;
}

void VoiceEngine::publishCapture (double a, double b, int count, int forMode) noexcept
{
    captureA.store ((float) a);
    captureB.store ((float) b);
    captureCount.store (count);
    captureValuesMode.store (forMode);
}

//==============================================================================
bool VoiceEngine::holdsNotes() const noexcept
{
    return trackedNote >= 0 || melodyCount > 0 || resonanceCount > 0;
}

bool VoiceEngine::isHeldElsewhere (int note) const noexcept
{
    for (int i = 0; i < melodyCount; ++i)
        if (melodyNotes[(size_t) i] == note)
            return true;

    for (int i = 0; i < resonanceCount; ++i)
        if (resonanceNotes[(size_t) i] == note)
            return true;

    return beatboxNote == note;
}

void VoiceEngine::setHeldBit (int note) noexcept
{
    if (note >= 0 && note < 128)
        heldNotes[(size_t) (note >> 5)].fetch_or (1u << (note & 31));
}

void VoiceEngine::clearHeldBit (int note) noexcept
{
    // The same note may sound on the melody and the resonance channel, or as a drum.
    if (note >= 0 && note < 128 && ! isHeldElsewhere (note))
        heldNotes[(size_t) (note >> 5)].fetch_and (~(1u << (note & 31)));
}

double VoiceEngine::calibratedFormant (bool second, int vowel) const noexcept
{
    const float v = (second ? f2 : f1)[(size_t) vowel];

    if (std::isfinite (v) && v > 0.0f)
        return v;

    const Calibration defaults;
    return (second ? defaults.f2 : defaults.f1)[(size_t) vowel];
}

double VoiceEngine::calibratedShare (bool highBand, int sound) const noexcept
{
    const float v = (highBand ? high : low)[(size_t) sound];

    if (std::isfinite (v))
        return v;

    const Calibration defaults;
    return (highBand ? defaults.high : defaults.low)[(size_t) sound];
}

//==============================================================================
void VoiceEngine::process (const float* samples, int count, MidiEventQueue& queue) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    if (samples == nullptr)
        count = 0;

    if (std::isfinite (hp))
    {
        const double cutoff = std::clamp ((double) hp, -1.0e6, 1.0e6);

        if ((int) cutoff != designedHighPass)
        {
            makeHighPass (inputHighPass, rate, std::clamp (cutoff, 20.0, 0.45 * rate), 0.707);
            designedHighPass = (int) cutoff;
        }
    }

    // A new request seen with the old mode, or the new mode with the old request,
    // resets once more at the next block, when both have arrived.
    const uint32_t request = captureRequest.load();
    const int capture = captureMode.load();
    const bool beatboxActive = mode == 1 && ! (capture >= 1 && capture <= 5);

    if (capture != lastCaptureMode || request != lastCaptureRequest)
    {
        lastCaptureMode = capture;
        lastCaptureRequest = request;
        captureSumA = captureSumB = 0.0;
        captureCounter = 0;
        captureCount.store (0);
        captureValuesRequest.store (request);
        captureValuesMode.store (capture);
    }

    // Held notes end where they were started: after a reset, when the channel
    // moves, and when beatbox detection takes over from the note tracker.
    const int newChannel = std::clamp ((int) channel, 0, 15);
    const bool channelMoved = newChannel != noteChannel;

    if (holdsNotes() && (releasePending || channelMoved || (beatboxActive && ! wasBeatboxActive)))
    {
        allNotesOff (0, queue);
        pendingNote = -1;
        pendingTime = 0.0;
        pendingPeak = -180.0;
    }

    releasePending = false;
    wasBeatboxActive = beatboxActive;

    if (channelMoved)
    {
        noteChannel = newChannel;
        lastBendMelody = lastBendResonance = -1;
    }

    const double onsetFloor = std::pow (10.0, (gate + 6.0) / 20.0);
    const double jumpRatio = std::pow (10.0, 9.0 / 20.0);
    const double silentJump = std::pow (10.0, -171.0 / 20.0);
    const bool hitsWanted = beatboxActive || (capture >= 6 && capture <= 8);
    const int holdOffLength = (int) (0.06 * rate);
    const int hitWindowLength = (int) (0.012 * rate);

    for (int i = 0; i < count; ++i)
    {
        const float in = samples[i];
        const double u = inputHighPass.process (std::isfinite (in) ? (double) in : 0.0);
        const double a = std::abs (u);

        const double cl = a > levelEnv ? cLevelUp : cLevelDown;
        levelEnv = (1.0 - cl) * a + cl * levelEnv;
        const double cf = a > fastEnv ? cFastUp : cFastDown;
        fastEnv = (1.0 - cf) * a + cf * fastEnv;
        const double cs = fastEnv > slowEnv ? cSlowUp : cSlowDown;
        slowEnv = (1.0 - cs) * fastEnv + cs * slowEnv;

        if (holdOff > 0)
            --holdOff;

        // The onset test in the linear domain: fast above gate + 6 dB and more
        // than 9 dB over slow, with levels of 1e-9 or less counting as -180 dB.
        if (holdOff == 0 && fastEnv > 1.0e-9 && fastEnv > onsetFloor
             && (slowEnv > 1.0e-9 ? fastEnv > slowEnv * jumpRatio : fastEnv > silentJump))
        {
            onset = true;
            holdOff = holdOffLength;

            if (hitsWanted)
            {
                hitLow = hitHigh = hitTotal = hitPeak = 0.0;
                hitWindow = hitWindowLength;
            }
        }

        const double lo = lowBand.process (u);
        const double hi = highBand.process (u);

        if (hitWindow >= 1)
        {
            hitLow += lo * lo;
            hitHigh += hi * hi;
            hitTotal += u * u;
            hitPeak = std::max (hitPeak, a);

            if (--hitWindow == 0)
                classifyHit (i, queue, capture);
        }

        if (noteOffCountdown > 0 && --noteOffCountdown == 0 && beatboxNote >= 0)
        {
            const int note = beatboxNote;
            queue.push (i, 0x89, note, 0);
            beatboxNote = -1;
            clearHeldBit (note);
        }

        const double aa = antiAlias2.process (antiAlias1.process (u));

        if (++decimationPhase >= decimation)
        {
            decimationPhase = 0;
            ring[(size_t) ringWrite] = (float) aa;
            ringWrite = (ringWrite + 1) & (ringSize - 1);

            if (++hopPhase >= hopLength)
            {
                hopPhase = 0;
                analyseFrame (i, queue, beatboxActive, capture);
            }
        }
    }
}

//==============================================================================
void VoiceEngine::classifyHit (int offset, MidiEventQueue& queue, int capture) noexcept
{
    const double lowShare = hitTotal > 1.0e-12 ? hitLow / hitTotal : 0.0;
    const double highShare = hitTotal > 1.0e-12 ? hitHigh / hitTotal : 0.0;

    if (capture >= 6 && capture <= 8)
    {
        ++captureCounter;
        captureSumA += lowShare;
        captureSumB += highShare;
        publishCapture (captureSumA / captureCounter, captureSumB / captureCounter, captureCounter, capture);
        return;
    }

    std::array<double, 3> distance {};

    for (int k = 0; k < 3; ++k)
    {
        const double dl = lowShare - calibratedShare (false, k);
        const double dh = highShare - calibratedShare (true, k);
        distance[(size_t) k] = dl * dl + dh * dh;
    }

    distance[0] = std::min (distance[0], 1.0e9);

    int note = 36;

    if (distance[2] < distance[0] && distance[2] < distance[1])
        note = 42;
    else if (distance[1] < distance[0])
        note = 38;

    const int velocity = velocityFromLevel (*this, toDb (hitPeak));

    if (beatboxNote >= 0)
    {
        const int previous = beatboxNote;
        queue.push (offset, 0x89, previous, 0);
        beatboxNote = -1;
        clearHeldBit (previous);
    }

    queue.push (offset, 0x99, note, velocity);
    beatboxNote = note;
    setHeldBit (note);
    noteOffCountdown = (int) (0.05 * rate);
}

//==============================================================================
void VoiceEngine::analyseFrame (int offset, MidiEventQueue& queue, bool beatboxActive, int capture) noexcept
{
    const double levelDb = toDb (levelEnv);
    const double hop = hopLength / decimatedRate;
    ++frameCounter;

    if (capture == 0)
    {
        ++captureCounter;
        captureSumA += levelDb;
        publishCapture (captureSumA / captureCounter, 0.0, captureCounter, 0);
    }

    // Only a pending freeze request becomes "frozen": a stop written meanwhile stays.
    const int stats = statsState.load();

    if (stats == 2)
    {
        int expected = 2;
        statsState.compare_exchange_strong (expected, 3);
    }

    double confidence = 0.0, f0 = 0.0;

    if (! beatboxActive)
        f0 = estimatePitch (confidence);

    const bool isVoiced = ! beatboxActive && levelDb > gate && confidence >= 0.8 && f0 >= 55.0 && f0 <= 1500.0;
    voiced.store (isVoiced);

    double note = 0.0;

    if (isVoiced)
    {
        const double raw = 12.0 * std::log2 (f0 / a4) + 69.0;
        noteHistory = { noteHistory[1], noteHistory[2], raw };

        if (noteHistory[0] > 0.0 && noteHistory[1] > 0.0)
            note = std::max (std::min (noteHistory[0], noteHistory[1]),
                             std::min (std::max (noteHistory[0], noteHistory[1]), noteHistory[2]));
        else
            note = raw;

        lastVoicedNote = note;
        pitchHz.store ((float) f0);
        noteFloat.store ((float) note);

        const int pc = ((roundToInt (note) % 12) + 12) % 12;
        chroma[(size_t) pc] += std::max (levelDb - gate, 0.0) * 0.01;
    }
    else
    {
        noteHistory = { -1.0, -1.0, -1.0 };

        if (silenceTime > 0.25)
            lastVoicedNote = -1.0;
    }

    for (auto& c : chroma)
        c *= 0.9997;

    if (frameCounter % 32 == 0)
        updateRunningKey();

    if (isVoiced && frameCounter % 2 == 0)
    {
        double formant1 = 0.0, formant2 = 0.0;

        if (analyseFormants (formant1, formant2))
        {
            const double h = smoothedF1 > 0.0 ? 0.6 : 0.0;
            smoothedF1 = (1.0 - h) * formant1 + h * smoothedF1;
            smoothedF2 = (1.0 - h) * formant2 + h * smoothedF2;

            if (capture >= 1 && capture <= 5)
            {
                ++captureCounter;
                captureSumA += formant1;
                captureSumB += formant2;
                publishCapture (captureSumA / captureCounter, captureSumB / captureCounter, captureCounter, capture);
            }

            updateVowelControllers (offset, queue);
        }
    }

    const int noteBefore = trackedNote;

    if (! beatboxActive)
        trackNote (offset, queue, isVoiced, note, levelDb, hop);

    if (stats == 1)
    {
        hopSeconds.store (hop);
        const int bin = std::clamp ((int) std::trunc (std::clamp (levelDb + 100.0, -1.0, 100.0)), 0, 99);

        if (isVoiced)
        {
            voicedFrames.fetch_add (1);
            ++voicedLevels[(size_t) bin];

            if (noteBefore >= 0 && trackedNote == noteBefore && pendingNote < 0)
            {
                const double d = std::abs (octave * 12.0 + note - trackedNote);

                if (d < 0.5)
                    ++pitchDeviations[(size_t) std::clamp ((int) (d * 50.0), 0, 59)];
            }
        }
        else
        {
            ++unvoicedLevels[(size_t) bin];
        }

        if (trackedNote >= 0 && trackedNote != noteBefore)
            ++noteChanges;
    }

    const int envValue = std::clamp (roundToInt ((levelDb - gate) / std::max (-(double) gate, 1.0e-6) * 127.0), 0, 127);

    if (ccEnv >= 0 && frameCounter % 2 == 0 && envValue != lastEnvCc)
    {
        queue.push (offset, 0xB0 | std::clamp ((int) channel, 0, 15), ccEnv, envValue);
        lastEnvCc = envValue;
    }

    onset = false;
}

//==============================================================================
double VoiceEngine::estimatePitch (double& confidence) noexcept
{
    confidence = 0.0;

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
        m -= x[tau - 1] * x[tau - 1] + x[w - tau] * x[w - tau];
        nd[tau] = m > 1.0e-12 ? 2.0 * autocorrelation (tau) / m : 0.0;
    }

    // The lobe around lag 0 is skipped from lag 1, so a short period's own peak
    // (at or just above the smallest lag) is not mistaken for part of it.
    int tau = 1;

    while (tau < maxLag && nd[tau] > 0.0)
        ++tau;

    if (tau >= maxLag)
        return 0.0;

    std::array<int, maxPeaks> peaks {};
    int numPeaks = 0;
    double highest = 0.0;
    int runLag = -1;

    auto recordRun = [&]
    {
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

    if (runLag >= 0)
        recordRun();

    if (numPeaks == 0 || highest < 0.3)
        return 0.0;

    int lag = peaks[0];

    for (int p = 0; p < numPeaks; ++p)
    {
        if (nd[peaks[(size_t) p]] >= 0.88 * highest)
        {
            lag = peaks[(size_t) p];
            break;
        }
    }

    if (lastVoicedNote >= 0.0)
    {
        const double expected = decimatedRate / (440.0 * std::pow (2.0, (lastVoicedNote - 69.0) / 12.0));
        const int doubled = 2 * lag;

        if (doubled < maxLag && std::abs (doubled - expected) < 0.06 * expected && nd[doubled] > 0.93 * nd[lag])
            lag = doubled;
    }

    double refined = lag;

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

    r[0] *= 1.0001;

    std::array<double, formantOrder + 1> a {}, old {};
    a[0] = 1.0;
    double error = r[0];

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

        const double env = 1.0 / std::max (std::sqrt (re * re + im * im), 1.0e-9);
        const int f = 150 + 20 * p;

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
        weights[(size_t) v] = sum > 1.0e-9 ? weights[(size_t) v] / sum : 0.2;
        vowelWeights[(size_t) v].store ((float) weights[(size_t) v]);
    }

    if (! vowelOn)
        return;

    const int status = 0xB0 | std::clamp ((int) channel, 0, 15);
    const int cx = roundToInt (127.0 * x);
    const int cy = roundToInt (127.0 * y);

    if (ccX >= 0 && cx != lastPadX)
    {
        queue.push (offset, status, ccX, cx);
        lastPadX = cx;
    }

    if (ccY >= 0 && cy != lastPadY)
    {
        queue.push (offset, status, ccY, cy);
        lastPadY = cy;
    }

    if (ccVowel >= 0)
    {
        for (int v = 0; v < 5; ++v)
        {
            const int c = roundToInt (127.0 * weights[(size_t) v]);

            if (std::abs (c - lastVowelCc[(size_t) v]) > 1)
            {
                queue.push (offset, status, std::min (ccVowel + v, 127), c);
                lastVowelCc[(size_t) v] = c;
            }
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
        keyRoot.store (-1);
        return;
    }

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
    keyConfidence.store ((float) std::clamp ((best - second) * 5.0 + std::max (best, 0.0) * 0.5, 0.0, 1.0));
}

//==============================================================================
void VoiceEngine::trackNote (int offset, MidiEventQueue& queue, bool isVoiced, double note, double levelDb, double hop) noexcept
{
    if (! isVoiced)
    {
        silenceTime += hop;
        pendingNote = -1;
        pendingTime = 0.0;
        pendingPeak = -180.0;

        if (trackedNote >= 0 && silenceTime > 0.045)
            allNotesOff (offset, queue);

        return;
    }

    silenceTime = 0.0;

    const double target = octave * 12.0 + note;
    const int rounded = roundToInt (target);
    const int mask = scaleMaskFor (scale);
    int candidate = rounded;

    for (int d = 0; d <= 6; ++d)
    {
        const int up = rounded + d, down = rounded - d;
        const bool upIn = isInScale (up, root, mask);

        if (isInScale (down, root, mask))
        {
            candidate = (upIn && std::abs (target - up) < std::abs (target - down)) ? up : down;
            break;
        }

        if (upIn)
        {
            candidate = up;
            break;
        }
    }

    candidate = std::clamp (candidate, 0, 127);
    const double shortest = std::max (ghost / 1000.0, 0.005);

    if (trackedNote < 0)
    {
        if (candidate != pendingNote)
        {
            pendingNote = candidate;
            pendingTime = 0.0;
            pendingPeak = levelDb;
        }

        pendingPeak = std::max (pendingPeak, levelDb);
        pendingTime += hop;

        if (pendingTime >= shortest)
        {
            startNote (offset, queue, candidate, velocityFromLevel (*this, pendingPeak));
            pendingNote = -1;
            pendingTime = 0.0;
        }
    }
    else if (std::abs (target - trackedNote) <= stick / 100.0 + 0.5 || candidate == trackedNote)
    {
        pendingNote = -1;
        pendingTime = 0.0;

        if (onset && levelDb > gate + 12.0)
            startNote (offset, queue, trackedNote, velocityFromLevel (*this, levelDb));
    }
    else
    {
        if (candidate != pendingNote)
        {
            pendingNote = candidate;
            pendingTime = 0.0;
            pendingPeak = levelDb;
        }

        pendingTime += hop;

        if (pendingTime >= std::max (shortest / 2.0, 0.012))
        {
            startNote (offset, queue, candidate, velocityFromLevel (*this, std::max (levelDb, pendingPeak)));
            pendingNote = -1;
            pendingTime = 0.0;
        }
    }

    if (trackedNote < 0)
        return;

    double dev = target - trackedNote;

    if (bend == 1)
    {
        if (! snapOn)
        {
            if (std::abs (dev) * 100.0 > snap)
                snapOn = true;
            else
                dev = 0.0;
        }
        else if (std::abs (dev) * 100.0 < snap / 2.0)
        {
            snapOn = false;
            dev = 0.0;
        }
    }
    else if (bend != 0)
    {
        dev = 0.0;
    }

    const double k = std::exp (-hop / std::max (glide / 1000.0, 0.001));
    smoothedBend = k * (smoothedBend - dev) + dev;
    bendSemitones.store ((float) smoothedBend);

    const double span = std::max ((double) range, 1.0);
    const int value = std::clamp (roundToInt (std::clamp (smoothedBend / span, -1.0, 1.0) * 8191.0) + centreBend, 0, 16383);

    if (std::abs (value - lastBendMelody) >= 2 || (value == centreBend && lastBendMelody != centreBend))
    {
        queue.push (offset, 0xE0 | noteChannel, value & 0x7f, value >> 7);
        lastBendMelody = value;

        if (resonanceCount > 0)
        {
            queue.push (offset, 0xE0 | ((noteChannel + 1) & 15), value & 0x7f, value >> 7);
            lastBendResonance = value;
        }
    }
}

void VoiceEngine::startNote (int offset, MidiEventQueue& queue, int note, int velocity) noexcept
{
    std::array<int, maxChordNotes> chordNotes {};
    int chordCount = 1;
    chordNotes[0] = note;

    if (chordOn)
        chordCount = buildChord (note, chord, voicing, root, scaleMaskFor (scale), { cust1, cust2, cust3 }, chordNotes);

    std::array<int, 5> resNotes {}, resVelocities {};
    int resCount = 0;

    if (resOn)
    {
        for (size_t i = 0; i < resonanceOffsets.size(); ++i)
        {
            const int n = note + resonanceOffsets[i];

            if (res[i] > 0.02f && n >= 0 && n <= 127)
            {
                resVelocities[(size_t) resCount] = std::clamp (roundToInt (velocity * (double) res[i]), 1, 127);
                resNotes[(size_t) resCount++] = n;
            }
        }
    }

    const int melodyStatus = noteChannel;
    const int resonanceStatus = (noteChannel + 1) & 15;

    if (melodyCount == 0 && lastBendMelody != centreBend)
    {
        queue.push (offset, 0xE0 | melodyStatus, 0, 64);
        lastBendMelody = centreBend;
    }

    for (int i = 0; i < chordCount; ++i)
    {
        queue.push (offset, 0x90 | melodyStatus, chordNotes[(size_t) i], velocity);
        setHeldBit (chordNotes[(size_t) i]);
    }

    for (int i = 0; i < resCount; ++i)
    {
        queue.push (offset, 0x90 | resonanceStatus, resNotes[(size_t) i], resVelocities[(size_t) i]);
        setHeldBit (resNotes[(size_t) i]);
    }

    auto contains = [] (const auto& list, int count, int n)
    {
        for (int i = 0; i < count; ++i)
            if (list[(size_t) i] == n)
                return true;

        return false;
    };

    std::array<int32_t, maxChordNotes + 5> released {};
    int releasedCount = 0;

    for (int i = 0; i < melodyCount; ++i)
    {
        const int n = melodyNotes[(size_t) i];

        if (! contains (chordNotes, chordCount, n))
        {
            queue.push (offset, 0x80 | melodyStatus, n, 0);
            released[(size_t) releasedCount++] = n;
        }
    }

    for (int i = 0; i < resonanceCount; ++i)
    {
        const int n = resonanceNotes[(size_t) i];

        if (! contains (resNotes, resCount, n))
        {
            queue.push (offset, 0x80 | resonanceStatus, n, 0);
            released[(size_t) releasedCount++] = n;
        }
    }

    for (int i = 0; i < chordCount; ++i)
        melodyNotes[(size_t) i] = chordNotes[(size_t) i];

    for (int i = 0; i < resCount; ++i)
        resonanceNotes[(size_t) i] = resNotes[(size_t) i];

    melodyCount = chordCount;
    resonanceCount = resCount;

    for (int i = 0; i < releasedCount; ++i)
        clearHeldBit (released[(size_t) i]);

    // The bend was relative to the old note: carry it over to the new one so the
    // sounding pitch goes on from where it was instead of jumping by the interval.
    if (trackedNote >= 0 && bend != 2)
        smoothedBend += trackedNote - note;

    trackedNote = note;
    snapOn = false;
    currentNote.store (note);
}

void VoiceEngine::allNotesOff (int offset, MidiEventQueue& queue) noexcept
{
    const int melodyStatus = noteChannel;
    const int resonanceStatus = (noteChannel + 1) & 15;
    const int heldMelody = melodyCount, heldResonance = resonanceCount;

    melodyCount = resonanceCount = 0;

    for (int i = 0; i < heldMelody; ++i)
    {
        queue.push (offset, 0x80 | melodyStatus, melodyNotes[(size_t) i], 0);
        clearHeldBit (melodyNotes[(size_t) i]);
    }

    for (int i = 0; i < heldResonance; ++i)
    {
        queue.push (offset, 0x80 | resonanceStatus, resonanceNotes[(size_t) i], 0);
        clearHeldBit (resonanceNotes[(size_t) i]);
    }

    if (trackedNote >= 0)
    {
        if (lastBendMelody != centreBend)
        {
            queue.push (offset, 0xE0 | melodyStatus, 0, 64);
            lastBendMelody = centreBend;
        }

        if (lastBendResonance >= 0 && lastBendResonance != centreBend)
        {
            queue.push (offset, 0xE0 | resonanceStatus, 0, 64);
            lastBendResonance = centreBend;
        }
    }

    trackedNote = -1;
    smoothedBend = 0.0;
    snapOn = false;
    releasePending = false;
    currentNote.store (-1);
    bendSemitones.store (0.0f);
}

} // namespace skerrow
