#include <gtest/gtest.h>

#include "editor/CachedLayer.h"
#include "support/Rendering.h"

namespace skerrow::ui
{
namespace
{

void paintLayer (juce::Graphics& g)
{
    g.setColour (juce::Colours::orange);
    g.fillEllipse (30.0f, 20.0f, 50.0f, 40.0f);
    g.setColour (juce::Colours::blue.withAlpha (0.5f));
    g.drawLine (10.0f, 70.0f, 110.0f, 15.0f, 3.0f);
}

// Blitting the cached layer gives the picture that painting it directly gives, at
// the display's scale, and the layer is painted again only when it must be.
TEST (CachedLayer, DrawsWhatDirectPaintingDrawsAndRepaintsOnlyWhenStale)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const juce::Rectangle<int> area (5, 10, 120, 70);
        CachedLayer layer;

        const auto viaCache = [&]
        {
            return test::render ((int) (130 * scale), (int) (90 * scale), [&] (juce::Graphics& g)
            {
                g.addTransform (juce::AffineTransform::scale (scale));
                layer.draw (g, area, paintLayer);
            });
        };

        const auto direct = test::render ((int) (130 * scale), (int) (90 * scale), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (area);
            paintLayer (g);
        });

        const auto first = viaCache();
        EXPECT_LT (test::countDifferentPixels (first, direct), 60);
        EXPECT_GT (test::inkIn (first), 100.0);

        viaCache();
        EXPECT_EQ (layer.getNumRenders(), 1);

        layer.invalidate();
        viaCache();
        EXPECT_EQ (layer.getNumRenders(), 2);
    }
}

} // namespace
} // namespace skerrow::ui
