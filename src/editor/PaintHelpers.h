#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skerrow::ui
{

/** The titled chocolate-bar panel card that frames every section of the editor: a
    grooved frame round a dark face, soft lighting, bottom drips, corner star bursts
    and, for a non-empty title, an accent title pill. Everything random-looking is
    seeded from the area, so the same area paints the same picture.
*/
void drawTovelPanel (juce::Graphics& g, juce::Rectangle<float> area,
                     const juce::String& title, juce::Colour accent);

/** A glowing dot: a halo of about 3.2 sizes' radius, a core of radius size and a
    small highlight.
*/
void drawGlossDot (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, float size);

/** A soft, irregular star-burst ornament of about size radius; the seed fixes its shape. */
void drawStarBurst (juce::Graphics& g, juce::Point<float> centre, float size, int seed);

/** A title in the heavy face, pink to yellow with an ink outline, fitted on one line
    into the area, left-aligned.
*/
void drawOutlinedTitle (juce::Graphics& g, const juce::String& text,
                        juce::Rectangle<float> area, float fontHeight);

/** The keyboard-focus ring round a focused control: a yellow rounded outline 3 px
    outside its bounds, 2.5 px wide, corner 10.
*/
void drawFocusRing (juce::Graphics& g, juce::Rectangle<int> focusedBounds);

/** Every pixel drawFocusRing may touch round a control with these bounds: a control
    that moves must have this repainted, not only its own bounds.
*/
juce::Rectangle<int> focusRingArea (juce::Rectangle<int> focusedBounds);

} // namespace skerrow::ui
