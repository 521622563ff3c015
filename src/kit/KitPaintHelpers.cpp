/*
 * Draws the kit's controls, panels, text and icons into a juce::Graphics at the coordinates the
 * caller gives. Nothing is remembered between calls: the picture follows from the arguments and
 * the palette, and the header art's scatter from its seed. Pieces are painted back to front, so
 * the order of the fills is part of the result. Larger pieces are built from smaller ones, such as
 * the fader thumb from the pill and the plate's corners from beads. A function can leave its last
 * colour or gradient set on the Graphics, so callers should set their own before drawing on.
 */
#include "KitPaintHelpers.h"

#include "KitFonts.h"
#include "MorvelLookAndFeel.h"
#include "ProductInfo.h"

#include <cmath>

namespace morvel
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // These are palette entries picked by index, so reordering kitPalette would recolour the
    // highlights and outlines drawn below.
    const juce::Colour white { kitPalette[12] };
    const juce::Colour black { kitPalette[13] };

    // Clamps a negative size to zero but keeps the origin, so a tiny area gives an empty shape and
    // not an inverted one.
    juce::Rectangle<float> safeRect (float x, float y, float w, float h)
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }

    // A width of 10 inset by 8 would be 10 - 16 = -6; safeRect makes it 0, at x + 8.
    juce::Rectangle<float> insetSafely (juce::Rectangle<float> r, float amount)
    {
        return safeRect (r.getX() + amount, r.getY() + amount,
                         r.getWidth() - 2.0f * amount, r.getHeight() - 2.0f * amount);
    }

    juce::PathStrokeType roundStroke (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    // Both ends share one x, so the colour changes with y only and the value of x does not affect
    // the result.
    juce::ColourGradient vertical (juce::Colour top, float topY, juce::Colour bottom, float bottomY, float x = 0.0f)
    {
        return { top, x, topY, bottom, x, bottomY, false };
    }

    // inner is a fraction of radius, not a length: radius 10 with 0.45 puts the notches 4.5 from
    // the centre.
    juce::Path starPath (juce::Point<float> centre, float radius, float inner, float rotation)
    {
        juce::Path p;
        p.addStar (centre, 5, radius * inner, radius, rotation);
        return p;
    }
}

