/*
 * Turns queued MIDI events into mono audio and adds it to the caller's buffer. Each block walks
 * sample by sample, applying the events due, advancing a shared LFO and summing the active voices
 * and drums. A note-on picks a voice and precomputes its rates, which the per-sample rendering
 * then uses for envelope, pitch, oscillator, filter and drive in that order. The voices and drums
 * share one noise generator, so the order in which they draw from it is part of the result. Call
 * prepare before rendering, as it allocates the strings and builds the shared tables.
 */
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double twoPi = 2.0 * pi;
    // Kept just under half a cycle per sample, the highest frequency that sampling can represent.
    constexpr double maxIncrement = 0.45;   // cycles per sample, for every oscillator

    constexpr int stateOff = 0, stateAttack = 1, stateDecay = 2, stateSustain = 3, stateRelease = 4;
    constexpr int drumChannel = 9;

    // The extra last entry repeats the first, so interpolating from entry 4095 can read the next
    // one without wrapping.
    std::array<float, 4097> buildSineTable()
    {
        std::array<float, 4097> table {};

        for (int i = 0; i < 4096; ++i)
            table[(size_t) i] = (float) std::sin (twoPi * i / 4096.0);

        table[4096] = table[0];
        return table;
    }

    // One subtraction is enough because the voices' phases advance by at most maxIncrement per
    // sample.
    inline void wrapPhase (double& phase) noexcept
    {
        if (phase >= 1.0)
            phase -= 1.0;
    }

    inline double frac (double x) noexcept   { return x - std::floor (x); }

    inline double noteToFrequency (double a4, int note) noexcept
    {
        return a4 * std::exp2 ((note - 69) / 12.0);
    }

    // These engines fade through their own string or partials, so the envelope stays at full level
    // after the attack until the release.
    inline bool sustainsOnItsOwn (int engine) noexcept
    {
        return engine == enginePiano || engine == enginePluck;
    }

    /** The table sine behind sineLookup, with the table passed in so the voices'
        per-sample calls inline and skip the static guard.
    */
    inline float tableSine (const float* table, double phase) noexcept
    {
        // Voice phases are already wrapped; only others pay for the floor.
        if (! (phase >= 0.0 && phase < 1.0))
            phase -= std::floor (phase);

        const double x = phase * 4096.0;

        // A NaN or infinite phase must never reach the index: it reads entry 0 instead.
        const int i = x >= 0.0 ? (int) std::min (x, 4095.0) : 0;
        // The fraction between two entries: a phase of 0.0001 gives x = 0.4096, about 41 percent
        // of the way from entry 0 to entry 1.
        const double f = x - i;
        return (float) (table[i] + f * (table[i + 1] - table[i]));
    }

    // Inlined into the unison loop; oscillatorSample is the same for other callers.
    inline double oscillatorValue (SynthEngine& engine, const float* sine, int waveform, double phase, double dt) noexcept
    {
        // A two-level pulse with both edges smoothed and its mean removed. A width of 0.25
        // averages 0.25 - 0.75 = -0.5, so subtracting that leaves levels of 1.5 and -0.5 around
        // zero.
        auto pulse = [phase, dt] (double width)
        {
            // The falling edge sits at phase = width: shift it to 0 for the second correction.
            double shifted = phase + 1.0 - width;

            if (shifted >= 1.0)
                shifted -= 1.0;

            return (phase < width ? 1.0 : -1.0)
                 + polyBlep (phase, dt)
                 - polyBlep (shifted, dt)
                 - (2.0 * width - 1.0);
        };

        // The sine and triangle have no jumps and need no edge correction. Waveform 7 falls to the
        // default and is silent, which the render code uses as second oscillator off.
        switch (waveform)
        {
            case 0:  return tableSine (sine, phase);
            case 1:  return 1.0 - 4.0 * std::abs (phase - 0.5);
            case 2:  return (2.0 * phase - 1.0) - polyBlep (phase, dt);
            case 3:  return pulse (0.5);
            case 4:  return pulse (0.25);
            case 5:  return pulse (0.125);
            case 6:  return engine.nextNoise();
            default: return 0.0;
        }
    }

    /** tanh through one exp; the drive runs it per voice and sample. */
    inline double fastTanh (double x) noexcept
    {
        // Beyond 20 the result is 1 to double precision, and a large x would overflow the exp and
        // give infinity over infinity. A NaN passes both tests and is caught at the end of
        // renderVoice.
        if (x > 20.0)  return 1.0;
        if (x < -20.0) return -1.0;

        const double e = std::exp (2.0 * x);
        return (e - 1.0) / (e + 1.0);
    }
}

