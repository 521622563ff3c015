#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace skerrow
{

/** Per-block effect settings, filled from the parameters' raw values. */
struct FxSettings
{
    bool fxOn[10] {};
    float fxGain = 0.0f;
    float eqLow = 0.0f, eqMid = 0.0f, eqHigh = 0.0f;
    float compThr = -18.0f;
    float compRatio = 3.0f;
    float drive = 6.0f;
    float driveMix = 0.5f;
    float choRate = 0.8f;
    float choDepth = 0.4f, choMix = 0.4f;
    float phRate = 0.4f;
    float phDepth = 0.6f, phMix = 0.5f;
    float dlyTime = 330.0f;
    float dlyFb = 0.35f, dlyMix = 0.25f;
    float rvbSize = 0.6f, rvbDamp = 0.4f, rvbMix = 0.25f;
    float convMix = 0.3f;
    float tapeNoise = 0.15f, tapeSat = 0.35f, tapeWow = 0.3f;
    float tapeLofi = 9000.0f;
};

/** The ten-effect rack. (Placeholder: passes the mix through.) */
class FxRack
{
public:
    void prepare (double, int) {}
    void process (juce::AudioBuffer<float>&, int, const FxSettings&) noexcept {}
    juce::String getOrderText() const  { return "0,1,2,3,4,5,6,7,8,9"; }
    void parseFxOrder (const juce::String&) {}
};

} // namespace skerrow
