/*
 * Builds the signal one sample at a time: a vibrato-modulated sum of harmonics passes through two
 * resonators in series, then faint noise is added. Phase, filter states and noise carry on from
 * note to note, and each starts from a fixed value, so a given rate yields identical samples.
 */
#include "SungPhrase.h"

#include <cmath>
#include <cstdint>

namespace skerrow::bench
{

std::vector<float> sungPhrase (double rate)
{
    const double pi = 3.14159265358979323846;
    const double notes[] { 57.0, 60.0, 64.0, 62.0, 69.0 };
    std::vector<float> out;
    double phase = 0.0, y1 = 0.0, y2 = 0.0, z1 = 0.0, z2 = 0.0;
    uint32_t noise = 0x1234567u;

    auto resonator = [&] (double f, double bandwidth, double& s1, double& s2, double x)
    {
        const double r = std::exp (-pi * bandwidth / rate);
        const double c1 = 2.0 * r * std::cos (2.0 * pi * f / rate), c2 = -r * r;
        // The input factor 1 - c1 - c2 makes the gain at 0 Hz exactly 1.
        const double y = (1.0 - c1 - c2) * x + c1 * s1 + c2 * s2;
        s2 = s1;
        s1 = y;
        return y;
    };

    for (double note : notes)
    {
        const double hz = 432.0 * std::pow (2.0, (note - 69.0) / 12.0);
        const int voiced = (int) (0.5 * rate), breath = (int) (0.1 * rate);

        for (int n = 0; n < voiced + breath; ++n)
        {
            double source = 0.0;

            if (n < voiced)
            {
                phase += 2.0 * pi * hz * (1.0 + 0.003 * std::sin (2.0 * pi * 5.0 * n / rate)) / rate;

                // The harmonic count follows the note: at 432 Hz k stops at 11, since 12 * 432 =
                // 5184.
                for (int k = 1; k * hz < 5000.0; ++k)
                    source += std::sin (k * phase) / k;
            }

            const double y = resonator (2600.0, 140.0, z1, z2, resonator (750.0, 80.0, y1, y2, source));
            noise = noise * 1664525u + 1013904223u;
            out.push_back ((float) (0.3 * y + 1.0e-4 * ((double) noise / 4294967296.0 - 0.5)));
        }
    }

    return out;
}

} // namespace skerrow::bench
