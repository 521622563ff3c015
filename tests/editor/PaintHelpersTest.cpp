#include <gtest/gtest.h>

#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "support/Rendering.h"

namespace
{

using namespace skerrow::ui;
using skerrow::test::render;
using skerrow::test::samePixels;

juce::Image panel (juce::Rectangle<float> area, const juce::String& title, juce::Colour accent = Palette::pink)
{
    return render (420, 260, [&] (juce::Graphics& g) { drawTovelPanel (g, area, title, accent); });
}

TEST (TovelPanel, RepeatsExactlyForTheSameArea)
{
    const juce::Rectangle<float> area { 20.0f, 20.0f, 360.0f, 200.0f };
    EXPECT_TRUE (samePixels (panel (area, "SOUND MAKER"), panel (area, "SOUND MAKER")));

    // Drips and star bursts are seeded from the position, so a moved panel differs
    // from the same panel drawn and then shifted.
    const auto moved = panel (area.translated (7.0f, 0.0f), "SOUND MAKER");
    const auto shifted = render (420, 260, [&] (juce::Graphics& g)
    {
        g.drawImageAt (panel (area, "SOUND MAKER"), 7, 0);
    });
    EXPECT_FALSE (samePixels (moved, shifted));
}

TEST (TovelPanel, EmptyTitleDrawsNoPill)
{
    const juce::Rectangle<float> area { 20.0f, 20.0f, 360.0f, 200.0f };
    const auto titled = panel (area, "FX");
    const auto untitled = panel (area, {});

    // The pill starts at (x + 22, y + 3), 22 high; the gloss dot follows it.
    const juce::Rectangle<int> pill { 42, 23, 60, 22 };
    EXPECT_GT (skerrow::test::countDifferentPixels (titled, untitled, pill), 300);

    // Everything below the title row is the same.
    EXPECT_EQ (skerrow::test::countDifferentPixels (titled, untitled, { 0, 60, 420, 200 }), 0);

    // The pill is in the accent colour.
    const auto pillPixel = titled.getPixelAt (46, 36);
    EXPECT_NEAR (pillPixel.getHue(), Palette::pink.getHue(), 0.03f);
    EXPECT_FALSE (samePixels (panel (area, "FX", Palette::yellow), panel (area, "FX", Palette::mint)));
}

TEST (TovelPanel, DripsHangBelowEvenANarrowPanel)
{
    const juce::Rectangle<float> area { 40.0f, 20.0f, 140.0f, 120.0f };
    const auto image = panel (area, {});

    // Below the star bursts (which reach about 10 px past the corner) only drips draw.
    EXPECT_GT (skerrow::test::inkIn (image, { 60, 152, 100, 12 }), 5.0);
}

TEST (TovelPanel, TinyAreasStillDrawFrameAndOrnamentsAroundTheirPlace)
{
    const juce::Rectangle<float> tiny { 50.0f, 50.0f, 10.0f, 10.0f }, empty { 50.0f, 50.0f, 0.0f, 0.0f };
    const auto tinyImage = panel (tiny, {}), emptyImage = panel (empty, {});

    // Corner star bursts and drips reach a few tens of pixels out; nothing goes further.
    const juce::Rectangle<int> around { 0, 0, 110, 110 };

    for (const auto* image : { &tinyImage, &emptyImage })
    {
        EXPECT_GT (skerrow::test::inkIn (*image, around), 50.0);
        EXPECT_DOUBLE_EQ (skerrow::test::inkIn (*image) - skerrow::test::inkIn (*image, around), 0.0);
    }

    // The tiny area is covered by its opaque frame; the empty one leaves its centre to the ornaments.
    EXPECT_EQ (tinyImage.getPixelAt (55, 53).getAlpha(), 255);
    EXPECT_GT (skerrow::test::inkIn (tinyImage, { 50, 50, 10, 10 }), skerrow::test::inkIn (emptyImage, { 50, 50, 10, 10 }));

    EXPECT_TRUE (samePixels (tinyImage, panel (tiny, {})));
    EXPECT_TRUE (samePixels (emptyImage, panel (empty, {})));
}

TEST (Ornaments, StarBurstShapeFollowsItsSeed)
{
    auto star = [] (int seed)
    {
        return render (40, 40, [seed] (juce::Graphics& g) { drawStarBurst (g, { 20.0f, 20.0f }, 12.0f, seed); });
    };

    EXPECT_TRUE (samePixels (star (5), star (5)));
    EXPECT_FALSE (samePixels (star (5), star (6)));
    EXPECT_GT (skerrow::test::inkIn (star (5)), 50.0);
}

TEST (Ornaments, GlossDotHaloReachesAboutThreeSizes)
{
    const auto image = render (60, 60, [] (juce::Graphics& g) { drawGlossDot (g, { 30.0f, 30.0f }, Palette::mint, 5.0f); });

    EXPECT_GT (image.getPixelAt (30, 30).getAlpha(), 250);
    EXPECT_GT (image.getPixelAt (30 + 12, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30 + 17, 30).getAlpha(), 0);
}

TEST (Ornaments, OutlinedTitleHasAnInkRimAndAWarmFill)
{
    const auto image = render (260, 50, [] (juce::Graphics& g)
    {
        drawOutlinedTitle (g, "SKERROW", { 10.0f, 5.0f, 240.0f, 40.0f }, 32.0f);
    });

    int inkPixels = 0, warmPixels = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (p.getAlpha() < 250)
                continue;

            if (p.getBrightness() < 0.25f)
                ++inkPixels;
            else if (p.getRed() > 240 && p.getGreen() > 150)
                ++warmPixels;
        }

    EXPECT_GT (inkPixels, 200);
    EXPECT_GT (warmPixels, 500);

    // Left-aligned in its area: nothing in the right third.
    EXPECT_DOUBLE_EQ (skerrow::test::inkIn (image, { 200, 0, 60, 50 }), 0.0);
}

} // namespace
