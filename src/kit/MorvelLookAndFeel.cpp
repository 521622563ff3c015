/*
 * Draws the buttons, faders and knobs of the kit, choosing between variants by the properties that
 * the board puts on each component. Button backgrounds and texts are drawn by separate methods
 * that test the same properties, so their geometry has to agree. Knobs use images from a cache
 * filled on demand and fall back to a drawn version when an image is missing. One shared instance
 * serves all boards.
 */
#include "MorvelLookAndFeel.h"

#include "KitFonts.h"
#include "KitImages.h"
#include "KitPaintHelpers.h"
#include "KitPainters.h"

#include <map>

namespace morvel
{

namespace
{
    const juce::Colour ink { 0xFF1B1030u };

    juce::Rectangle<float> safeRect (float x, float y, float w, float h)
    {
        // Very small components would give negative sizes after the insets are subtracted; these
        // become empty rectangles.
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }

    bool hasIcon (const juce::Component& c)
    {
        // Tests for presence, not value, because icon number 0 is a valid icon.
        return c.getProperties().contains ("popIcon");
    }
}

//==============================================================================
const KnobImages& knobImageFor (const juce::String& slug)
{
    // References handed out stay valid while the cache grows, since std::map does not move its
    // elements and no entry is removed. Failed lookups are stored as well and are not tried again.
    static std::map<std::pair<juce::String, int>, KnobImages> cache;
    const auto key = std::make_pair (slug, 128);

    if (const auto found = cache.find (key); found != cache.end())
        return found->second;

    KnobImages images;
    images.base = findKitImage ("knob_base_128.png");
    images.cap = findKitImage ("knob_" + slug + "_128.png");
    // The strip stacks square frames vertically, so height over width is the frame count: 128 by
    // 8192 gives 64. The inner limit guards the division against a zero width.
    images.frames = images.base.isValid() ? juce::jmax (1, images.base.getHeight() / juce::jmax (1, images.base.getWidth()))
                                          : 64;
    return cache.emplace (key, std::move (images)).first->second;
}

//==============================================================================
MorvelLookAndFeel::MorvelLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFFF2D95u));
    setColour (juce::TooltipWindow::backgroundColourId, ink);
}

MorvelLookAndFeel::~MorvelLookAndFeel() = default;

MorvelLookAndFeel& getMorvelLookAndFeel()
{
    // Constructed on the first call, so the colours and fonts it uses are not touched during
    // static initialisation.
    static MorvelLookAndFeel instance;
    return instance;
}

//==============================================================================
juce::Font MorvelLookAndFeel::getLabelFont (juce::Label& label)
{
    // Takes over just the height of the label's own font; its typeface and style are replaced.
    return boldFont (label.getFont().getHeight());
}

void MorvelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& colour,
                                              bool highlighted, bool down)
{
    const auto w = (float) b.getWidth(), h = (float) b.getHeight();
    const auto& props = b.getProperties();

    if ((bool) props.getWithDefault ("twindle", false))
    {
        // A pressed button draws its face 1 px lower, at 5.5 instead of 4.5.
        drawTwindleFace (g, safeRect (4.5f, (down ? 2.5f : 1.5f) + 3.0f, w - 9.0f, h - 9.0f),
                         (float) (double) props.getWithDefault ("progress", 0.0),
                         b.getToggleState(), highlighted);
        return;
    }

    const auto pill = safeRect (3.5f, 3.5f, w - 7.0f, h - 9.0f);
    drawGlossyPill (g, pill, colour, b.getToggleState(), highlighted && b.isEnabled(), down, colour.brighter (0.4f));

    if (! hasIcon (b))
        return;

    const auto pillY = down ? 5.5f : 3.5f;
    // A 28 px button has a 19 px pill and so an icon radius of 4.5. At 19 px or less the radius is
    // not positive and the icon is left out.
    const auto r = (pill.getHeight() - 10.0f) / 2.0f;

    if (r <= 0.0f)
        return;

    const juce::Point<float> centre { pill.getX() + 9.0f + r, pillY + 5.0f + r };

    switch ((int) props["popIcon"])
    {
        case 0:
            drawStarIcon (g, centre, r, juce::Colour (0xFFFFD400u));
            break;
        case 1:
            drawPearlIcon (g, centre, 0.9f * r);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
            g.drawEllipse (juce::Rectangle<float> (1.8f * r, 1.8f * r).withCentre (centre), 1.0f);
            break;
        case 2:
            drawBallIcon (g, centre, 0.95f * r, juce::Colour (0xFFFFD400u));
            break;
        default:
            break;
    }
}

