#pragma once

#include "core/KeyDetector.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace skerrow
{

/** A copy of the voice engine's TWINDLE statistics, taken once they are frozen. */
struct TwindleStatistics
{
    std::array<int32_t, 100> voicedLevels {};      // 1 dB bins from -100 dB
    std::array<int32_t, 100> unvoicedLevels {};    // 1 dB bins from -100 dB
    std::array<int32_t, 60> pitchDeviations {};    // 2-cent bins from 0
    int32_t noteChanges = 0;
    int32_t voicedFrames = 0;
    double hopSeconds = 0.0058;

    double heardSeconds() const noexcept        { return voicedFrames * hopSeconds; }
};

/** What TWINDLE concluded: the report text and, when ok, the eight plain
    parameter values to set in this order: root, scale, a4, gate, sens, snap,
    stick, ghost.
*/
struct TwindleResult
{
    bool ok = false;
    juce::String text;

    int root = 0;
    int scale = 0;          // 0 Major, 1 Natural Minor
    double a4 = 440.0;
    double gate = -48.0;
    double sens = 50.0;
    double snap = 30.0;
    double stick = 20.0;
    double ghost = 35.0;
};

/** The error texts of a TWINDLE that changes nothing. */
extern const char* const twindleNoAudioText;
extern const char* const twindleTooShortText;

/** The shortest singing, in seconds of voiced frames, that TWINDLE accepts. */
constexpr double twindleMinimumSeconds = 1.5;

/** The report name of a key: "A minor", "Db major". */
juce::String keyName (int root, bool minor);

/** Turns frozen statistics, the best key and the tuning offset (cents) into
    parameter values and the one-line report; pure, so it can be checked on
    tables of statistics.
*/
TwindleResult evaluateTwindle (const TwindleStatistics& stats, const KeyCandidate& best, double tuningOffsetCents);

} // namespace skerrow
