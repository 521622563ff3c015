#pragma once

namespace skerrow
{

/** 10^(db / 20) above -60 dB; exactly 0 at -60 dB and below. */
float dbToGain (float db) noexcept;

/** A host tempo as the product uses it: at most 999 BPM when finite and at
    least 20, otherwise 120. The block and the take cleaner both apply it.
*/
double sanitiseTempo (double bpm) noexcept;

/** Where one block's sound goes: the gains of the voice echo, the synth and the
    sampler and the input channel used when the choice is not "Auto".
*/
struct BlockRouting
{
    float voiceGain = 0.0f;
    float synthGain = 0.0f;
    float samplerGain = 0.0f;
    int inputChoice = 0;        // 0 Auto, 1 Input 1, 2 Input 2
    int fixedChannel = 0;

    /** Derives the routing from the raw values of "voice", "source", "synthVol",
        "smpVol" and "input"; a TASTE TEST capture silences voice and instruments.
    */
    static BlockRouting compute (bool capturing, float voice, float source, float synthVol,
                                 float smpVol, float input, int numInputs) noexcept;
};

} // namespace skerrow
