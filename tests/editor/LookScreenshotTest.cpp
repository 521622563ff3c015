/*
 * Renders one page with the controls the look styles, in several states, twice over and requires
 * identical pixels. The page sets its controls up in the constructor, paints background, panels
 * and captions itself, and leaves the controls to JUCE, which draws children over their parent.
 * Positions are fixed numbers shared between constructor and paint(), so moving a control means
 * moving its panel or caption too. The picture is also written to disk for viewing.
 */
#include <gtest/gtest.h>

#include "editor/CircuitArt.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "editor/TovelLook.h"
#include "kit/KitFonts.h"
#include "kit/KitImages.h"
#include "kit/KitPainters.h"
#include "support/Rendering.h"

namespace
{

using namespace skerrow::ui;

// A page of every control the look draws, on the editor's background.
class ControlsPage final : public juce::Component
{
public:
    // Setting the look on the page is enough, because children without a look of their own take
    // their parent's.
    ControlsPage()
    {
        setLookAndFeel (&getTovelLook());
        setSize (960, 600);

        const double values[] { 0.0, 0.35, 0.7, 1.0 };

        // Knobs are 100 px wide with 8 px gaps, from x = 40 to 464, inside the panel that paint()
        // draws from 20 to 480. The values cover both ends of the range and two points between.
        for (int i = 0; i < 4; ++i)
        {
            auto& knob = knobs[(size_t) i];
            setUpSlider (knob, juce::Slider::RotaryHorizontalVerticalDrag, values[i]);
            knob.setColour (juce::Slider::rotarySliderFillColourId, accentColours[i]);
            knob.setBounds (40 + 108 * i, 120, 100, 100);
        }

        // Same style as the knobs above but disabled, so the dimmed drawing is in the picture as
        // well.
        setUpSlider (disabledKnob, juce::Slider::RotaryHorizontalVerticalDrag, 0.6);
        disabledKnob.setColour (juce::Slider::rotarySliderFillColourId, accentColours[2]);
        disabledKnob.setEnabled (false);
        disabledKnob.setBounds (360, 400, 100, 100);

        const double faderValues[] { 0.75, 0.3 };

        for (int i = 0; i < 2; ++i)
        {
            auto& fader = faders[(size_t) i];
            setUpSlider (fader, juce::Slider::LinearVertical, faderValues[i]);
            fader.setColour (juce::Slider::trackColourId, accentColours[i + 2]);
            fader.setBounds (44 + 64 * i, 380, 48, 180);
        }

        setUpSlider (horizontalFader, juce::Slider::LinearHorizontal, 0.5);
        horizontalFader.setColour (juce::Slider::trackColourId, accentColours[0]);
        horizontalFader.setBounds (180, 400, 170, 40);

        // The last two arguments are whether a click toggles the button and whether it starts lit.
        setUpButton (push, "REC", Palette::hotPink, false, false);
        setUpButton (toggleOn, "MAJ", Palette::yellow, true, true);
        setUpButton (toggleOff, "MIN", Palette::periwinkle, true, false);
        setUpButton (disabledButton, "AUTO", Palette::mint, true, false);
        disabledButton.setEnabled (false);
        push.setBounds (530, 120, 96, 40);
        toggleOn.setBounds (632, 120, 96, 40);
        toggleOff.setBounds (734, 120, 96, 40);
        disabledButton.setBounds (836, 120, 84, 40);

        combo.addItem ("Dorian", 1);
        combo.addItem ("Major", 2);
        combo.setSelectedId (1, juce::dontSendNotification);
        combo.setBounds (530, 180, 200, 32);
        addAndMakeVisible (combo);

        for (int i = 0; i < 4; ++i)
        {
            auto& pill = pills[(size_t) i];
            // Shifting gives 1/4, 1/8, 1/16 and 1/32, with 1/8 lit. The shared radio group lets
            // one pill be on at a time, and with no gap between them they form one strip of 4 * 97
            // = 388 px.
            setUpButton (pill, juce::String ("1/") + juce::String (4 << i), accentColours[i], true, i == 1);
            pill.setRadioGroupId (7);
            pill.setBounds (530 + 97 * i, 232, 97, 36);
        }
    }

    // The shared look is released before the controls and the base class are destroyed.
    ~ControlsPage() override
    {
        setLookAndFeel (nullptr);
    }

