/*
 * Checks that the kit's black and bold fonts keep the names, styles and heights asked for, resolve
 * to heavy faces and draw visibly thicker strokes. The KitFonts tests share a fixture that sets up
 * the system fonts before each test, since resolving faces and measuring text depend on them. The
 * last test runs without it, because it looks only at names, a style and the global look and feel.
 */
#include <gtest/gtest.h>

#include "kit/KitFonts.h"
#include "platform/PlatformFonts.h"
#include "support/Rendering.h"

namespace
{

// The kit leaves font resolution to the program; these tests set up the product's.
class KitFonts : public ::testing::Test
{
protected:
    void SetUp() override   { skerrow::platform::ensureSystemFonts(); }
};

// Ink per pixel of text width: how heavy the strokes of a face are.
double strokeDensity (const juce::Font& font)
{
    const juce::String text ("TWINDLE");
    const auto image = skerrow::test::render (200, 40, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, 4, 30);
    });

    // Dividing by the text width keeps a wide face from counting as heavy only because it covers
    // more ground: 300 of ink over 100 px gives 3, and so does 600 over 200 px.
    return skerrow::test::inkIn (image) / (double) font.getStringWidthFloat (text);
}

TEST_F (KitFonts, MeasureTheCaption)
{
    EXPECT_GT (morvel::blackFont (20.0f).getStringWidthFloat ("TWINDLE"), 0.0f);
    EXPECT_GT (morvel::boldFont (20.0f).getStringWidthFloat ("TWINDLE"), 0.0f);
    EXPECT_FLOAT_EQ (morvel::blackFont (20.0f).getHeight(), 20.0f);
    EXPECT_EQ (morvel::blackFont (20.0f).getTypefaceName(), "Segoe UI Black");
    EXPECT_EQ (morvel::boldFont (20.0f).getTypefaceName(), "Segoe UI");
    // Bold is a style within the family "Segoe UI", while the black face has a family name of its
    // own.
    EXPECT_EQ (morvel::boldFont (20.0f).getTypefaceStyle(), "Bold");
}

TEST_F (KitFonts, ResolveToTheBuiltInHeavyFaces)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "Windows has the real faces; the built-in ones stand in elsewhere";
   #endif

    ASSERT_TRUE (skerrow::platform::hasEmbeddedSystemFonts());

    const auto black = morvel::blackFont (20.0f).getTypefacePtr();
    const auto bold = morvel::boldFont (20.0f).getTypefacePtr();
    ASSERT_NE (black, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (black->getStyle(), "Black");
    EXPECT_EQ (bold->getStyle(), "Bold");

    // A font made by name anywhere in the process resolves the same way.
    EXPECT_EQ (juce::Font ("Segoe UI Black", 13.0f, juce::Font::plain).getTypefacePtr(), black);
    // The pointers can match at heights 13 and 20 because a typeface does not depend on the height
    // of the font.
    EXPECT_EQ (juce::Font ("Segoe UI", 13.0f, juce::Font::bold).getTypefacePtr(), bold);
}

TEST_F (KitFonts, DrawHeavierStrokesThanTheRegularFace)
{
   #if JUCE_WINDOWS
    // Wine, for one, has neither face and draws a regular one in their place.
    if (! juce::Font::findAllTypefaceNames().contains ("Segoe UI Black"))
        GTEST_SKIP() << "this Windows has no \"Segoe UI Black\"";
   #endif

    const auto regular = strokeDensity (juce::Font (20.0f));
    const auto black = strokeDensity (morvel::blackFont (20.0f));
    const auto bold = strokeDensity (morvel::boldFont (20.0f));

    EXPECT_GT (regular, 0.0);
    EXPECT_GT (bold, 1.15 * regular);
    // Together the two steps put black above 1.15 * 1.15 = 1.3225 times the regular density.
    EXPECT_GT (black, 1.15 * bold);
}

TEST_F (KitFonts, BoldFontKeepsJucesLowestHeight)
{
    EXPECT_FLOAT_EQ (morvel::boldFont (0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (morvel::boldFont (-5.0f).getHeight(), 0.1f);
}

} // namespace

namespace
{

TEST (KitFontsSetUp, LeaveTheDefaultLookAndFeelAlone)
{
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel_V4 own;
    juce::LookAndFeel::setDefaultLookAndFeel (&own);

    const auto black = morvel::blackFont (14.0f);
    const auto bold = morvel::boldFont (14.0f);
    const bool untouched = &juce::LookAndFeel::getDefaultLookAndFeel() == &own;

    // Put back before the checks and before own goes out of scope, as a local must not stay the
    // default.
    juce::LookAndFeel::setDefaultLookAndFeel (&before);
    EXPECT_TRUE (untouched);
    EXPECT_EQ (black.getTypefaceName(), "Segoe UI Black");
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
}

} // namespace