//==============================================================================
const std::array<float, 4097>& sineTable()
{
    static const std::array<float, 4097> table = buildSineTable();
    return table;
}

float sineLookup (double phase) noexcept
{
    return tableSine (sineTable().data(), phase);
}

// Rounds off a jump at phase 0, where t is the phase and dt its step. It rises from 0 to 1 in the
// last step before the wrap, then goes from -1 back to 0 in the first step after it. A saw at
// phase 0 becomes -1 - (-1) = 0, the middle of its jump. The dt limit of 0.45 keeps the two
// regions apart.
double polyBlep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const double u = t / dt;
        return 2.0 * u - u * u - 1.0;
    }

    if (t > 1.0 - dt)
    {
        const double u = (t - 1.0) / dt;
        return u * u + 2.0 * u + 1.0;
    }

    return 0.0;
}

double oscillatorSample (SynthEngine& engine, int waveform, double phase, double dt) noexcept
{
    return oscillatorValue (engine, sineTable().data(), waveform, phase, dt);
}

//==============================================================================
void SynthEngine::prepare (double newSampleRate)
{
    // Later code divides by the rate, so zero, negative and non-finite rates are replaced here.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 48000.0;

    // Build both statics here so the audio thread never does.
    sineTable();
    getSoundBank();

    // The lowest string pitch is about 20 Hz.
    const auto stringSize = (size_t) std::min (std::floor (sampleRate / 20.0), 100000.0) + 4;

    // The strings are allocated here so that starting a note on the audio thread needs no memory.
    // At 48 kHz each gets 2404 samples.
    for (auto& voice : voices)
        voice.string.assign (stringSize, 0.0f);

    reset();
}

void SynthEngine::reset() noexcept
{
    for (auto& voice : voices)
        voice.reset();

    for (auto& drum : drums)
        drum.reset();

    bend.fill (0.0);
    // Restarting the noise from a fixed seed makes renders after a reset repeatable.
    noiseSeed = 0x1234567u;
    lfoPhase = 0.0;
}

// A linear congruential generator. It uses the upper 23 bits, as the low bits of such a generator
// repeat quickly, and maps them to -1 up to just under 1. Each call moves the shared state, so an
// added or removed call changes all later noise.
float SynthEngine::nextNoise() noexcept
{
    noiseSeed = noiseSeed * 1664525u + 1013904223u;
    return (float) ((double) (noiseSeed >> 9) * (1.0 / 4194304.0) - 1.0);
}

const SynthVoice& SynthEngine::getVoice (int index) const noexcept
{
    return voices[(size_t) std::clamp (index, 0, numVoices - 1)];
}

const DrumVoice& SynthEngine::getDrum (int index) const noexcept
{
    return drums[(size_t) std::clamp (index, 0, numDrums - 1)];
}

//==============================================================================
void SynthEngine::render (const MidiEventQueue& events, float* out, int numSamples) noexcept
{
    const auto& bank = getSoundBank();
    const int last = (int) bank.size() - 1;
    renderWithPreset (events, out, numSamples, bank[(size_t) std::clamp (soundIndex, 0, last)]);
}

