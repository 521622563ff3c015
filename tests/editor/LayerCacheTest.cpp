/*
 * Tests a cache that paints a layer into an image once and then reuses it. They check when it has
 * to paint again, that its pixels equal direct painting, and which part it reports as opaque.
 * Every draw goes through one helper into a new image, so reuse shows up in the paint count and
 * not in leftover pixels.
 */
#include <gtest/gtest.h>

#include "editor/LayerCache.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "support/Rendering.h"

namespace skerrow::ui
{
namespace
{

/** Draws a layer through the cache into an image of its own, at a scale. */
juce::Image drawLayer (LayerCache& cache, juce::Rectangle<int> area, const LayerCache::Painter& painter,
                       float scale = 1.0f)
{
    // The image grows with the scale so that the same area fits, for example 600 x 450 at 1.5. The
    // transform is how the cache learns the scale.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (400 * scale), juce::roundToInt (300 * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    cache.draw (g, area, painter);
    return image;
}

TEST (LayerCache, PaintsOnceUntilItsSizeScaleOrContentChanges)
{
    LayerCache cache;
    int painted = 0;
    const LayerCache::Painter painter = [&painted] (juce::Graphics& g)
    {
        ++painted;
        g.setColour (Palette::mint);
        g.fillEllipse (40.0f, 30.0f, 200.0f, 120.0f);
    };

    // The steps share one cache, so paints is a running total and their order matters. A new
    // origin counts as a change even when the size stays the same.
    const struct { const char* what; juce::Rectangle<int> area; float scale; bool invalidate; int paints; } steps[] {
        { "first draw",       { 10, 20, 300, 200 }, 1.0f, false, 1 },
        { "same again",       { 10, 20, 300, 200 }, 1.0f, false, 1 },
        { "invalidated",      { 10, 20, 300, 200 }, 1.0f, true,  2 },
        { "resized",          { 10, 20, 320, 200 }, 1.0f, false, 3 },
        { "moved, same size", { 0, 0, 320, 200 },   1.0f, false, 4 },
        { "scale 2",          { 0, 0, 320, 200 },   2.0f, false, 5 },
        { "scale 2 again",    { 0, 0, 320, 200 },   2.0f, false, 5 },
    };

    for (const auto& s : steps)
    {
        if (s.invalidate)
            cache.invalidate();

        drawLayer (cache, s.area, painter, s.scale);
        EXPECT_EQ (painted, s.paints) << s.what;
        EXPECT_EQ (cache.getNumRenders(), s.paints) << s.what;
    }
}

TEST (LayerCache, DrawsWhatThePainterDrawsInTheComponentsCoordinates)
{
    const LayerCache::Painter painter = [] (juce::Graphics& g)
    {
        drawTovelPanel (g, { 20.0f, 24.0f, 300.0f, 200.0f }, "FEEL", Palette::yellow);
    };

    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        // A new cache for each scale, so the first draw is a real build.
        LayerCache cache;
        const auto cached = drawLayer (cache, { 0, 0, 400, 300 }, painter, scale);

        // The switch is static and reaches every cache, so it is turned back on before anything is
        // checked.
        LayerCache::setCachingEnabled (false);
        const auto direct = drawLayer (cache, { 0, 0, 400, 300 }, painter, scale);
        LayerCache::setCachingEnabled (true);

        EXPECT_TRUE (test::samePixels (cached, direct)) << scale;
        EXPECT_GT (test::inkIn (cached), 50000.0) << scale;
    }
}

TEST (LayerCache, KnowsWhereItIsOpaque)
{
    LayerCache cache;
    const juce::Rectangle<float> card { 20.0f, 24.0f, 300.0f, 200.0f };
    EXPECT_TRUE (cache.getOpaqueArea().isEmpty());   // nothing known before the first build

    drawLayer (cache, { 0, 0, 400, 300 }, [card] (juce::Graphics& g) { drawTovelPanel (g, card, {}, Palette::pink); });
    const auto& opaque = cache.getOpaqueArea();

    // The card's face hides what lies behind; its rounded corners, drips, star bursts
    // and shadow do not, nor does the empty rest of the layer.
    EXPECT_TRUE (opaque.containsRectangle ({ 40, 44, 260, 160 }));
    // One pixel inside the card's corner, where the rounding leaves the layer see-through.
    EXPECT_FALSE (opaque.containsPoint ({ 21, 25 }));
    EXPECT_FALSE (opaque.containsPoint ({ 360, 150 }));
    EXPECT_TRUE (card.toNearestInt().contains (opaque.getBounds()));

    // The opaque area is dropped at once, without waiting for the next draw.
    cache.invalidate();
    EXPECT_TRUE (cache.getOpaqueArea().isEmpty());
}

} // namespace
} // namespace skerrow::ui
