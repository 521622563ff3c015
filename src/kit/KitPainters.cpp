/*
 * Paints two capsule-shaped button faces as stacks of translucent layers, back to front, so the
 * order of the fills is what makes the relief. Both painters take their state entirely from the
 * arguments and keep nothing between calls, so the same input draws the same picture. They share
 * two file-local helpers: one insets a rectangle without letting its size go negative, the other
 * fills a rounded shape with a vertical gradient. Corner radii derive from half the height, which
 * gives the round ends.
 */
#include "KitPainters.h"

namespace morvel
{

namespace
{
    juce::Rectangle<float> reducedSafely (juce::Rectangle<float> r, float amount)
    {
        // The size is clamped at zero, so insetting a width of 3 by 2 gives 0 and not -1, though
        // the origin still moves by the full amount.
        return { r.getX() + amount, r.getY() + amount,
                 juce::jmax (0.0f, r.getWidth() - 2.0f * amount),
                 juce::jmax (0.0f, r.getHeight() - 2.0f * amount) };
    }

    // The ramp's ends are given apart from the rectangle, so a gradient may start or stop inside
    // or outside the shape; past either end the end colour holds.
    void fillVertical (juce::Graphics& g, juce::Rectangle<float> r, float corner,
                       juce::Colour top, float topY, juce::Colour bottom, float bottomY)
    {
        if (r.isEmpty())
            return;

        g.setGradientFill (juce::ColourGradient (top, r.getX(), topY, bottom, r.getX(), bottomY, false));
        g.fillRoundedRectangle (r, juce::jmax (0.0f, corner));
    }
}

// Painting spills outside the area: the glow by up to 7.5 units, the shadow to 5 below. The
// caller's clip must leave that room or they are cut off.
void drawGlossyPill (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                     bool lit, bool highlighted, bool down, juce::Colour glowColour)
{
    const auto white = juce::Colour (kitArgb::white);
    const auto black = juce::Colour (kitArgb::black);

    // Done first because the lip, body and outline all derive from this colour; the glow keeps its
    // own.
    if (! lit)
        colour = colour.withMultipliedSaturation (0.45f).brighter (0.55f);

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    auto face = area;
    auto corner = h / 2.0f;

    if (! down)
    {
        if (highlighted)
        {
            // Goes from widest and faintest to narrowest and strongest: 7.5 at alpha 0.1, 5 at
            // 0.2, then 2.5 at 0.3. The overlaps add up towards the edge.
            for (int k = 1; k <= 3; ++k)
            {
                const auto e = 2.5f * (float) (4 - k);
                g.setColour (glowColour.withAlpha (0.1f * (float) k));
                g.fillRoundedRectangle (area.expanded (e), e + corner);
            }
        }

        g.setColour (black.withAlpha ((juce::uint8) 0x2E));
        g.fillRoundedRectangle ({ x - 1.0f, y + 3.0f, w + 2.0f, h + 2.0f }, corner + 1.0f);

        g.setColour (colour.darker (0.55f));
        g.fillRoundedRectangle (area.translated (0.0f, 2.5f), corner);
    }
    else
    {
        // At a height of 40 the face starts 3.2 down and is 37.6 high, so it ends 0.8 below the
        // area. The corner must be recomputed to keep the ends round.
        face = { x + 0.02f * w, y + 0.03f * h + 2.0f, 0.96f * w, 0.94f * h };
        corner = face.getHeight() / 2.0f;
    }

    const auto top = face.getY();
    const auto bottom = face.getBottom();

    if (down)
        fillVertical (g, face, corner, colour.brighter (0.05f), top, colour.darker (0.25f), bottom);
    else
        fillVertical (g, face, corner, colour.brighter (0.3f), top, colour.darker (0.08f), bottom);

    // The shade fades out at 45% of the height, so filling the whole face darkens only its upper
    // part.
    if (down)
        fillVertical (g, face, corner, black.withAlpha ((juce::uint8) 0x47), top,
                      black.withAlpha (0.0f), top + 0.45f * face.getHeight());

    g.setColour (colour.darker (0.45f));
    g.drawRoundedRectangle (face, corner, 1.6f);

    g.setColour (white.withAlpha (down ? 0.25f : 0.6f));
    // The radius shrinks by the same 2 as the inset, keeping the rim parallel to the outline.
    g.drawRoundedRectangle (reducedSafely (face, 2.0f), juce::jmax (0.0f, corner - 2.0f), 1.0f);

    if (! down)
    {
        const juce::Rectangle<float> gloss { x + 0.35f * corner, y + 2.5f,
                                             juce::jmax (0.0f, w - 0.7f * corner), 0.45f * h };
        fillVertical (g, gloss, 0.8f * corner, white.withAlpha ((juce::uint8) 0xD9), top,
                      white.withAlpha (0.0f), top + 0.5f * face.getHeight());
    }
}

void drawTwindleFace (juce::Graphics& g, juce::Rectangle<float> area, float progress,
                      bool active, bool highlighted)
{
    const auto pink = juce::Colour (kitArgb::pink);
    const auto white = juce::Colour (kitArgb::white);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto c = h / 2.0f;

    if (active)
    {
        g.setColour (pink.withAlpha (0.45f));
        g.fillRoundedRectangle (area.expanded (4.0f), c + 4.0f);
    }

    // Covers all but the outermost unit of the active halo, which reaches 4 out against 3 here.
    fillVertical (g, area.expanded (3.0f), c + 3.0f,
                  juce::Colour (0xFFF6FBFFu), y - 4.0f, juce::Colour (0xFF7F95B3u), y + h + 4.0f);

    // Active wins over highlighted when both are set.
    const auto base = active      ? juce::Colour ((juce::uint8) 255, (juce::uint8) 58, (juce::uint8) 160)
                    : highlighted ? juce::Colour ((juce::uint8) 255, (juce::uint8) 196, (juce::uint8) 226)
                                  : juce::Colour ((juce::uint8) 255, (juce::uint8) 170, (juce::uint8) 214);
    fillVertical (g, area, c, base.brighter (0.3f), y, base.darker (0.12f), y + h);

    if (progress > 0.0f)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Clipping the full capsule keeps its left end round and gives the fill a straight leading
        // edge, snapped to whole pixels. At a width of 200, progress 0.5 shows the first 100.
        g.reduceClipRegion (juce::Rectangle<float> (x, y, juce::jmin (progress, 1.0f) * w, h)
                                .toNearestInt());
        g.setColour (pink);
        g.fillRoundedRectangle (area, c);
    }

