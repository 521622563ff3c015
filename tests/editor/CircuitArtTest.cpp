/*
 * Checks generated background art and the glow and ray drawing by rendering into images and
 * comparing pixels. The art tests build pictures from a size alone and expect equal sizes to
 * repeat exactly. The drawing tests go through two small helpers that paint on black, so a
 * difference between two results comes from the arguments that were changed.
 */
#include <gtest/gtest.h>

#include "editor/CircuitArt.h"
#include "editor/Palette.h"
#include "support/Rendering.h"

namespace
{

using namespace skerrow::ui;
using skerrow::test::render;
using skerrow::test::samePixels;

TEST (CircuitArt, SameSizeGivesTheSamePictureAndTraces)
{
    const auto a = makeCircuitArt (500, 320);
    const auto b = makeCircuitArt (500, 320);

    ASSERT_TRUE (a.image.isValid());
    EXPECT_EQ (a.image.getFormat(), juce::Image::RGB);
    EXPECT_EQ (a.image.getBounds(), juce::Rectangle<int> (0, 0, 500, 320));
    EXPECT_TRUE (samePixels (a.image, b.image));

    ASSERT_EQ (a.traces.size(), 16u);
    ASSERT_EQ (b.traces.size(), 16u);

    for (size_t t = 0; t < a.traces.size(); ++t)
    {
        EXPECT_EQ (a.traces[t].path.toString(), b.traces[t].path.toString());
        EXPECT_EQ (a.traces[t].colour, accentColours[(int) t % 4]);
        EXPECT_GT (a.traces[t].path.getLength(), 1.0f);
    }

    // The top left 400 x 300 of the larger art must differ from art made at 400 x 300, so a new
    // size means a new picture and not a crop.
    EXPECT_FALSE (samePixels (a.image.getClippedImage ({ 0, 0, 400, 300 }).createCopy(),
                              makeCircuitArt (400, 300).image));
}

TEST (CircuitArt, EmptySizeGivesOnePixel)
{
    const auto art = makeCircuitArt (0, 0);
    EXPECT_EQ (art.image.getWidth(), 1);
    EXPECT_EQ (art.image.getHeight(), 1);
    // A negative width ends at 1 pixel just as zero does.
    EXPECT_EQ (makeCircuitArt (-5, 40).image.getWidth(), 1);
}

TEST (CircuitArt, TracePathsRunOnTheGridWithCornerCuts)
{
    juce::Random random (369);
    const auto path = makeTracePath (random, { 120.0f, 120.0f }, 3);

    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });

    // A start, then a straight run and a 45-degree cut per segment.
    ASSERT_EQ (points.size(), 7u);

    // Three segments give 1 + 2 * 3 = 7 points, so odd indices end a straight run and even ones
    // end a cut. The start lies on multiples of 12, and whole steps of 12 are exact in a float, so
    // the remainders can be compared with 0 directly.
    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto d = points[i] - points[i - 1];
        EXPECT_EQ (std::fmod (d.x, 12.0f), 0.0f);
        EXPECT_EQ (std::fmod (d.y, 12.0f), 0.0f);

        if (i % 2 == 1)
            EXPECT_TRUE (d.x == 0.0f || d.y == 0.0f) << "straight run " << i;
        else
            EXPECT_EQ (std::abs (d.x), std::abs (d.y)) << "corner cut " << i;
    }
}

juce::Image traces (const CircuitArt& art, float phase, bool animate)
{
    return render (500, 320, [&] (juce::Graphics& g) { drawGlowTraces (g, art, phase, animate); }, juce::Colours::black);
}

TEST (GlowTraces, DotsTravelOnlyWhenAnimating)
{
    const auto art = makeCircuitArt (500, 320);

    EXPECT_TRUE (samePixels (traces (art, 0.3f, true), traces (art, 0.3f, true)));
    // Without animation the phase has no effect, yet at phase 0 the animated picture already
    // differs from the still one.
    EXPECT_TRUE (samePixels (traces (art, 0.0f, false), traces (art, 0.7f, false)));
    EXPECT_FALSE (samePixels (traces (art, 0.0f, false), traces (art, 0.0f, true)));
    EXPECT_FALSE (samePixels (traces (art, 0.0f, true), traces (art, 0.5f, true)));
}

TEST (GlowTraces, EmptyAndPointTracesDrawNoDot)
{
    const CircuitArt empty;
    EXPECT_TRUE (samePixels (traces (empty, 0.2f, true),
                             render (500, 320, [] (juce::Graphics&) {}, juce::Colours::black)));

    CircuitArt point;
    juce::Path p;
    p.startNewSubPath (100.0f, 100.0f);
    // A path only 0.4 px long still leaves ink when stroked, but animating it must add nothing.
    p.lineTo (100.4f, 100.0f);
    point.traces.push_back ({ p, Palette::pink });

    const auto still = traces (point, 0.2f, false);
    EXPECT_TRUE (samePixels (still, traces (point, 0.2f, true)));
    EXPECT_GT (skerrow::test::inkIn (still), 0.0);
}

juce::Image rays (float intensity, bool sparkles)
{
    return render (400, 300, [=] (juce::Graphics& g) { drawLightRays (g, { 0.0f, 0.0f, 400.0f, 300.0f }, intensity, sparkles); },
                   juce::Colours::black);
}

TEST (LightRays, RepeatAndClampTheirIntensity)
{
    const auto black = render (400, 300, [] (juce::Graphics&) {}, juce::Colours::black);

    EXPECT_TRUE (samePixels (rays (0.8f, true), rays (0.8f, true)));
    EXPECT_TRUE (samePixels (rays (0.0f, false), black));
    EXPECT_FALSE (samePixels (rays (1.0f, false), black));
    // 1 / 0.13 is about 7.7, and an intensity of 50 gives the same pixels, so brightness has
    // stopped growing by then.
    EXPECT_TRUE (samePixels (rays (1.0f / 0.13f, false), rays (50.0f, false)));
    EXPECT_FALSE (samePixels (rays (1.0f, false), rays (1.0f, true)));
}

} // namespace
