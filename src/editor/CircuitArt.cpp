/*
 * Draws the editor's background. makeCircuitArt paints the board into an image and returns it with
 * the paths of the glow traces, which drawGlowTraces or GlowTraceLayers then lay over it, with
 * dots that move along them as phase grows. Both share strokeGlowTrace, glowTraceBounds and
 * fillGlowDot, and glowDotArea takes the dot's place from the same function as the painting does.
 * The board, its labels and the glow traces take their values in sequence from one seeded
 * generator, so an added, dropped or moved draw changes the art that comes after it.
 */
#include "CircuitArt.h"

#include "Palette.h"
#include "kit/KitFonts.h"

#include <cmath>
#include <optional>

namespace skerrow::ui
{

namespace
{
    constexpr float grid = 12.0f;

    // Rounds to the nearest grid line: 17 gives 12 and 20 gives 24. A value near the far edge may
    // land up to half a cell outside the picture.
    float snap (float v)
    {
        return std::round (v / grid) * grid;
    }

    // Directions are quarter turns on screen, where y grows downward: 0 is right, 1 down, 2 left,
    // and 3 or any other value up.
    juce::Point<float> step (int direction, float length)
    {
        switch (direction)
        {
            case 0:  return {  length, 0.0f };
            case 1:  return { 0.0f,  length };
            case 2:  return { -length, 0.0f };
            default: return { 0.0f, -length };
        }
    }

    void drawChipWithFace (juce::Graphics& g, float x, float y)
    {
        g.setColour (Palette::gold.withAlpha (0.8f));

        // The legs start 8 px apart, from x - 17 to x + 15, and meet the body's upper and lower
        // edges without running under it.
        for (int k = 0; k < 5; ++k)
        {
            g.fillRect (x - 17.0f + 8.0f * (float) k, y - 19.0f, 3.0f, 4.0f);
            g.fillRect (x - 17.0f + 8.0f * (float) k, y + 15.0f, 3.0f, 4.0f);
        }

        g.setColour (juce::Colour (0xFF1B1A20u));
        g.fillRoundedRectangle (x - 23.0f, y - 15.0f, 46.0f, 30.0f, 3.0f);

        const auto face = Palette::white.withAlpha (0.75f);
        g.setColour (face);
        g.fillEllipse (x - 9.0f, y - 4.0f, 4.0f, 4.0f);
        g.fillEllipse (x + 5.0f, y - 4.0f, 4.0f, 4.0f);

        juce::Path smile;
        // JUCE measures arc angles clockwise from the top, so 0.6 pi to 1.4 pi passes through the
        // bottom at pi and the mouth smiles.
        smile.addCentredArc (x, y + 2.0f, 4.0f, 3.0f, 0.0f,
                             0.6f * juce::MathConstants<float>::pi, 1.4f * juce::MathConstants<float>::pi, true);
        g.strokePath (smile, juce::PathStrokeType (1.2f));

        g.setColour (Palette::pink.withAlpha (0.5f));
        g.fillEllipse (x - 15.0f, y + 1.0f, 5.0f, 3.0f);
        g.fillEllipse (x + 10.0f, y + 1.0f, 5.0f, 3.0f);
    }

