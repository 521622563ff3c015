#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace morvel
{

/** The kit's own colours, as ARGB values so that tables built from them need no
    dynamic initialisation.
*/
namespace kitArgb
{
    constexpr juce::uint32 pink  = 0xFFFF2D95;
    constexpr juce::uint32 white = 0xFFFFFFFF;
    constexpr juce::uint32 black = 0xFF000000;
}

/** The seven confetti colours of the TWINDLE face, in drawing order. */
constexpr std::array<juce::uint32, 7> confettiColours
{
    0xFFFF2D55, 0xFFFFD400, 0xFF00D4FF, 0xFF3EE07A, 0xFF8A4DFF, 0xFFFF7A1A, 0xFFFFFFFF
};

/** Paints a glossy capsule button face into an area.

    An unlit colour is first washed out (less saturated, brighter). When not down the
    face sits on a lip and a soft shadow, with a glow while highlighted; when down it is
    pressed in: slightly smaller, lower, shaded inside and without glow or gloss.
*/
void drawGlossyPill (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                     bool lit, bool highlighted, bool down, juce::Colour glowColour);

/** Paints the face of the TWINDLE button: a chrome-ringed pink capsule with a fixed
    confetti pattern, filled in hot pink from the left by progress (clamped to 0..1).
*/
void drawTwindleFace (juce::Graphics& g, juce::Rectangle<float> area, float progress,
                      bool active, bool highlighted);

} // namespace morvel
