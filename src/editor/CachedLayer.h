#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace skerrow::ui
{

/** A picture of the part of a page that rarely changes (panel cards, captions,
    frames): painted once into an image and blitted on every repaint, until it is
    marked stale or the area or the display's pixel scale changes.
*/
class CachedLayer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** Draws the layer over area, first repainting it with paintLayer when it is
        stale. paintLayer paints in the same coordinates as g.
    */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& paintLayer);

    /** The next draw paints the layer again. */
    void invalidate() noexcept              { valid = false; }

    /** How many times the layer has been painted (not blitted). */
    int getNumRenders() const noexcept      { return renders; }

private:
    juce::Image image;
    juce::Rectangle<int> imageArea;
    float imageScale = 0.0f;
    bool valid = false;
    int renders = 0;
};

} // namespace skerrow::ui
