/*
 * Turns raw parameter values into the gains and input channel for one block, holding no state
 * between calls.
 */
#include "BlockRouting.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{

float dbToGain (float db) noexcept
{
    return db > -60.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

double sanitiseTempo (double bpm) noexcept
{
    // A tempo that is too low becomes 120, not 20, while one that is too high is capped.
    return (std::isfinite (bpm) && bpm >= 20.0) ? std::min (bpm, 999.0) : 120.0;
}

BlockRouting BlockRouting::compute (bool capturing, float voice, float source, float synthVol,
                                    float smpVol, float input, int numInputs) noexcept
{
    BlockRouting r;
    const int sourceIndex = (int) source;

    r.voiceGain = capturing ? 0.0f : voice * 0.01f;
    r.synthGain = (capturing || sourceIndex == 1) ? 0.0f : dbToGain (synthVol);
    r.samplerGain = (capturing || sourceIndex == 0) ? 0.0f : dbToGain (smpVol);
    r.inputChoice = (int) input;
    // With one input or none, choice 2 falls back to channel 0.
    r.fixedChannel = r.inputChoice == 2 ? std::max (0, std::min (numInputs - 1, 1)) : 0;
    return r;
}

} // namespace skerrow
