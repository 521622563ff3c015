/*
 * Each sample is written to a per-channel ring, read back a few milliseconds later at a slowly
 * swinging distance, then saturated, low-passed twice and mixed with noise. The two sine phases,
 * the write position and the crackle are shared by both channels, so their timing stays locked,
 * while the filter and hiss states are kept per channel. The ring size must stay a power of two
 * because wrapping is done by masking.
 */
#include "TapeColour.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{

void TapeColour::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // 40 ms of ring holds the longest delay (6 ms plus 2.2 ms of wow) with room to spare.
    size = 1;
    // At 48000 Hz this is 1920 samples, which the loop below rounds up to a ring of 2048.
    const auto length = (int32_t) (0.04 * sampleRate);

    if (length >= 2)
        while (size < length)
            size <<= 1;

    buffer.assign ((size_t) size * 2, 0.0f);
    reset();
}

void TapeColour::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
    wowPhase = flutterPhase = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        lowA[ch] = lowB[ch] = hiss[ch] = 0.0f;
}

float TapeColour::nextRandom() noexcept
{
    // A xorshift step never leaves zero once there, so the generator depends on its non-zero seed.
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return (float) (rng & 0xFFFFFFu) * (1.0f / 8388608.0f) - 1.0f;
}

void TapeColour::process (float* const* channels, int numChannels, int numSamples,
                          float noise, float saturation, float wow, float cutoff) noexcept
{
    if (size < 2 || channels == nullptr)
        return;

    constexpr float twoPi = 6.283185307179586f;
    const auto rate = (float) sampleRate;
    const int numCh = std::clamp (numChannels, 0, 2);
    const int mask = size - 1;

    const float c = std::clamp (cutoff, 200.0f, 20000.0f);
    const float t = 1.0f - std::exp (-twoPi * c / rate);
    const float drive = 7.0f * saturation + 1.0f;
    // Scales the tanh curve so that an input of 1 still gives 1. The drive is 1 even at zero
    // saturation, so the divisor is not zero.
    const float norm = 1.0f / std::tanh (drive);
    const float wowDepth = 0.0022f * rate * wow;
    const float base = 0.006f * rate;
    const float hissGain = 0.05f * noise * noise;
    const float crackleChance = 0.0006f * noise;
    const float wowStep = twoPi * 0.55f / rate;
    const float flutterStep = twoPi * 6.3f / rate;

    for (int i = 0; i < numSamples; ++i)
    {
        wowPhase += wowStep;
        flutterPhase += flutterStep;

        if (wowPhase > twoPi)      wowPhase -= twoPi;
        if (flutterPhase > twoPi)  flutterPhase -= twoPi;

        // The weights add up to 1, so at full wow the delay stays between 3.8 and 8.2 ms and the
        // read never overtakes the write.
        const float m = base + wowDepth * (0.75f * std::sin (wowPhase) + 0.25f * std::sin (flutterPhase));

        float crackle = 0.0f;

        if (nextRandom() * 0.5f + 0.5f < crackleChance)
            crackle = 0.5f * nextRandom();

        // The read position lies m samples behind the sample just written.
        const float readPos = (float) writePos - m;
        const float whole = std::floor (readPos);
        const float frac = readPos - whole;
        // Masking also wraps negative positions: in a ring of 2048, -288 becomes 1760.
        const int i0 = (int) whole & mask;
        const int i1 = (i0 + 1) & mask;

        for (int ch = 0; ch < numCh; ++ch)
        {
            float* ring = buffer.data() + (size_t) ch * (size_t) size;
            float* samples = channels[ch];

            ring[writePos] = samples[i];
            const float r = ring[i0] + (ring[i1] - ring[i0]) * frac;
            const float s = std::tanh (drive * r) * norm * saturation + (1.0f - saturation) * r;

            lowA[ch] += (s - lowA[ch]) * t;
            lowB[ch] += (lowA[ch] - lowB[ch]) * t;
            hiss[ch] += (nextRandom() - hiss[ch]) * 0.35f;

            samples[i] = hiss[ch] * hissGain + lowB[ch] + crackle;
        }

        writePos = (writePos + 1) & mask;
    }
}

} // namespace skerrow
