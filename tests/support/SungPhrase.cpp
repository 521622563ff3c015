/*
 * Builds test melodies and sines sample by sample. The phrase table gives scale degrees and
 * durations; each degree becomes a MIDI note, then a frequency, and its tone is appended to one
 * growing buffer, so notes follow each other without gaps.
 */
#include "support/SungPhrase.h"

#include <algorithm>
#include <cmath>

namespace skerrow::test
{

namespace
{
    constexpr double pi = 3.14159265358979323846;

    struct PhraseNote
    {
        int degree;         // 7 = the octave
        double seconds;
    };

    // Long tonics, the fifth and third next, passing notes short.
    constexpr PhraseNote phrase[] {
        { 0, 0.8 }, { 2, 0.4 }, { 4, 0.6 }, { 5, 0.3 }, { 4, 0.3 }, { 3, 0.3 }, { 2, 0.4 }, { 1, 0.3 },
        { 0, 0.8 }, { 4, 0.5 }, { 6, 0.3 }, { 7, 0.6 }, { 4, 0.4 }, { 2, 0.4 }, { 1, 0.25 }, { 0, 1.0 }
    };

    // Phase restarts at zero for every tone, and the fades bring both ends down to silence so that
    // joins don't click. level is the amplitude of the fundamental, not of the summed partials.
    void addTone (std::vector<float>& out, double sampleRate, double f0, double seconds, double level)
    {
        const int n = (int) (seconds * sampleRate);
        const int fade = (int) (0.015 * sampleRate);

        for (int i = 0; i < n; ++i)
        {
            const double t = i / sampleRate;
            const double env = std::min ({ 1.0, (double) i / fade, (double) (n - i) / fade });
            double x = 0.0;

            // Partials at or above 0.45 of the sample rate are left out, so none can alias.
            for (int h = 1; h <= 6; ++h)
                if (h * f0 < 0.45 * sampleRate)
                    x += std::sin (2.0 * pi * h * f0 * t) / h;

            out.push_back ((float) (level * env * x));
        }
    }
}

std::vector<float> renderSungPhrase (double sampleRate, double a4, int tonicMidi, bool minor, double level)
{
    static constexpr int majorSteps[] { 0, 2, 4, 5, 7, 9, 11, 12 };
    static constexpr int minorSteps[] { 0, 2, 3, 5, 7, 8, 10, 12 };

    std::vector<float> out;

    for (const auto& note : phrase)
    {
        // Tonic 57 in minor with degree 5 gives 57 + 8 = 65, about 349.2 Hz when a4 is 440.
        const int midi = tonicMidi + (minor ? minorSteps : majorSteps)[note.degree];
        addTone (out, sampleRate, a4 * std::pow (2.0, (midi - 69) / 12.0), note.seconds, level);
    }

    return out;
}

std::vector<float> renderSine (double sampleRate, double frequency, int numSamples, double level)
{
    std::vector<float> out ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = (float) (level * std::sin (2.0 * pi * frequency * i / sampleRate));

    return out;
}

} // namespace skerrow::test
