#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace skerrow
{

/** The sampler's settings record, overwritten by the Processor every block. */
struct SamplerSettings
{
    juce::ADSR::Parameters envelope { 0.005f, 0.3f, 0.8f, 0.3f };
    float cutoff = 18000.0f;
    float resonance = 0.7f;
    int32_t lfoShape = 0;
    int32_t lfoTarget = 0;
    float lfoRate = 4.0f;
    float lfoDepth = 0.0f;
    float bendRange = 2.0f;
};

/** The sample-zone sampler. (Placeholder: plays nothing.) */
class SkerrowSampler
{
public:
    void prepare (double, int) {}
    void renderBlock (juce::AudioBuffer<float>&, const juce::MidiBuffer&, int) {}
    void freeRetiredMaps() {}

    SamplerSettings settings;
    float gain = 0.0f;
};

} // namespace skerrow
