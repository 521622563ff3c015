#include "VoiceEngine.h"

#include "core/VoiceEngineHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace skerrow
{

using voiceengine::roundToInt;
using voiceengine::toDb;

namespace
{
    constexpr double pi = 3.14159265358979323846;
}

//==============================================================================
int velocityFromLevel (double levelDb, double gateDb, double sens) noexcept
{
    // The range runs from the gate to -6 dB and is at least 6 dB wide, so a gate near or above -6
    // dB can't make the divisor zero or negative.
    double x = (levelDb - gateDb) / std::max (-6.0 - gateDb, 6.0);
    x = std::isfinite (x) ? std::clamp (x, 0.0, 1.0) : 0.0;
    // A sens of 0.5 gives a straight line, a higher one lifts quiet levels. With the gate at -48
    // dB, a level of -27 dB gives x = 0.5: velocity 64 at sens 0.5, and 100 at sens 1, where p is
    // about 0.354.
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

        // Half a turn of the unit circle in steps of 1/n, for n = 1024 and n = 2048.
        for (size_t k = 0; k < table->size(); ++k)
            (*table)[k] = std::polar (1.0, -2.0 * pi * (double) k / (double) n);
    }

    for (int i = 0; i < formantFrameLength; ++i)
        hann[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * i / (formantFrameLength - 1));

    // Makes the engine usable at a default rate before the first outside prepare() call.
    prepare (48000.0);
}

void VoiceEngine::prepare (double sampleRate) noexcept
{
    rate = (std::isfinite (sampleRate) && sampleRate >= 1000.0) ? sampleRate : 48000.0;

    // Picks the whole divisor that brings the rate nearest 22050 Hz: 48000 / 22050 rounds to 2 and
    // gives 24000 Hz, 96000 Hz is divided by 4. Rates under 33075 Hz aren't decimated.
    decimation = (int) std::lround (rate / 22050.0);
    if (decimation < 2)
        decimation = 1;

    decimatedRate = rate / decimation;

    const double antiAliasCutoff = std::min (0.45 * rate, 0.42 * decimatedRate);
    // The two sections in series form a fourth-order Butterworth low-pass, which takes these two Q
    // values. It has to remove what lies above half the decimated rate, or that would fold back
    // into the pitch range.
    makeLowPass (antiAlias1, rate, antiAliasCutoff, 0.54);
    makeLowPass (antiAlias2, rate, antiAliasCutoff, 1.31);
    makeLowPass (lowBand, rate, 180.0, 0.707);
    makeHighPass (highBand, rate, std::min (0.4 * rate, 5000.0), 0.707);

    // A one-pole follower with this coefficient closes all but 1/e of a step in the given time,
    // whatever the sample rate.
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
        // The count is limited as well as the frequency, because the tables were sized for
        // maxScanPoints in the constructor and must not grow here.
        for (double f = 150.0; f <= top && numScanPoints < maxScanPoints; f += 20.0)
        {
            for (int l = 0; l <= formantOrder; ++l)
            {
                const double w = 2.0 * pi * f * l / decimatedRate;
                // Each scan point owns a row of formantOrder + 1 values, one for each lag from 0.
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

    // Every controller sends its next value whatever it is. Where one stands above
    // 0 is kept, so that it is still set back to 0 when the engine stops driving it.
    for (auto& sent : sentControllers)
        sent.value = -1;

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
    // The request number changes even when the same mode is chosen again. readCapture() therefore
    // refuses the earlier capture's values until process() has taken over the new request.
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

    // Mode and request are compared before and after the loads, so values read while process()
    // moves to another capture are refused. On false the caller's variables keep their contents.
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
void VoiceEngine::requestStatisticsReset() noexcept
{
    // The tables belong to the analysis, so this leaves a flag and the next analysed frame clears
    // them. The frame count is zeroed at once to keep the old total from being read meanwhile.
    statsResetRequest.store (1);
    voicedFrames.store (0);
}

void VoiceEngine::takeStatisticsReset() noexcept
{
    // The exchange takes the flag down as it reads it, so one request clears the tables once.
    if (statsResetRequest.exchange (0) == 0)
        return;

    voicedLevels.fill (0);
    unvoicedLevels.fill (0);
    pitchDeviations.fill (0);
    noteChanges = 0;
    voicedFrames.store (0);
}

//==============================================================================
int VoiceEngine::longestRunFor (int events) const noexcept
{
    // Frames come exactly hopLength * decimation samples apart: a run of k such
    // spans holds k of them.
    const int frames = std::max (1, (events - maxReleaseEvents) / maxEventsPerFrame);
    return frames * hopLength * decimation;
}

//==============================================================================
bool VoiceEngine::holdsNotes() const noexcept
{
    // A drum note isn't counted here: it ends through noteOffCountdown, not through allNotesOff().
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
    // Note 60 is bit 28 of word 1.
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

    // A formant of 0 Hz is no usable calibration and falls back to the default, whereas
    // calibratedShare() accepts 0.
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

    const bool release = holdsNotes() && (releasePending || channelMoved || (beatboxActive && ! wasBeatboxActive));
    releasePending = false;
    wasBeatboxActive = beatboxActive;

    if (release)
    {
        allNotesOff (0, queue);
        pendingNote = -1;
        pendingTime = 0.0;
        pendingPeak = -180.0;
    }

    // Notes whose note-offs did not fit end on their own channel at the next call.
    if (channelMoved && melodyCount == 0 && resonanceCount == 0)
    {
        noteChannel = newChannel;
        lastBendMelody = lastBendResonance = -1;
    }

    // So do the controllers: one no longer driven where it was sent goes back to 0 there.
    releaseMovedControllers (0, queue);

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

            if (queue.push (i, 0x89, note, 0))
            {
                beatboxNote = -1;
                clearHeldBit (note);
            }
            else
            {
                noteOffCountdown = 1;   // the queue is full: again at the next sample
            }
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

    takeStatisticsReset();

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

    if (ccEnv >= 0 && frameCounter % 2 == 0 && envValue != sentControllers[envController].value)
        sendController (envController, offset, queue, envValue);

    onset = false;
}

} // namespace skerrow