void SynthEngine::renderWithPreset (const MidiEventQueue& events, float* out, int numSamples,
                                    const SoundPreset& preset) noexcept
{
    // Without a buffer no sample is rendered, but the events are still applied by the loop at the
    // end.
    if (out == nullptr)
        numSamples = 0;

    const int numEvents = events.size();
    int nextEvent = 0;

    // Constant for the block: the sound and the tuning change only between blocks.
    blockLog2A4OverC = std::log2 ((double) a4 / 261.6);
    // Undoes the level lost in the tanh: at drive 1 an input of 0.75 gives tanh (1.5), and this
    // factor brings it back to 1.
    blockDriveNorm = 1.0 / std::tanh (0.5 * preset.drive + 1.0);

    for (int k = 0; k < numSamples; ++k)
    {
        // Events take effect before the sample at their offset is made. They are taken in queue
        // order, so one with an earlier offset behind a later one has to wait.
        while (nextEvent < numEvents && events[nextEvent].offset() <= k)
            handleMidiEvent (events[nextEvent++], preset);

        float sum = 0.0f;

        if (preset.engine != engineOff)
        {
            // The LFO runs even when no voice sounds, so a new note joins it wherever it happens
            // to be.
            lfoPhase += preset.lfoRate / sampleRate;
            wrapPhase (lfoPhase);

            // The sweep spans -1.4 to +0.6 times the depth in octaves, the same for every voice.
            if (preset.lfoDepth > 0.0f)
                lfoGain = std::exp2 ((tableSine (sine, lfoPhase) - 0.4) * preset.lfoDepth);

            for (auto& voice : voices)
                if (voice.envState != stateOff)
                    sum += renderVoice (voice, preset);
        }

        // Drums are outside the engine test and still sound when the preset's engine is off.
        for (auto& drum : drums)
            if (drum.isSounding())
                sum += (float) (renderDrum (drum) * drum.velocity * 0.4);

        out[k] += sum;
    }

    // Events at or beyond the block's end are applied now, so that a note-off is not lost and
    // leaves no hanging note.
    while (nextEvent < numEvents)
        handleMidiEvent (events[nextEvent++], preset);
}

//==============================================================================
void SynthEngine::handleMidiEvent (MidiEvent event, const SoundPreset& preset) noexcept
{
    const int status = event.status();

    // Only channel messages: a system byte such as 0xF9 carries no channel, so its low
    // nibble must not be read as channel 10.
    if (status < 0x80 || status >= 0xF0)
        return;

    const int type = status & 0xF0;
    const int channel = status & 0x0F;
    const int data1 = event.data1();
    const int data2 = event.data2();

    if (channel == drumChannel)
    {
        if (type == 0x90 && data2 > 0)
        {
            // Note 36 is the kick, 38 the snare, and every other note the hat. Each slot holds one
            // hit, so a repeat restarts it, and note-offs on this channel do nothing.
            const int slot = data1 == 36 ? 0 : (data1 == 38 ? 1 : 2);
            auto& drum = drums[(size_t) slot];
            drum.reset();
            drum.kind = slot;
            drum.age = 0.0;
            drum.velocity = data2 / 127.0;
        }

        return;
    }

    switch (type)
    {
        case 0xE0:
            // Two 7-bit halves make a value from 0 to 16383 with its centre at 8192: 0 gives -1,
            // 8192 gives 0 and 16383 just under 1.
            bend[(size_t) channel] = (((data2 << 7) | data1) - 8192) / 8192.0;
            break;

        case 0xB0:
            if (data1 == 120 || data1 == 123)
                for (auto& voice : voices)
                    if (voice.envState != stateOff)
                        voice.envState = stateRelease;
            break;

        case 0x90:
            // By MIDI convention a note-on with velocity 0 is a note-off, so it falls through to
            // the release code.
            if (data2 > 0)
            {
                noteOn (data1, channel, data2, preset);
                break;
            }
            [[fallthrough]];

        case 0x80:
            // Every voice with this note and channel is released, so a note struck twice ends with
            // one note-off. A mono voice that has moved to a newer note no longer matches the old
            // key and keeps sounding.
            for (auto& voice : voices)
                if (voice.envState != stateOff && voice.note == data1 && voice.channel == channel)
                    voice.envState = stateRelease;
            break;

        default:
            break;
    }
}

