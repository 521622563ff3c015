/*
 * Renders one-shot sounds offline into a stereo buffer. The parameters are forced into range
 * first, then one renderer chosen by the kind fills the buffer, and drive, tape, edge fades and
 * peak normalisation follow in that order. Because the level is normalised last, the scale factors
 * inside the renderers mainly decide how hard a sound hits the drive and tape stages. The random
 * generator and the tape model are created anew for each sound, so no state is carried from one
 * call to the next.
 */
#include "SoundMaker.h"

#include "engines/TapeColour.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

namespace skerrow
{

namespace
{
    constexpr double twoPi = 6.283185307179586;

    // Must run before juce::jlimit, whose comparisons are all false for NaN and would let it
    // through. Infinity takes the fallback too, so an infinite length gives 0.05 s, not the 8 s
    // limit.
    double finiteOr (double value, double fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    /** Random values of the sound maker: juce::Random's generator from the sound's seed. */
    struct Noise
    {
        explicit Noise (uint32_t seed) : random ((juce::int64) seed) {}

        // Maps nextFloat's range of 0 up to but not including 1 onto -1 to 1.
        double next() noexcept    { return 2.0 * (double) random.nextFloat() - 1.0; }

        juce::Random random;
    };

    void setBoth (juce::AudioBuffer<float>& out, int i, double value) noexcept
    {
        out.setSample (0, i, (float) value);
        out.setSample (1, i, (float) value);
    }

    void renderTone (juce::AudioBuffer<float>& out, double sr, double f, double b, Noise& noise)
    {
        double n = 0.0;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double t = i / sr;
            // One-pole low-pass: n moves 2 % of the way to each new random value, leaving a soft
            // rumble. At b = 0 both this and the second harmonic vanish and a plain sine remains.
            n += (noise.next() - n) * 0.02;
            setBoth (out, i, 0.7 * (std::sin (twoPi * f * t) + 0.12 * b * std::sin (2.0 * twoPi * f * t) + 0.6 * b * n));
        }
    }

    void renderKick (juce::AudioBuffer<float>& out, double sr, double b, Noise& noise)
    {
        const int clickLength = (int) (0.004 * sr);
        double phase = 0.0;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double t = i / sr;
            // The phase is summed step by step because the frequency changes: it starts at 155 Hz
            // and falls towards 45 Hz, passing about 100 Hz after 25 ms. Multiplying the current
            // frequency by t would bend the pitch wrongly.
            phase += twoPi * (45.0 + 110.0 * std::exp (-28.0 * t)) / sr;
            // Random values are drawn only during the 4 ms click, 192 samples at 48 kHz.
            const double click = i < clickLength ? b * noise.next() * 0.4 : 0.0;
            setBoth (out, i, 0.95 * (click + std::exp (-(4.0 + 4.0 * b) * t) * std::sin (phase)));
        }
    }