//==============================================================================
juce::Path makeKnobArc (juce::Point<float> centre, float radiusX, float radiusY, float value)
{
    juce::Path p;
    const auto start = juce::degreesToRadians (-135.0f);
    const auto sweep = juce::degreesToRadians (270.0f) * juce::jlimit (0.0f, 1.0f, value);

    for (int i = 0; i <= 40; ++i)
    {
        // Angle 0 points down: the arc runs round the bottom of the knob.
        const auto a = start + sweep * (float) i / 40.0f;
        const juce::Point<float> pt { centre.x - radiusX * std::sin (a), centre.y + radiusY * std::cos (a) };

        if (i == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }

    return p;
}

// Layers the knob back to front: dark track, value arc, the frame of the base strip chosen by
// value, a shade, the cap, then the hover light. The measures are fractions of s, the on-screen
// side of one whole square frame, of which only the middle 0.8 by 0.94 is shown.
void drawStripKnob (juce::Graphics& g, juce::Rectangle<float> area, float value,
                    const KnobImages& images, juce::Colour accent, bool hovered)
{
    // NaN would pass through jlimit, so a value that is not finite becomes 0 first; that includes
    // positive infinity.
    value = juce::jlimit (0.0f, 1.0f, std::isfinite (value) ? value : 0.0f);
    // The tighter direction decides: an 80 by 47 area gives min(50, 100) = 50, so the box is 40 by
    // 47.
    const auto s = juce::jmin (area.getHeight() / 0.94f, area.getWidth() / 0.8f);

    // Written as a negated test so that a NaN size returns as well.
    if (! (s > 0.0f))
        return;

    const auto box = juce::Rectangle<float> (0.8f * s, 0.94f * s).withCentre (area.getCentre());
    // With radii 0.4 and 0.18 the arc just meets the box: 0.4 reaches both sides, and 0.76 + 0.18
    // = 0.94 is the bottom edge. The strokes spread a little past it.
    const juce::Point<float> arcCentre { box.getX() + 0.4f * s, box.getY() + 0.76f * s };

    g.setColour (black.withAlpha (0.22f));
    g.strokePath (makeKnobArc (arcCentre, 0.4f * s, 0.18f * s, 1.0f), roundStroke (0.045f * s));

    if (value > 0.001f)
    {
        const auto arc = makeKnobArc (arcCentre, 0.4f * s, 0.18f * s, value);
        g.setColour (accent.withAlpha (0.35f));
        // The wide, faint pass goes first so that the narrow, solid one sits on top and the rest
        // shows as a glow.
        g.strokePath (arc, roundStroke (0.09f * s));
        g.setColour (accent);
        g.strokePath (arc, roundStroke (0.045f * s));
    }

    // Frames are squares stacked downwards, with the image width as their side. In a strip 128
    // wide, frame 3 starts at 384 and the crop is x 13, y 388, 102 by 120. The frame count comes
    // from the caller and is not checked against the image height. A null image is skipped and the
    // other layers still appear.
    const auto drawFrame = [&] (const juce::Image& image, int frame, int frameCount)
    {
        if (image.isNull())
            return;

        const auto side = image.getWidth();
        const auto frameTop = side * juce::jlimit (0, juce::jmax (0, frameCount - 1), frame);
        const juce::Rectangle<int> crop { juce::roundToInt (0.1f * (float) side),
                                          frameTop + juce::roundToInt (0.03f * (float) side),
                                          juce::roundToInt (0.8f * (float) side),
                                          juce::roundToInt (0.94f * (float) side) };
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                     crop.getX(), crop.getY(), crop.getWidth(), crop.getHeight());
    };

    // At least one frame keeps the index from going below zero. With 65 frames, 0.5 picks frame 32
    // and 1 picks the last, 64.
    const auto frames = juce::jmax (1, images.frames);
    drawFrame (images.base, juce::roundToInt ((float) (frames - 1) * value), frames);

    // Painted between base and cap, so it darkens the base while the cap stays bright.
    g.setColour (juce::Colour (0x293A1F5Au));
    g.fillEllipse (juce::Rectangle<float> (0.42f * s, 0.1f * s).withCentre (arcCentre));

    drawFrame (images.cap, 0, 1);

    if (hovered)
    {
        g.setColour (white.withAlpha ((juce::uint8) 0x1F));
        // At 0.9 s the light is wider than the 0.8 s box and spills 0.05 s past each side.
        g.fillEllipse (juce::Rectangle<float> (0.9f * s, 0.45f * s).withCentre (arcCentre));
    }
}

// Draws a knob from shapes alone. The arc and the dot share one angle in JUCE's arc convention,
// clockwise from the top: 0 is at 225 degrees (lower left), 0.5 at 360 (straight up) and 1 at 495
// (lower right).
void drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> area, float value,
                     juce::Colour fill, juce::Colour thumb)
{
    value = juce::jlimit (0.0f, 1.0f, std::isfinite (value) ? value : 0.0f);
    const auto side = juce::jmin (area.getWidth(), area.getHeight()) - 4.0f;

    // The area must exceed 8 px both ways, since 4 px of margin are already taken off side.
    if (side <= 4.0f)
        return;

    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());
    const auto c = square.getCentre();
    // The 2 px inset leaves room for the 4.5 px stroke, which reaches 2.25 px out from the arc and
    // so only just passes the square.
    const auto radius = side / 2.0f - 2.0f;
    const auto start = 1.25f * pi;

    juce::Path track;
    track.addCentredArc (c.x, c.y, radius, radius, 0.0f, start, start + 1.5f * pi, true);
    g.setColour (black.withAlpha (0.45f));
    g.strokePath (track, roundStroke (4.5f));

    const auto angle = start + value * 1.5f * pi;

    // At zero only the dark track is left, with no coloured dot from the round stroke ends.
    if (value > 0.0f)
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, start, angle, true);
        g.setColour (fill);
        g.strokePath (arc, roundStroke (4.5f));
    }

    const auto body = juce::Rectangle<float> (0.74f * side, 0.74f * side).withCentre (c);
    juce::ColourGradient metal (white, body.getX(), body.getY(), juce::Colour (0xFF5D6578u),
                                body.getX(), body.getBottom(), false);
    metal.addColour (0.5, juce::Colour (0xFFB9C1D3u));
    g.setGradientFill (metal);
    g.fillEllipse (body);

    juce::Path highlight;
    const auto hr = body.getWidth() / 2.0f - 2.0f;
    // The angles run about 63 degrees to either side of the top, so the light seems to come from
    // above.
    highlight.addCentredArc (c.x, c.y, hr, hr, 0.0f, -0.35f * pi, 0.35f * pi, true);
    g.setColour (white.withAlpha (0.7f));
    g.strokePath (highlight, roundStroke (1.5f));

    g.setColour (black);
    g.drawEllipse (body, 1.4f);

    const auto cap = body.reduced (body.getWidth() * 0.13f);
    g.setGradientFill (juce::ColourGradient (fill.brighter (0.6f), cap.getX() + 0.3f * cap.getWidth(),
                                             cap.getY() + 0.3f * cap.getHeight(), fill.darker (0.35f),
                                             cap.getRight(), cap.getBottom(), true));
    g.fillEllipse (cap);
    g.setColour (white.withAlpha (0.5f));
    g.fillEllipse (cap.getX() + 0.25f * cap.getWidth(), cap.getY() + 0.12f * cap.getHeight(),
                   0.5f * cap.getWidth(), 0.22f * cap.getHeight());

    const auto distance = 0.36f * cap.getWidth();
    // Sine for x and minus cosine for y match the angle convention of addCentredArc; other signs
    // would turn the dot away from the end of the value arc.
    const juce::Point<float> dot { c.x + distance * std::sin (angle), c.y - distance * std::cos (angle) };
    const auto dotArea = juce::Rectangle<float> (5.5f, 5.5f).withCentre (dot);
    g.setColour (thumb);
    g.fillEllipse (dotArea);
    g.setColour (black);
    g.drawEllipse (dotArea, 1.0f);
}

