/*
 * Draws the editor's buttons, combo boxes, popup menus, sliders and knobs in one common style. The
 * constructor sets default colours, while the drawing methods ask the control itself for its
 * accent, so one look serves controls of different colours. A knob's fill colour goes through
 * knobStripIndex to choose an image strip and its value through knobFrameIndex to choose the
 * frame; if the strip is missing, a plain disc is drawn. getTovelLook hands out the shared
 * instance.
 */
#include "TovelLook.h"

#include "Palette.h"
#include "kit/KitFonts.h"
#include "kit/KitPainters.h"
#include "platform/PlatformFonts.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <limits>

namespace skerrow::ui
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Keeps sizes from going negative when a control is smaller than its margins: a button 4 px
    // wide less 6 px gives width 0 instead of -2.
    juce::Rectangle<float> safeRect (float x, float y, float w, float h)
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }

    // Angles are in radians, clockwise from twelve o'clock, as in JUCE's addCentredArc.
    juce::Path arc (float cx, float cy, float radius, float from, float to)
    {
        juce::Path p;
        p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
        return p;
    }

    // Shared by getTextButtonFont and drawButtonText, so text is measured in the size it is drawn
    // in. A height of 30 gives 12.6; from 36 on the cap of 15 applies.
    juce::Font buttonFont (int buttonHeight)
    {
        return morvel::blackFont (juce::jmin (0.42f * (float) buttonHeight, 15.0f));
    }
}

TovelLook::TovelLook()
{
    // Text in this look is written in the Windows faces; make sure they resolve.
    platform::ensureSystemFonts();

    // These are defaults: a component that sets its own colour for one of these ids takes
    // precedence in findColour.
    setColour (juce::ComboBox::backgroundColourId, Palette::slate);
    setColour (juce::ComboBox::textColourId, Palette::cream);
    setColour (juce::ComboBox::outlineColourId, Palette::periwinkle.withAlpha ((juce::uint8) 0x99));
    setColour (juce::ComboBox::arrowColourId, Palette::yellow);
    // drawPopupMenuBackground fills with the same literal colour, so change both together.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF2A2631u));
    setColour (juce::PopupMenu::textColourId, Palette::cream);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::pink);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::ink);
    setColour (juce::TextEditor::backgroundColourId, Palette::slate);
    setColour (juce::TextEditor::textColourId, Palette::cream);
    setColour (juce::TextEditor::outlineColourId, Palette::periwinkle);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::yellow);
    setColour (juce::Label::textColourId, Palette::cream);
    setColour (juce::Slider::textBoxTextColourId, Palette::cream);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::clear);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::slate);
    setColour (juce::TooltipWindow::textColourId, Palette::cream);
    setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, Palette::pink);
    setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, Palette::yellow.withAlpha ((juce::uint8) 0x80));
}

TovelLook::~TovelLook() = default;

//==============================================================================
bool TovelLook::isLit (const juce::Button& b) noexcept
{
    // An ordinary push button counts as lit in any state; a toggling button counts as lit only
    // while it is on.
    return b.getToggleState() || ! b.getClickingTogglesState();
}

void TovelLook::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                      bool highlighted, bool down)
{
    // The colour that JUCE passes in can differ between the on and off states. Looking up
    // buttonColourId keeps one accent for both, and the lit test below makes the difference
    // visible.
    const auto colour = b.findColour (juce::TextButton::buttonColourId);
    const auto area = safeRect (3.0f, 4.0f, (float) b.getWidth() - 6.0f, (float) b.getHeight() - 8.0f);
    const auto corner = area.getHeight() / 2.0f;

    // Tested first, so a disabled button shows no accent even when its toggle is on.
    if (! b.isEnabled())
    {
        g.setColour (Palette::slate);
        g.fillRoundedRectangle (area, corner);
        return;
    }

    if (isLit (b))
    {
        morvel::drawGlossyPill (g, area, colour, true, highlighted, down, colour.brighter (0.4f));
        return;
    }

    g.setColour (Palette::slate);
    g.fillRoundedRectangle (area, corner);
    // A toggle that is off keeps its accent as an outline only, stronger under the mouse.
    g.setColour (colour.withAlpha (highlighted ? 0.9f : 0.55f));
    g.drawRoundedRectangle (area, corner, 2.0f);
}

juce::Font TovelLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return buttonFont (buttonHeight);
}

