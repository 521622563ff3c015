#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace skerrow
{

/** Controller number -> learnable parameter index, -1 for none. */
struct CcMap
{
    using Values = std::array<int, 128>;

    CcMap() noexcept   { clear(); }

    void clear() noexcept
    {
        for (auto& e : entries)
            e.store (-1);
    }

    /** Takes a whole map built apart, each entry stored once: the audio thread reads
        the entries while a load runs, and must never see a controller that stays
        mapped as unmapped for a moment.
    */
    void store (const Values& values) noexcept
    {
        for (size_t cc = 0; cc < entries.size(); ++cc)
            entries[cc].store (values[cc]);
    }

    std::atomic<int>& operator[] (int cc) noexcept              { return entries[(size_t) cc]; }
    const std::atomic<int>& operator[] (int cc) const noexcept  { return entries[(size_t) cc]; }

    std::array<std::atomic<int>, 128> entries;
};

/** The four accent colours, in order: pink, yellow, periwinkle, mint. */
constexpr std::array<juce::uint32, 4> accentArgb { 0xFFFFA6C9u, 0xFFFFE58Au, 0xFFA9B4FFu, 0xFF9EF0C9u };

/** Replaces the "BOARD" child of the parameter tree with the twelve default items. */
void ensureDefaultBoard (juce::ValueTree& parameterTree);

/** The "BOARD" child of the parameter tree, or an invalid tree. */
juce::ValueTree getBoard (const juce::ValueTree& parameterTree);

/** The learnable index of a float parameter id, or -1. */
int indexOfLearnable (const juce::Array<juce::AudioParameterFloat*>& learnable, const juce::String& paramId);

/** "21:glide,22:snap", or "none" when nothing is mapped. */
juce::String ccMapToText (const CcMap& map, const juce::Array<juce::AudioParameterFloat*>& learnable);

/** Reads a CcMap text; unknown ids, and controller numbers that are not whole
    decimal numbers 0..127, are skipped. The map takes the result whole.
*/
void parseCcMap (CcMap& map, const juce::Array<juce::AudioParameterFloat*>& learnable, const juce::String& text);

/** Ties CC 21..28 to the board's first eight distinct float parameters. */
void resetCcMapFromBoard (CcMap& map, const juce::Array<juce::AudioParameterFloat*>& learnable, const juce::ValueTree& board);

} // namespace skerrow