    void renderSnare (juce::AudioBuffer<float>& out, double sr, double b, Noise& noise)
    {
        // 6.2832 rather than the exact 2 pi, so the sound matches the instrument's own.
        const double c = 1.0 - std::exp (-6.2832 * (1200.0 + 4000.0 * b) / sr);
        double lp1 = 0.0, lp2 = 0.0;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double t = i / sr;
            const double o = noise.next();
            lp1 += (o - lp1) * c;
            // Two one-pole low-passes in series, with a corner from 1200 to 5200 Hz depending on
            // b. Subtracting lp2 from the raw noise below keeps only the bright part for the
            // rattle.
            lp2 += (lp1 - lp2) * c;
            setBoth (out, i, 0.6 * std::sin (twoPi * 185.0 * t) * std::exp (-22.0 * t)
                                + 0.8 * std::exp (-14.0 * t) * (o - lp2));
        }
    }

    void renderHat (juce::AudioBuffer<float>& out, double sr, double b, Noise& noise)
    {
        static constexpr double ratios[] { 2.0, 3.0, 4.16, 5.43, 6.79, 8.21 };
        double h = 0.0;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double t = i / sr;
            double squares = 0.0;

            for (auto r : ratios)
                squares += std::sin (twoPi * 300.0 * r * t) > 0.0 ? 1.0 : -1.0;

            // The six squares add up to between -6 and 6, so dividing by 6 keeps them level with
            // the noise.
            const double a = 0.5 * noise.next() + 0.5 * squares / 6.0;
            // h trails the signal as a low-pass, so a - h below is a high-pass.
            h += (a - h) * 0.6;
            setBoth (out, i, 1.6 * std::exp (-(30.0 + 40.0 * b) * t) * (a - h));
        }
    }

    void renderPluck (juce::AudioBuffer<float>& out, double sr, double f, double b, Noise& noise)
    {
        // The delay holds one period in whole samples: 48000 / 440 = 109.09 becomes 109. At least
        // two cells are needed so that the next cell differs from the current one.
        const auto length = std::max ((int) std::lround (sr / f), 2);
        std::vector<double> string ((size_t) length);

        for (auto& s : string)
            s = noise.next();

        // w runs from 0.5, an even average of neighbours that dulls the string fastest, to 0.99,
        // which barely filters.
        const double w = 0.5 + 0.49 * b;
        int k = 0;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double y = string[(size_t) k];
            const int next = (k + 1) % length;
            // The weights add up to 1, so the factor 0.996 makes the loop lose energy on every
            // pass and it cannot build up.
            string[(size_t) k] = 0.996 * ((1.0 - w) * string[(size_t) next] + w * y);
            setBoth (out, i, 0.8 * y);
            k = next;
        }
    }

    void renderBell (juce::AudioBuffer<float>& out, double sr, double f, double b)
    {
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double t = i / sr;
            // The modulation dies away faster than the amplitude (2.5 against 1.6), so the bell
            // gets purer as it fades. Both channels share it; only the right carrier is 0.3 %
            // sharp, which makes the sides drift apart slowly.
            const double m = (1.0 + 4.0 * b) * std::exp (-2.5 * t) * std::sin (twoPi * 3.5 * f * t);
            const double a = std::exp (-1.6 * t);
            out.setSample (0, i, (float) (0.8 * a * std::sin (twoPi * f * t + m)));
            out.setSample (1, i, (float) (0.8 * a * std::sin (twoPi * 1.003 * f * t + m)));
        }
    }

    void renderPad (juce::AudioBuffer<float>& out, double sr, double f, double b)
    {
        // Phases are counted in turns from 0 to 1. The staggered starts keep the four saws from
        // lining up on the first sample.
        double phases[4] { 0.1, 0.4, 0.7, 0.2 };
        static constexpr double detune[4] { 0.989, 0.996, 1.005, 1.012 };
        const double c = 1.0 - std::exp (-6.2832 * (300.0 + 5000.0 * b) / sr);
        double left = 0.0, right = 0.0;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            for (int v = 0; v < 4; ++v)
            {
                phases[v] += f * detune[v] / sr;
                phases[v] -= std::floor (phases[v]);
            }

            // Voices 0 and 2 go left, 1 and 3 right, so each side gets one flat and one sharp saw.
            left += ((2.0 * phases[0] - 1.0) + (2.0 * phases[2] - 1.0) - left) * c;
            right += ((2.0 * phases[1] - 1.0) + (2.0 * phases[3] - 1.0) - right) * c;
            out.setSample (0, i, (float) (0.35 * left));
            out.setSample (1, i, (float) (0.35 * right));
        }
    }

    /** A fresh tape model, so its hiss and crackle always start from its own fixed seed. */
    void throughFreshTape (juce::AudioBuffer<float>& out, double sr, float noise, float saturation, float wow, float cutoff)
    {
        TapeColour tape;
        tape.prepare (sr);
        tape.process (out.getArrayOfWritePointers(), 2, out.getNumSamples(), noise, saturation, wow,
                      juce::jlimit (200.0f, 20000.0f, cutoff));
    }

    void renderTapeHiss (juce::AudioBuffer<float>& out, double sr, double b)
    {
        // Expects a silent buffer: the tape model works in place, and what it adds is the sound.
        throughFreshTape (out, sr, 1.0f, 0.3f, 0.6f, (float) (3000.0 + 9000.0 * b));
        out.applyGain (6.0f);
    }

    void fade (juce::AudioBuffer<float>& out, int kind, double sr)
    {
        const int n = out.getNumSamples();
        // Limiting each fade to a quarter keeps the two from overlapping. A 0.05 s tone at 48 kHz
        // has 2400 samples, so its 3840-sample fade-out shrinks to 600. Below four samples both
        // lengths are 0 and the loops, with their divisions, never run.
        const int quarter = n / 4;
        const double inSeconds = kind == soundPad ? 0.4 : (kind == soundTone ? 0.02 : 0.001);
        const bool drum = kind == soundKick || kind == soundSnare || kind == soundHat;
        const double outSeconds = drum ? 0.01 : 0.08;
        const int inLength = std::min ((int) (inSeconds * sr), quarter);
        const int outLength = std::min ((int) (outSeconds * sr), quarter);

        for (int c = 0; c < 2; ++c)
        {
            auto* x = out.getWritePointer (c);

            for (int j = 0; j < inLength; ++j)
                x[j] *= (float) ((double) j / inLength);

            for (int j = 0; j < outLength; ++j)
                x[n - outLength + j] *= (float) (1.0 - (double) j / outLength);
        }
    }
}