// Draws the groove, the filled part, five ticks and the thumb, with 0 at the bottom. The thumb is
// 18 high on a track inset by 7, so at either end it reaches 2 px past the area, and its glow 3 px
// more.
void drawFaderTrack (juce::Graphics& g, juce::Rectangle<float> area, float value, juce::Colour colour)
{
    value = juce::jlimit (0.0f, 1.0f, std::isfinite (value) ? value : 0.0f);
    const auto cx = area.getCentreX();
    const auto track = safeRect (cx - 4.0f, area.getY() + 7.0f, 8.0f, area.getHeight() - 14.0f);

    g.setColour (black.withAlpha (0.6f));
    g.fillRoundedRectangle (track, 4.0f);

    // y grows downwards, so the value is taken off the bottom: a track from 7 to 107 puts 0.25 at
    // 107 - 25 = 82.
    const auto valueTop = track.getBottom() - value * track.getHeight();
    g.setColour (colour.withAlpha (0.8f));
    g.fillRoundedRectangle (safeRect (track.getX(), valueTop, 8.0f, track.getBottom() - valueTop), 4.0f);

    g.setColour (juce::Colour (0xCC00D4FFu));

    for (int i = 0; i <= 4; ++i)
    {
        const auto y = track.getY() + track.getHeight() * (float) i / 4.0f;
        g.fillRect (juce::Rectangle<float> (track.getRight() + 4.0f, y - 0.5f, 6.0f, 1.0f));
    }

    // Up to 36 px wide with 3 px free on each side; the outer jmax stops it going negative in an
    // area under 6 px.
    const auto thumbWidth = juce::jmax (0.0f, juce::jmin (area.getWidth() - 6.0f, 36.0f));
    const auto thumb = juce::Rectangle<float> (thumbWidth, 18.0f).withCentre ({ cx, valueTop });

    // This is the thumb's shadow, the same shape 3 px lower. It must come before the pill, which
    // leaves only the lower rim visible.
    g.setGradientFill (vertical (juce::Colour (0xFFF2FAFFu), thumb.getY() + 3.0f,
                                 juce::Colour (0xFF7F95B3u), thumb.getBottom() + 3.0f));
    g.fillRoundedRectangle (thumb.translated (0.0f, 3.0f), 7.0f);
    drawColourPill (g, thumb, juce::Colour (0xFFFF2D55u), true);
    g.setColour (white.withAlpha ((juce::uint8) 0xE6));
    // The thin line marks the exact value on the thumb's centre.
    g.fillRect (juce::Rectangle<float> (thumb.getX() + 4.0f, valueTop - 0.5f, juce::jmax (0.0f, thumbWidth - 8.0f), 1.0f));
}

