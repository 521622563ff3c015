#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace skerrow
{

/** The state of one melodic voice of the built-in synth.

    A plain record driven by SynthEngine: everything that depends only on the
    sound and the note is computed into it once at note start, so the per-sample
    work reads coefficients instead of recomputing them.
*/
class SynthVoice
{
public:
    SynthVoice() noexcept = default;

    /** Returns to the defaults, keeping the allocated string storage (zeroed). */
    void reset() noexcept;

    static constexpr int maxUnison = 8;
    static constexpr int maxPartials = 10;

    int32_t note = -1;
    int32_t channel = 0;
    float velocity = 0.0f;

    std::array<double, maxUnison> phase1 {};
    std::array<double, maxUnison> phase2 {};
    double modPhase = 0.0;

    double envLevel = 0.0;
    double filterEnv = 0.0;
    double modEnv = 0.0;
    double pitchEnv = 0.0;
    double pitch = -1.0;
    double time = 0.0;
    double filterIc1 = 0.0, filterIc2 = 0.0;

    std::array<double, maxPartials> partialPhaseA {};
    std::array<double, maxPartials> partialPhaseB {};
    std::array<double, maxPartials> partialAmp {};
    std::array<double, maxPartials> partialEnv {};
    std::array<double, maxPartials> partialDecay {};
    std::array<double, maxPartials> partialRatio {};
    int32_t partialCount = 0;
    double pianoDetune = 1.0;

    std::array<double, maxUnison> unisonRatio {};
    double osc2Ratio = 1.0;
    double unisonGain = 1.0;
    int32_t unisonCount = 1;

    double decayCoef = 0.0;
    double releaseMul = 0.0;
    double modEnvMul = 0.0, pitchEnvMul = 0.0, filterEnvMul = 0.0;
    double glideCoef = 0.0;
    double attackStep = 1.0;

    /** Pluck delay line: sized by SynthEngine::prepare, never on the audio thread. */
    std::vector<float> string;
    int32_t stringLength = 0;
    int32_t stringPos = 0;
    float stringPrev = 0.0f;

    /** 0 off, 1 attack, 2 decay, 3 sustain, 4 release. */
    int32_t envState = 0;
    uint32_t startOrder = 0;
};

//==============================================================================
/** One of the three fixed drum slots (kick, snare, hat) answering MIDI channel 10. */
class DrumVoice
{
public:
    DrumVoice() noexcept = default;

    /** Silences the slot and clears its filter states. */
    void reset() noexcept      { *this = DrumVoice(); }

    bool isSounding() const noexcept   { return age >= 0.0; }

    int32_t kind = 0;          // 0 kick, 1 snare, 2 hat
    double age = -1.0;         // samples since the hit, -1 = silent
    double phase = 0.0;
    double velocity = 0.0;
    double hatState = 0.0;
    double snareLow1 = 0.0;
    double snareLow2 = 0.0;
};

} // namespace skerrow