juce::Font MorvelLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, capped at 14: a 28 px button gets 14, a 20 px one gets 10.
    return blackFont (juce::jmin ((float) buttonHeight / 2.0f, 14.0f));
}

void MorvelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    const auto w = b.getWidth(), h = b.getHeight();

    if ((bool) b.getProperties().getWithDefault ("twindle", false))
    {
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText (juce::Font ("Segoe UI Black", 17.0f, juce::Font::plain), b.getButtonText(),
                                 0.0f, 0.0f, (float) w, juce::Justification::centred);
        juce::Path outline;
        glyphs.createPath (outline);
        const auto bounds = outline.getBounds();
        // Centres the text by the bounds of its actual outlines, so blank space in the font's
        // ascent or descent does not shift it.
        outline.applyTransform (juce::AffineTransform::translation (((float) w - bounds.getWidth()) / 2.0f - bounds.getX(),
                                                                    ((float) h - bounds.getHeight()) / 2.0f - bounds.getY()));
        g.setColour (ink);
        // The stroke goes first and the white fill covers its inner half, leaving about 1.75 px of
        // outline around the letters.
        g.strokePath (outline, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::white);
        g.fillPath (outline);
        return;
    }

    g.setFont (getTextButtonFont (b, h));
    g.setColour (b.getToggleState() ? juce::Colours::white : ink);

    auto left = 8, width = w - 16;

    if (hasIcon (b))
    {
        // Makes room for the icon on the left. A 118 by 28 button shifts by 22, so its text starts
        // at 30 and has 80 px. The first term stops the shift from exceeding the available width.
        const auto shift = juce::jmin (w - 16, h - 6);
        left += shift;
        width -= shift;
    }

    g.drawFittedText (b.getButtonText(), left, 2, juce::jmax (0, width), juce::jmax (0, h - 4),
                      juce::Justification::centred, 1, 0.7f);
}

juce::Font MorvelLookAndFeel::getPopupMenuFont()
{
    return blackFont (14.0f);
}

void MorvelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::LinearVertical)
    {
        // Pixel positions grow downwards while the fader value grows upwards: with y = 10, height
        // = 100 and a position of 35, the value is (110 - 35) / 100 = 0.75.
        const auto value = height > 0 ? ((float) (y + height) - sliderPos) / (float) height : 0.0f;
        // Faders reuse the rotary fill colour because the board sets that colour id on all its
        // sliders.
        drawFaderTrack (g, juce::Rectangle<int> (x, y, width, height).toFloat(), value,
                        slider.findColour (juce::Slider::rotarySliderFillColourId));
        return;
    }

    juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

int MorvelLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // JUCE shortens the slider's travel by this radius at both ends so that the thumb stays inside
    // the component.
    return 9;
}

void MorvelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float position, float, float, juce::Slider& slider)
{
    const juce::Rectangle<float> area { (float) x, (float) y, (float) width, (float) height };
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // A slider without the property yields an empty string and goes to the drawn knob below.
    const auto slug = slider.getProperties()["knob"].toString();

    if (slug.isNotEmpty())
    {
        const auto& images = knobImageFor (slug);

        // Both layers are needed; a product without its own cap image gets the drawn knob even
        // though the base strip is present.
        if (images.base.isValid() && images.cap.isValid())
        {
            drawStripKnob (g, area, position, images, fill, slider.isMouseOverOrDragging());
            return;
        }
    }

    drawVectorKnob (g, area, position, fill, slider.findColour (juce::Slider::thumbColourId));
}

} // namespace morvel