// Draws a column of cells counted from the bottom, lit up to the level and dim above it. The scale
// is linear in dB, from -60 (empty) to +3 (full).
void drawLedLadder (juce::Graphics& g, juce::Rectangle<float> area, float dB, juce::Colour colour)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    g.setColour (black.withAlpha (0.55f));
    g.fillRoundedRectangle (area, juce::jmin (area.getWidth(), area.getHeight()) / 2.0f);

    // Silence given as minus infinity, or NaN, counts as 0 and lights no cell. 0 dB gives 60 / 63
    // = 0.952.
    const auto value = std::isfinite (dB) ? juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 63.0f) : 0.0f;
    const auto cell = juce::jmin (9.0f, juce::jmax (1.0f, area.getWidth() - 4.0f));
    // The gap of 2 px is counted with the cell: a 13 by 120 area has 9 px cells and 110 / 11 = 10
    // of them. A short area still gets 4, with step shrunk to fit.
    const auto count = juce::jmax (4, (int) ((area.getHeight() - 10.0f) / (cell + 2.0f)));
    const auto step = (area.getHeight() - 10.0f) / (float) count;

    for (int i = 0; i < count; ++i)
    {
        // f is the cell's lower edge on the 0..1 scale, so the bottom cell lights for any value
        // above 0. With 20 cells, 16 to 18 are yellow and 19 (0.95) is red; cell 15 is exactly
        // 0.75 and keeps the normal colour.
        const auto f = (float) i / (float) count;
        const auto shift = (i % 2 == 0) ? -0.8f : 0.8f;
        const auto cellArea = juce::Rectangle<float> (cell, juce::jmax (1.0f, step - 2.0f))
                                  .withCentre ({ area.getCentreX() + shift,
                                                 area.getBottom() - 5.0f - step * ((float) i + 0.5f) });
        const auto c = f > 0.92f ? juce::Colour (0xFFFF2D55u) : f > 0.75f ? juce::Colour (0xFFFFD400u) : colour;

        if (f < value)
        {
            g.setGradientFill (juce::ColourGradient (c.brighter (0.7f), cellArea.getCentreX(), cellArea.getCentreY(),
                                                     c.darker (0.2f), cellArea.getRight(), cellArea.getBottom(), true));
            g.fillRoundedRectangle (cellArea, 1.5f);
            g.setColour (white.withAlpha (0.6f));
            g.fillRect (cellArea.withHeight (1.0f).reduced (1.5f, 0.0f).translated (0.0f, 1.0f));
        }
        else
        {
            g.setColour (c.withAlpha ((juce::uint8) 0x24));
            g.fillRoundedRectangle (cellArea, 1.5f);
        }
    }
}

// Four tips lie at distance size from the centre, so the shape is twice size across. The control
// points sit close to the centre at 0.18 of size, which bends the sides inwards.
void drawSparkle (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour)
{
    if (! (size > 0.0f))
        return;

    juce::Path p;
    const auto waist = 0.18f * size;
    p.startNewSubPath (centre.x, centre.y - size);
    p.quadraticTo (centre.x + waist, centre.y - waist, centre.x + size, centre.y);
    p.quadraticTo (centre.x + waist, centre.y + waist, centre.x, centre.y + size);
    p.quadraticTo (centre.x - waist, centre.y + waist, centre.x - size, centre.y);
    p.quadraticTo (centre.x - waist, centre.y - waist, centre.x, centre.y - size);
    p.closeSubPath();
    g.setColour (colour);
    g.fillPath (p);
}

// Draws one moment of a burst, with phase running from 0 to 1; the caller does the animation.
// Everything has faded to nothing at 1.
void drawSparkBurst (juce::Graphics& g, juce::Point<float> centre, float phase, juce::Colour colour)
{
    phase = juce::jlimit (0.0f, 1.0f, phase);
    // Fast at first and slowing to the end: phase 0.5 already gives 1 - 0.25 = 0.75, which puts
    // the sparkles at 0.75 * 22 + 6 = 22.5 px.
    const auto spread = 1.0f - (1.0f - phase) * (1.0f - phase);
    const auto fade = 1.0f - phase;
    const juce::Colour colours[] { colour, juce::Colour (0xFFFFD400u), juce::Colour (0xFF8DE8C2u) };

    for (int i = 0; i < 7; ++i)
    {
        const auto angle = (float) i * 2.0f * pi / 7.0f + 0.4f;
        const auto radius = spread * 22.0f + 6.0f;
        const auto size = (1.0f - phase / 2.0f) * ((i % 2 == 0) ? 6.5f : 4.5f);
        // Multiplying by the alpha of the given colour lets a caller dim the sparkles, including
        // those in the two fixed colours.
        const auto c = colours[i % 3].withAlpha (colour.getFloatAlpha() * fade);
        drawSparkle (g, { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) }, size, c);
    }

    const auto ring = spread * 40.0f + 10.0f;
    g.setColour (colour.withAlpha (0.35f * fade));
    g.drawEllipse (juce::Rectangle<float> (ring, ring).withCentre (centre), 2.0f * fade + 0.5f);
}