    {
        // The saved state above has already restored the clip, so confetti covers the whole face,
        // over the progress fill.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (reducedSafely (area, 3.0f), juce::jmax (0.0f, c - 3.0f));
        g.reduceClipRegion (clip);

        // The fixed seed keeps the confetti still between repaints. The order of the draws below
        // (y, x, angle) is part of the pattern; changing it moves every bar.
        juce::Random random (369);

        for (int i = 0; i < 30; ++i)
        {
            const auto py = y + random.nextFloat() * h;
            const auto px = x + random.nextFloat() * w;
            const auto angle = random.nextFloat() * juce::MathConstants<float>::pi;

            juce::Path bar;
            // Built around the origin so that the rotation turns the bar about its own middle
            // before it is moved into place.
            bar.addRoundedRectangle (-5.5f, -1.7f, 11.0f, 3.4f, 1.7f);
            bar.applyTransform (juce::AffineTransform::rotation (angle).translated (px, py));
            g.setColour (juce::Colour (confettiColours[(size_t) (i % 7)]));
            g.fillPath (bar);
        }
    }

    const juce::Rectangle<float> gloss { x + 0.4f * c, y + 2.0f, juce::jmax (0.0f, w - 0.8f * c), 0.4f * h };
    fillVertical (g, gloss, 0.7f * c, white.withAlpha (0.45f), y, white.withAlpha (0.0f), y + h / 2.0f);

    g.setColour (juce::Colour (kitArgb::black));
    g.drawRoundedRectangle (area, c, 1.6f);
}

} // namespace morvel