void TovelLook::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    const auto w = b.getWidth(), h = b.getHeight();

    if (! b.isEnabled())
        g.setColour (Palette::lavenderGrey.withAlpha ((juce::uint8) 0x99));
    else
        g.setColour (isLit (b) ? Palette::ink : Palette::cream);

    g.setFont (buttonFont (h));
    // The text drops by 1 px while the button is pressed. The jmax calls keep the box from going
    // negative on very small buttons.
    g.drawFittedText (b.getButtonText(), 8, 2 + (down ? 1 : 0), juce::jmax (0, w - 16), juce::jmax (0, h - 4),
                      juce::Justification::centred, 1);
}

//==============================================================================
void TovelLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (0xFF2A2631u));
    g.setColour (Palette::periwinkle.withAlpha ((juce::uint8) 0x80));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font TovelLook::getPopupMenuFont()
{
    return morvel::boldFont (15.0f);
}

//==============================================================================
void TovelLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    // The 1 px inset leaves room for the outline, which reaches 0.8 px beyond this rectangle.
    const auto body = safeRect (1.0f, 1.0f, w - 2.0f, h - 2.0f);

    g.setColour (Palette::slate);
    g.fillRoundedRectangle (body, h / 2.0f);

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // In an editable box the focus sits on a child, the text editor inside the label, so the
    // children count as well.
    const auto hasFocus = focused != nullptr && (focused == &box || box.isParentOf (focused));
    g.setColour (hasFocus ? Palette::yellow : box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (body, h / 2.0f, 1.6f);

    juce::Path chevron;
    chevron.startNewSubPath (w - 23.0f, h / 2.0f - 2.0f);
    chevron.lineTo (w - 18.0f, h / 2.0f + 3.0f);
    chevron.lineTo (w - 13.0f, h / 2.0f - 2.0f);
    g.setColour (Palette::yellow);
    g.strokePath (chevron, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font TovelLook::getComboBoxFont (juce::ComboBox&)
{
    return morvel::boldFont (14.5f);
}

void TovelLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts 12 px in and ends 20 px before the right edge: a box 100 wide gives a label
    // 68 wide. Its font repeats the size in getComboBoxFont, so change them together.
    label.setBounds (12, 1, juce::jmax (0, box.getWidth() - 32), juce::jmax (0, box.getHeight() - 2));
    label.setFont (morvel::boldFont (14.5f));
}

//==============================================================================
void TovelLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                  float p, float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto track = slider.findColour (juce::Slider::trackColourId);
    // Other styles than LinearVertical take the horizontal branch. In both, p is the thumb's
    // position in pixels, not a proportion of the range.
    const auto vertical = style == juce::Slider::LinearVertical;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    juce::Rectangle<float> trackArea, valueArea, thumb;

    if (vertical)
    {
        trackArea = { fx + (fw - 12.0f) / 2.0f, fy, 12.0f, juce::jmax (0.0f, fh) };
        // The filled part runs from the thumb down to the bottom. With y 10, height 100 and p 40
        // it is 70 px high; a thumb below the track gives 0.
        valueArea = { trackArea.getX(), p, 12.0f, juce::jmax (fy + fh - p, 0.0f) };
        thumb = { trackArea.getCentreX() - 14.0f, p - 9.0f, 28.0f, 18.0f };
    }
    else
    {
        trackArea = { fx, fy + (fh - 12.0f) / 2.0f, juce::jmax (0.0f, fw), 12.0f };
        // The filled part runs from the left end to the thumb, and its width is 0 when p lies left
        // of the track.
        valueArea = { juce::jmin (p, fx), trackArea.getY(), juce::jmax (p - fx, 0.0f), 12.0f };
        thumb = { p - 9.0f, trackArea.getCentreY() - 14.0f, 18.0f, 28.0f };
    }

    g.setColour (Palette::slate);
    g.fillRoundedRectangle (trackArea, 6.0f);
    g.setColour (track);
    g.fillRoundedRectangle (valueArea, 6.0f);

    // The order matters: shadow, body, outline and then the gloss, since each covers part of the
    // one before.
    g.setColour (Palette::black.withAlpha (0.35f));
    g.fillRoundedRectangle (thumb.translated (0.0f, 3.0f), 9.0f);
    g.setColour (track.brighter (0.25f));
    g.fillRoundedRectangle (thumb, 9.0f);
    g.setColour (Palette::ink);
    g.drawRoundedRectangle (thumb, 9.0f, 2.0f);
    g.setColour (Palette::white.withAlpha (0.6f));
    g.fillRoundedRectangle (thumb.getX() + 5.0f, thumb.getY() + 4.0f, thumb.getWidth() - 10.0f,
                            0.3f * thumb.getHeight(), 3.0f);
}

