/*
 * Draws the kit's glossy pill and twindle face into small images and tests their pixels without
 * any stored pictures. The helpers pill and twindle fix the area, colours and canvas, so that a
 * test varies only the states it is about. Some tests compare two whole renders, others look for
 * ink or alpha at places where the shape's geometry says there should or should not be some.
 */
#include <gtest/gtest.h>

#include "kit/KitPainters.h"
#include "support/Rendering.h"

namespace
{

using skerrow::test::render;
using skerrow::test::samePixels;

const juce::Rectangle<float> pillArea { 20.0f, 20.0f, 120.0f, 40.0f };
const juce::Colour pillColour { 0xFFFFA6C9u };
const juce::Colour glowColour { 0xFFFFD400u };

juce::Image pill (bool lit, bool highlighted, bool down)
{
    // The 160 x 80 canvas leaves 20 px free round the pill, so a glow outside the area is not cut
    // off.
    return render (160, 80, [=] (juce::Graphics& g)
    {
        morvel::drawGlossyPill (g, pillArea, pillColour, lit, highlighted, down, glowColour);
    });
}

TEST (GlossyPill, PressedFaceHasNoGlowAndSitsInside)
{
    const auto up = pill (true, true, false);
    const auto down = pill (true, true, true);

    EXPECT_FALSE (samePixels (up, down));

    // The glow rings reach 7.5 px beyond the area's left end; a pressed pill draws nothing there.
    const juce::Rectangle<int> leftOfArea { 12, 30, 7, 20 };
    EXPECT_GT (skerrow::test::inkIn (up, leftOfArea), 1.0);
    EXPECT_DOUBLE_EQ (skerrow::test::inkIn (down, leftOfArea), 0.0);

    // Pressed face: x + 0.02 w .. x + 0.98 w, from y + 0.03 h + 2 down.
    EXPECT_EQ (down.getPixelAt (20, 40).getAlpha(), 0);
    // Here the pressed face spans x 22.4 .. 137.6 and starts at y = 20 + 1.2 + 2 = 23.2, so x = 20
    // and y = 21 are outside it while x = 24 and y = 25 are inside.
    EXPECT_GT (up.getPixelAt (20, 40).getAlpha(), 0);
    EXPECT_GT (down.getPixelAt (24, 40).getAlpha(), 0);
    EXPECT_EQ (down.getPixelAt (80, 21).getAlpha(), 0);
    EXPECT_GT (up.getPixelAt (80, 21).getAlpha(), 0);
    EXPECT_GT (down.getPixelAt (80, 25).getAlpha(), 0);
}

TEST (GlossyPill, HighlightOnlyAddsGlowWhenUp)
{
    EXPECT_FALSE (samePixels (pill (true, true, false), pill (true, false, false)));
    EXPECT_TRUE (samePixels (pill (true, true, true), pill (true, false, true)));
}

TEST (GlossyPill, UnlitColourIsWashedOut)
{
    const auto lit = pill (true, false, false).getPixelAt (80, 50);
    const auto unlit = pill (false, false, false).getPixelAt (80, 50);

    EXPECT_LT (unlit.getSaturation(), lit.getSaturation());
    // An unlit pill may lose saturation but not turn darker; 0.01 leaves room for rounding.
    EXPECT_GT (unlit.getBrightness(), lit.getBrightness() - 0.01f);
}

TEST (GlossyPill, TinyAreasDrawNothingOutsideThemselves)
{
    // An inner outline inset by 2 px would turn inside out on a 3 px pill.
    for (const auto size : { juce::Rectangle<float> (40.0f, 40.0f, 3.0f, 3.0f),
                             juce::Rectangle<float> (40.0f, 40.0f, 0.0f, 0.0f) })
    {
        const auto image = render (80, 80, [&] (juce::Graphics& g)
        {
            morvel::drawGlossyPill (g, size, pillColour, true, false, true, glowColour);
        });

        // The strips end at 38, 2 px short of the area's top and left edges. The 0 px area has to
        // get through the painter as well.
        EXPECT_DOUBLE_EQ (skerrow::test::inkIn (image, { 0, 0, 80, 38 }), 0.0);
        EXPECT_DOUBLE_EQ (skerrow::test::inkIn (image, { 0, 0, 38, 80 }), 0.0);
    }
}

juce::Image twindle (float progress, bool active = false, bool highlighted = false)
{
    return render (220, 70, [=] (juce::Graphics& g)
    {
        // The face spans x 10 .. 210, so a progress of p ends at x = 10 + 200 p.
        morvel::drawTwindleFace (g, { 10.0f, 10.0f, 200.0f, 48.0f }, progress, active, highlighted);
    });
}

TEST (TwindleFace, ProgressIsClampedAndRendersRepeat)
{
    EXPECT_TRUE (samePixels (twindle (0.0f), twindle (-1.0f)));
    EXPECT_TRUE (samePixels (twindle (1.0f), twindle (1.5f)));
    EXPECT_TRUE (samePixels (twindle (0.4f, true, true), twindle (0.4f, true, true)));
    EXPECT_FALSE (samePixels (twindle (0.0f), twindle (0.5f)));
    EXPECT_FALSE (samePixels (twindle (0.5f), twindle (1.0f)));
}

TEST (TwindleFace, ProgressFillsFromTheLeft)
{
    const auto empty = twindle (0.0f);
    const auto half = twindle (0.5f);

    // The fill covers x 10 .. 110 and leaves the right half as it was.
    const juce::Rectangle<int> leftHalf { 30, 12, 70, 44 }, rightHalf { 115, 12, 70, 44 };
    // The left rectangle holds 70 * 44 = 3080 pixels, of which about a third must change; the
    // right one starts 5 px past the end of the fill and may not change at all.
    EXPECT_GT (skerrow::test::countDifferentPixels (empty, half, leftHalf), 1000);
    EXPECT_EQ (skerrow::test::countDifferentPixels (empty, half, rightHalf), 0);
}

TEST (TwindleFace, StatesChangeTheBody)
{
    EXPECT_FALSE (samePixels (twindle (0.0f, false, false), twindle (0.0f, false, true)));
    EXPECT_FALSE (samePixels (twindle (0.0f, false, true), twindle (0.0f, true, true)));

    // Only the active face has the pink halo 4 px round it.
    EXPECT_EQ (twindle (0.0f, false, false).getPixelAt (115, 6).getAlpha(), 0);
    EXPECT_GT (twindle (0.0f, true, false).getPixelAt (115, 6).getAlpha(), 0);
}

} // namespace