// The clip stays on the Graphics after the return, so callers need a saved state around it or
// their later drawing is cut too.
void clipToRoundedPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    g.reduceClipRegion (p);
}

void drawScreenBezel (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Graphics::ScopedSaveState save (g);
    clipToRoundedPanel (g, area);

    g.setGradientFill (vertical (white.withAlpha ((juce::uint8) 0x52), area.getY(),
                                 white.withAlpha ((juce::uint8) 0), area.getY() + 34.0f));
    g.fillRect (area.withHeight (juce::jmin (34.0f, area.getHeight())));

    // Nine rings fade inwards from about 20% black to 2%. They lie 1.6 px apart but are 1.8 px
    // wide, so they overlap and leave no gaps. The corner radius shrinks by the same 1.6 to keep
    // them parallel.
    for (int k = 0; k < 9; ++k)
    {
        g.setColour (black.withAlpha (0.022f * (float) (9 - k)));
        g.drawRoundedRectangle (insetSafely (area, 0.8f + 1.6f * (float) k), 34.0f - 1.6f * (float) k, 1.8f);
    }
}

// Draws only a frame 8 px wide and leaves the middle as it was. The corner radii 34 and 26 differ
// by that same 8, so both curves share a centre and the frame keeps its width round the corners.
void drawChromePlate (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path ring;
    ring.addRoundedRectangle (area, 34.0f);
    ring.addRoundedRectangle (insetSafely (area, 8.0f), 26.0f);
    // Even-odd filling turns the inner rectangle into a hole; with non-zero winding the whole
    // plate would be filled.
    ring.setUsingNonZeroWinding (false);

    juce::ColourGradient chrome (juce::Colour (0xFFF6FBFFu), 0.0f, area.getY(),
                                 juce::Colour (0xFF6F86A6u), 0.0f, area.getBottom(), false);
    chrome.addColour (0.25, juce::Colour (0xFFD9E8F7u));
    // The stops at 0.5 and 0.52 are almost together, which makes the hard edge typical of a chrome
    // reflection.
    chrome.addColour (0.5, juce::Colour (0xFFB5CBE4u));
    chrome.addColour (0.52, juce::Colour (0xFF8EA8C8u));
    chrome.addColour (0.8, juce::Colour (0xFFCFE0F2u));
    g.setGradientFill (chrome);
    g.fillPath (ring);

    g.setColour (white.withAlpha (0.9f));
    g.drawRoundedRectangle (insetSafely (area, 1.0f), 33.0f, 1.0f);
    g.setColour (black.withAlpha (0.8f));
    g.drawRoundedRectangle (insetSafely (area, 0.5f), 34.0f, 1.0f);
    g.drawRoundedRectangle (insetSafely (area, 8.0f), 26.0f, 1.0f);

    const auto bead = juce::Colour (0xFFC3D6ECu);
    // At 19 px from both edges the beads lie inside the opening, just clear of the frame's inner
    // curve.
    drawChromeBead (g, { area.getX() + 19.0f, area.getY() + 19.0f }, 3.5f, bead);
    drawChromeBead (g, { area.getRight() - 19.0f, area.getY() + 19.0f }, 3.5f, bead);
    drawChromeBead (g, { area.getX() + 19.0f, area.getBottom() - 19.0f }, 3.5f, bead);
    drawChromeBead (g, { area.getRight() - 19.0f, area.getBottom() - 19.0f }, 3.5f, bead);
}

void drawGlossPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    g.setGradientFill (vertical (white.withAlpha ((juce::uint8) 0x6B), area.getY(),
                                 colour.withAlpha ((juce::uint8) 0x2E), area.getBottom()));
    g.fillRoundedRectangle (area, corner);

    {
        // The inner scope ends the clip before the outlines are drawn. A stroke centred on the
        // edge would otherwise lose its outer half.
        juce::Graphics::ScopedSaveState save (g);
        clipToRoundedPanel (g, area, corner);
        g.setGradientFill (vertical (white.withAlpha (0.55f), area.getY(), white.withAlpha (0.0f),
                                     area.getY() + 0.3f * area.getHeight()));
        g.fillRect (area.withHeight (0.3f * area.getHeight()));
    }

    g.setColour (white.withAlpha (0.8f));
    g.drawRoundedRectangle (insetSafely (area, 1.5f), juce::jmax (0.0f, corner - 1.5f), 1.0f);
    g.setColour (black.withAlpha (0.6f));
    g.drawRoundedRectangle (area, corner, 1.5f);
}

void drawScreenWell (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    g.setGradientFill (vertical (colour.brighter (0.25f), area.getY(), colour.darker (0.4f), area.getBottom()));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (black);
    g.drawRoundedRectangle (area.reduced (1.0f), 8.0f, 2.0f);

    // The saved state lasts to the end of the function, so the clip covers only the gloss, which
    // also lies over the border drawn before it.
    juce::Graphics::ScopedSaveState save (g);
    clipToRoundedPanel (g, area, 8.0f);
    g.setColour (white.withAlpha ((juce::uint8) 0x0D));
    g.fillRect (area.withHeight (0.22f * area.getHeight()));
}

void drawChromeButton (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    if (area.isEmpty())
        return;

    // The shadow reaches 5 px below the area, so the caller has to leave that room.
    g.setColour (black.withAlpha (0.25f));
    g.fillRoundedRectangle (area.translated (0.0f, 5.0f), corner);

    juce::ColourGradient metal (juce::Colour (0xFFF6FBFFu), 0.0f, area.getY(),
                                juce::Colour (0xFF8EA8C8u), 0.0f, area.getBottom(), false);
    metal.addColour (0.48, juce::Colour (0xFFC3D6ECu));
    metal.addColour (0.52, juce::Colour (0xFF9FB6D2u));
    metal.addColour (0.8, juce::Colour (0xFFD5E4F5u));
    g.setGradientFill (metal);
    g.fillRoundedRectangle (area, corner);

    g.setColour (black);
    g.drawRoundedRectangle (area.reduced (1.0f), corner, 2.0f);
    g.setColour (white.withAlpha (0.8f));
    g.drawRoundedRectangle (insetSafely (area, 3.0f), juce::jmax (0.0f, corner - 3.0f), 1.0f);
}

// Draws a pill whose ends are half circles, as the corner is half the shorter side: 9 for 36 by
// 18. The lit form needs 3 px of free space around the area for its halo.
void drawColourPill (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool glow)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto corner = juce::jmin (area.getHeight(), area.getWidth()) / 2.0f;

    if (glow)
    {
        g.setColour (colour.withAlpha (0.45f));
        g.fillRoundedRectangle (area.expanded (3.0f), corner + 3.0f);
    }
    else
    {
        // The unlit form keeps 35% of the saturation and is paler; the gradient below then uses
        // this changed copy.
        colour = colour.withMultipliedSaturation (0.35f).brighter (0.5f);
    }

    g.setGradientFill (vertical (colour.brighter (0.25f), area.getY(), colour.darker (0.2f), area.getBottom()));
    g.fillRoundedRectangle (area, corner);

    g.setGradientFill (vertical (white.withAlpha ((juce::uint8) 0xBF), area.getY(),
                                 white.withAlpha ((juce::uint8) 0), area.getCentreY()));
    g.fillRoundedRectangle (safeRect (area.getX() + 0.4f * corner, area.getY() + 1.5f,
                                      area.getWidth() - 0.8f * corner, 0.45f * area.getHeight()),
                            0.8f * corner);

    g.setColour (black.withAlpha (0.8f));
    g.drawRoundedRectangle (area, corner, 1.6f);
}

