/*
 * Checks the kit's drawing by rendering components and paint helpers into images and comparing
 * pixels, either between two renderings or at chosen points. Components get the shared look and
 * steer it through their properties, while the LED ladder, strip knob and header art are called
 * directly. Fonts are set up before each test because text is part of what is measured and drawn.
 */
#include <gtest/gtest.h>

#include "kit/KitPaintHelpers.h"
#include "kit/MorvelLookAndFeel.h"
#include "kit/ProductInfo.h"
#include "platform/PlatformFonts.h"
#include "support/Rendering.h"

namespace
{

using skerrow::test::samePixels;
using skerrow::test::snapshot;

class KitLook : public ::testing::Test
{
protected:
    void SetUp() override   { skerrow::platform::ensureSystemFonts(); }
};

// The lookup returns a reference to a kept entry, so asking twice gives the same address and not
// just equal images. An unknown name still gets a valid base but a null cap, and callers must
// check for that.
TEST_F (KitLook, KnobImagesComeFromTheKitSetAndAreKept)
{
    const auto& ours = morvel::knobImageFor ("skerrow-midi");
    EXPECT_EQ (ours.frames, 64);
    EXPECT_EQ (ours.base.getWidth(), 128);
    EXPECT_EQ (ours.cap.getWidth(), 128);
    EXPECT_EQ (&morvel::knobImageFor ("skerrow-midi"), &ours);

    const auto& unknown = morvel::knobImageFor ("no-such-product");
    EXPECT_TRUE (unknown.cap.isNull());
    EXPECT_TRUE (unknown.base.isValid());
}

TEST_F (KitLook, OneSharedInstanceWithItsColours)
{
    auto& look = morvel::getMorvelLookAndFeel();
    EXPECT_EQ (&look, &morvel::getMorvelLookAndFeel());
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xFFFF2D95u));
    EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xFF1B1030u));

    juce::Slider slider;
    EXPECT_EQ (look.getSliderThumbRadius (slider), 9);

    juce::TextButton button;
    // The font does not grow in proportion to the button: 20 px gives 10, but 48 px gives 14, not
    // 24.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 20).getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 48).getHeight(), 14.0f);
    EXPECT_EQ (look.getTextButtonFont (button, 48).getTypefaceName(), "Segoe UI Black");

    juce::Label label ({}, "X");
    // The label's own font is plain, so the bold style must come from the look.
    label.setFont (juce::Font (11.0f));
    EXPECT_EQ (look.getLabelFont (label).getTypefaceStyle(), "Bold");
}

// The buttons share size and colour, and plain and iconed share their text too, so only the
// properties can make those two differ.
TEST_F (KitLook, ButtonPropertiesChooseTheFace)
{
    juce::TextButton plain ("GO"), iconed ("GO"), twindle ("TWINDLE");

    for (auto* b : { &plain, &iconed, &twindle })
    {
        b->setLookAndFeel (&morvel::getMorvelLookAndFeel());
        b->setSize (160, 48);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFF2D95u));
    }

    // 0 is a real icon choice, so the look has to ask whether the property exists, not whether its
    // value is true.
    iconed.getProperties().set ("popIcon", 0);
    twindle.getProperties().set ("twindle", true);
    twindle.getProperties().set ("progress", 0.0);

    const auto plainImage = snapshot (plain);
    const auto iconImage = snapshot (iconed);
    EXPECT_FALSE (samePixels (plainImage, iconImage));

    // The star sits at the pill's left end: ink there only with the icon.
    const juce::Rectangle<int> iconArea { 14, 10, 14, 14 };
    EXPECT_FALSE (samePixels (plainImage.getClippedImage (iconArea), iconImage.getClippedImage (iconArea)));

    const auto empty = snapshot (twindle);
    // Setting a property does not repaint a component by itself, hence the repaint before the next
    // snapshot.
    twindle.getProperties().set ("progress", 1.0);
    twindle.repaint();
    const auto full = snapshot (twindle);
    EXPECT_FALSE (samePixels (empty, full));

    for (auto* b : { &plain, &iconed, &twindle })
        b->setLookAndFeel (nullptr);
}

