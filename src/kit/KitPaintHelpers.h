#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace morvel
{

struct KnobImages;
struct ProductColours;

/** The kit's twelve round-robin colours, followed by white and black, which every kit
    painter uses for highlights and shadows.
*/
constexpr std::array<juce::uint32, 14> kitPalette
{
    0xFFFF2D95, 0xFFFFD400, 0xFF35C8FF, 0xFF8A4DFF, 0xFF3EE07A, 0xFFFF7A1A,
    0xFFFFFFFF, 0xFFFF5EC4, 0xFF00E0C6, 0xFFFFA3D9, 0xFF4D7BFF, 0xFFFFF06A,
    0xFFFFFFFF, 0xFF000000
};

constexpr int kitPaletteColourCount = 12;

/** The flat elliptical value arc under an image knob: 41 points from -135 degrees over
    value x 270 degrees, lying below the centre.
*/
juce::Path makeKnobArc (juce::Point<float> centre, float radiusX, float radiusY, float value);

/** An image knob: a base frame chosen by the value, the product's cap over it and a
    value arc under both.
*/
void drawStripKnob (juce::Graphics& g, juce::Rectangle<float> area, float value,
                    const KnobImages& images, juce::Colour accent, bool hovered);

/** A drawn metal knob with a value arc, for sliders whose images are missing. */
void drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> area, float value,
                     juce::Colour fill, juce::Colour thumb);

/** A vertical fader track with its value part from the bottom and a chrome thumb. */
void drawFaderTrack (juce::Graphics& g, juce::Rectangle<float> area, float value, juce::Colour colour);

/** A vertical LED ladder lit up to a level in dB (-60 .. +3). */
void drawLedLadder (juce::Graphics& g, juce::Rectangle<float> area, float dB, juce::Colour colour);

/** A four-pointed sparkle filled in a colour. */
void drawSparkle (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour);

/** The ripple of a press: seven sparkles flying out and a fading ring, phase 0..1. */
void drawSparkBurst (juce::Graphics& g, juce::Point<float> centre, float phase, juce::Colour colour);

/** Clips to the rounded rectangle of the kit's panels. */
void clipToRoundedPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner = 34.0f);

/** The glass bezel over a whole board: a top glare and fading inner shadows. */
void drawScreenBezel (juce::Graphics& g, juce::Rectangle<float> area);

/** The chrome frame around a whole board, with a bead in each corner. */
void drawChromePlate (juce::Graphics& g, juce::Rectangle<float> area);

/** A translucent glossy panel tinted by a colour. */
void drawGlossPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour);

/** The background of a display. */
void drawScreenWell (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

/** A raised metallic button shape. */
void drawChromeButton (juce::Graphics& g, juce::Rectangle<float> area, float corner);

/** A coloured glossy capsule; without glow it is washed out. */
void drawColourPill (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool glow);

/** Text as chrome lettering with a black stroke and a coloured drop shadow. */
void drawStrokedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      float height, juce::Colour colour, juce::Justification justification);

/** The header strip of a board: two colour halves, a dot grid, a swoosh and ornaments
    placed from the seed, so the same seed draws the same strip.
*/
void drawHeaderArt (juce::Graphics& g, juce::Rectangle<float> area, const ProductColours& colours, int seed);

/** A white glossy pearl of the given radius. */
void drawPearlIcon (juce::Graphics& g, juce::Point<float> centre, float radius);

/** A five-pointed star (inner radius 0.45 of the outer) with a black outline. */
void drawStarIcon (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour,
                   float rotation = 0.0f);

/** A coloured ball with a highlight. */
void drawBallIcon (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour);

/** A small chrome bead tinted by a colour. */
void drawChromeBead (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour tint);

/** Twelve palette dots on a ring around a small face. */
void drawColourWheelBadge (juce::Graphics& g, juce::Point<float> centre, float size, float rotation);

} // namespace morvel