// Turns the text into an outline, so that it is placed by its visible shape and not by the font's
// line height. It is never scaled: text too long for the area runs past it.
void drawStrokedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      float height, juce::Colour colour, juce::Justification justification)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (blackFont (height), text, 0.0f, 0.0f);

    juce::Path outline;
    glyphs.createPath (outline);

    const auto bounds = outline.getBounds();
    // The outline was laid out at the origin, so the shift is the difference between where its
    // bounds should be and where they are.
    const auto placed = justification.appliedToRectangle (bounds, area);
    outline.applyTransform (juce::AffineTransform::translation (placed.getX() - bounds.getX(),
                                                                placed.getY() - bounds.getY()));
    const auto box = outline.getBounds();

    // The order matters: the offset copy in the given colour, then a 5 px black stroke, then the
    // chrome fill, which hides the stroke's inner half.
    g.setColour (colour);
    g.fillPath (outline, juce::AffineTransform::translation (4.0f, 4.0f));
    g.setColour (black);
    g.strokePath (outline, roundStroke (5.0f));

    juce::ColourGradient chrome (white, 0.0f, box.getY(), juce::Colour (0xFF8C95ABu), 0.0f, box.getBottom(), false);
    chrome.addColour (0.45, juce::Colour (0xFFE8ECF5u));
    chrome.addColour (0.52, juce::Colour (0xFF6F7890u));
    chrome.addColour (0.75, juce::Colour (0xFFC9D0E0u));
    g.setGradientFill (chrome);
    g.fillPath (outline);
}

void drawHeaderArt (juce::Graphics& g, juce::Rectangle<float> area, const ProductColours& colours, int seed)
{
    if (area.isEmpty())
        return;

    const auto left = juce::Colour (colours.left), right = juce::Colour (colours.right);
    const auto half = area.withWidth (area.getWidth() / 2.0f);
    g.setColour (left);
    g.fillRect (half);
    g.setColour (right);
    g.fillRect (area.withLeft (half.getRight()));

    // A dot grid that grows toward the right edge over the last 220 px.
    g.setColour (black.withAlpha (0.12f));
    const auto gridStart = area.getRight() - 220.0f;

    for (float y = area.getY() + 7.0f; y < area.getBottom(); y += 14.0f)
        for (float x = juce::jmax (area.getX(), gridStart) + 7.0f; x < area.getRight(); x += 14.0f)
        {
            // Diameters grow from 1 at the start of the grid through 3.5 halfway to 6 at the right
            // edge. In an area under 220 px wide the grid starts part of the way up that range.
            const auto d = 1.0f + 5.0f * juce::jlimit (0.0f, 1.0f, (x - gridStart) / 220.0f);
            g.fillEllipse (juce::Rectangle<float> (d, d).withCentre ({ x, y }));
        }

    juce::Path swoosh;
    const auto w = area.getWidth(), top = area.getY();
    // The curve starts and ends 10 px outside the area to hide its round ends, and nothing here
    // clips it. Its heights are fixed distances from the top, while its x positions follow the
    // width.
    swoosh.startNewSubPath (area.getX() - 10.0f, top + 150.0f);
    swoosh.cubicTo (area.getX() + 0.25f * w, top + 60.0f, area.getX() + 0.5f * w, top + 170.0f, area.getX() + 0.72f * w, top + 88.0f);
    swoosh.cubicTo (area.getX() + 0.82f * w, top + 54.0f, area.getX() + 0.92f * w, top + 70.0f, area.getRight() + 10.0f, top + 40.0f);
    g.setColour (white.withAlpha (0.55f));
    g.strokePath (swoosh, roundStroke (3.0f));

    // A fixed seed gives the same scatter at each repaint. Adding, removing or moving a random
    // call changes what follows it. The cast comes first, so the product is computed in 64 bits.
    juce::Random random ((juce::int64) seed * 7919 + 17);

    for (int i = 0; i < 9; ++i)
    {
        // Braces fix the order, x drawn before y. The heights span 8 to 118 px below the top,
        // whatever the area's height.
        const juce::Point<float> at { area.getX() + random.nextFloat() * w, top + 8.0f + random.nextFloat() * 110.0f };
        const auto colour = juce::Colour (kitPalette[(size_t) random.nextInt (kitPaletteColourCount)]);

        switch (i % 4)
        {
            case 0:  drawBallIcon (g, at, 4.0f + 4.0f * random.nextFloat(), colour); break;
            case 1:  drawStarIcon (g, at, 4.0f + 4.0f * random.nextFloat(), colour, random.nextFloat() * pi); break;
            case 2:  drawChromeBead (g, at, 3.0f + 2.0f * random.nextFloat(), colour); break;
            default: drawSparkle (g, at, 4.0f + 5.0f * random.nextFloat(), white); break;
        }
    }
}

