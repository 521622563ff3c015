/*
 * Draws the editor's shared ornaments straight onto a JUCE graphics context. The panel is built
 * from back to front, so each step paints over the ones before it, and it calls the star-burst and
 * gloss-dot functions for its corners and title. Nothing is kept between calls: irregular shapes
 * come from generators seeded by coordinates or by the caller, so a repaint gives the same
 * picture. Clips are restored inside the panel code, but the last colour, gradient or font stays
 * set on the context. The two focus-ring functions share their constants, so the area to repaint
 * follows the ring that is drawn.
 */
#include "PaintHelpers.h"

#include "Palette.h"
#include "kit/KitFonts.h"

#include <cmath>

namespace skerrow::ui
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Keeps the corner but turns a negative size into zero. A panel 10 px wide would have an inner
    // width of 10 - 18 = -8, which becomes 0.
    juce::Rectangle<float> safeRect (float x, float y, float w, float h)
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }

    juce::ColourGradient linear (juce::Colour c1, float x1, float y1, juce::Colour c2, float x2, float y2)
    {
        return juce::ColourGradient (c1, x1, y1, c2, x2, y2, false);
    }
}

// Paints beyond area: the rim and corner bursts stick out a few pixels, and a drip with its shadow
// can reach almost 23 px below the bottom edge (7 + 13 + 3). A clip or cached image must leave
// that room.
void drawTovelPanel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, juce::Colour accent)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto inner = safeRect (x + 9.0f, y + 9.0f, w - 18.0f, h - 18.0f);

    // 1, 2: shadow and frame.
    g.setColour (Palette::black.withAlpha (0.45f));
    g.fillRoundedRectangle (x + 2.0f, y + 7.0f, w, h, 16.0f);

    g.setGradientFill (linear (juce::Colour (0xFF8A5534u), x, y, Palette::chocolate, x, y + h));
    g.fillRoundedRectangle (area, 16.0f);

    // 3: the chocolate-bar grid, on the frame ring only.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path ring;
        ring.addRoundedRectangle (area, 16.0f);
        ring.addRoundedRectangle (inner, 11.0f);
        // With even-odd filling, the part covered by both rectangles counts as outside, so the
        // clip is the 9 px band between them.
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);

        const auto light = Palette::white.withAlpha (0.1f);
        const auto dark = Palette::black.withAlpha (0.28f);

        // Cells are 30 px wide on a 34 px step, which leaves 4 px grooves. Light top and left
        // edges with dark bottom and right ones make each cell look raised; cells that run past
        // the panel are cut by the clip.
        for (float cy = y + 4.0f; cy < y + h; cy += 34.0f)
        {
            for (float cx = x + 4.0f; cx < x + w; cx += 34.0f)
            {
                g.setColour (light);
                g.drawLine (cx, cy, cx + 30.0f, cy, 1.5f);
                g.drawLine (cx, cy, cx, cy + 30.0f, 1.5f);
                g.setColour (dark);
                g.drawLine (cx, cy + 30.0f, cx + 30.0f, cy + 30.0f, 1.5f);
                g.drawLine (cx + 30.0f, cy, cx + 30.0f, cy + 30.0f, 1.5f);
            }
        }
    }

    // 4: inner face.
    g.setGradientFill (linear (juce::Colour (0xFF3D2318u), inner.getX(), inner.getY(),
                               juce::Colour (0xFF2E1A12u), inner.getX(), inner.getY() + juce::jmax (1.0f, inner.getHeight())));
    g.fillRoundedRectangle (inner, 11.0f);
    g.setColour (Palette::black.withAlpha (0.5f));
    // Shifted one pixel down, the stroke's top edge falls on the face and its bottom edge on the
    // frame, which makes the face look sunk in.
    g.drawRoundedRectangle (inner.translated (0.0f, 1.0f), 11.0f, 2.0f);

    // 5: lighting.
    if (w > 0.0f && h > 0.0f)
    {
        // The fills below are plain rectangles, so the rounded clip is what keeps them out of the
        // panel's corners.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (area, 16.0f);
        g.reduceClipRegion (clip);

        // The light's centre is 22 % across and 12 % down, and it fades out over 0.75 of the
        // longer side. A 972 x 300 panel gets a radius of 729 px.
        const auto lx = x + 0.22f * w, ly = y + 0.12f * h;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFF2DFu).withAlpha (0.22f), lx, ly,
                                                 Palette::white.withAlpha (0.0f), lx + 0.75f * juce::jmax (w, h), ly, true));
        g.fillRect (area);

        // One shade darkens the lower half and the next the right half, each starting from clear
        // at the middle so no seam shows. The bottom right quarter gets both.
        g.setGradientFill (linear (Palette::clear, x, y + h / 2.0f, Palette::black.withAlpha (0.38f), x, y + h));
        g.fillRect (x, y + h / 2.0f, w, h / 2.0f);

        g.setGradientFill (linear (Palette::clear, x + w / 2.0f, y, Palette::black.withAlpha (0.22f), x + w, y));
        g.fillRect (x + w / 2.0f, y, w / 2.0f, h);
    }

    // 6: top highlight curve.
    {
        juce::Path curve;
        curve.startNewSubPath (x + 16.0f, y + 5.0f);
        curve.cubicTo (x + 0.3f * w, y + 3.0f, x + 0.55f * w, y + 6.0f, x + w - 24.0f, y + 4.5f);
        // The same curve is stroked twice, narrow and bright, then wide and faint, which gives the
        // line a glow.
        g.setColour (Palette::white.withAlpha (0.55f));
        g.strokePath (curve, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (Palette::white.withAlpha (0.18f));
        g.strokePath (curve, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // 7: top gloss.
    {
        // A quarter of the inner height, at most 60 px: a height of 200 gives 45.5, while 300
        // would give 70.5 and is held at 60. Heights of 18 or less give 0 and no gloss.
        const auto gh = juce::jmax (0.0f, juce::jmin ((h - 18.0f) * 0.25f, 60.0f));

        if (gh > 0.0f)
        {
            g.setGradientFill (linear (Palette::white.withAlpha (0.1f), x + 15.0f, y + 13.0f,
                                       Palette::white.withAlpha (0.0f), x + 15.0f, y + 13.0f + gh));
            g.fillRoundedRectangle (safeRect (x + 15.0f, y + 13.0f, w - 30.0f, gh), 8.0f);
        }
    }

    // 8: chocolate drips along the bottom edge.
    {
        // The seed uses only x and width, so panels that share both get the same drips whatever
        // their y and height. The count is one per 150 px of width but at least two: 972 px gives
        // 6, 362 px gives 2.
        juce::Random random ((juce::int64) (int) (x * 3.0f + w * 5.0f));
        const auto count = juce::jmax (2, (int) (w / 150.0f));
        const auto b = y + h;

        for (int i = 0; i < count; ++i)
        {
            // Three random numbers are drawn per drip, in this order. Adding, removing or
            // reordering a draw changes the shape of the drips in every panel.
            const auto dx = x + 32.0f + random.nextFloat() * (w - 64.0f);
            const auto len = 7.0f + 13.0f * random.nextFloat();
            const auto wd = 7.0f + 6.0f * random.nextFloat();

            juce::Path drip;
            // The drip's root starts 3 px above the bottom edge so that it overlaps the frame and
            // no gap shows. The second curve mirrors the first about dx.
            drip.startNewSubPath (dx - wd, b - 3.0f);
            drip.cubicTo (dx - wd / 2.0f, b + 1.0f, dx - 0.45f * wd, b + len - wd / 2.0f, dx, b + len);
            drip.cubicTo (dx + 0.45f * wd, b + len - wd / 2.0f, dx + wd / 2.0f, b + 1.0f, dx + wd, b - 3.0f);
            drip.closeSubPath();

            g.setColour (Palette::black.withAlpha (0.35f));
            g.fillPath (drip, juce::AffineTransform::translation (1.5f, 3.0f));
            g.setGradientFill (linear (Palette::chocolate, dx - wd, b, Palette::chocolate.darker (0.35f), dx + wd, b + len));
            g.fillPath (drip);
            g.setColour (Palette::white.withAlpha (0.55f));
            g.fillEllipse (dx - 0.35f * wd, b + 0.45f * len, 0.28f * wd, 0.3f * len);
        }
    }

    // 9: outer rim in the accent.
    {
        juce::Path rim;
        // One pixel larger on each side, with the radius raised from 16 to 17 to stay parallel to
        // the frame's corners.
        rim.addRoundedRectangle (x - 1.0f, y - 1.0f, w + 2.0f, h + 2.0f, 17.0f);
        g.setColour (accent.withAlpha (0.35f));
        g.strokePath (rim, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // 10: corner star bursts.
    {
        // Consecutive seeds give the four corners different shapes. A panel at (14, 6) starts from
        // 98 + 78 = 176.
        const auto s = (int) (x * 7.0f + y * 13.0f);
        drawStarBurst (g, { x + 6.0f, y + 6.0f }, 10.0f, s);
        drawStarBurst (g, { x + w - 6.0f, y + 6.0f }, 9.0f, s + 1);
        drawStarBurst (g, { x + 6.0f, y + h - 6.0f }, 9.0f, s + 2);
        drawStarBurst (g, { x + w - 6.0f, y + h - 6.0f }, 10.0f, s + 3);
    }

    // 11: title pill.
    if (title.isNotEmpty())
    {
        const auto font = morvel::blackFont (13.5f);
        // Measured with the same font that draws the text below, plus 13 px at each end.
        const auto pw = font.getStringWidthFloat (title) + 26.0f;
        const juce::Rectangle<float> pill { x + 22.0f, y + 3.0f, pw, 22.0f };

        g.setColour (Palette::black.withAlpha (0.35f));
        g.fillRoundedRectangle (pill.translated (0.0f, 2.0f), 11.0f);
        g.setColour (accent);
        g.fillRoundedRectangle (pill, 11.0f);
        g.setColour (Palette::white.withAlpha (0.45f));
        g.fillRoundedRectangle (safeRect (x + 28.0f, y + 6.0f, pw - 12.0f, 5.0f), 3.0f);

        g.setColour (Palette::ink);
        g.setFont (font);
        g.drawText (title, pill, juce::Justification::centred, true);

        // Centred on the pill's middle line (3 + 22 / 2 = 14), 12 px past its right end.
        drawGlossDot (g, { x + 22.0f + pw + 12.0f, y + 14.0f }, accent, 4.5f);
    }
}

void drawGlossDot (juce::Graphics& g, juce::Point<float> c, juce::Colour k, float s)
{
    // The gradient reaches zero alpha exactly at the radius of the filled circle, so the halo has
    // no visible rim. Size 4.5 gives a halo of 14.4 px.
    g.setGradientFill (juce::ColourGradient (k.withAlpha (0.7f), c.x, c.y, k.withAlpha (0.0f), c.x + 3.2f * s, c.y, true));
    g.fillEllipse (c.x - 3.2f * s, c.y - 3.2f * s, 6.4f * s, 6.4f * s);

    g.setColour (k.brighter (0.4f));
    g.fillEllipse (c.x - s, c.y - s, 2.0f * s, 2.0f * s);

    g.setColour (Palette::white.withAlpha (0.85f));
    g.fillEllipse (c.x - 0.3f * s - 0.4f * s, c.y - 0.35f * s - 0.4f * s, 0.8f * s, 0.8f * s);
}

void drawStarBurst (juce::Graphics& g, juce::Point<float> c, float s, int seed)
{
    juce::Random random (seed);
    juce::Path star;

    // Ten points on nine angular steps: the last one lands back on the first angle,
    // which gives the blob its nine soft lobes.
    for (int i = 0; i < 10; ++i)
    {
        // Angle 0 points straight up and the points run clockwise. Each radius lies between 0.75
        // and 1.1 times s, and the last point gets a radius of its own.
        const auto a = (float) i * 2.0f * pi / 9.0f;
        const auto r = (0.75f + 0.35f * random.nextFloat()) * s;
        const juce::Point<float> p { c.x + std::sin (a) * r, c.y - std::cos (a) * r };

        if (i == 0)
            star.startNewSubPath (p);
        else
            star.lineTo (p);
    }

    // Closed before the rounding, so that the join between the last and first points is part of
    // the outline being rounded.
    star.closeSubPath();
    star = star.createPathWithRoundedCorners (s / 2.0f);

    g.setColour (Palette::iceWhite.withAlpha (0.42f));
    g.fillPath (star);
    g.setColour (Palette::white.withAlpha (0.55f));
    g.strokePath (star, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (Palette::white.withAlpha (0.8f));
    g.fillEllipse (c.x - 0.25f * s - 0.225f * s, c.y - 0.3f * s - 0.15f * s, 0.45f * s, 0.3f * s);
}

void drawOutlinedTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight)
{
    // The text is turned into a path because it must be stroked as well as filled.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (morvel::blackFont (fontHeight), text, area.getX(), area.getY(),
                          area.getWidth(), area.getHeight(), juce::Justification::centredLeft, 1);

    juce::Path outline;
    glyphs.createPath (outline);

    // The outline goes first: the fill then covers the inner half of the stroke and leaves 0.08 of
    // the font height showing. At height 25 the stroke is 4 px wide and 2 px of it stay visible,
    // which can reach outside area.
    g.setColour (Palette::ink);
    g.strokePath (outline, juce::PathStrokeType (0.16f * fontHeight, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));

    g.setGradientFill (linear (Palette::pink, area.getX(), area.getY(),
                               Palette::yellow, area.getRight(), area.getBottom()));
    g.fillPath (outline);
}

namespace
{
    constexpr int focusRingGap = 3;
    constexpr float focusRingThickness = 2.5f;
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<int> focusedBounds)
{
    g.setColour (Palette::yellow);
    g.drawRoundedRectangle (focusedBounds.expanded (focusRingGap).toFloat(), 10.0f, focusRingThickness);
}

// Grows each side by 3 + 2 + 1 = 6 px, so a 40 x 20 control gives 52 x 32.
juce::Rectangle<int> focusRingArea (juce::Rectangle<int> focusedBounds)
{
    // Half the stroke lies outside the outline, and antialiasing one pixel more.
    return focusedBounds.expanded (focusRingGap + (int) std::ceil (focusRingThickness / 2.0f) + 1);
}

} // namespace skerrow::ui
