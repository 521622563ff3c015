#pragma once

#include <cstdint>
#include <vector>

namespace skerrow
{

/** A tape model: a wow-and-flutter delay, saturation, a two-pole lo-fi low-pass,
    hiss and crackle, on at most two channels.

    A plain class owned by value: prepare on the message thread, then process on
    the audio thread, which never allocates. The noise generator is seeded once at
    construction and never reseeded, so two fresh models fed the same input give
    the same hiss and crackle.
*/
class TapeColour
{
public:
    TapeColour() noexcept = default;

    /** Sets the rate, sizes the two channel rings for 40 ms and resets the model. */
    void prepare (double newSampleRate);

    /** Zeroes the rings, the write position, the phases and the filter states; the
        noise generator keeps its state.
    */
    void reset() noexcept;

    /** Processes at most two channels in place from their first sample. Noise,
        saturation and wow are 0..1; the lo-fi cutoff is in Hz (held to 200..20000).
        Does nothing before prepare.
    */
    void process (float* const* channels, int numChannels, int numSamples,
                  float noise, float saturation, float wow, float cutoff) noexcept;

    double getSampleRate() const noexcept   { return sampleRate; }
    int getRingSize() const noexcept        { return size; }

    static constexpr uint32_t seed = 0x8b2dfc99u;

private:
    float nextRandom() noexcept;

    double sampleRate = 48000.0;
    std::vector<float> buffer;
    int32_t size = 1;
    int32_t writePos = 0;
    float wowPhase = 0.0f, flutterPhase = 0.0f;
    float lowA[2] {}, lowB[2] {};
    float hiss[2] {};
    uint32_t rng = seed;
};

} // namespace skerrow
