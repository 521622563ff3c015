/*
 * Keeps a painted picture in an image and draws that image until the area, the display scale or
 * the valid flag calls for painting it again.
 */
#include "CachedLayer.h"

namespace skerrow::ui
{

void CachedLayer::draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& paintLayer)
{
    if (area.isEmpty())
        return;

    // Painted at the display's own pixel density, so it is as sharp as direct drawing.
    const float scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());

    // The area includes its position, so a layer that moved is painted again even at its old size.
    if (! valid || area != imageArea || scale != imageScale || image.isNull())
    {
        image = juce::Image (juce::Image::ARGB,
                             juce::roundToInt ((float) area.getWidth() * scale),
                             juce::roundToInt ((float) area.getHeight() * scale),
                             true);
        {
            juce::Graphics ig (image);
            // Moves the area's corner to 0, 0 before scaling: with an area at 10, 20 and a scale
            // of 2, the point 15, 20 lands on pixel 10, 0.
            ig.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                 .scaled (scale));
            paintLayer (ig);
        }

        imageArea = area;
        imageScale = scale;
        valid = true;
        ++renders;
    }

    if (scale == 1.0f)
        g.drawImageAt (image, area.getX(), area.getY());
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale)
                                           .translated ((float) area.getX(), (float) area.getY()));
}

} // namespace skerrow::ui
