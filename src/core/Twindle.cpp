/*
 * Turns level and pitch histograms of a sung phrase into parameter values and a one-line report.
 * evaluateTwindle() first refuses too little singing, then reads percentiles from the histograms;
 * the gate comes before the sensitivity because the velocity range starts at it. Each section adds
 * its part to the report.
 */
#include "core/Twindle.h"

#include <cmath>

namespace skerrow
{

const char* const twindleNoAudioText = "TWINDLE needs the audio running (press play or open the app's input).";
const char* const twindleTooShortText = "TWINDLE didn't hear enough singing. Sing a phrase or two and try again.";

juce::String keyName (int root, bool minor)
{
    static const char* const majorNames[] = { "C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    static const char* const minorNames[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };

    // The second modulo brings negative roots into range: -1 becomes 11, B.
    const int r = ((root % 12) + 12) % 12;
    return juce::String (minor ? minorNames[r] : majorNames[r]) + (minor ? " minor" : " major");
}

TwindleResult evaluateTwindle (const TwindleStatistics& stats, const KeyCandidate& best, double tuningOffsetCents)
{
    TwindleResult r;
    const double heard = stats.heardSeconds();

    // Written as a negated >= so that a NaN duration is refused too.
    if (! (heard >= twindleMinimumSeconds))
    {
        r.text = twindleTooShortText;
        return r;
    }

    r.ok = true;
    juce::StringArray parts;

    // Key
    r.root = ((best.root % 12) + 12) % 12;
    r.scale = best.minor ? 1 : 0;
    parts.add (keyName (r.root, best.minor) + " (VELMOTH " + juce::String (std::lround (100.0 * best.probability)) + "%)");

    // Tuning
    r.a4 = juce::jlimit (415.0, 466.0, 440.0 * std::pow (2.0, tuningOffsetCents / 1200.0));
    parts.add ("A4 = " + juce::String (r.a4, 1) + " Hz");

    // Levels
    const double p5 = histogramPercentile (stats.voicedLevels.data(), 100, 0.05, -100.0, 1.0);
    const double p95 = histogramPercentile (stats.voicedLevels.data(), 100, 0.95, -100.0, 1.0);
    const double noise80 = histogramPercentile (stats.unvoicedLevels.data(), 100, 0.8, -100.0, 1.0);

    // The gate lies 6 dB under the quiet singing or 6 dB over the noise, whichever is higher: p5 =
    // -40 and noise80 = -60 give -46.
    r.gate = juce::jlimit (-72.0, -24.0, std::max (p5 - 6.0, noise80 + 6.0));

    // The velocity curve maps p95 to x^p; choose the sensitivity whose exponent
    // makes that 0.94 of the range.
    const double x = juce::jlimit (0.05, 0.99, (p95 - r.gate) / std::max (-6.0 - r.gate, 6.0));
    // x stays between 0.05 and 0.99, so its logarithm is negative and the division is defined.
    const double p = std::log (0.94) / std::log (x);
    // Inverts the exponent 2^((0.5 - s) * 3) of velocityFromLevel(): x = 0.94 gives p = 1 and s =
    // 0.5.
    const double s = juce::jlimit (0.0, 1.0, 0.5 - std::log2 (std::max (p, 0.001)) / 3.0);
    r.sens = 100.0 * s;
    parts.add ("velocity " + juce::String ((int) std::trunc (p5)) + " to " + juce::String ((int) std::trunc (p95)) + " dB");

    // Tracking
    const double q75 = histogramPercentile (stats.pitchDeviations.data(), 60, 0.75, 0.0, 2.0);
    const double q90 = histogramPercentile (stats.pitchDeviations.data(), 60, 0.9, 0.0, 2.0);
    r.snap = juce::jlimit (15.0, 80.0, 1.25 * q90);
    r.stick = juce::jlimit (5.0, 40.0, 0.6 * q75);
    // With 30 note changes in 3 s a note averages 0.1 s, so the shorter ghost time applies; the
    // count is tested first to avoid dividing by 0.
    r.ghost = (stats.noteChanges > 0 && heard / stats.noteChanges < 0.15) ? 25.0 : 40.0;
    parts.add ("snap " + juce::String ((int) std::trunc (r.snap)) + " cents");

    r.text = "Twindled: " + parts.joinIntoString (", ") + ".";
    return r;
}

} // namespace skerrow
