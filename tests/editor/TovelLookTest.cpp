/*
 * Checks how the look chooses knob strips and frames, which colours and fonts it hands out, and
 * what it paints for sliders, buttons and combo boxes. Choices are compared as numbers; painting
 * is checked by rendering into an image and reading pixels at places worked out from the widget's
 * size. The fixtures put the one shared look on a widget and take it off again in their
 * destructors. The probe positions repeat the look's own geometry, so a changed inset, radius or
 * margin there has to be carried over here.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TovelLook.h"
#include "support/Rendering.h"

#include <cmath>

namespace
{

using namespace skerrow::ui;
using skerrow::test::render;

// Kept in the order of accentColours, because the tests index this array with an accent number.
const char* const stripNames[] { "skknob_pink_160.png", "skknob_yellow_160.png",
                                 "skknob_peri_160.png", "skknob_mint_160.png" };

TEST (TovelLook, KnobStripIsTheNearestAccent)
{
    // The accent at alpha 0.1 must still give strip 2, so opacity takes no part in the distance.
    // The last rows are colours that are not accents: 4040FF is 105 + 116 + 0 = 221 from
    // periwinkle (A9B4FF) but 191 + 102 + 54 = 347 from pink.
    const std::pair<juce::Colour, int> cases[] {
        { accentColours[0], 0 }, { accentColours[1], 1 }, { accentColours[2], 2 }, { accentColours[3], 3 },
        { accentColours[2].withAlpha (0.1f), 2 },
        { Palette::hotPink, 0 }, { juce::Colour (0xFF00FF80u), 3 }, { juce::Colour (0xFF4040FFu), 2 },
        { juce::Colour (0xFFFFFF00u), 1 } };

    for (const auto& [colour, index] : cases)
        EXPECT_EQ (TovelLook::knobStripIndex (colour), index) << colour.toDisplayString (true);

    // Comparing two juce::Image objects compares the pixel data they share, not the pixels, so
    // this passes only if both calls hand out the same cached image.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (TovelLook::pickKnobImage (accentColours[i]), findProductImage (stripNames[i])) << i;
}

// The distance is the sum of the absolute channel differences, and a later accent must be strictly
// nearer to win. Raising green from C6 to C7 makes it 33 + 31 = 64 to pink and 30 + 32 = 62 to
// yellow, which moves the choice to strip 1.
TEST (TovelLook, ColoursEquallyFarFromTwoAccentsTakeTheEarlierOne)
{
    // (FF C6 AA) is 63 steps from pink (FF A6 C9) and from yellow (FF E5 8A);
    // (AA BC 00) is 264 from yellow and from periwinkle, 265 from mint.
    EXPECT_EQ (TovelLook::knobStripIndex (juce::Colour (0xFFFFC6AAu)), 0);
    EXPECT_EQ (TovelLook::knobStripIndex (juce::Colour (0xFFAABC00u)), 1);

    // One step nearer the later accent tips the choice.
    EXPECT_EQ (TovelLook::knobStripIndex (juce::Colour (0xFFFFC7AAu)), 1);
}

TEST (TovelLook, FrameIndexRoundsHalfAwayAndClamps)
{
    // The frame is p times (frames - 1), rounded: 0.5 * 47 = 23.5 gives 24, 0.75 * 47 = 35.25
    // gives 35 and 0.76 * 47 = 35.72 gives 36. NaN and a strip without frames must both give 0,
    // since the result is used to address a part of the image.
    const std::tuple<int, float, int> cases[] {
        { 48, 0.0f, 0 }, { 48, 0.5f, 24 }, { 48, 1.0f, 47 }, { 48, -0.5f, 0 }, { 48, 1.5f, 47 },
        { 48, std::nanf (""), 0 }, { 48, 0.75f, 35 }, { 48, 0.76f, 36 }, { 64, 0.5f, 32 }, { 1, 0.7f, 0 }, { 0, 0.5f, 0 } };

    for (const auto& [frames, p, index] : cases)
        EXPECT_EQ (TovelLook::knobFrameIndex (frames, p), index) << frames << " frames at " << p;
}

TEST (TovelLook, SingleInstanceCarriesThePaletteColours)
{
    auto& look = getTovelLook();
    // Equal addresses mean one shared object, so a colour changed on it would show in every widget
    // that uses the look.
    EXPECT_EQ (&look, &getTovelLook());

    EXPECT_EQ (look.findColour (juce::ComboBox::backgroundColourId), Palette::slate);
    // This is periwinkle with its alpha lowered to 0x99, which is 60 %.
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId).getARGB(), 0x99A9B4FFu);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFF2A2631u);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), Palette::ink);
    // A fully transparent colour, so a slider's text box gets no visible outline.
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0u);
    EXPECT_EQ (look.findColour (juce::TextEditor::focusedOutlineColourId), Palette::yellow);
    EXPECT_EQ (look.findColour (juce::Label::textColourId), Palette::cream);

    juce::TextButton button ("X");
    // Both heights fit 0.42 of the button height with a ceiling of 15: 0.42 * 40 = 16.8 is cut to
    // 15, while 0.42 * 20 = 8.4 stays.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 40).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 20).getHeight(), 8.4f);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 15.0f);
}

//==============================================================================
struct KnobFixture
{
    explicit KnobFixture (juce::Colour fill, double value, bool enabled = true)
    {
        slider.setLookAndFeel (&getTovelLook());
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // No interval is given, so values stay continuous and 0.99 is not snapped to a step. The
        // range is set before the value because a slider limits a new value to the range it has at
        // that moment.
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
        slider.setEnabled (enabled);
        slider.setBounds (0, 0, 200, 200);
    }

    // A LookAndFeel asserts in debug builds if it is destroyed while components still refer to it,
    // so the reference is dropped before the slider goes.
    ~KnobFixture()    { slider.setLookAndFeel (nullptr); }

    // Geometry of the look for a 200 x 200 knob.
    static constexpr float side = 196.0f, r = 98.0f, left = 2.0f, top = 2.0f;

    // Centre of dot i of 13, spread evenly from the start angle to the end angle, on a ring 3.5 px
    // inside the knob's radius. Rotary angles run clockwise from the top, hence sine for x and
    // minus cosine for y. With JUCE's default angles, dot 6 points straight up and lies at (100,
    // 5.5).
    juce::Point<float> dotCentre (int i) const
    {
        const auto params = slider.getRotaryParameters();
        const auto a = params.startAngleRadians + (float) i / 12.0f * (params.endAngleRadians - params.startAngleRadians);
        return { left + r + std::sin (a) * (r - 3.5f), top + r - std::cos (a) * (r - 3.5f) };
    }

    static juce::Rectangle<int> faceSquare()
    {
        // 0.12 * 98 = 11.76, so the corner 13.76 is cut to 13 and the side 172.48 to 172. The
        // truncation has to match the look's own, or the strip would be scaled differently and no
        // frame would match exactly.
        const auto inset = 0.12f * r;
        return { (int) (left + inset), (int) (top + inset), (int) (side - 2.0f * inset), (int) (side - 2.0f * inset) };
    }

    juce::Slider slider;
};

// The strip frame drawn alone into the knob's face square.
juce::Image frameAlone (const juce::Image& strip, int frame)
{
    const auto face = KnobFixture::faceSquare();
    // Frames are squares stacked from top to bottom, so the strip's width is also the height of
    // one frame, and frame n starts at row W * n.
    const auto W = strip.getWidth();
    return render (200, 200, [&] (juce::Graphics& g)
    {
        g.drawImage (strip, face.getX(), face.getY(), face.getWidth(), face.getHeight(), 0, W * frame, W, W);
    });
}

// Finds the frame shown on a rendered knob by drawing each frame of the strip at the same place
// and counting the pixels that differ.
int closestFrame (const juce::Image& knob, const juce::Image& strip)
{
    // Compare the inner part of the face, where the strip is opaque.
    const auto face = KnobFixture::faceSquare();
    const auto centre = face.getCentre();
    // Half the face in each direction: 86 x 86 pixels around (99, 99).
    const auto inner = juce::Rectangle<int> (0, 0, face.getWidth() / 2, face.getHeight() / 2).withCentre (centre);
    int best = -1, bestCount = std::numeric_limits<int>::max();

    for (int f = 0; f < strip.getHeight() / strip.getWidth(); ++f)
    {
        const auto count = skerrow::test::countDifferentPixels (knob, frameAlone (strip, f), inner);

        // Strictly less, so the lowest frame is kept when several match equally well.
        if (count < bestCount)
        {
            best = f;
            bestCount = count;
        }
    }

    // Being nearest is not enough, the match must be exact. A wrong strip fails here even if its
    // best frame happens to have the expected number.
    EXPECT_EQ (bestCount, 0);
    return best;
}

TEST (TovelLookKnob, FaceShowsTheFrameForItsValue)
{
    // Each row uses another accent, so the choice of strip is covered together with the frame. A
    // value of 0.25 gives 0.25 * 47 = 11.75, which is frame 12.
    const std::tuple<int, double, int> cases[] { { 0, 0.0, 0 }, { 1, 0.5, 24 }, { 2, 1.0, 47 }, { 3, 0.25, 12 } };

    for (const auto& [accent, value, frame] : cases)
    {
        KnobFixture knob (accentColours[accent], value);
        const auto image = skerrow::test::snapshot (knob.slider);
        EXPECT_EQ (closestFrame (image, findProductImage (stripNames[accent])), frame) << "accent " << accent << " at " << value;
    }
}

bool dotIsLit (const juce::Image& image, juce::Point<float> centre)
{
    const auto p = image.getPixelAt ((int) centre.x, (int) centre.y);
    // Brightness is the largest of the three channels, so a dot counts as lit when one of them is
    // above 153 of 255.
    return p.getBrightness() > 0.6f;
}

TEST (TovelLookKnob, ValueDotsLightUpToThePosition)
{
    // Dot i is lit when i / 12 does not exceed the position. Dot 0 is therefore lit even at 0.0,
    // and 0.99 * 12 = 11.88 lights dots 0 to 11 but not the last.
    const std::pair<double, int> cases[] { { 0.0, 1 }, { 0.5, 7 }, { 1.0, 13 }, { 0.99, 12 } };

    for (const auto& [value, litCount] : cases)
    {
        KnobFixture knob (accentColours[1], value);
        const auto image = skerrow::test::snapshot (knob.slider);

        for (int i = 0; i < 13; ++i)
            EXPECT_EQ (dotIsLit (image, knob.dotCentre (i)), i < litCount) << "dot " << i << " at " << value;
    }
}

TEST (TovelLookKnob, DisabledKnobDimsItsFaceAndLightsNoDot)
{
    KnobFixture enabled (accentColours[0], 1.0);
    // At full value all 13 dots would be lit on an enabled knob, so dark dots here can come only
    // from the disabled state.
    KnobFixture disabled (accentColours[0], 1.0, false);
    const auto on = skerrow::test::snapshot (enabled.slider);
    const auto off = skerrow::test::snapshot (disabled.slider);

    for (int i = 0; i < 13; ++i)
        EXPECT_FALSE (dotIsLit (off, disabled.dotCentre (i))) << "dot " << i;

    // Over the dark bezel a face at 45 % opacity keeps about 0.45 of each channel.
    const auto centre = KnobFixture::faceSquare().getCentre();

    for (const auto at : { centre.translated (-20, -20), centre.translated (25, 10), centre.translated (0, 30) })
    {
        const auto e = on.getPixelAt (at.x, at.y), d = off.getPixelAt (at.x, at.y);

        for (const auto& [full, dim] : { std::pair<int, int> (e.getRed(), d.getRed()),
                                        std::pair<int, int> (e.getGreen(), d.getGreen()),
                                        std::pair<int, int> (e.getBlue(), d.getBlue()) })
        {
            // The range is lopsided because the bezel shows through the other 55 % and can only
            // add light. For a full channel of 200 it runs from 88 to 120.
            EXPECT_GE (dim, (int) (0.45f * (float) full) - 2);
            EXPECT_LE (dim, (int) (0.45f * (float) full) + 30);
        }
    }
}

//==============================================================================
struct ButtonFixture
{
    ButtonFixture (bool toggles, bool on, bool enabled)
    {
        button.setLookAndFeel (&getTovelLook());
        // This flag is what separates the two button styles: without it the button is a push
        // button, with it a toggle that has an on and an off look.
        button.setClickingTogglesState (toggles);
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        button.setColour (juce::TextButton::buttonColourId, Palette::mint);
        button.setBounds (0, 0, 120, 36);
    }

    ~ButtonFixture()    { button.setLookAndFeel (nullptr); }

    // Calls the look directly so that hovering can be passed in without a mouse. The background
    // colour argument is left empty, so the mint expected by the tests has to come from the
    // button's own buttonColourId.
    juce::Image background (bool highlighted)
    {
        return render (120, 36, [&] (juce::Graphics& g)
        {
            getTovelLook().drawButtonBackground (g, button, {}, highlighted, false);
        });
    }

    // Draws the text without the capsule, so that a pixel's alpha shows how far a glyph covers it.
    juce::Image text()
    {
        return render (120, 36, [&] (juce::Graphics& g) { getTovelLook().drawButtonText (g, button, false, false); });
    }

    juce::TextButton button { "MAKE" };
};

// The colour of the most opaque text pixels.
juce::Colour solidTextColour (const juce::Image& image)
{
    // Starts fully transparent, and an image without text returns it unchanged. The edges of
    // glyphs are blended and less opaque, so the highest alpha gives the text colour itself.
    juce::Colour best;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

TEST (TovelLookButton, PushButtonsAreLitPillsWithInkText)
{
    ButtonFixture push (false, false, true);
    const auto face = push.background (false).getPixelAt (60, 24);
    EXPECT_NEAR (face.getHue(), Palette::mint.getHue(), 0.05f);
    // Grey has no meaningful hue, so the hue check above needs a minimum of saturation to say
    // anything.
    EXPECT_GT (face.getSaturation(), 0.2f);
    EXPECT_EQ (solidTextColour (push.text()), Palette::ink);
}

TEST (TovelLookButton, ToggleOffIsASlateCapsuleWithAnOutlineAndCreamText)
{
    ButtonFixture toggle (true, false, true);
    const auto plain = toggle.background (false);
    const auto hovered = toggle.background (true);

    EXPECT_EQ (plain.getPixelAt (60, 18), Palette::slate);
    EXPECT_EQ (solidTextColour (toggle.text()), Palette::cream);

    // The capsule of a 120 x 36 button starts at y = 4, so this row holds the outline's top edge.
    const auto outline = plain.getPixelAt (60, 4), outlineHovered = hovered.getPixelAt (60, 4);
    // The outline runs along the top edge, over the slate: nearer mint while hovered.
    EXPECT_GT (outlineHovered.getGreen(), outline.getGreen());
    EXPECT_GT (outline.getGreen(), Palette::slate.getGreen() + 40);
    EXPECT_NEAR (outlineHovered.getHue(), Palette::mint.getHue(), 0.05f);

    ButtonFixture on (true, true, true);
    EXPECT_EQ (solidTextColour (on.text()), Palette::ink);
    EXPECT_NE (on.background (false).getPixelAt (60, 18), Palette::slate);
}

TEST (TovelLookButton, DisabledButtonIsPlainSlateWithDimText)
{
    for (const bool toggles : { false, true })
    {
        // The button is switched on and drawn as hovered, and both must give way to the disabled
        // look.
        ButtonFixture disabled (toggles, true, false);
        const auto image = disabled.background (true);

        EXPECT_EQ (image.getPixelAt (60, 18), Palette::slate);
        EXPECT_EQ (image.getPixelAt (60, 2).getAlpha(), 0);    // no glow, no outline beyond the capsule

        const auto text = solidTextColour (disabled.text());
        EXPECT_EQ (text.getAlpha(), 0x99);
        // Pixels are stored multiplied by their alpha, so reading a colour back at alpha 0x99 can
        // be off by a rounding step.
        EXPECT_NEAR (text.getRed(), Palette::lavenderGrey.getRed(), 2);
        EXPECT_NEAR (text.getGreen(), Palette::lavenderGrey.getGreen(), 2);
        EXPECT_NEAR (text.getBlue(), Palette::lavenderGrey.getBlue(), 2);
    }
}

TEST (TovelLookButton, TooSmallButtonsDrawNoCapsule)
{
    // (3, 4, w - 6, h - 8) would be a rectangle turned inside out on a 4 x 6 button.
    juce::TextButton button;
    button.setEnabled (false);
    button.setBounds (0, 0, 4, 6);
    const auto image = render (20, 20, [&] (juce::Graphics& g)
    {
        // Moves the button away from the image's corner, so that anything painted above or to the
        // left of it would land in the image instead of being clipped.
        g.setOrigin (8, 8);
        getTovelLook().drawButtonBackground (g, button, {}, true, false);
    });

    EXPECT_DOUBLE_EQ (skerrow::test::inkIn (image), 0.0);
}

//==============================================================================
juce::Image linearSlider (juce::Slider::SliderStyle style, double value, int w, int h)
{
    juce::Slider slider (style, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&getTovelLook());
    slider.setRange (0.0, 1.0);
    slider.setValue (value, juce::dontSendNotification);
    slider.setColour (juce::Slider::trackColourId, Palette::pink);
    slider.setBounds (0, 0, w, h);
    // The image owns its pixels and stays valid after the slider is gone. It has to be taken
    // before the look is removed.
    auto image = skerrow::test::snapshot (slider);
    slider.setLookAndFeel (nullptr);
    return image;
}

TEST (TovelLookSlider, TracksFillTowardsTheirValue)
{
    // Horizontal sliders fill from the left end to the thumb, vertical ones from the
    // thumb down to the bottom end.
    struct Case { juce::Slider::SliderStyle style; double value; juce::Point<int> probe; bool filled; };
    // At 0.5 the thumb is near pixel 150 of 300, and the probes at 60 and 240 lie well clear of it
    // on either side. On a vertical slider the larger y is the filled side.
    const Case cases[] {
        { juce::Slider::LinearHorizontal, 0.0, { 150, 20 }, false },
        { juce::Slider::LinearHorizontal, 1.0, { 150, 20 }, true },
        { juce::Slider::LinearHorizontal, 1.0, { 40, 20 }, true },
        { juce::Slider::LinearHorizontal, 0.5, { 60, 20 }, true },
        { juce::Slider::LinearHorizontal, 0.5, { 240, 20 }, false },
        { juce::Slider::LinearVertical, 1.0, { 20, 150 }, true },
        { juce::Slider::LinearVertical, 0.0, { 20, 150 }, false },
        { juce::Slider::LinearVertical, 0.5, { 20, 240 }, true },
        { juce::Slider::LinearVertical, 0.5, { 20, 60 }, false },
    };

    for (const auto& c : cases)
    {
        const auto vertical = c.style == juce::Slider::LinearVertical;
        const auto image = linearSlider (c.style, c.value, vertical ? 40 : 300, vertical ? 300 : 40);
        const auto pixel = image.getPixelAt (c.probe.x, c.probe.y);
        EXPECT_EQ (pixel, c.filled ? Palette::pink : Palette::slate)
            << (vertical ? "vertical" : "horizontal") << " at " << c.value << " probe " << c.probe.toString();
    }
}

TEST (TovelLookCombo, SlateCapsuleWithOutlineAndYellowChevron)
{
    juce::ComboBox box;
    box.setLookAndFeel (&getTovelLook());
    box.addItem ("Major", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 160, 30);
    const auto image = skerrow::test::snapshot (box);

    EXPECT_EQ (image.getPixelAt (80, 15), Palette::slate);
    // The chevron is centred 18 px from the right edge. The probe sits 2 px below the middle.
    const auto chevron = image.getPixelAt (160 - 18, 15 + 2);
    EXPECT_GT (chevron.getRed(), 200);
    EXPECT_GT (chevron.getGreen(), 180);
    EXPECT_LT (chevron.getBlue(), 170);
    EXPECT_NEAR (image.getPixelAt (80, 1).getHue(), Palette::periwinkle.getHue(), 0.05f);

    juce::Label label;
    getTovelLook().positionComboBoxText (box, label);
    // The text ends at x = 140, just left of the chevron's centre at 142, and leaves one pixel
    // free above and below for the outline.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (12, 1, 128, 28));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.5f);
    box.setLookAndFeel (nullptr);
}

} // namespace