void SynthEngine::noteOn (int note, int channel, int velocity, const SoundPreset& preset) noexcept
{
    if (preset.engine == engineOff)
        return;

    if (preset.mono)
    {
        for (auto& voice : voices)
        {
            // A voice already in release does not count, so a note played after letting go starts
            // afresh with its own attack.
            if (voice.channel == channel && voice.envState >= stateAttack && voice.envState <= stateSustain)
            {
                // Legato: the sounding voice moves to the new note without a new envelope.
                voice.note = note;
                voice.velocity = (float) velocity / 127.0f;

                // With a glide the pitch stays where it is, and renderVoice moves it towards the
                // new note.
                if (preset.glide <= 0.0f)
                    voice.pitch = note;

                return;
            }
        }
    }

    SynthVoice* chosen = nullptr;

    for (auto& voice : voices)
    {
        if (voice.envState == stateOff)
        {
            chosen = &voice;
            break;
        }
    }

    // With no voice free, the one that started longest ago is taken over, whatever its envelope
    // state or level.
    if (chosen == nullptr)
    {
        chosen = &voices[0];

        for (auto& voice : voices)
            if (voice.startOrder < chosen->startOrder)
                chosen = &voice;
    }

    startVoice (*chosen, note, channel, (float) velocity / 127.0f, preset);
}