    void drawTwoPadPart (juce::Graphics& g, float x, float y)
    {
        g.setColour (Palette::gold.withAlpha (0.85f));
        g.fillRect (x - 8.0f, y - 3.5f, 3.0f, 7.0f);
        g.fillRect (x + 5.0f, y - 3.5f, 3.0f, 7.0f);
        g.setColour (juce::Colour (0xFFE9DCC4u));
        g.fillRect (x - 5.0f, y - 3.5f, 10.0f, 7.0f);
    }
}

// Each segment adds a straight run and a diagonal corner cut, so the path ends on a cut and not on
// a straight run. A start point on the grid keeps the later points on it, because every move is a
// whole number of cells.
juce::Path makeTracePath (juce::Random& random, juce::Point<float> start, int segmentCount)
{
    juce::Path path;
    path.startNewSubPath (start);

    auto p = start;
    auto direction = random.nextInt (4);

    for (int i = 0; i < segmentCount; ++i)
    {
        // nextInt (14) gives 0 to 13, so a run is 3 to 16 cells long, 36 to 192 px.
        const auto length = (float) (random.nextInt (14) + 3) * grid;
        const auto end = p + step (direction, length);
        path.lineTo (end);

        const auto oldDirection = direction;
        // Adding 1 or 3 modulo 4 turns a quarter to one side or the other, so the trace never
        // doubles straight back on its last run.
        direction = (direction + (random.nextBool() ? 1 : 3)) % 4;

        // Two cells along the old direction and two along the new one make the 45-degree cut: from
        // right to down it goes 24 px right and 24 px down.
        p = end + step (oldDirection, 2.0f * grid) + step (direction, 2.0f * grid);
        path.lineTo (p);
    }

    return path;
}

CircuitArt makeCircuitArt (int width, int height)
{
    CircuitArt art;
    // A zero or negative size becomes 1, so the image always has a pixel to draw on.
    const auto w = juce::jmax (1, width), h = juce::jmax (1, height);
    const auto W = (float) w, H = (float) h;

    art.image = juce::Image (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (art.image);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF10342Du), 0.0f, 0.0f,
                                             juce::Colour (0xFF0B2621u), W, H, false));
    g.fillAll();

    juce::Random random (369);

    for (int i = 0; i < 70; ++i)
    {
        // The values are drawn in statements of their own because C++ leaves the order of
        // evaluating a call's arguments open; drawn inside the call, they could give different art
        // in another build.
        const auto segments = random.nextInt (4) + 2;
        const auto sx = snap (random.nextFloat() * W);
        const auto sy = snap (random.nextFloat() * H);
        const auto path = makeTracePath (random, { sx, sy }, segments);

        g.setColour (Palette::boardGreen.withAlpha (0.8f));
        g.strokePath (path, juce::PathStrokeType (i % 5 == 0 ? 4.0f : 2.0f, juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::rounded));

        // The path's last point is the end of its final corner cut, where the pad and its hole go.
        const auto end = path.getCurrentPosition();
        g.setColour (Palette::gold.withAlpha (0.85f));
        g.fillEllipse (end.x - 3.5f, end.y - 3.5f, 7.0f, 7.0f);
        g.setColour (juce::Colour (0xFF0B2621u));
        g.fillEllipse (end.x - 1.5f, end.y - 1.5f, 3.0f, 3.0f);
    }

    for (int j = 0; j < 28; ++j)
    {
        const auto y = snap (random.nextFloat() * H);
        const auto x = snap (random.nextFloat() * W);

        // Of the 28 parts, 7 are chips and 21 are two-pad parts.
        if (j % 4 == 0)
            drawChipWithFace (g, x, y);
        else
            drawTwoPadPart (g, x, y);
    }

    const auto silkscreen = Palette::white.withAlpha (0.35f);
    g.setColour (silkscreen);
    g.setFont (morvel::boldFont (10.0f));

    for (int k = 0; k < 14; ++k)
    {
        const auto y = (int) snap (random.nextFloat() * H);
        const auto x = (int) snap (random.nextFloat() * W);
        const auto number = random.nextInt (69) + 1;
        const auto* prefix = k % 3 == 0 ? "U" : (k % 3 == 1 ? "R" : "C");
        g.drawText (prefix + juce::String (number), x, y, 40, 12, juce::Justification::left, false);
    }

    g.setFont (morvel::boldFont (11.0f));
    g.drawText ("SKERROW MIDI  rev 3.6.9  <3", w - 230, h - 16, 220, 14, juce::Justification::right, false);

    for (const auto hole : { juce::Point<float> (12.0f, 12.0f), juce::Point<float> (W - 12.0f, 12.0f),
                             juce::Point<float> (12.0f, H - 12.0f), juce::Point<float> (W - 12.0f, H - 12.0f) })
    {
        g.setColour (Palette::gold);
        g.fillEllipse (hole.x - 8.0f, hole.y - 8.0f, 16.0f, 16.0f);
        g.setColour (juce::Colour (0xFF050807u));
        g.fillEllipse (hole.x - 4.0f, hole.y - 4.0f, 8.0f, 8.0f);
    }

    // These traces stay paths and are not painted into the image, so that the glow can be drawn
    // over the board later. The four accent colours take turns, four traces to each.
    for (int t = 0; t < 16; ++t)
    {
        const auto segments = random.nextInt (4) + 3;
        const auto sx = snap (random.nextFloat() * W);
        const auto sy = snap (random.nextFloat() * H);
        art.traces.push_back ({ makeTracePath (random, { sx, sy }, segments), accentColours[t % 4] });
    }

    return art;
}