void drawPearlIcon (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    if (! (radius > 0.0f))
        return;

    const auto area = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    // The bright centre is off to the upper left and the gradient ends at the lower right corner
    // of the square, which makes the disc look round.
    g.setGradientFill (juce::ColourGradient (white, centre.x - 0.35f * radius, centre.y - 0.35f * radius,
                                             juce::Colour (0xFFC9CEDDu), area.getRight(), area.getBottom(), true));
    g.fillEllipse (area);
    g.setColour (white.withAlpha (0.9f));
    g.fillEllipse (centre.x - 0.55f * radius, centre.y - 0.7f * radius, 0.6f * radius, 0.4f * radius);
}

void drawStarIcon (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float rotation)
{
    if (! (radius > 0.0f))
        return;

    const auto star = starPath (centre, radius, 0.45f, rotation);
    g.setColour (colour);
    g.fillPath (star);
    g.setColour (black);
    // The outline never gets thinner than 1.2 px; it starts to grow with the star at a radius of
    // 15.
    g.strokePath (star, juce::PathStrokeType (juce::jmax (0.08f * radius, 1.2f), juce::PathStrokeType::curved));
}

void drawBallIcon (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    if (! (radius > 0.0f))
        return;

    const auto area = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), centre.x - 0.3f * radius, centre.y - 0.3f * radius,
                                             colour.darker (0.3f), area.getRight(), area.getBottom(), true));
    g.fillEllipse (area);
    g.setColour (white.withAlpha (0.75f));
    g.fillEllipse (centre.x - 0.5f * radius, centre.y - 0.65f * radius, 0.5f * radius, 0.35f * radius);
    g.setColour (black.withAlpha (0.6f));
    g.drawEllipse (area, 1.0f);
}

void drawChromeBead (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour tint)
{
    if (! (radius > 0.0f))
        return;

    const auto area = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (white, centre.x - 0.4f * radius, centre.y - 0.4f * radius,
                                             tint.darker (0.5f), area.getRight(), area.getBottom(), true));
    g.fillEllipse (area);
    g.setColour (black.withAlpha (0.7f));
    g.drawEllipse (area, 0.8f);
}

// Sets the palette's colours as overlapping dots in a circle round a small face. The dots reach
// 0.64 + 0.36 = 1 times size from the centre, so the badge is twice size across. rotation is in
// radians and turns the dots only; the face stays upright.
void drawColourWheelBadge (juce::Graphics& g, juce::Point<float> centre, float size, float rotation)
{
    if (! (size > 0.0f))
        return;

    const auto disc = juce::Rectangle<float> (1.1f * size, 1.1f * size).withCentre (centre);
    g.setColour (juce::Colour (0xFFFFF6D8u));
    g.fillEllipse (disc);
    g.setColour (black);
    g.drawEllipse (disc, 1.0f);

    const auto dot = 0.72f * size;

    for (int i = 0; i < kitPaletteColourCount; ++i)
    {
        const auto a = rotation + (float) i * 2.0f * pi / (float) kitPaletteColourCount;
        const auto at = juce::Rectangle<float> (dot, dot)
                            .withCentre ({ centre.x + 0.64f * size * std::cos (a), centre.y + 0.64f * size * std::sin (a) });
        g.setColour (juce::Colour (kitPalette[(size_t) i]));
        g.fillEllipse (at);
        g.setColour (black);
        g.drawEllipse (at, 1.0f);
    }

    // The small face: two eyes and a smile.
    const auto eye = 0.08f * size;
    g.setColour (black);
    g.fillEllipse (juce::Rectangle<float> (eye, eye).withCentre ({ centre.x - 0.16f * size, centre.y - 0.08f * size }));
    g.fillEllipse (juce::Rectangle<float> (eye, eye).withCentre ({ centre.x + 0.16f * size, centre.y - 0.08f * size }));
    juce::Path smile;
    // Angles run clockwise from the top, so 0.65 pi to 1.35 pi passes through pi, the bottom, and
    // curves as a smile.
    smile.addCentredArc (centre.x, centre.y, 0.2f * size, 0.2f * size, 0.0f, 0.65f * pi, 1.35f * pi, true);
    g.strokePath (smile, roundStroke (juce::jmax (1.0f, 0.05f * size)));
}

} // namespace morvel
