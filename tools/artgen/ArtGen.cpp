// Draws the product's and the kit's PNG artwork into a folder. Every picture comes from
// fixed numbers and fixed seeds and uses no text faces, so a rerun writes the same files.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace
{

constexpr float pi = juce::MathConstants<float>::pi;

using Painter = std::function<void (juce::Graphics&, int width, int height)>;
using Colour = juce::Colour;
using Point = juce::Point<float>;
using Rect = juce::Rectangle<float>;

// The palette is written as 0xAARRGGBB with full alpha; the drawing code thins a colour with
// withAlpha where it needs to.
const Colour ink { 0xFF1B1030u };
const Colour chocolate { 0xFF5E3520u };
const Colour darkChocolate { 0xFF2E1A12u };
const Colour pink { 0xFFFFA6C9u };
const Colour yellow { 0xFFFFE58Au };
const Colour periwinkle { 0xFFA9B4FFu };
const Colour mint { 0xFF9EF0C9u };
const Colour cream { 0xFFF7F0FBu };

// Paints one picture and saves it as a PNG, returning false after a message if the file can't be
// opened or encoded. The image starts fully transparent, so whatever the painter leaves alone
// stays see-through. The software image type keeps the drawing in JUCE's own renderer rather than
// the platform's.
bool writePng (const juce::File& folder, const juce::String& name, int width, int height, const Painter& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    {
        // The context lives in its own block so that drawing has finished before the image is
        // encoded.
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        paint (g, width, height);
    }

    const auto file = folder.getChildFile (name);
    // A juce::FileOutputStream on an existing file writes at its end, so without this a rerun
    // would add the new picture behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << std::endl;
        return false;
    }

    return true;
}

// The Graphics calls take an ellipse by its bounding box; this turns a centre and a radius into
// that box.
Rect circle (Point c, float r)                      { return { c.x - r, c.y - r, 2.0f * r, 2.0f * r }; }
// Angles run clockwise from straight up, as in JUCE's own arcs. Since y grows downwards, the
// cosine is subtracted: angle 0 lands at c.y - r and pi / 2 at c.x + r.
Point polar (Point c, float r, float angle)         { return { c.x + std::sin (angle) * r, c.y - std::cos (angle) * r }; }

// Only sets the fill; the caller must draw the shape next. The second point lies radius to the
// right of the first, and that distance is the gradient's radius. With a transparent outer colour,
// a circle of the same radius fades to nothing at its rim, which is how the soft shadows are made.
void radial (juce::Graphics& g, Colour inner, Point from, Colour outer, float radius)
{
    g.setGradientFill (juce::ColourGradient (inner, from.x, from.y, outer, from.x + radius, from.y, true));
}

// Like radial(), this leaves the gradient as the current fill for the next shape, replacing any
// colour set before.
void linear (juce::Graphics& g, Colour a, Point pa, Colour b, Point pb)
{
    g.setGradientFill (juce::ColourGradient (a, pa.x, pa.y, b, pb.x, pb.y, false));
}

