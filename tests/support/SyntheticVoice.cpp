/*
 * Builds a test signal in two stages: the chained calls only append segments to a list, and
 * render() later turns that list into samples. Voiced stretches pass a sum of harmonics through
 * three resonators in series and are then scaled to their level, while drum hits are made from
 * decaying sines and noise. Oscillator phase and resonator state run on from one segment to the
 * next, so order matters. Vowel and level settings affect just the segments added after them.
 */
#include "SyntheticVoice.h"

#include "dsp/Biquad.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace skerrow::test
{

namespace
{
    constexpr double pi = 3.14159265358979323846;

    struct Noise
    {
        // Must not be zero: the shifts and XORs would then give zero for ever.
        uint32_t state;

        // Uniform in -1..1 (xorshift32).
        double next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return (double) state / 2147483648.0 - 1.0;
        }
    };

    /** A two-pole resonator with unity gain at DC. */
    struct Resonator
    {
        double c1 = 0.0, c2 = 0.0, g = 1.0, y1 = 0.0, y2 = 0.0;

        // Sets coefficients only and keeps y1 and y2, so a new vowel takes over from the ringing
        // of the previous one.
        void design (double fs, double f, double bandwidth) noexcept
        {
            const double r = std::exp (-pi * bandwidth / fs);
            c1 = 2.0 * r * std::cos (2.0 * pi * f / fs);
            c2 = -r * r;
            // For a constant input x the output settles where y = g * x + (c1 + c2) * y, so this g
            // makes y equal x.
            g = 1.0 - c1 - c2;
        }

        double process (double x) noexcept
        {
            const double y = g * x + c1 * y1 + c2 * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // Fade curve with flat ends: 0 gives 0, 0.25 gives about 0.146, 1 gives 1. The clamp holds it
    // at 1 once a fade is over.
    double raisedCosine (double x) noexcept
    {
        return 0.5 - 0.5 * std::cos (pi * std::clamp (x, 0.0, 1.0));
    }
}

// Seed 0 becomes 1 because the generator cannot leave a zero state, so both seeds give the same
// take.
SyntheticVoice::SyntheticVoice (double sampleRate, uint32_t noiseSeed)
    : rate (sampleRate), seed (noiseSeed == 0 ? 1u : noiseSeed)
{
}

SyntheticVoice& SyntheticVoice::vowel (Vowel v)          { currentVowel = v; return *this; }
SyntheticVoice& SyntheticVoice::levelDb (double rmsDb)   { currentLevel = rmsDb; return *this; }
SyntheticVoice& SyntheticVoice::noiseDb (double rmsDb)   { noiseLevel = rmsDb; return *this; }

SyntheticVoice& SyntheticVoice::add (Segment s, double seconds)
{
    // Start, length, vowel and level are filled in here, whatever the caller put in those fields.
    // Segments therefore lie end to end, and a negative duration becomes an empty one.
    s.start = total;
    s.length = std::max<int64_t> (0, (int64_t) std::llround (seconds * rate));
    s.vowel = currentVowel;
    s.levelDb = currentLevel;
    segments.push_back (s);
    total += s.length;
    return *this;
}

SyntheticVoice& SyntheticVoice::steady (double hz, double seconds)
{
    // The drum field is a filler here; render() reads it only for Kind::drum.
    return add ({ Kind::voiced, 0, 0, hz, hz, 0.0, 0.0, {}, 0.0, Drum::kick }, seconds);
}

SyntheticVoice& SyntheticVoice::vibrato (double hz, double depthCents, double rateHz, double seconds)
{
    return add ({ Kind::voiced, 0, 0, hz, hz, depthCents, rateHz, {}, 0.0, Drum::kick }, seconds);
}

SyntheticVoice& SyntheticVoice::glide (double fromHz, double toHz, double seconds)
{
    return add ({ Kind::voiced, 0, 0, fromHz, toHz, 0.0, 0.0, {}, 0.0, Drum::kick }, seconds);
}

SyntheticVoice& SyntheticVoice::leap (double fromHz, double toHz, double secondsEach)
{
    steady (fromHz, secondsEach);
    return steady (toHz, secondsEach);
}

SyntheticVoice& SyntheticVoice::silence (double seconds)
{
    return add ({ Kind::silent, 0, 0, 0.0, 0.0, 0.0, 0.0, {}, 0.0, Drum::kick }, seconds);
}

SyntheticVoice& SyntheticVoice::hit (Drum drum, double seconds)
{
    return add ({ Kind::drum, 0, 0, 0.0, 0.0, 0.0, 0.0, {}, 0.0, drum }, seconds);
}

double SyntheticVoice::noteToHz (double note, double a4)
{
    return a4 * std::pow (2.0, (note - 69.0) / 12.0);
}

// All running state is local, so repeated calls on an unchanged object return the same samples.
std::vector<float> SyntheticVoice::render() const
{
    std::vector<float> out ((size_t) total, 0.0f);
    std::vector<double> voice ((size_t) total, 0.0);

    Noise noise { seed };
    std::array<Resonator, 3> resonators;
    double phase = 0.0;
    // Keeps harmonics below half the sample rate: at 8000 Hz the limit is 3600 Hz, at 44100 Hz it
    // is 5000 Hz.
    const double harmonicLimit = std::min (5000.0, 0.45 * rate);

    for (size_t si = 0; si < segments.size(); ++si)
    {
        const auto& s = segments[si];

        if (s.kind == Kind::voiced)
        {
            resonators[0].design (rate, s.vowel.f1, 80.0);
            resonators[1].design (rate, s.vowel.f2, 100.0);
            resonators[2].design (rate, s.vowel.f3, 140.0);

            const bool attack = si == 0 || segments[si - 1].kind != Kind::voiced;
            // A voiced segment that ends the take gets no fade-out.
            const bool release = si + 1 < segments.size() && segments[si + 1].kind != Kind::voiced;
            const double attackLength = 0.005 * rate, releaseLength = 0.010 * rate;

            double sumSquares = 0.0;

            for (int64_t n = 0; n < s.length; ++n)
            {
                const double t = (double) n / rate;
                const double progress = s.length > 1 ? (double) n / (double) (s.length - 1) : 0.0;
                // Moves by equal ratios, so pitch changes evenly in semitones: 220 to 440 Hz
                // passes about 311 Hz halfway. Both frequencies must be above zero.
                double hz = s.fromHz * std::pow (s.toHz / s.fromHz, progress);

                if (s.vibratoCents != 0.0)
                    hz *= std::pow (2.0, s.vibratoCents / 1200.0 * std::sin (2.0 * pi * s.vibratoRate * t));

                // Adding up phase, rather than computing it from t, avoids a jump when the
                // frequency changes or a legato segment begins.
                phase += 2.0 * pi * hz / rate;

                if (phase > 2.0 * pi)
                    phase -= 2.0 * pi;

                // Harmonics by the sine recurrence, tapered over the last 500 Hz.
                const double c = 2.0 * std::cos (phase);
                // Uses sin((k+1)p) = 2 cos(p) sin(kp) - sin((k-1)p), starting from sin(0) and
                // sin(p), so no further sine calls are needed per harmonic.
                double sPrev = 0.0, sCur = std::sin (phase), source = 0.0;

                for (int k = 1; k * hz < harmonicLimit; ++k)
                {
                    // With a 5000 Hz limit a harmonic at 4750 Hz gets half weight, so harmonics
                    // fade rather than switch on or off during a glide.
                    const double taper = std::min (1.0, (harmonicLimit - k * hz) / 500.0);
                    source += taper * sCur / k;
                    const double sNext = c * sCur - sPrev;
                    sPrev = sCur;
                    sCur = sNext;
                }

                double y = source;

                for (auto& r : resonators)
                    y = r.process (y);

                double envelope = 1.0;

                if (attack)
                    envelope *= raisedCosine ((double) n / attackLength);

                if (release)
                    envelope *= raisedCosine ((double) (s.length - 1 - n) / releaseLength);

                voice[(size_t) (s.start + n)] = y * envelope;
                // Measured before the envelope, so the fades of a short note don't raise its gain.
                sumSquares += y * y;
            }

            const double rms = std::sqrt (sumSquares / (double) std::max<int64_t> (1, s.length));
            // The gain needs the RMS of the whole segment, hence the second pass. At -20 dB the
            // target is 0.1, so an RMS of 0.5 gives a gain of 0.2.
            const double gain = rms > 0.0 ? std::pow (10.0, s.levelDb / 20.0) / rms : 0.0;

            for (int64_t n = 0; n < s.length; ++n)
                out[(size_t) (s.start + n)] += (float) (voice[(size_t) (s.start + n)] * gain);
        }
        else
        {
            // The formant filters ring out into the gap.
            for (int64_t n = 0; n < s.length; ++n)
            {
                double y = 0.0;

                // The result is dropped; feeding zeros just lets the filter state decay before the
                // next voiced segment.
                for (auto& r : resonators)
                    y = r.process (y);
            }

            if (s.kind != Kind::drum)
                continue;

            // A burst lasts at most 120 ms, and the rest of its segment adds nothing.
            const int64_t burst = std::min<int64_t> (s.length, (int64_t) (0.12 * rate));
            const double peak = std::pow (10.0, s.levelDb / 20.0) * std::sqrt (2.0);
            // Mixing in the start position gives hits at different places different noise that
            // still repeats for one seed.
            Noise drumNoise { seed ^ (uint32_t) (s.start * 2654435761u) };
            double drumPhase = 0.0, highState = 0.0;
            const double highCoefficient = std::exp (-2.0 * pi * 7000.0 / rate);
            Biquad bandLow, bandHigh;
            makeLowPass (bandLow, rate, 3500.0, 0.707);
            makeHighPass (bandHigh, rate, 700.0, 0.707);

            for (int64_t n = 0; n < burst; ++n)
            {
                const double t = (double) n / rate;
                double x = 0.0;

                switch (s.drum)
                {
                    case Drum::kick:
                    {
                        // The pitch falls from 150 Hz towards 50 Hz, reaching about 87 Hz after 30
                        // ms.
                        const double hz = 50.0 + 100.0 * std::exp (-t / 0.03);
                        drumPhase += 2.0 * pi * hz / rate;
                        x = std::sin (drumPhase) * std::exp (-t / 0.06);
                        break;
                    }
                    case Drum::snare:
                    {
                        // Noise in a 0.7 to 3.5 kHz band over a 180 Hz body.
                        const double w = bandLow.process (bandHigh.process (drumNoise.next()));
                        drumPhase += 2.0 * pi * 180.0 / rate;
                        x = (1.5 * w + 0.35 * std::sin (drumPhase)) * std::exp (-t / 0.05);
                        break;
                    }
                    case Drum::hat:
                    {
                        // White noise minus its 7 kHz low-passed part.
                        const double w = drumNoise.next();
                        highState = (1.0 - highCoefficient) * w + highCoefficient * highState;
                        x = (w - highState) * std::exp (-t / 0.025);
                        break;
                    }
                }

                out[(size_t) (s.start + n)] += (float) (peak * x);
            }
        }
    }

    // The default of -200 dB stays under this threshold, so a take has no added noise unless
    // noiseDb() asks for it.
    if (noiseLevel > -150.0)
    {
        // Uniform noise in -1..1 has an RMS of 1/sqrt(3), which the factor undoes: -60 dB gives an
        // amplitude of about 0.00173.
        const double amplitude = std::pow (10.0, noiseLevel / 20.0) * std::sqrt (3.0);

        for (auto& v : out)
            v += (float) (amplitude * noise.next());
    }

    return out;
}

} // namespace skerrow::test