//==============================================================================
void SynthEngine::startVoice (SynthVoice& v, int note, int channel, float velocity, const SoundPreset& p) noexcept
{
    const double sr = sampleRate;

    v.reset();
    v.channel = channel;
    v.velocity = velocity;
    v.note = note;
    v.envState = stateAttack;
    v.startOrder = ++startCounter;
    v.filterEnv = v.modEnv = v.pitchEnv = 1.0;
    // The pitch starts on the note itself, so a glide is heard only when a mono voice is moved.
    v.pitch = note;

    for (int i = 0; i < SynthVoice::maxUnison; ++i)
    {
        // Spread starting phases stop the unison oscillators from adding up to one peak at the
        // onset. They are fixed, not random, so the same note starts the same way.
        v.phase1[(size_t) i] = frac (0.137 * i);
        v.phase2[(size_t) i] = frac (0.291 * i);
    }

    // The attack is linear: 0.01 s at 48 kHz takes 480 samples. The minimum of one sample lets an
    // attack of 0 reach full level at once and avoids a division by zero.
    v.attackStep = 1.0 / std::max (p.attack * sr, 1.0);
    // Decay and release are exponential with a time constant of 0.3 times the setting, so about
    // 3.6 percent of the distance is left after the set time.
    v.decayCoef = 1.0 - std::exp (-1.0 / (std::max (p.decay, 0.001f) * sr * 0.3));
    v.releaseMul = std::exp (-1.0 / (std::max (p.release, 0.01f) * sr * 0.3));
    v.modEnvMul = std::exp (-1.0 / (std::max (p.modDecay, 0.01f) * sr));
    v.pitchEnvMul = std::exp (-1.0 / (std::max (p.modDecay, 0.005f) * sr));
    v.filterEnvMul = std::exp (-1.0 / (std::max (p.filterDecay, 0.01f) * sr));
    // A coefficient of 1 brings the pitch to the note in a single sample.
    v.glideCoef = p.glide > 0.0f ? 1.0 - std::exp (-1.0 / (p.glide * sr)) : 1.0;

    v.unisonCount = std::clamp (p.unison, 1, SynthVoice::maxUnison);
    // Detuned copies add roughly by power, so the square root keeps the loudness about even as the
    // count grows.
    v.unisonGain = 1.0 / std::sqrt ((double) v.unisonCount);

    for (int i = 0; i < SynthVoice::maxUnison; ++i)
    {
        // Spreads the copies evenly around the note: three with 20 cents sit at -10, 0 and +10. A
        // single copy is handled apart because the formula would divide by zero.
        const double cents = v.unisonCount == 1 || i >= v.unisonCount
                                ? 0.0
                                : ((double) i / (v.unisonCount - 1) - 0.5) * p.unisonCents;
        v.unisonRatio[(size_t) i] = std::exp2 (cents / 1200.0);
    }

    v.osc2Ratio = std::exp2 ((p.osc2Semitones + p.osc2Cents / 100.0) / 12.0);

    if (p.engine == enginePiano)
    {
        const double f = noteToFrequency (a4, note);
        // Stiff strings have partials slightly sharp of whole multiples. At 261.6 Hz the tenth
        // lands at 10 x sqrt (1.025), or about 10.12 times the fundamental, and the stretch grows
        // with pitch.
        const double inharmonicity = 0.00025 * std::pow (std::max (f / 261.6, 0.3), 1.5);
        // Higher notes ring for less time: 9 s at 110 Hz and 2.6 s less per octave, so 3.8 s at
        // 440 Hz, before pianoDecay scales it.
        const double decayTime = std::clamp (9.0 - 2.6 * std::log2 (std::max (f / 110.0, 0.25)), 1.2, 12.0) * p.pianoDecay;
        // The exponent by which partials weaken with their number. A harder strike lowers it and
        // so sounds brighter: with pianoBright at 1 it goes from 1.33 at velocity 0 to 1.06 at
        // full velocity.
        const double brightness = 1.6 - 0.45 * p.pianoBright * (0.6 + 0.6 * velocity);
        v.pianoDetune = std::exp2 (p.pianoDetuneCents / 1200.0);

        for (int n = 1; n <= SynthVoice::maxPartials; ++n)
        {
            const double m = n * std::sqrt (1.0 + inharmonicity * n * n);

            // Partials stop before either detuned string would pass the frequency limit. The
            // ratios rise with n, so all later ones would be too high as well.
            if (m * f * v.pianoDetune / sr >= 0.45)
                break;

            const auto i = (size_t) (n - 1);
            v.partialRatio[i] = m;
            v.partialAmp[i] = std::pow ((double) n, -brightness);
            // As exp (-6.9) is about 0.001, a partial falls by 60 dB over its decay time, and the
            // second partial fades 1.55 times as fast as the first.
            v.partialDecay[i] = std::exp (-6.9 / (decayTime / (1.0 + 0.55 * (n - 1)) * sr));
            v.partialEnv[i] = 1.0;
            v.partialCount = n;
        }
    }
    else if (p.engine == enginePluck && ! v.string.empty())
    {
        const double f = noteToFrequency (a4, note);
        const double maxLength = (double) v.string.size() - 1.0;

        // Clamp in floating point first: a zero or NaN tuning must not become the length.
        double length = std::round (sr / f);
        length = length >= 2.0 ? std::min (length, maxLength) : 2.0;
        // One period in samples, which sets the pitch: 48000 / 440 is 109.09, so A4 gets a string
        // of 109.
        v.stringLength = (int32_t) length;

        // In this engine fmIndex sets how bright the pluck is: low values smooth the noise that
        // fills the string, and 1 leaves it white.
        const double smoothing = std::clamp ((double) p.fmIndex, 0.05, 1.0);
        const double gain = 0.6 + 0.4 * velocity;
        double y = 0.0;

        for (int i = 0; i < v.stringLength; ++i)
        {
            y += (nextNoise() - y) * smoothing;
            v.string[(size_t) i] = (float) (gain * y);
        }

        v.stringPos = 0;
        v.stringPrev = 0.0f;
    }
}