namespace
{
    constexpr float dotRadius = 14.0f;
    constexpr float widestStroke = 9.0f;

    /** Where trace index's dot stands, or nothing for a trace shorter than 1 px. */
    std::optional<juce::Point<float>> glowDotCentre (const GlowTrace& trace, int index, float phase)
    {
        const auto length = trace.path.getLength();

        // Without this check a zero length would make fmod return NaN.
        if (length < 1.0f)
            return {};

        // The index sets the dots apart and the length wraps them round: index 2 at phase 1 gives
        // 194 + 140 = 334, which is 34 px along a 300 px trace.
        const auto d = std::fmod (97.0f * (float) index + 140.0f * phase, length);
        return trace.path.getPointAlongPath (d);
    }
}

// An index outside the traces gives an empty area too. The square is the one fillGlowDot fills at
// the same phase, so it can serve to repaint a dot's place.
juce::Rectangle<float> glowDotArea (const CircuitArt& art, int index, float phase)
{
    if (index < 0 || (size_t) index >= art.traces.size())
        return {};

    if (const auto q = glowDotCentre (art.traces[(size_t) index], index, phase))
        return { q->x - dotRadius, q->y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius };

    return {};
}

namespace
{
    void strokeGlowTrace (juce::Graphics& g, const GlowTrace& trace)
    {
        const juce::PathStrokeType wide (widestStroke, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
        const juce::PathStrokeType middle (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
        const juce::PathStrokeType core (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
        const auto k = trace.colour;

        g.setColour (k.withAlpha (0.16f));
        g.strokePath (trace.path, wide);
        g.setColour (k.withAlpha (0.35f));
        g.strokePath (trace.path, middle);
        g.setColour (k.brighter (0.3f));
        g.strokePath (trace.path, core);
    }

    juce::Rectangle<int> glowTraceBounds (const GlowTrace& trace)
    {
        // A stroke reaches half its width past the path, 4.5 px here and about 4.9 px at a mitred
        // 45-degree corner, so 9 px on each side holds it. A stroke wider than widestStroke would
        // be cut off in the cached layers.
        return trace.path.getBounds().expanded (widestStroke).getSmallestIntegerContainer();
    }

    void fillGlowDot (juce::Graphics& g, const GlowTrace& trace, int index, float phase)
    {
        const auto q = glowDotCentre (trace, index, phase);

        if (! q)
            return;

        const auto box = juce::Rectangle<float> (q->x - dotRadius, q->y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
        const auto pixels = box.getSmallestIntegerContainer();

        if (! g.clipRegionIntersects (pixels))
            return;

        // Clipped to its own square first: the renderer sizes a fill by the clip's bounds,
        // which span the whole window when the repaint is spread over several places.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (pixels);
        g.setGradientFill (juce::ColourGradient (Palette::white.withAlpha (0.9f), q->x, q->y,
                                                 trace.colour.withAlpha (0.0f), q->x + dotRadius, q->y, true));
        g.fillEllipse (box);
    }
}

void drawGlowTraces (juce::Graphics& g, const CircuitArt& art, float phase, bool animate)
{
    for (size_t i = 0; i < art.traces.size(); ++i)
    {
        const auto& trace = art.traces[i];

        // Most repaints touch a small area: a trace that cannot reach it costs nothing.
        if (g.clipRegionIntersects (glowTraceBounds (trace)))
            strokeGlowTrace (g, trace);

        if (animate)
            fillGlowDot (g, trace, (int) i, phase);
    }
}

void GlowTraceLayers::draw (juce::Graphics& g, const CircuitArt& art, float phase, bool animate,
                            const juce::Component* owner)
{
    // Compares size and trace count but neither paths nor colours. That is enough for
    // makeCircuitArt, which gives equal art for equal sizes; other art of the same size and count
    // would not start new layers.
    if (art.image.getBounds() != builtFor || layers.size() != art.traces.size())
    {
        layers.clear();

        for (size_t i = 0; i < art.traces.size(); ++i)
            layers.push_back (std::make_unique<LayerCache>());

        builtFor = art.image.getBounds();
    }

    for (size_t i = 0; i < art.traces.size(); ++i)
    {
        const auto& trace = art.traces[i];
        const auto bounds = glowTraceBounds (trace);

        if (g.clipRegionIntersects (bounds))
            layers[i]->draw (g, bounds, [&trace] (juce::Graphics& lg) { strokeGlowTrace (lg, trace); }, owner);

        if (animate)
            fillGlowDot (g, trace, (int) i, phase);
    }
}

void drawLightRays (juce::Graphics& g, juce::Rectangle<float> area, float intensity, bool sparkles)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The rays meet at a point 120 px left of and 160 px above the area's corner, so the tip lies
    // outside the area.
    const juce::Point<float> o { x - 120.0f, y - 160.0f };
    const auto light = juce::Colour (0xFFFFF0D8u);
    const auto alpha = juce::jlimit (0.0f, 1.0f, 0.13f * intensity);
    const float ts[] { 0.18f, 0.34f, 0.5f, 0.66f, 0.82f };

    for (int i = 0; i < 5; ++i)
    {
        // The angles in radians run clockwise from the right: 0.18 gives 0.482, about 28 degrees,
        // and 0.82 gives 1.058, about 61 degrees. Half-widths of 0.05 and 0.08 alternate.
        const auto c = 0.9f * ts[i] + 0.32f;
        const auto e = (i % 2 == 0) ? 0.05f : 0.08f;

        juce::Path ray;
        ray.addTriangle (o, o + juce::Point<float> (std::cos (c - e), std::sin (c - e)) * 2200.0f,
                         o + juce::Point<float> (std::cos (c + e), std::sin (c + e)) * 2200.0f);

        // The gradient is radial and reaches zero at a distance set by the area's size, so the
        // light fades with the area and not with the triangles' fixed 2200 px.
        g.setGradientFill (juce::ColourGradient (light.withAlpha (alpha), o.x, o.y,
                                                 light.withAlpha (0.0f), x - 120.0f + 0.95f * w, y - 160.0f + 0.9f * h, true));
        g.fillPath (ray);
    }

    if (! sparkles)
        return;

    // A new generator with the same seed on each call repeats the same draws, so the sparkles do
    // not jump between repaints.
    juce::Random random (369);

    for (int i = 0; i < 60; ++i)
    {
        const auto py = random.nextFloat() * h;
        const auto px = random.nextFloat() * w;
        const auto r = random.nextFloat();
        // A zero width counts as full distance, which avoids a division by zero.
        const auto dist = w > 0.0f ? juce::jmin (std::hypot (px - o.x, py - o.y) / (1.1f * w), 1.0f) : 1.0f;

        // Sparkles dim away from the light's origin: r = 0.8 at dist = 0.5 gives 0.05 + 0.25 * 0.8
        // * 0.5 = 0.15.
        g.setColour (Palette::white.withAlpha (0.05f + 0.25f * r * (1.0f - dist)));
        g.fillEllipse (px - 0.8f, py - 0.8f, 1.6f, 1.6f);
    }
}

} // namespace skerrow::ui