//==============================================================================
int TovelLook::knobStripIndex (juce::Colour k) noexcept
{
    // Whole channel steps keep the distances exact, so a colour halfway between two
    // accents really ties and the earlier accent wins.
    int best = 0, bestDistance = std::numeric_limits<int>::max();

    for (int i = 0; i < AccentColourTable::size(); ++i)
    {
        const auto c = accentColours[i];
        const auto distance = std::abs ((int) k.getRed() - (int) c.getRed())
                            + std::abs ((int) k.getGreen() - (int) c.getGreen())
                            + std::abs ((int) k.getBlue() - (int) c.getBlue());

        // The strict comparison is what lets the earlier accent win a tie.
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return best;
}

const juce::Image& TovelLook::pickKnobImage (juce::Colour fill)
{
    // The strips are looked up once, on the first call, and live until the program ends, so the
    // returned reference stays valid.
    static const juce::Image strips[4] { findProductImage ("skknob_pink_160.png"),
                                         findProductImage ("skknob_yellow_160.png"),
                                         findProductImage ("skknob_peri_160.png"),
                                         findProductImage ("skknob_mint_160.png") };
    return strips[knobStripIndex (fill)];
}

int TovelLook::knobFrameIndex (int frames, float proportion) noexcept
{
    if (frames <= 1 || ! (proportion > 0.0f))   // also catches NaN
        return 0;

    // Spreads the proportion over the gaps between frames, so 0 gives the first frame and 1 the
    // last. With 10 frames, 0.5 gives 4.5, which rounds to 5; proportions above 1 also end on the
    // last frame.
    const auto index = std::round ((float) (frames - 1) * juce::jmin (proportion, 1.0f));
    return juce::jlimit (0, frames - 1, (int) index);
}

void TovelLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                  float p, float startAngle, float endAngle, juce::Slider& slider)
{
    // Paints from back to front, in the numbered order. Here p is the value's proportion from 0 to
    // 1, unlike in drawLinearSlider, where it is a pixel position.
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto enabled = slider.isEnabled();

    // 1: geometry.
    const auto innerW = (float) width - 4.0f, innerH = (float) height - 4.0f;
    // The knob is the largest square inside a 2 px margin, centred in the area. For 100 by 120
    // that is a side of 96 at x 2 and y 12, with r 48 and a bezel radius R of 41.28.
    const auto side = juce::jmax (0.0f, juce::jmin (innerW, innerH));
    const auto left = (float) x + 2.0f + (innerW - side) / 2.0f;
    const auto top = (float) y + 2.0f + (innerH - side) / 2.0f;
    const auto r = side / 2.0f;
    const auto cx = left + r, cy = top + r;
    const auto R = 0.86f * r, D = 2.0f * R;

    // 2, 3, 4: shadow, bezel and its top shade.
    g.setColour (Palette::black.withAlpha (0.35f));
    // The shadow is 6 px larger than the bezel but starts at the same top, so it shows 3 px at
    // either side and 6 px below.
    g.fillEllipse (cx - R - 3.0f, cy - R, D + 6.0f, D + 6.0f);

    // With no radius the gradient's two points would coincide, so these fills are skipped for a
    // knob without space.
    if (R > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1C0F0Au), cx - R, cy - R,
                                                 juce::Colour (0xFF4A2A1Au), cx + R, cy + R, false));
        g.fillEllipse (cx - R, cy - R, D, D);

        g.setGradientFill (juce::ColourGradient (Palette::black.withAlpha (0.55f), cx, cy - R,
                                                 Palette::clear, cx, cy + 0.2f * R, false));
        g.fillEllipse (safeRect (cx - R + 2.0f, cy - R + 2.0f, D - 4.0f, D - 4.0f));
    }

    // 5, 6: bezel arcs and rim highlight.
    const juce::PathStrokeType bezelStroke (3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (juce::Colour (0xFF8A5534u));
    // The upper arc and the lower arc each stop short of the sides, leaving a gap of 0.1 pi at
    // three and at nine o'clock.
    g.strokePath (arc (cx, cy, R, -0.45f * pi, 0.45f * pi), bezelStroke);
    g.setColour (juce::Colour (0xFFB07A52u));
    g.strokePath (arc (cx, cy, R, 0.55f * pi, 1.45f * pi), bezelStroke);

    g.setColour (Palette::white.withAlpha (0.5f));
    g.strokePath (arc (cx, cy, R + 1.0f, 0.62f * pi, 0.95f * pi),
                  juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // 7: chocolate drips.
    for (int k = 0; k < 2; ++k)
    {
        // The angles are 0.85 pi and 1.07 pi, just right and just left of six o'clock; the second
        // drip is 10 px long against 7 for the first.
        const auto a = (0.85f + 0.22f * (float) k) * pi;
        const auto length = 7.0f + 3.0f * (float) k;
        // Since angles run clockwise from the top, x uses the sine and y the negated cosine. The
        // 2.25 is half the drip's width and centres it on the rim.
        const auto dx = cx + std::sin (a) * R - 2.25f;
        const auto dy = cy - std::cos (a) * R + (float) (k + 3) - length / 2.0f;

        g.setColour (juce::Colour (0xFF6B3D24u));
        g.fillRoundedRectangle (dx, dy, 4.5f, length, 2.2f);
        g.setColour (Palette::white.withAlpha (0.45f));
        g.fillEllipse (dx + 1.0f, dy + 2.0f, 1.6f, 2.4f);
    }

    // 8: inner shade.
    if (R > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (Palette::black.withAlpha (0.55f), cx + 2.0f, cy + 3.0f,
                                                 Palette::clear, cx + 2.0f + R, cy + 3.0f, true));
        g.fillEllipse (cx + 2.0f - R, cy + 3.0f - R, D, D);
    }

    // 9: the 13 value dots.
    for (int i = 0; i <= 12; ++i)
    {
        const auto t = (float) i / 12.0f;
        // The dots divide the slider's own rotary range into twelve equal parts, so the first and
        // last sit at its end angles.
        const auto a = startAngle + t * (endAngle - startAngle);
        const juce::Point<float> q { cx + std::sin (a) * (r - 3.5f), cy - std::cos (a) * (r - 3.5f) };

        // The small tolerance keeps a dot lit when rounding leaves p just under its mark. At 0.5
        // the dots 0 to 6 light up, and at 0 the first one does; a disabled knob lights none.
        if (enabled && t <= p + 0.001f)
        {
            g.setGradientFill (juce::ColourGradient (fill.withAlpha ((juce::uint8) 0xBF), q.x, q.y,
                                                     fill.withAlpha (0.0f), q.x + 8.0f, q.y, true));
            g.fillEllipse (q.x - 8.0f, q.y - 8.0f, 16.0f, 16.0f);
            g.setColour (fill.brighter (0.5f));
            g.fillEllipse (q.x - 2.5f, q.y - 2.5f, 5.0f, 5.0f);
        }
        else
        {
            g.setColour (juce::Colour (0xFF1B1310u));
            g.fillEllipse (q.x - 2.5f, q.y - 2.5f, 5.0f, 5.0f);
            g.setColour (Palette::gold.withAlpha ((juce::uint8) 0x80));
            g.drawEllipse (q.x - 2.5f, q.y - 2.5f, 5.0f, 5.0f, 0.8f);
        }
    }

    // 10: the face, one frame of the strip.
    const auto& strip = pickKnobImage (fill);
    const auto inset = 0.12f * r;
    const auto face = safeRect (left + inset, top + inset, side - 2.0f * inset, side - 2.0f * inset);

    if (strip.isValid() && strip.getWidth() > 0)
    {
        const auto W = strip.getWidth();
        // Frames are squares stacked from top to bottom, so the strip's width is also the frame's
        // height. A strip 160 wide and 1600 high holds 10; at 0.5 frame 5 is drawn, starting at
        // source row 800.
        const auto frames = juce::jmax (1, strip.getHeight() / W);
        const auto index = knobFrameIndex (frames, p);

        // drawImage uses the context's current opacity, which the translucent fills above have
        // changed, so it is set explicitly here and put back to full afterwards.
        g.setOpacity (enabled ? 1.0f : 0.45f);
        g.drawImage (strip, (int) face.getX(), (int) face.getY(), (int) face.getWidth(), (int) face.getHeight(),
                     0, W * index, W, W);
        g.setOpacity (1.0f);
    }
    else
    {
        const auto disc = face.reduced (0.1f * face.getWidth());
        g.setColour (fill);
        g.fillEllipse (disc);
        g.setColour (Palette::ink);
        g.drawEllipse (disc, 2.0f);
    }

    // 11: hover ring.
    if (slider.isMouseOverOrDragging())
    {
        g.setColour (fill.withAlpha (0.3f));
        g.drawEllipse (safeRect (left + 0.08f * r, top + 0.08f * r, side - 0.16f * r, side - 0.16f * r), 2.5f);
    }
}

//==============================================================================
TovelLook& getTovelLook()
{
    // Created on the first call and kept until the program ends. Components do not take ownership
    // of their look, so callers must not delete it.
    static TovelLook look;
    return look;
}

} // namespace skerrow::ui