float SynthEngine::renderVoice (SynthVoice& v, const SoundPreset& p) noexcept
{
    const double sr = sampleRate;

    switch (v.envState)
    {
        case stateAttack:
            v.envLevel += v.attackStep;

            if (v.envLevel >= 1.0)
            {
                v.envLevel = 1.0;
                // The self-fading engines skip the decay stage, which would otherwise pull them to
                // the preset's sustain level.
                v.envState = sustainsOnItsOwn (p.engine) ? stateSustain : stateDecay;
            }
            break;

        case stateDecay:
            v.envLevel += (p.sustain - v.envLevel) * v.decayCoef;

            if (std::abs (v.envLevel - p.sustain) < 0.0001)
                v.envState = stateSustain;
            break;

        case stateSustain:
            if (sustainsOnItsOwn (p.engine))
            {
                // A held piano or pluck note has long faded by then, and without this limit it
                // would occupy its voice until the key was released.
                if (v.time > 20.0)
                {
                    v.envState = stateOff;
                    return 0.0f;
                }
            }
            else
            {
                v.envLevel = p.sustain;

                // With no sustain the note is over once its decay ends, so the voice is freed
                // while the key is still down.
                if (p.sustain <= 0.0f)
                {
                    v.envState = stateOff;
                    return 0.0f;
                }
            }
            break;

        case stateRelease:
            // The release scales the current level, so letting go during the attack causes no
            // jump.
            v.envLevel *= v.releaseMul;

            if (v.envLevel < 0.0001)
            {
                v.envState = stateOff;
                return 0.0f;
            }
            break;

        default:
            return 0.0f;
    }

    v.time += 1.0 / sr;
    v.pitch += (v.note - v.pitch) * v.glideCoef;
    v.pitchEnv *= v.pitchEnvMul;

    // Semitones relative to A4, so that 0 gives the tuning frequency. Bend, vibrato and the 808
    // drop add up here before the one conversion to Hz.
    double semis = bendRange * bend[(size_t) (v.channel & 0x0F)] + (v.pitch - 69.0);

    // The vibrato grows in over the first quarter of a second of the note.
    if (p.vibratoDepth > 0.0f)
        semis += tableSine (sine, p.vibratoRate * v.time) * p.vibratoDepth * std::min (4.0 * v.time, 1.0);

    // The note starts osc2Semitones above its pitch, or an octave above when that is 0, and falls
    // to it as pitchEnv fades.
    if (p.engine == engine808)
        semis += (p.osc2Semitones != 0.0f ? p.osc2Semitones : 12.0f) * v.pitchEnv;

    const double freq = std::exp2 (semis / 12.0) * a4;
    const double dt = std::min (freq / sr, maxIncrement);
    double x = 0.0;

    switch (p.engine)
    {
        case engineAnalog:
        {
            const bool osc2 = p.waveform2 != 7 && p.osc2Level > 0.0f;

            for (int i = 0; i < v.unisonCount; ++i)
            {
                const auto u = (size_t) i;
                const double d1 = std::min (dt * v.unisonRatio[u], maxIncrement);
                x += oscillatorValue (*this, sine, p.waveform1, v.phase1[u], d1) * v.unisonGain;
                v.phase1[u] += d1;
                wrapPhase (v.phase1[u]);

                if (osc2)
                {
                    // Derived from d1, so the second oscillator shares the detuning of its unison
                    // copy.
                    const double d2 = std::min (d1 * v.osc2Ratio, maxIncrement);
                    x += oscillatorValue (*this, sine, p.waveform2, v.phase2[u], d2) * p.osc2Level * v.unisonGain;
                    v.phase2[u] += d2;
                    wrapPhase (v.phase2[u]);
                }
            }

            if (p.noiseLevel > 0.0f)
                x += nextNoise() * p.noiseLevel;   // breath
            break;
        }

        case engineFm:
        {
            v.modEnv *= v.modEnvMul;
            const double mod = tableSine (sine, v.modPhase);
            v.modPhase += std::min (p.fmRatio * dt, maxIncrement);
            wrapPhase (v.modPhase);

            // The index is in radians while the table counts in cycles, hence the division by
            // twoPi. The depth fades with modEnv to a floor of 15 percent, and velocity scales it
            // from 0.5 to 1.2.
            const double depth = (0.85 * v.modEnv + 0.15) * p.fmIndex * (0.7 * v.velocity + 0.5) / twoPi;
            // The modulation shifts only the lookup and not the stored phase, so the pitch stays
            // put. The sum can leave 0..1, which tableSine wraps.
            x = tableSine (sine, v.phase1[0] + mod * depth);
            v.phase1[0] += dt;
            wrapPhase (v.phase1[0]);

            if (p.waveform2 != 7 && p.osc2Level > 0.0f)
            {
                x += tableSine (sine, v.phase2[0]) * p.osc2Level * v.modEnv;
                v.phase2[0] += std::min (dt * v.osc2Ratio, maxIncrement);
                wrapPhase (v.phase2[0]);
            }
            break;
        }

        case engineOrgan:
        {
            static constexpr double harmonics[7] = { 0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0 };
            double weight = 0.0;

            for (size_t j = 0; j < 7; ++j)
            {
                const double level = p.drawbars[j];
                const double step = dt * harmonics[j];

                // A harmonic that is too high is left out, since limiting its step would make it
                // sound at a wrong pitch. It adds nothing to the weight either.
                if (level > 0.0 && step < maxIncrement)
                {
                    x += level * tableSine (sine, v.phase1[j]);
                    weight += level;
                    v.phase1[j] += step;
                    wrapPhase (v.phase1[j]);
                }
            }

            // Seven full drawbars weigh 7 and are divided by 4.2. The minimum of 1 keeps a light
            // registration from being boosted.
            x /= std::max (0.6 * weight, 1.0);
            break;
        }

        case enginePluck:
        {
            if (v.stringLength < 2)
                break;

            // modDecay is the 60 dB time of low notes; high notes decay up to twice as fast.
            const float y = v.string[(size_t) v.stringPos];
            const double decayTime = (1.0 - 0.5 * std::min (freq / 1500.0, 1.0)) * std::max (p.modDecay, 0.1f);
            // The gain for one trip round the string, made freq times a second, so that the level
            // reaches 0.001 after decayTime. At 100 Hz and 2 s that is 200 trips and a gain of
            // about 0.966.
            const double g = std::exp (std::log (0.001) / (decayTime * freq));
            // Averaging neighbouring samples dulls the string a little on each trip, so high
            // harmonics die first, as in a Karplus-Strong string. stringPrev must hold the value
            // read, not the one written back.
            v.string[(size_t) v.stringPos] = (float) (g * 0.5 * (y + v.stringPrev));
            v.stringPrev = y;

            if (++v.stringPos >= v.stringLength)
                v.stringPos = 0;

            x = 2.2 * y;
            break;
        }

        case enginePiano:
        {
            for (int n = 0; n < v.partialCount; ++n)
            {
                const auto i = (size_t) n;
                const double a = v.partialEnv[i];
                v.partialEnv[i] *= v.partialDecay[i];
                const double dn = std::min (dt * v.partialRatio[i], maxIncrement);
                // Two slightly detuned sines for each partial beat against each other like paired
                // strings; the 0.5 keeps their sum at the level of one.
                x += a * v.partialAmp[i] * (tableSine (sine, v.partialPhaseA[i]) + tableSine (sine, v.partialPhaseB[i])) * 0.5;
                v.partialPhaseA[i] += dn;
                wrapPhase (v.partialPhaseA[i]);
                v.partialPhaseB[i] += std::min (dn * v.pianoDetune, maxIncrement);
                wrapPhase (v.partialPhaseB[i]);
            }

            if (v.time < 0.012)
                x += nextNoise() * p.noiseLevel * (1.0 - v.time / 0.012) * v.velocity * 0.6;   // hammer

            x *= 0.55;
            break;
        }

        case engine808:
        {
            x = tableSine (sine, v.phase1[0]);
            v.phase1[0] += dt;
            wrapPhase (v.phase1[0]);

            if (v.time < 0.004)
                x += nextNoise() * p.noiseLevel * (1.0 - v.time / 0.004);   // click
            break;
        }

        default:
            break;
    }

    // An open filter with nothing moving it is skipped to save time.
    if (p.cutoff < 17000.0f || p.filterEnvAmount > 0.0f || p.lfoDepth > 0.0f)
    {
        v.filterEnv *= v.filterEnvMul;
        // (freq / 261.6)^keyTrack, with the log of freq taken from the semitones.
        const double tracking = p.keyTrack != 0.0f ? std::exp2 (p.keyTrack * (semis / 12.0 + blockLog2A4OverC)) : 1.0;
        // The envelope amount is added in Hz after the key tracking, so it opens the filter by the
        // same amount on every note, whereas the LFO multiplies the sum.
        double fc = tracking * p.cutoff
                  + p.filterEnvAmount * v.filterEnv * (0.6 * v.velocity + 0.4);

        if (p.lfoDepth > 0.0f)
            fc *= lfoGain;

        // Written so that a NaN fails the comparison and gives 30 Hz. The upper limit keeps the
        // angle of the tan below a quarter turn, where it would blow up.
        fc = fc >= 30.0 ? std::min (fc, 0.45 * sr) : 30.0;

        // Trapezoidal state-variable low-pass.
        const double g = std::tan (pi * fc / sr);
        // Damping falls from 2 without resonance to about 0.11 at the limit of 0.97. It stays
        // above zero, so the filter does not ring on by itself.
        const double k = 2.0 - 1.95 * std::clamp ((double) p.resonance, 0.0, 0.97);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double d = x - v.filterIc2;
        const double band = a1 * v.filterIc1 + a2 * d;
        const double low = v.filterIc2 + a2 * v.filterIc1 + a3 * d;
        // Both stored states must be updated from band and low before the next sample, as they
        // carry the filter's memory.
        v.filterIc1 = 2.0 * band - v.filterIc1;
        v.filterIc2 = 2.0 * low - v.filterIc2;
        x = low;
    }

    if (p.drive > 0.0f)
        x = fastTanh ((p.drive + 1.0) * x) * blockDriveNorm;

    if (! std::isfinite (x))
    {
        // One broken voice must not poison the mix or its own next note.
        v.envState = stateOff;
        v.filterIc1 = v.filterIc2 = 0.0;
        return 0.0f;
    }

    // Velocity scales from a quarter to full level, so soft notes stay audible, and the 0.3 leaves
    // room for several voices to sum.
    return (float) ((0.25 + 0.75 * v.velocity) * v.envLevel * x * 0.3 * p.level);
}

