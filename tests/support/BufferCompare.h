#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace skerrow::test
{

/** True when two buffers have the same shape and bit-for-bit the same samples. */
inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

} // namespace skerrow::test