    // Works from back to front: background, glow, title, panels, then captions. A panel drawn
    // later would cover its captions.
    void paint (juce::Graphics& g) override
    {
        // The first paint finds an empty image and builds the background; later paints reuse it
        // until the size changes.
        if (background.image.getBounds() != getLocalBounds())
            background = makeCircuitArt (getWidth(), getHeight());

        g.drawImageAt (background.image, 0, 0);
        drawGlowTraces (g, background, 0.25f, true);
        drawLightRays (g, getLocalBounds().toFloat(), 0.8f, true);

        const auto logo = morvel::findKitImage ("knob_skerrow-midi_128.png");
        g.drawImage (logo, { 10.0f, 4.0f, 60.0f, 60.0f }, juce::RectanglePlacement::centred);
        drawOutlinedTitle (g, "SKERROW MIDI", { 84.0f, 10.0f, 420.0f, 50.0f }, 36.0f);
        g.drawImage (morvel::findKitImage ("morvel_badge_128.png"), { 880.0f, 6.0f, 60.0f, 60.0f },
                     juce::RectanglePlacement::centred);

        drawTovelPanel (g, { 20.0f, 80.0f, 460.0f, 230.0f }, "VOICE KNOBS", accentColours[0]);
        drawTovelPanel (g, { 500.0f, 80.0f, 440.0f, 230.0f }, "BUTTONS", accentColours[1]);
        drawTovelPanel (g, { 20.0f, 340.0f, 460.0f, 240.0f }, "FADERS", accentColours[2]);
        drawTovelPanel (g, { 500.0f, 340.0f, 440.0f, 240.0f }, "STATION", accentColours[3]);

        g.setFont (morvel::boldFont (13.0f));
        const char* const labels[] { "Glide", "Sens", "Gate", "Vowel" };

        for (int i = 0; i < 4; ++i)
        {
            g.setColour (Palette::cream);
            // The name goes right under the 100 px knob, at y = 220, and the note name 16 px
            // lower.
            g.drawText (labels[i], knobs[(size_t) i].getBounds().translated (0, 100).withHeight (18),
                        juce::Justification::centred);
            g.setColour (Palette::lavenderGrey);
            // Steps of a fifth from note 48 give C2, G2, D3 and A3.
            g.drawText (midiNoteName (48 + 7 * i), knobs[(size_t) i].getBounds().translated (0, 116).withHeight (16),
                        juce::Justification::centred);
        }

        morvel::drawTwindleFace (g, { 760.0f, 178.0f, 160.0f, 38.0f }, 0.6f, true, false);
        // The caption is turned into a path because plain text drawing has no outline.
        juce::GlyphArrangement caption;
        caption.addFittedText (morvel::blackFont (17.0f), "TWINDLE", 760.0f, 178.0f, 160.0f, 38.0f,
                               juce::Justification::centred, 1);
        juce::Path text;
        caption.createPath (text);
        g.setColour (Palette::ink);
        // The stroke goes first. The white fill then covers its inner half, leaving a rim of about
        // 1.75 px.
        g.strokePath (text, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (Palette::white);
        g.fillPath (text);

        const char* const decks[] { "station_rec1.png", "station_rec2.png", "station_rec3.png" };

        // One lamp per deck, in order red, mint and slate, so lit and unlit colours can be
        // compared.
        for (int i = 0; i < 3; ++i)
        {
            const juce::Rectangle<float> area { 520.0f + 140.0f * (float) i, 380.0f, 112.0f, 96.0f };
            g.drawImage (findProductImage (decks[i]), area, juce::RectanglePlacement::centred);
            drawGlossDot (g, { area.getX() + 10.0f, area.getBottom() + 10.0f }, i == 0 ? juce::Colour (0xFFFF3A4Eu)
                                                                                   : (i == 1 ? Palette::mint : Palette::slate), 5.0f);
        }

        g.drawImage (findProductImage ("station_chord.png"), { 640.0f, 490.0f, 150.0f, 84.0f }, juce::RectanglePlacement::centred);
        // The last argument seeds the shape; a fixed seed keeps the star the same in every render.
        drawStarBurst (g, { 830.0f, 530.0f }, 14.0f, 369);
        g.setColour (Palette::lavenderGrey);
        g.setFont (morvel::boldFont (11.5f));
        g.drawFittedText ("Hold a pad to play the chord of your key.", 800, 500, 130, 60, juce::Justification::centred, 3);
    }

private:
    void setUpSlider (juce::Slider& s, juce::Slider::SliderStyle style, double value)
    {
        // The range is set before the value because a slider clamps its value to the current
        // range.
        s.setSliderStyle (style);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.setRange (0.0, 1.0);
        s.setValue (value, juce::dontSendNotification);
        addAndMakeVisible (s);
    }

    void setUpButton (juce::TextButton& b, const juce::String& text, juce::Colour colour, bool toggles, bool on)
    {
        b.setButtonText (text);
        b.setColour (juce::TextButton::buttonColourId, colour);
        b.setClickingTogglesState (toggles);
        // The state is set directly, so a button that does not toggle on clicks could still be
        // shown lit.
        b.setToggleState (on, juce::dontSendNotification);
        addAndMakeVisible (b);
    }

    // Empty until the first paint.
    CircuitArt background;
    std::array<juce::Slider, 4> knobs;
    juce::Slider disabledKnob;
    std::array<juce::Slider, 2> faders;
    juce::Slider horizontalFader;
    juce::TextButton push, toggleOn, toggleOff, disabledButton;
    std::array<juce::TextButton, 4> pills;
    juce::ComboBox combo;
};

TEST (LookScreenshot, PageOfControlsRendersTheSameEveryTime)
{
    ControlsPage page;
    const auto first = skerrow::test::snapshot (page);
    // The second picture uses the stored background, so equal pixels cover both the building and
    // the reuse path.
    const auto second = skerrow::test::snapshot (page);

    ASSERT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 960, 600));
    EXPECT_TRUE (skerrow::test::samePixels (first, second));

    const auto file = skerrow::test::writeArtefact (first, "look_controls_page.png");
    // A nearly empty PNG would be much smaller, so the size is a rough check that the page has
    // content.
    EXPECT_GT (file.getSize(), 10000);

    // The picture holds the lit knob dots and the disabled knob's dim face.
    const auto litDot = first.getPixelAt (40 + 108 * 3 + 50, 120 + 50 - 45);
    // The point is (414, 125), 45 px above the centre of the fourth knob, which stands at its
    // maximum of 1.0.
    EXPECT_GT (litDot.getBrightness(), 0.6f);
}

} // namespace