// A null cap must lead to exactly the same drawn knob as having no knob property at all. The
// sliders share size and mid-range value, so the pointer's angle cannot cause a difference.
TEST_F (KitLook, RotaryKnobsUseImagesOnlyWhenBothExist)
{
    juce::Slider withImages (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider withoutCap (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider drawn (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);

    withImages.getProperties().set ("knob", "skerrow-midi");
    withoutCap.getProperties().set ("knob", "no-such-product");

    for (auto* s : { &withImages, &withoutCap, &drawn })
    {
        s->setLookAndFeel (&morvel::getMorvelLookAndFeel());
        s->setSize (100, 110);
        s->setValue (s->getMinimum() + 0.5 * (s->getMaximum() - s->getMinimum()));
    }

    EXPECT_TRUE (samePixels (snapshot (withoutCap), snapshot (drawn)));
    EXPECT_FALSE (samePixels (snapshot (withImages), snapshot (drawn)));

    for (auto* s : { &withImages, &withoutCap, &drawn })
        s->setLookAndFeel (nullptr);
}

TEST_F (KitLook, LedLadderLightsUpToTheLevel)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 15.0f, 182.0f };
    const auto ladder = [&] (float dB)
    {
        return skerrow::test::render (15, 182, [&] (juce::Graphics& g)
        {
            morvel::drawLedLadder (g, area, dB, juce::Colour (0xFF3EE07Au));
        });
    };

    // -30 dB is a fraction of 30 / 63 = 0.476, which lights the cells starting at 0/15 to 7/15,
    // eight of fifteen. Row 170 lies in the lowest cell, row 20 in one near the top.
    const auto silent = ladder (-100.0f), half = ladder (-30.0f), full = ladder (3.0f);
    const auto greenIn = [] (const juce::Image& image, int y) { return image.getPixelAt (7, y).getGreen(); };

    // Lower half lit at -30 dB, the top only at full scale.
    EXPECT_GT (greenIn (half, 170), greenIn (silent, 170) + 60);
    EXPECT_EQ (greenIn (half, 20), greenIn (silent, 20));
    EXPECT_FALSE (samePixels (half, full));
    // Comparisons with NaN are false, so it could slip through a range limit; it must draw as
    // silence.
    EXPECT_TRUE (samePixels (ladder (std::numeric_limits<float>::quiet_NaN()), silent));
}

TEST_F (KitLook, LedLadderSpansSixtyThreeDecibels)
{
    // 15 x 182: 15 cells of 9 px, 172 / 15 px apart; the top one (fraction 14/15) is
    // lit once (dB + 60) / 63 passes 14/15, at -1.2 dB.
    const auto topCellRed = [] (float dB)
    {
        const auto image = skerrow::test::render (15, 182, [dB] (juce::Graphics& g)
        {
            morvel::drawLedLadder (g, { 0.0f, 0.0f, 15.0f, 182.0f }, dB, juce::Colour (0xFF3EE07Au));
        });
        const auto step = 172.0f / 15.0f;
        // The middle of the top cell, at y 10. Red is read because the ladder's own colour has
        // little of it, 0x3E = 62, while the lit top cell exceeds 200. At -2 dB the fraction is 58
        // / 63 = 0.921, still under 14/15 = 0.933; at -1 dB it is 0.937.
        return image.getPixelAt (7, (int) (182.0f - 5.0f - step * 14.5f)).getRed();
    };

    EXPECT_LT (topCellRed (-2.0f), 100);
    EXPECT_GT (topCellRed (-1.0f), 200);
    EXPECT_GT (topCellRed (3.0f), 200);
}

TEST_F (KitLook, StripKnobShowsTheFrameOfItsValue)
{
    // A strip of 64 square frames, frame i filled with the grey level 4 i.
    constexpr int side = 16, frames = 64;
    morvel::KnobImages strip;
    strip.frames = frames;
    strip.base = juce::Image (juce::Image::ARGB, side, side * frames, true, juce::SoftwareImageType());
    {
        // The inner block ends this Graphics before the strip is used as a source. The highest
        // grey is 4 * 63 = 252, so the levels stay within a byte.
        juce::Graphics g (strip.base);

        for (int i = 0; i < frames; ++i)
        {
            g.setColour (juce::Colour::greyLevel ((float) (4 * i) / 255.0f));
            g.fillRect (0, i * side, side, side);
        }
    }

    // Turns the picture back into a frame number. Dividing by 4 and rounding forgives an error of
    // one grey level: 249 still gives 62.
    const auto frameShown = [&] (float value)
    {
        const auto image = skerrow::test::render (80, 94, [&] (juce::Graphics& g)
        {
            morvel::drawStripKnob (g, { 0.0f, 0.0f, 80.0f, 94.0f }, value, strip, juce::Colours::red, false);
        });
        // The middle of the frame, above the arc and the shadow.
        return juce::roundToInt (image.getPixelAt (40, 25).getGreen() / 4.0f);
    };

    struct Row { float value; int frame; };
    // Values beyond 0 to 1 stop at the first or last frame, so the strip is not read outside its
    // image. 0.98 must give 62; cutting off 0.98 * 63 = 61.74 would give 61.
    const Row rows[] { { 0.0f, 0 }, { 0.5f, 32 }, { 0.98f, 62 }, { 1.0f, 63 }, { 2.0f, 63 }, { -1.0f, 0 } };

    for (const auto& row : rows)
        EXPECT_EQ (frameShown (row.value), row.frame) << row.value;
}

// The art may depend only on its arguments, the seed among them. If it drew on shared random
// state, a header would change with each repaint.
TEST_F (KitLook, HeaderArtRepeatsForItsSeed)
{
    const auto header = [] (int seed)
    {
        return skerrow::test::render (400, 140, [seed] (juce::Graphics& g)
        {
            morvel::drawHeaderArt (g, { 0.0f, 0.0f, 400.0f, 140.0f }, morvel::kitProductColours(), seed);
        });
    };

    EXPECT_TRUE (samePixels (header (17), header (17)));
    EXPECT_FALSE (samePixels (header (17), header (18)));
}

} // namespace