void stroke (juce::Graphics& g, const juce::Path& p, float width)
{
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A four-pointed star: each side runs from one tip to the next with the centre as its control
// point, which pulls the sides inwards and leaves thin points.
void sparkle (juce::Graphics& g, Point c, float size, Colour colour)
{
    juce::Path p;
    p.startNewSubPath (c.x, c.y - size);
    p.quadraticTo (c.x, c.y, c.x + size, c.y);
    p.quadraticTo (c.x, c.y, c.x, c.y + size);
    p.quadraticTo (c.x, c.y, c.x - size, c.y);
    p.quadraticTo (c.x, c.y, c.x, c.y - size);
    p.closeSubPath();
    g.setColour (colour);
    g.fillPath (p);
}

// White that fades from alpha at the top edge to nothing at the bottom. It veils what is already
// there, so it comes after the surface it should shine on and before details that must stay crisp.
// It also replaces the current fill.
void gloss (juce::Graphics& g, Rect r, float corner, float alpha)
{
    linear (g, juce::Colours::white.withAlpha (alpha), r.getTopLeft(), juce::Colours::white.withAlpha (0.0f), r.getBottomLeft());
    g.fillRoundedRectangle (r, corner);
}

//==============================================================================
// The product's knob face: a chocolate skirt with ridges, a candy cap in the accent
// colour and an ink pointer; the light stays put while skirt and pointer turn.
void productKnobFace (juce::Graphics& g, Point c, float angle, Colour accent)
{
    // These are pixels and don't scale with the frame. The shadow reaches skirt + 8 + 3 = 77 below
    // the centre, just inside half of a 160 pixel frame; a smaller frame would let it spill into
    // the next picture of the strip.
    const float skirt = 66.0f, cap = 53.0f;

    // Soft contact shadow onto the bezel below.
    radial (g, juce::Colours::black.withAlpha (0.5f), c.translated (0.0f, 3.0f), juce::Colours::black.withAlpha (0.0f), skirt + 8.0f);
    g.fillEllipse (circle (c.translated (0.0f, 3.0f), skirt + 8.0f));

    // Skirt.
    linear (g, Colour (0xFF7A4A30u), c.translated (0.0f, -skirt), Colour (0xFF24130Cu), c.translated (0.0f, skirt));
    g.fillEllipse (circle (c, skirt));

    // Forty ridges stand 9 degrees apart. They count from the pointer's angle, so the skirt turns
    // with the pointer from frame to frame.
    for (int i = 0; i < 40; ++i)
    {
        const auto a = angle + (float) i * 2.0f * pi / 40.0f;
        juce::Path ridge;
        ridge.startNewSubPath (polar (c, cap + 3.0f, a));
        ridge.lineTo (polar (c, skirt - 2.0f, a));
        const auto lightness = 0.5f + 0.5f * std::cos (a + 0.75f * pi);   // lit from the upper left
        // The lightness lies between 0 and 1, so the alpha runs from 0.15 to 0.6 round the skirt.
        g.setColour (Colour (0xFFC08A62u).withAlpha (0.15f + 0.45f * lightness));
        stroke (g, ridge, 2.2f);
        // The same line is turned a little further, about 1.8 pixels at this radius, and drawn
        // dark. It becomes the shaded flank beside the bright ridge.
        ridge.applyTransform (juce::AffineTransform::rotation (0.03f, c.x, c.y));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        stroke (g, ridge, 1.4f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (circle (c, skirt - 0.5f), 1.2f);

    // Candy cap.
    radial (g, juce::Colours::black.withAlpha (0.45f), c.translated (0.0f, 2.0f), juce::Colours::black.withAlpha (0.0f), cap + 5.0f);
    g.fillEllipse (circle (c.translated (0.0f, 2.0f), cap + 5.0f));

    // The radial gradient starts up and to the left of the centre, and its second point sets a
    // radius of about 1.57 caps. The cap therefore runs from a bright spot through the plain
    // accent to a darker lower right edge, without depending on the angle.
    juce::ColourGradient dome (accent.brighter (0.45f), c.x - 0.35f * cap, c.y - 0.45f * cap,
                               accent.darker (0.45f), c.x + 0.6f * cap, c.y + 0.8f * cap, true);
    dome.addColour (0.55, accent);
    g.setGradientFill (dome);
    g.fillEllipse (circle (c, cap));

    g.setColour (accent.darker (0.7f));
    g.drawEllipse (circle (c, cap - 0.6f), 1.6f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawEllipse (circle (c, cap - 4.0f), 1.0f);

    // Pointer: a groove with a bright lit tip.
    juce::Path pointer;
    pointer.startNewSubPath (polar (c, 14.0f, angle));
    pointer.lineTo (polar (c, cap - 9.0f, angle));
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    // The wider white line goes down first. The 7 pixel ink line then covers its middle and leaves
    // a bright rim of one pixel on either side.
    stroke (g, pointer.createPathWithRoundedCorners (0.0f), 9.0f);
    g.setColour (ink);
    stroke (g, pointer, 7.0f);
    // The tip sits 3 pixels short of the pointer's end, so the white dot is framed by ink.
    const auto tip = polar (c, cap - 12.0f, angle);
    g.setColour (juce::Colours::white);
    g.fillEllipse (circle (tip, 2.6f));

    // Fixed highlights.
    juce::Path shine;
    shine.addEllipse (c.x - 0.62f * cap, c.y - 0.78f * cap, 1.0f * cap, 0.62f * cap);
    // The pivot is the ellipse's own centre, so it tilts by about 26 degrees without moving. The
    // knob's angle plays no part here.
    shine.applyTransform (juce::AffineTransform::rotation (-0.45f, c.x - 0.12f * cap, c.y - 0.47f * cap));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.7f), c.x - 0.2f * cap, c.y - 0.8f * cap,
                                             juce::Colours::white.withAlpha (0.0f), c.x - 0.1f * cap, c.y - 0.15f * cap, false));
    g.fillPath (shine);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.fillEllipse (circle ({ c.x - 0.42f * cap, c.y - 0.5f * cap }, 3.2f));
}

void productKnobStrip (juce::Graphics& g, int width, Colour accent)
{
    // The picture must be exactly this many frames high: main() asks for 160 by 7680, which is 48
    // squares of 160. Change one and the other has to follow.
    constexpr int frames = 48;
    const auto size = (float) width;

    for (int f = 0; f < frames; ++f)
    {
        // JUCE's default rotary arc, 1.2 pi to 2.8 pi, minimum in the first frame.
        const auto angle = -0.8f * pi + 1.6f * pi * (float) f / (float) (frames - 1);
        // Dividing by frames - 1 puts both ends of the range into the strip: frame 0 points to
        // -144 degrees and frame 47 to +144, about 6.1 degrees apart. With an even number of
        // frames none points straight up; frames 23 and 24 lie about 3 degrees to either side.
        productKnobFace (g, { size / 2.0f, (float) f * size + size / 2.0f }, angle, accent);
    }
}

//==============================================================================
// The kit's image knobs: a metal base strip of 64 frames and flat caps.
void kitBaseStrip (juce::Graphics& g, int width)
{
    const auto size = (float) width;

    // The frames are stacked downwards, 64 squares of 128 pixels making the 8192 that main()
    // passes as the height.
    for (int f = 0; f < 64; ++f)
    {
        const Point c { size / 2.0f, (float) f * size + size / 2.0f };
        // The sweep is 270 degrees over 63 steps, about 4.3 degrees each, from -135 in the first
        // frame to +135 in the last. It differs from the product knob's range of 144 degrees to
        // either side.
        const auto angle = (-135.0f + 270.0f * (float) f / 63.0f) * pi / 180.0f;

        radial (g, juce::Colours::black.withAlpha (0.4f), c.translated (0.0f, 3.0f), juce::Colours::black.withAlpha (0.0f), 60.0f);
        g.fillEllipse (circle (c.translated (0.0f, 3.0f), 60.0f));
        // The metal is lit from above in every frame and only the pointer moves, so the light
        // seems to stand still as the knob turns.
        juce::ColourGradient metal (Colour (0xFFF2F6FFu), c.x, c.y - 52.0f, Colour (0xFF5D6578u), c.x, c.y + 52.0f, false);
        metal.addColour (0.5, Colour (0xFFB9C1D3u));
        g.setGradientFill (metal);
        g.fillEllipse (circle (c, 52.0f));
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (circle (c, 52.0f), 1.4f);

        juce::Path pointer;
        // The pointer lies between radius 30 and 48. A cap of 128 pixels has a radius of 38.4, so
        // laid over the base at the same size it would hide the inner end and leave the outer part
        // showing.
        pointer.startNewSubPath (polar (c, 30.0f, angle));
        pointer.lineTo (polar (c, 48.0f, angle));
        g.setColour (Colour (0xFFFF2D95u));
        stroke (g, pointer, 5.0f);
    }
}

// Every measure is a fraction of the width, so the same code serves the 128 and the 256 pixel
// caps: the radius is 38.4 in one and 76.8 in the other. The cap has no pointer and looks the same
// at any value.
void kitCap (juce::Graphics& g, int width, Colour colour)
{
    const auto size = (float) width;
    const Point c { size / 2.0f, size / 2.0f };
    const auto r = 0.3f * size;

    radial (g, colour.brighter (0.6f), c.translated (-0.3f * r, -0.4f * r), colour.darker (0.35f), 1.4f * r);
    g.fillEllipse (circle (c, r));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (circle (c, r), 0.012f * size);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillEllipse (circle (c.translated (-0.35f * r, -0.4f * r), 0.18f * r));
}

// The maker's badge: a chrome-ringed disc with a heavy "M" monogram and a sparkle.
void makerBadge (juce::Graphics& g, int width, int)
{
    // Only the centre follows the width. The radii and offsets are pixels made for 128, where the
    // outer ring of radius 60 leaves a margin of 4.
    const auto size = (float) width;
    const Point c { size / 2.0f, size / 2.0f };

    juce::ColourGradient chrome (Colour (0xFFF6FBFFu), c.x, 4.0f, Colour (0xFF6F86A6u), c.x, size - 4.0f, false);
    // Two stops only 0.02 apart, about 2.4 pixels here, give the abrupt change of tone that reads
    // as a horizon mirrored in chrome.
    chrome.addColour (0.5, Colour (0xFFB5CBE4u));
    chrome.addColour (0.52, Colour (0xFF8EA8C8u));
    g.setGradientFill (chrome);
    g.fillEllipse (circle (c, 60.0f));
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.drawEllipse (circle (c, 60.0f), 2.0f);

    juce::ColourGradient disc (Colour (0xFFFF5EC4u), c.x - 20.0f, c.y - 30.0f, Colour (0xFF8A4DFFu), c.x + 30.0f, c.y + 50.0f, false);
    g.setGradientFill (disc);
    g.fillEllipse (circle (c, 50.0f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (circle (c, 50.0f), 1.6f);

    // The letter is one open line of five points, given its weight by the stroke width alone. It
    // is drawn twice: 17 pixels of ink moved down by 3, then 11 pixels of yellow, which leaves a
    // dark rim that is thicker below.
    juce::Path m;
    m.startNewSubPath (c.x - 27.0f, c.y + 22.0f);
    m.lineTo (c.x - 22.0f, c.y - 22.0f);
    m.lineTo (c.x, c.y + 6.0f);
    m.lineTo (c.x + 22.0f, c.y - 22.0f);
    m.lineTo (c.x + 27.0f, c.y + 22.0f);
    g.setColour (ink);
    g.strokePath (m, juce::PathStrokeType (17.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, 3.0f));
    g.setColour (Colour (0xFFFFD400u));
    g.strokePath (m, juce::PathStrokeType (11.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    // The shine lies over the letter too, and the sparkles come after it so that they keep their
    // full white.
    gloss (g, { c.x - 36.0f, c.y - 46.0f, 72.0f, 36.0f }, 18.0f, 0.45f);
    sparkle (g, { c.x + 30.0f, c.y - 30.0f }, 11.0f, juce::Colours::white);
    sparkle (g, { c.x - 34.0f, c.y + 26.0f }, 6.0f, juce::Colours::white.withAlpha (0.85f));
}

// This product's cap, the editor header's logo: a chocolate knob with a pink candy
// face and a white voice meter turning into a note.
void productLogo (juce::Graphics& g, int width, int)
{
    // As with the badge, the radii below are pixels for a 128 pixel picture. The shadow's radius
    // of 64 already fills the width.
    const auto size = (float) width;
    const Point c { size / 2.0f, size / 2.0f };

    radial (g, juce::Colours::black.withAlpha (0.5f), c.translated (0.0f, 4.0f), juce::Colours::black.withAlpha (0.0f), 64.0f);
    g.fillEllipse (circle (c.translated (0.0f, 4.0f), 64.0f));

    linear (g, Colour (0xFF8A5534u), c.translated (0.0f, -60.0f), darkChocolate, c.translated (0.0f, 60.0f));
    g.fillEllipse (circle (c, 60.0f));

    // Thirteen lamps follow the product knob's arc in steps of 24 degrees from -144 to +144. The
    // first nine are lit, so the ring reads as a value at +48 degrees.
    for (int i = 0; i < 13; ++i)
    {
        const auto a = -0.8f * pi + 1.6f * pi * (float) i / 12.0f;
        g.setColour (i < 9 ? pink.brighter (0.3f) : Colour (0xFF1B1310u));
        g.fillEllipse (circle (polar (c, 54.0f, a), 3.0f));
    }

    juce::ColourGradient dome (pink.brighter (0.5f), c.x - 16.0f, c.y - 20.0f, pink.darker (0.5f), c.x + 26.0f, c.y + 36.0f, true);
    dome.addColour (0.5, pink);
    g.setGradientFill (dome);
    g.fillEllipse (circle (c, 44.0f));
    g.setColour (pink.darker (0.7f));
    g.drawEllipse (circle (c, 44.0f), 2.0f);

    // Bar heights in pixels. Each bar is centred on the same line, 6 below the middle, so a taller
    // one grows both up and down. They are 6 wide and 10 apart, which leaves gaps of 4.
    const float bars[] { 10.0f, 20.0f, 32.0f, 22.0f, 14.0f };
    for (int i = 0; i < 5; ++i)
    {
        const auto x = c.x - 30.0f + 10.0f * (float) i;
        const Rect bar { x, c.y + 6.0f - bars[i] / 2.0f, 6.0f, bars[i] };
        g.setColour (ink.withAlpha (0.5f));
        g.fillRoundedRectangle (bar.translated (0.0f, 2.0f), 3.0f);
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (bar, 3.0f);
    }

    // The note the voice becomes.
    const Point head { c.x + 22.0f, c.y + 12.0f };
    juce::Path note;
    // The head is tilted before the stem is added; the other way round the stem would lean with
    // it.
    note.addEllipse (head.x - 7.0f, head.y - 5.0f, 14.0f, 10.0f);
    note.applyTransform (juce::AffineTransform::rotation (-0.4f, head.x, head.y));
    note.addRoundedRectangle (head.x + 4.0f, head.y - 30.0f, 3.5f, 30.0f, 1.5f);
    // The flag stays a path of its own because it is an open curve: it is stroked, whereas the
    // head and stem are filled.
    juce::Path flag;
    flag.startNewSubPath (head.x + 6.0f, head.y - 30.0f);
    flag.quadraticTo (head.x + 18.0f, head.y - 22.0f, head.x + 14.0f, head.y - 12.0f);
    g.setColour (ink);
    // Ink goes first and white on top, so what remains of the ink is an outline that sets the note
    // off from the pink face and the bars.
    g.strokePath (note, juce::PathStrokeType (3.0f));
    stroke (g, flag, 6.0f);
    g.setColour (juce::Colours::white);
    g.fillPath (note);
    stroke (g, flag, 3.0f);

    juce::Path shine;
    shine.addEllipse (c.x - 30.0f, c.y - 38.0f, 46.0f, 24.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.7f), c.x, c.y - 38.0f,
                                             juce::Colours::white.withAlpha (0.0f), c.x, c.y - 14.0f, false));
    g.fillPath (shine);
    sparkle (g, { c.x + 30.0f, c.y - 30.0f }, 8.0f, juce::Colours::white);
}

//==============================================================================
// Pips as on a die: 3, 6 and 9 for the chord machine's pads.
void pips (juce::Graphics& g, Rect pad, int count, Colour colour)
{
    // Spacing is a quarter of the pad's width: a pad of 84 gives 21 pixels between rows. A count
    // of 3 makes a diagonal and 6 makes two columns of three; any other count falls through to the
    // full grid of nine.
    const auto s = pad.getWidth() / 4.0f;
    const auto c = pad.getCentre();
    std::vector<Point> at;

    if (count == 3)
        at = { c.translated (-s, -s), c, c.translated (s, s) };
    else if (count == 6)
        for (int row = -1; row <= 1; ++row) { at.push_back (c.translated (-0.6f * s, (float) row * s)); at.push_back (c.translated (0.6f * s, (float) row * s)); }
    else
        for (int row = -1; row <= 1; ++row) for (int col = -1; col <= 1; ++col) at.push_back (c.translated ((float) col * s, (float) row * s));

    for (auto p : at)
    {
        // A pale copy 1.5 pixels lower shows as a thin lit edge under each pip, which makes it
        // look pressed into the pad.
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillEllipse (circle (p.translated (0.0f, 1.5f), 8.0f));
        g.setColour (colour);
        g.fillEllipse (circle (p, 8.0f));
    }
}

void chordMachine (juce::Graphics& g, int, int)
{
    // Body.
    const Rect body { 16.0f, 24.0f, 608.0f, 356.0f };
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (body.translated (4.0f, 10.0f), 40.0f);
    linear (g, Colour (0xFF8A5534u), body.getTopLeft(), Colour (0xFF3A2014u), body.getBottomLeft());
    g.fillRoundedRectangle (body, 40.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (body, 40.0f, 3.0f);

    // Grooves of a chocolate bar along the top rim.
    for (int i = 0; i < 8; ++i)
    {
        const Rect cell { 56.0f + 66.0f * (float) i, 34.0f, 60.0f, 26.0f };
        linear (g, Colour (0xFF9A6240u), cell.getTopLeft(), Colour (0xFF5E3520u), cell.getBottomLeft());
        g.fillRoundedRectangle (cell, 6.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (cell, 6.0f, 1.5f);
    }

    // Face plate.
    const Rect plate { 40.0f, 72.0f, 560.0f, 240.0f };
    linear (g, Colour (0xFF3D2318u), plate.getTopLeft(), darkChocolate, plate.getBottomLeft());
    g.fillRoundedRectangle (plate, 24.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (plate.translated (0.0f, 1.5f), 24.0f, 3.0f);

    // Display with a three-note chord on a little staff.
    const Rect screen { 64.0f, 90.0f, 150.0f, 96.0f };
    linear (g, Colour (0xFF1D5A4Bu), screen.getTopLeft(), Colour (0xFF0B2621u), screen.getBottomLeft());
    g.fillRoundedRectangle (screen, 12.0f);
    g.setColour (mint.withAlpha (0.55f));
    // The staff lines lie at y 110 to 158, 12 apart. The note heads use the same spacing from the
    // lowest line upwards: 158, 146 and 134.
    for (int line = 0; line < 5; ++line)
        g.drawLine (76.0f, 110.0f + 12.0f * (float) line, 202.0f, 110.0f + 12.0f * (float) line, 1.2f);
    for (int n = 0; n < 3; ++n)
    {
        const Point head { 120.0f + (n == 1 ? 14.0f : 0.0f), 158.0f - 12.0f * (float) n };
        // The glow is painted before its head, so that the head stays sharp on top of it.
        radial (g, mint.withAlpha (0.6f), head, mint.withAlpha (0.0f), 16.0f);
        g.fillEllipse (circle (head, 16.0f));
        juce::Path note;
        note.addEllipse (head.x - 7.0f, head.y - 5.0f, 14.0f, 10.0f);
        note.applyTransform (juce::AffineTransform::rotation (-0.35f, head.x, head.y));
        g.setColour (mint.brighter (0.4f));
        g.fillPath (note);
    }
    g.setColour (mint.brighter (0.4f));
    g.fillRect (140.0f, 110.0f, 2.5f, 50.0f);
    gloss (g, screen.reduced (6.0f).withHeight (30.0f), 8.0f, 0.25f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (screen, 12.0f, 3.0f);

    // Speaker grille.
    const Point speaker { 139.0f, 250.0f };
    g.setColour (Colour (0xFF1B1310u));
    g.fillEllipse (circle (speaker, 48.0f));
    g.setColour (Colour (0xFFD9A441u).withAlpha (0.8f));
    g.drawEllipse (circle (speaker, 48.0f), 3.0f);
    // Ring number n has 6n holes at radius 9n, so the gap along each ring stays at about 9.4
    // pixels and the grille looks even. Four rings give 6 + 12 + 18 + 24 = 60 holes.
    for (int ring = 1; ring <= 4; ++ring)
        for (int k = 0; k < ring * 6; ++k)
        {
            const auto a = (float) k * 2.0f * pi / (float) (ring * 6);
            g.setColour (Colour (0xFF5E3520u).brighter (0.3f));
            g.fillEllipse (circle (polar (speaker, 9.0f * (float) ring, a), 2.6f));
        }

    // The three pads.
    const Colour padColours[] { pink, yellow, periwinkle };
    // Matched with padColours by index: pink gets 3 pips, yellow 6 and periwinkle 9.
    const int counts[] { 3, 6, 9 };
    for (int i = 0; i < 3; ++i)
    {
        // Pads are 104 wide at a pitch of 120. The glow below grows 6 to each side, which still
        // leaves 4 pixels between neighbours.
        const Rect pad { 240.0f + 120.0f * (float) i, 96.0f, 104.0f, 104.0f };
        g.setColour (padColours[i].withAlpha (0.25f));
        g.fillRoundedRectangle (pad.expanded (6.0f), 24.0f);
        g.setColour (padColours[i].darker (0.6f));
        // The darker copy 6 pixels down is the pad's side wall; the face drawn over it leaves only
        // the lower strip in view.
        g.fillRoundedRectangle (pad.translated (0.0f, 6.0f), 20.0f);
        linear (g, padColours[i].brighter (0.3f), pad.getTopLeft(), padColours[i].darker (0.1f), pad.getBottomLeft());
        g.fillRoundedRectangle (pad, 20.0f);
        g.setColour (padColours[i].darker (0.5f));
        g.drawRoundedRectangle (pad, 20.0f, 2.0f);
        gloss (g, { pad.getX() + 10.0f, pad.getY() + 4.0f, pad.getWidth() - 20.0f, 40.0f }, 14.0f, 0.7f);
        // The pips come after the gloss, so the shine doesn't wash out the ink.
        pips (g, pad.reduced (10.0f), counts[i], ink);
    }

    // Shape switches under the pads.
    const Colour switchColours[] { yellow, periwinkle, mint, pink };
    for (int k = 0; k < 4; ++k)
    {
        const Rect sw { 252.0f + 84.0f * (float) k, 222.0f, 64.0f, 24.0f };
        g.setColour (Colour (0xFF38323Fu));
        g.fillRoundedRectangle (sw, 12.0f);
        // This colour serves both the outline and the dot, so the two always match.
        g.setColour (switchColours[k]);
        g.drawRoundedRectangle (sw, 12.0f, 2.0f);
        g.fillEllipse (circle ({ sw.getX() + 14.0f, sw.getCentreY() }, 5.0f));
    }

    // Keys along the bottom of the plate.
    const Rect keys { 236.0f, 260.0f, 348.0f, 42.0f };
    g.setColour (Colour (0xFF1B1310u));
    g.fillRoundedRectangle (keys.expanded (4.0f), 8.0f);
    const auto keyWidth = keys.getWidth() / 14.0f;
    for (int k = 0; k < 14; ++k)
    {
        const Rect key { keys.getX() + keyWidth * (float) k + 1.0f, keys.getY(), keyWidth - 2.0f, keys.getHeight() };
        // Counted from C at key 0, the lit keys are E, G and B.
        const auto lit = k == 2 || k == 4 || k == 6;
        linear (g, lit ? pink.brighter (0.2f) : cream, key.getTopLeft(), lit ? pink.darker (0.2f) : Colour (0xFFD3C7E0u), key.getBottomLeft());
        g.fillRoundedRectangle (key, 3.0f);
    }
    // Black keys sit on the joins between white ones, and 14 white keys have 13 joins.
    for (int k = 0; k < 13; ++k)
    {
        // No black key follows the third or the seventh white key of an octave, that is between E
        // and F or between B and C.
        if (k % 7 == 2 || k % 7 == 6)
            continue;
        g.setColour (ink);
        // Starting at 0.68 of a key with a width of 0.64 centres the black key on the join: 0.68 +
        // 0.32 = 1.
        g.fillRoundedRectangle (keys.getX() + keyWidth * ((float) k + 0.68f), keys.getY(), keyWidth * 0.64f, 25.0f, 2.5f);
    }

    // Feet, knobs on the lower rim and a few sparkles.
    for (int k = 0; k < 5; ++k)
    {
        const Point knob { 92.0f + 112.0f * (float) k, 344.0f };
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (circle (knob.translated (0.0f, 3.0f), 14.0f));
        // There are five knobs but four colours, so the index wraps and the last knob is yellow
        // like the first.
        radial (g, switchColours[k % 4].brighter (0.5f), knob.translated (-4.0f, -5.0f), switchColours[k % 4].darker (0.4f), 18.0f);
        g.fillEllipse (circle (knob, 14.0f));
        juce::Path pointer;
        pointer.startNewSubPath (knob);
        // The pointers fan out over the rotary arc in steps of 72 degrees, from -144 for the first
        // knob to +144 for the fifth.
        pointer.lineTo (polar (knob, 10.0f, -0.8f * pi + 0.4f * pi * (float) k));
        g.setColour (ink);
        stroke (g, pointer, 3.0f);
    }

    juce::Random random (369);
    for (int i = 0; i < 9; ++i)
    {
        // Each pass takes four numbers from the seeded generator: x, y, size and alpha. Adding or
        // removing a call would shift every sparkle after it.
        const Point at { 30.0f + random.nextFloat() * 580.0f, 8.0f + random.nextFloat() * 30.0f };
        sparkle (g, at, 4.0f + 6.0f * random.nextFloat(), juce::Colours::white.withAlpha (0.5f + 0.4f * random.nextFloat()));
    }

    gloss (g, { 60.0f, 26.0f, 520.0f, 10.0f }, 5.0f, 0.35f);
}

//==============================================================================
// A cassette in a deck window: two reels, the tape pack and the window.
void cassette (juce::Graphics& g, Rect r, Colour shell, float reelTurn)
{
    // The proportions follow r, so both decks share this code at different sizes; only corner
    // radii, insets and line widths are fixed pixels. reelTurn is the angle of the first hub tooth
    // in radians.
    g.setColour (shell);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r, 6.0f, 1.5f);

    // The height is cut after the inset, so the label keeps its top edge and leaves the lower part
    // of the shell free for the trapezoid.
    const auto label = r.reduced (8.0f).withHeight (r.getHeight() * 0.58f);
    g.setColour (cream);
    g.fillRoundedRectangle (label, 4.0f);

    const auto window = label.reduced (label.getWidth() * 0.18f, label.getHeight() * 0.22f);
    g.setColour (Colour (0xFF2A2631u));
    g.fillRoundedRectangle (window, 8.0f);

    const auto reelRadius = window.getHeight() * 0.42f;
    const Point left { window.getX() + window.getWidth() * 0.22f, window.getCentreY() };
    const Point right { window.getRight() - window.getWidth() * 0.22f, window.getCentreY() };

    g.setColour (Colour (0xFF5A3320u));
    // The left pack is drawn larger than the right one, as on a tape that has barely been played.
    g.fillEllipse (circle (left, reelRadius * 1.25f));
    g.fillEllipse (circle (right, reelRadius * 0.9f));

    for (auto c : { left, right })
    {
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillEllipse (circle (c, reelRadius * 0.55f));
        g.setColour (Colour (0xFF38323Fu));
        // Six teeth at 60 degrees make the hub repeat itself, so a reelTurn of pi / 3 looks just
        // like 0. Both hubs share the same turn.
        for (int k = 0; k < 6; ++k)
        {
            juce::Path tooth;
            tooth.startNewSubPath (polar (c, reelRadius * 0.18f, reelTurn + (float) k * pi / 3.0f));
            tooth.lineTo (polar (c, reelRadius * 0.42f, reelTurn + (float) k * pi / 3.0f));
            stroke (g, tooth, 1.6f);
        }
    }

    // withTop() moves the upper edge and keeps the lower one, so this is the bottom 24 percent of
    // the shell, then narrowed by a fifth of the width on either side.
    const auto bottom = r.withTop (r.getBottom() - r.getHeight() * 0.24f).reduced (r.getWidth() * 0.2f, 0.0f);
    juce::Path trapezoid;
    trapezoid.addQuadrilateral (bottom.getX(), bottom.getBottom(), bottom.getX() + 8.0f, bottom.getY(),
                                bottom.getRight() - 8.0f, bottom.getY(), bottom.getRight(), bottom.getBottom());
    g.setColour (shell.darker (0.35f));
    g.fillPath (trapezoid);
    for (int k = 0; k < 4; ++k)
    {
        g.setColour (Colour (0xFF1B1310u));
        g.fillEllipse (circle ({ bottom.getX() + bottom.getWidth() * (0.2f + 0.2f * (float) k), bottom.getCentreY() + 1.0f }, 2.2f));
    }
}

void deckButtons (juce::Graphics& g, Rect row, Colour accent)
{
    const Colour tops[] { Colour (0xFFFF5A6Eu), mint, periwinkle, accent };
    // The row is split into four equal slots with 2 pixels free at both ends of each: a row of 120
    // gives slots of 30 and keys of 26. Only the last key takes the caller's accent.
    const auto w = row.getWidth() / 4.0f;

    for (int k = 0; k < 4; ++k)
    {
        const Rect key { row.getX() + w * (float) k + 2.0f, row.getY(), w - 4.0f, row.getHeight() };
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (key.translated (0.0f, 3.0f), 5.0f);
        linear (g, tops[k].brighter (0.3f), key.getTopLeft(), tops[k].darker (0.2f), key.getBottomLeft());
        g.fillRoundedRectangle (key, 5.0f);
        gloss (g, key.reduced (3.0f).withHeight (key.getHeight() * 0.4f), 3.0f, 0.6f);
    }
}

void vuMeter (juce::Graphics& g, Rect r, Colour accent)
{
    g.setColour (cream);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r, 5.0f, 1.5f);

    // Scale, red zone and needle all turn about this point, and addCentredArc measures angles
    // clockwise from the top just as polar() does, so their angles can be compared directly.
    const Point pivot { r.getCentreX(), r.getBottom() - 4.0f };
    juce::Path scale;
    scale.addCentredArc (pivot.x, pivot.y, r.getHeight() * 0.7f, r.getHeight() * 0.7f, 0.0f, -0.9f, 0.9f, true);
    g.setColour (ink.withAlpha (0.6f));
    g.strokePath (scale, juce::PathStrokeType (1.5f));
    juce::Path red;
    // The red zone covers the last quarter of the scale, from 0.45 to 0.9 radians, and is drawn
    // over it with a thicker line. The needle at 0.25 stands below it.
    red.addCentredArc (pivot.x, pivot.y, r.getHeight() * 0.7f, r.getHeight() * 0.7f, 0.0f, 0.45f, 0.9f, true);
    g.setColour (Colour (0xFFFF5A6Eu));
    g.strokePath (red, juce::PathStrokeType (3.0f));

    juce::Path needle;
    needle.startNewSubPath (pivot);
    needle.lineTo (polar (pivot, r.getHeight() * 0.78f, 0.25f));
    g.setColour (ink);
    stroke (g, needle, 1.6f);
    g.setColour (accent.darker (0.3f));
    g.fillEllipse (circle (pivot, 3.0f));
}

// Deck 0, "Silver": a brushed silver front-loading deck.
void silverDeck (juce::Graphics& g, int, int)
{
    // The coordinates suit the 240 by 200 picture that main() requests for each deck.
    const Rect body { 14.0f, 16.0f, 212.0f, 170.0f };
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (body.translated (3.0f, 7.0f), 18.0f);

    juce::ColourGradient metal (Colour (0xFFF6FBFFu), 0.0f, body.getY(), Colour (0xFF7F95B3u), 0.0f, body.getBottom(), false);
    metal.addColour (0.48, Colour (0xFFC3D6ECu));
    metal.addColour (0.52, Colour (0xFF9FB6D2u));
    g.setGradientFill (metal);
    g.fillRoundedRectangle (body, 18.0f);

    // Ninety faint lines of random height and strength make the brushed look; the fixed seed
    // repeats them on each run. They start 10 pixels in from the sides and 4 from the top and
    // bottom, which keeps them inside the rounded corners.
    juce::Random random (369);
    for (int i = 0; i < 90; ++i)
    {
        const auto y = body.getY() + 4.0f + random.nextFloat() * (body.getHeight() - 8.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f + 0.12f * random.nextFloat()));
        g.drawHorizontalLine ((int) y, body.getX() + 10.0f, body.getRight() - 10.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.drawRoundedRectangle (body, 18.0f, 2.5f);

    const Rect bay { 30.0f, 30.0f, 180.0f, 96.0f };
    g.setColour (Colour (0xFF2A2631u));
    g.fillRoundedRectangle (bay, 10.0f);
    // The cassette comes before the gloss and the frame, so it seems to lie behind glass.
    cassette (g, bay.reduced (8.0f, 7.0f), Colour (0xFF38323Fu), 0.2f);
    gloss (g, bay.reduced (4.0f).withHeight (28.0f), 8.0f, 0.3f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (bay, 10.0f, 2.0f);

    deckButtons (g, { 30.0f, 140.0f, 120.0f, 28.0f }, yellow);
    vuMeter (g, { 158.0f, 136.0f, 52.0f, 36.0f }, yellow);
    sparkle (g, { 204.0f, 24.0f }, 9.0f, juce::Colours::white);
}

// Deck 1, "Angled": a portable tape machine set at a jaunty tilt.
void angledDeck (juce::Graphics& g, int, int)
{
    // Turns by about 9 degrees anticlockwise and shrinks to 92 percent, both about the middle of
    // the picture, so the tilted machine stays centred.
    const auto tilt = juce::AffineTransform::rotation (-0.16f, 120.0f, 100.0f).scaled (0.92f, 0.92f, 120.0f, 100.0f);
    const Rect body { 20.0f, 34.0f, 200.0f, 134.0f };

    juce::Path shape;
    shape.addRoundedRectangle (body, 22.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shift is added after the tilt, so the shadow falls straight down and to the right in the
    // picture rather than along the tilted body.
    g.fillPath (shape, tilt.translated (4.0f, 9.0f));

    // Handle.
    juce::Path handle;
    handle.addRoundedRectangle (60.0f, 12.0f, 120.0f, 30.0f, 14.0f);
    handle.addRoundedRectangle (72.0f, 22.0f, 96.0f, 20.0f, 9.0f);
    // With even-odd filling, the area covered by both rectangles counts as outside, so the inner
    // one becomes the opening of the handle. The body is painted later and covers the handle's
    // lower end.
    handle.setUsingNonZeroWinding (false);
    g.setColour (darkChocolate);
    g.fillPath (handle, tilt);

    const auto c1 = periwinkle.darker (0.2f), c2 = periwinkle.darker (0.9f);
    // The transform given to fillPath moves the path but not the gradient, so its end points are
    // tilted by hand to keep the shading in line with the body.
    auto corner1 = body.getTopLeft().transformedBy (tilt), corner2 = body.getBottomLeft().transformedBy (tilt);
    g.setGradientFill (juce::ColourGradient (c1.brighter (0.2f), corner1.x, corner1.y, c2, corner2.x, corner2.y, false));
    g.fillPath (shape, tilt);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (shape, juce::PathStrokeType (2.5f), tilt);

    // Everything on the front follows the same tilt.
    const juce::Graphics::ScopedSaveState saved (g);
    // Until now each path took the tilt as an argument. From here the context applies it, so
    // cassette() and the other helpers can work in upright coordinates; passing tilt again below
    // would apply it twice.
    g.addTransform (tilt);

    const Rect grille { 32.0f, 48.0f, 70.0f, 70.0f };
    g.setColour (Colour (0xFF1B1310u));
    g.fillEllipse (grille);
    // Three rings of 6, 12 and 18 holes reach a radius of 27 plus the dot, inside the grille's 35.
    for (int ring = 1; ring <= 3; ++ring)
        for (int k = 0; k < ring * 6; ++k)
        {
            g.setColour (periwinkle.withAlpha (0.5f));
            g.fillEllipse (circle (polar (grille.getCentre(), 9.0f * (float) ring, (float) k * 2.0f * pi / (float) (ring * 6)), 2.0f));
        }
    g.setColour (cream.withAlpha (0.8f));
    g.drawEllipse (grille, 2.0f);

    const Rect door { 112.0f, 46.0f, 96.0f, 66.0f };
    g.setColour (Colour (0xFF2A2631u));
    g.fillRoundedRectangle (door, 8.0f);
    cassette (g, door.reduced (6.0f, 6.0f), Colour (0xFFFFA6C9u).darker (0.25f), 0.7f);
    gloss (g, door.reduced (3.0f).withHeight (22.0f), 6.0f, 0.3f);

    deckButtons (g, { 34.0f, 128.0f, 172.0f, 24.0f }, periwinkle);
    gloss (g, { 34.0f, 36.0f, 172.0f, 10.0f }, 5.0f, 0.45f);

    g.setColour (Colour (0xFFFF5A6Eu));
    g.fillEllipse (circle ({ 200.0f, 40.0f }, 4.0f));
    sparkle (g, { 28.0f, 40.0f }, 8.0f, juce::Colours::white);
}

// Deck 2, "Flat": an open reel machine seen from above.
void flatDeck (juce::Graphics& g, int, int)
{
    const Rect plate { 10.0f, 20.0f, 220.0f, 164.0f };
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (plate.translated (3.0f, 7.0f), 16.0f);
    linear (g, Colour (0xFF38323Fu).brighter (0.25f), plate.getTopLeft(), Colour (0xFF1E1B22u), plate.getBottomLeft());
    g.fillRoundedRectangle (plate, 16.0f);
    g.setColour (mint.withAlpha (0.8f));
    g.drawRoundedRectangle (plate.reduced (5.0f), 12.0f, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (plate, 16.0f, 2.5f);

    const Point reels[] { { 66.0f, 78.0f }, { 174.0f, 78.0f } };
    // Radii of the wound tape, by reel. The tape path and the winding lines both use them, so a
    // new value moves everything together.
    const float packs[] { 46.0f, 34.0f };

    // The tape path round the head block.
    juce::Path tape;
    // The tape leaves the lower edge of one pack and ends at that of the other. It is drawn before
    // the reels, whose packs and flanges then cover its ends.
    tape.startNewSubPath (reels[0].x - 4.0f, reels[0].y + packs[0]);
    tape.lineTo (96.0f, 150.0f);
    tape.lineTo (144.0f, 150.0f);
    tape.lineTo (reels[1].x + 4.0f, reels[1].y + packs[1]);
    g.setColour (Colour (0xFF5A3320u));
    g.strokePath (tape, juce::PathStrokeType (3.0f));

    for (int i = 0; i < 2; ++i)
    {
        const auto c = reels[i];
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (circle (c.translated (2.0f, 4.0f), 50.0f));
        g.setColour (Colour (0xFF5A3320u));
        g.fillEllipse (circle (c, packs[i]));
        g.setColour (Colour (0xFF7A4A30u).withAlpha (0.6f));
        // Thin rings every 4 pixels suggest the windings: seven on the left pack, from 20 to 44,
        // and four on the right, from 20 to 32.
        for (float rr = 20.0f; rr < packs[i]; rr += 4.0f)
            g.drawEllipse (circle (c, rr), 0.6f);

        juce::Path flange;
        flange.addEllipse (circle (c, 50.0f));
        for (int k = 0; k < 3; ++k)
        {
            juce::Path hole;
            // Each opening runs along radius 38 one way and back along radius 18, and closing it
            // adds the second straight side. It spans 1.4 radians, about 80 of the 120 degrees per
            // opening, so spokes of about 40 degrees remain.
            hole.addCentredArc (c.x, c.y, 38.0f, 38.0f, 0.0f, (float) k * 2.0f * pi / 3.0f + 0.35f,
                                (float) k * 2.0f * pi / 3.0f + 1.75f, true);
            hole.addCentredArc (c.x, c.y, 18.0f, 18.0f, 0.0f, (float) k * 2.0f * pi / 3.0f + 1.75f,
                                (float) k * 2.0f * pi / 3.0f + 0.35f, false);
            hole.closeSubPath();
            flange.addPath (hole);
        }
        // Even-odd filling cuts the three openings out of the disc whatever direction their
        // outlines run in, so the tape shows through them.
        flange.setUsingNonZeroWinding (false);
        g.setColour (mint.withAlpha (0.35f));
        g.fillPath (flange);
        g.setColour (mint.brighter (0.3f));
        g.strokePath (flange, juce::PathStrokeType (1.6f));

        radial (g, juce::Colours::white, c.translated (-2.0f, -2.0f), Colour (0xFF7F95B3u), 10.0f);
        g.fillEllipse (circle (c, 8.0f));
        g.setColour (ink);
        g.fillEllipse (circle (c, 2.5f));
    }

    // Head block and guides.
    const Rect heads { 100.0f, 140.0f, 40.0f, 22.0f };
    juce::ColourGradient chrome (Colour (0xFFF2FAFFu), 0.0f, heads.getY(), Colour (0xFF7F95B3u), 0.0f, heads.getBottom(), false);
    g.setGradientFill (chrome);
    g.fillRoundedRectangle (heads, 5.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (heads, 5.0f, 1.4f);
    // The guides sit on the two corners of the tape path, so the tape seems to bend round them.
    // Moving one means moving the other.
    for (auto x : { 96.0f, 144.0f })
    {
        g.setColour (Colour (0xFFD9A441u));
        g.fillEllipse (circle ({ x, 150.0f }, 4.5f));
    }

    // Level lamps.
    for (int k = 0; k < 6; ++k)
    {
        // In both groups the first three lamps are mint, the fourth is yellow and the last two are
        // dark.
        const auto lit = k < 4;
        g.setColour (lit ? (k < 3 ? mint : yellow) : Colour (0xFF1B1310u));
        g.fillRoundedRectangle (24.0f + 12.0f * (float) k, 162.0f, 9.0f, 6.0f, 2.0f);
        g.setColour (lit ? (k < 3 ? mint : yellow) : Colour (0xFF1B1310u));
        g.fillRoundedRectangle (152.0f + 12.0f * (float) k, 162.0f, 9.0f, 6.0f, 2.0f);
    }

    gloss (g, plate.reduced (8.0f).withHeight (24.0f), 10.0f, 0.18f);
    sparkle (g, { 120.0f, 40.0f }, 8.0f, juce::Colours::white.withAlpha (0.9f));
}

} // namespace

// Writes the whole set into the folder named by the single argument. The exit code is 0 when every
// picture was written, 1 when at least one failed and 2 for a wrong call.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: skerrow_artgen <resources folder>" << std::endl;
        return 2;
    }

    // A relative argument is resolved against the working directory, and getChildFile returns an
    // absolute path as it is, so both forms work.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    bool ok = true;
    // The &= operator always evaluates its right side, so one failed picture doesn't keep the
    // others from being tried, while ok stays false from then on.
    ok &= writePng (folder, "morvel_badge_128.png", 128, 128, makerBadge);
    ok &= writePng (folder, "knob_base_128.png", 128, 8192, [] (auto& g, int w, int) { kitBaseStrip (g, w); });
    ok &= writePng (folder, "knob_skerrow-midi_128.png", 128, 128, productLogo);

    const std::pair<const char*, juce::uint32> caps[] {
        { "knob_fizzwick_128.png", 0xFFFF2D95 }, { "knob_brindle-box_128.png", 0xFFFFD400 },
        { "knob_quillon_128.png", 0xFF35C8FF },  { "knob_marrowby_128.png", 0xFF8A4DFF },
        { "knob_tansel_128.png", 0xFF3EE07A },   { "knob_ombry_128.png", 0xFFFF7A1A },
        { "knob_glenvar_128.png", 0xFFFFFFFF },  { "knob_pettle_128.png", 0xFFFF5EC4 },
        { "knob_sorrin_128.png", 0xFF00E0C6 },   { "knob_wexlo_128.png", 0xFFFFA3D9 },
        { "knob_dunquay_128.png", 0xFF4D7BFF },  { "knob_halvey_128.png", 0xFFFFF06A } };

    // The colour is copied into the lambda under a name of its own because C++17 doesn't let a
    // lambda capture a structured binding directly.
    for (auto& [name, argb] : caps)
        ok &= writePng (folder, name, 128, 128, [colour = Colour (argb)] (auto& g, int w, int) { kitCap (g, w, colour); });

    ok &= writePng (folder, "knob_corrible_256.png", 256, 256, [] (auto& g, int w, int) { kitCap (g, w, Colour (0xFF8A4DFFu)); });

    // The painters from here to the third deck ignore the size they are given, so these numbers
    // must match the coordinates written inside them.
    ok &= writePng (folder, "station_chord.png", 640, 400, chordMachine);
    ok &= writePng (folder, "station_rec1.png", 240, 200, silverDeck);
    ok &= writePng (folder, "station_rec2.png", 240, 200, angledDeck);
    ok &= writePng (folder, "station_rec3.png", 240, 200, flatDeck);

    const std::pair<const char*, Colour> strips[] { { "skknob_pink_160.png", pink }, { "skknob_yellow_160.png", yellow },
                                                    { "skknob_peri_160.png", periwinkle }, { "skknob_mint_160.png", mint } };
    // The height is 48 frames of 160 pixels, as productKnobStrip() lays them out; a smaller value
    // would cut off the frames at the top end of the range.
    for (auto& [name, colour] : strips)
        ok &= writePng (folder, name, 160, 7680, [accent = colour] (auto& g, int w, int) { productKnobStrip (g, w, accent); });

    return ok ? 0 : 1;
}
