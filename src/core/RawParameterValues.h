#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace skerrow
{

// Every parameter the audio thread reads once per block.
#define SKERROW_BLOCK_PARAMETERS(X) \
    X (mode) X (bend) X (snap) X (stick) X (glide) X (range) X (gate) X (sens) X (ghost) X (a4) \
    X (root) X (scale) X (octave) X (chordOn) X (chord) X (voicing) X (cust1) X (cust2) X (cust3) \
    X (resOn) X (res0) X (res1) X (res2) X (res3) X (res4) X (vowelOn) X (ccX) X (ccY) X (ccEnv) \
    X (ccVowel) X (channel) X (synth) X (synthVol) X (voice) X (response) X (hp) X (input) X (source) \
    X (smpAtk) X (smpDec) X (smpSus) X (smpRel) X (smpCut) X (smpRes) X (lfoShape) X (lfoRate) \
    X (lfoDepth) X (lfoTarget) X (smpVol) \
    X (fxGain) X (eqLow) X (eqMid) X (eqHigh) X (compThr) X (compRatio) X (drive) X (driveMix) \
    X (choRate) X (choDepth) X (choMix) X (phRate) X (phDepth) X (phMix) X (dlyTime) X (dlyFb) \
    X (dlyMix) X (rvbSize) X (rvbDamp) X (rvbMix) X (convMix) X (tapeNoise) X (tapeSat) X (tapeWow) \
    X (tapeLofi)

/** Pointers to the raw values of the parameters read on the audio thread.

    Looking a parameter up by id builds a String, which allocates, so the
    pointers are found once on the message thread and only loaded per block.
*/
struct RawParameterValues
{
   #define SKERROW_DECLARE_RAW(id) std::atomic<float>* id = nullptr;
    SKERROW_BLOCK_PARAMETERS (SKERROW_DECLARE_RAW)
   #undef SKERROW_DECLARE_RAW

    void attach (juce::AudioProcessorValueTreeState& state)
    {
       #define SKERROW_ATTACH_RAW(id) id = state.getRawParameterValue (#id);
        SKERROW_BLOCK_PARAMETERS (SKERROW_ATTACH_RAW)
       #undef SKERROW_ATTACH_RAW
    }

    /** The value behind a pointer, or the fallback for an id the tree lacks. */
    static float get (const std::atomic<float>* value, float fallback = 0.0f) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
    }
};

} // namespace skerrow