float SynthEngine::renderDrum (DrumVoice& d) noexcept
{
    const double sr = sampleRate;
    const double t = d.age / sr;
    double s = 0.0;
    double length = 0.0;

    switch (d.kind)
    {
        case 0:   // kick
            // The pitch drops from 150 Hz towards 48 Hz with a time constant of 30 ms. It is added
            // up as a phase, so the sweep has no jumps.
            d.phase += (48.0 + 102.0 * std::exp (-t / 0.03)) / sr;
            wrapPhase (d.phase);
            s = std::tanh (1.6 * std::sin (twoPi * d.phase)) * std::exp (-t / 0.28);
            length = 1.2;
            break;

        case 1:   // snare
            // Two low-passes in a row, the second much slower. Their difference keeps a middle
            // band of the noise, to which a short 185 Hz tone is added.
            d.snareLow1 += (nextNoise() - d.snareLow1) * 0.35;
            d.snareLow2 += (d.snareLow1 - d.snareLow2) * 0.08;
            d.phase += 185.0 / sr;
            wrapPhase (d.phase);
            s = 0.5 * std::sin (twoPi * d.phase) * std::exp (-t / 0.05)
              + 1.6 * (d.snareLow1 - d.snareLow2) * std::exp (-t / 0.11);
            length = 0.6;
            break;

        default:  // hat
        {
            // The old state is subtracted before the new noise enters it, which removes the lows
            // and leaves a hiss.
            const double h = d.hatState;
            const double noise = nextNoise();
            d.hatState = 0.85 * h + 0.15 * noise;
            s = 0.7 * (noise - h) * std::exp (-t / 0.035);
            length = 0.25;
            break;
        }
    }

    // Each length lets the envelope fall close to silence first: the kick is at about 1.4 percent
    // after 1.2 s. The age of -1 then marks the hit as finished.
    if (t > length)
        d.age = -1.0;
    else
        d.age += 1.0;

    return (float) s;
}

} // namespace skerrow