juce::String soundMakerKindName (int kind)
{
    // Indexed by the kind's value, so the order must follow the enum.
    static const char* const names[numSoundMakerKinds] { "Tone", "Kick", "Snare", "Hat", "Pluck", "Bell", "Pad", "Tape Hiss" };
    return names[juce::jlimit (0, numSoundMakerKinds - 1, kind)];
}

juce::AudioBuffer<float> makeSound (const SoundMakerParams& p, double sampleRate)
{
    const double sr = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    const double seconds = juce::jlimit (0.05, 8.0, finiteOr (p.length, 0.05));
    // The cast truncates, so a very low rate could give 0 samples; at least one is kept.
    const int n = std::max (1, (int) (sr * seconds));
    const double f = juce::jlimit (20.0, 8000.0, finiteOr (p.pitch, 20.0));
    const double b = juce::jlimit (0.0, 1.0, finiteOr (p.bright, 0.0));
    const float drive = (float) juce::jlimit (0.0, 1.0, finiteOr (p.drive, 0.0));
    const float tape = (float) juce::jlimit (0.0, 1.0, finiteOr (p.tape, 0.0));
    const int kind = juce::jlimit (0, numSoundMakerKinds - 1, (int) p.kind);

    juce::AudioBuffer<float> out (2, n);
    // JUCE leaves a newly allocated buffer uninitialised, and the tape hiss reads it as input.
    out.clear();
    Noise noise (p.seed);

    switch (kind)
    {
        case soundTone:     renderTone (out, sr, f, b, noise); break;
        case soundKick:     renderKick (out, sr, b, noise); break;
        case soundSnare:    renderSnare (out, sr, b, noise); break;
        case soundHat:      renderHat (out, sr, b, noise); break;
        case soundPluck:    renderPluck (out, sr, f, b, noise); break;
        case soundBell:     renderBell (out, sr, f, b); break;
        case soundPad:      renderPad (out, sr, f, b); break;
        case soundTapeHiss: renderTapeHiss (out, sr, b); break;
        default:            break;
    }

    if (drive > 0.001f)
    {
        const double k = 1.0 + 8.0 * drive;
        // Scales the curve so that an input of 1 still gives 1 while quieter samples rise: at
        // drive 0.5, k is 5 and 0.2 becomes about 0.76.
        const double norm = 1.0 / std::tanh (k);

        for (int c = 0; c < 2; ++c)
        {
            auto* x = out.getWritePointer (c);

            for (int i = 0; i < n; ++i)
                x[i] = (float) (std::tanh (k * x[i]) * norm);
        }
    }

    // Tape hiss has already been through the tape model. For the rest, more tape also lowers the
    // cutoff, from 20000 down to 5000 Hz.
    if (tape > 0.001f && kind != soundTapeHiss)
        throughFreshTape (out, sr, 0.4f * tape, 0.5f * tape, tape, 20000.0f - 15000.0f * tape);

    // Comes after the tape stage so that noise added there is faded at the edges as well.
    fade (out, kind, sr);

    // One peak for both channels keeps the stereo balance. The target of 0.891 is about -1 dBFS,
    // and the threshold avoids dividing by zero on silence.
    const float peak = std::max (out.getMagnitude (0, 0, n), out.getMagnitude (1, 0, n));

    if (peak > 0.000001f)
        out.applyGain (0.891f / peak);

    return out;
}

juce::String soundDisplayName (const SoundMakerParams& p)
{
    const int kind = juce::jlimit (0, numSoundMakerKinds - 1, (int) p.kind);
    auto name = soundMakerKindName (kind);

    // Only the kinds whose renderers take a pitch show it.
    if (kind == soundTone || kind == soundPluck || kind == soundBell || kind == soundPad)
    {
        std::ostringstream pitch;
        // The classic locale keeps a point as the decimal mark and adds no digit grouping,
        // whatever the global locale, giving for example "Tone 440Hz".
        pitch.imbue (std::locale::classic());
        pitch << p.pitch;
        name << " " << juce::String (pitch.str()) << "Hz";
    }

    return name;
}

} // namespace skerrow
