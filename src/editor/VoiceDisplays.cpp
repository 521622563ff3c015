#include "VoiceDisplays.h"

#include "core/ChordShapes.h"
#include "core/Parameters.h"
#include "core/Processor.h"
#include "editor/Palette.h"
#include "kit/KitFonts.h"
#include "kit/KitPainters.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace skerrow::ui
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Angle 0 points straight up and grows clockwise, as in juce::Path's arcs, so the needle,
    // labels and arcs can share angles. A quarter turn gives (cx + radius, cy).
    juce::Point<float> onCircle (float cx, float cy, float radius, float angle) noexcept
    {
        return { cx + std::sin (angle) * radius, cy - std::cos (angle) * radius };
    }

    void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Compares representations, not values, so a NaN that stays the same counts as unchanged. With
    // ==, a NaN would differ from itself and cause a repaint on every refresh. The price is that 0
    // and -0 count as different, which costs one extra repaint.
    bool sameBits (float a, float b) noexcept
    {
        uint32_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }

    // Places a frequency on a logarithmic scale, low giving 0 and high giving 1. The midpoint is
    // the geometric mean: with 250 and 900, about 474 gives 0.5.
    float mapFormant (float f, float low, float high) noexcept
    {
        // Must come before the logarithm, which has no finite result for zero or a negative
        // number. NaN and negative infinity end up at low, positive infinity at high.
        if (std::isnan (f) || f <= 0.0f)
            f = low;
        else if (! std::isfinite (f))
            f = high;

        const float t = (std::log (f) - std::log (low)) / (std::log (high) - std::log (low));
        return juce::jlimit (0.0f, 1.0f, t);
    }
}

//==============================================================================
int positiveModulo (int value, int divisor) noexcept
{
    // The % operator keeps the sign of the value: -1 % 12 is -1, which becomes 11. The divisor
    // must be positive.
    const int m = value % divisor;
    return m < 0 ? m + divisor : m;
}

SegmentTint compassSegmentTint (int k, int currentNote, int root, int scale) noexcept
{
    // Tested before the scale, so the sounding note is marked even when it lies outside the scale.
    // Note 69 marks segment 9.
    if (currentNote >= 0 && k == positiveModulo (currentNote, 12))
        return SegmentTint::currentNote;

    return isInScale (k, root, scaleMaskFor (scale)) ? SegmentTint::inScale : SegmentTint::outside;
}

juce::String compassReadout (bool voiced, int currentNote, int octave, float noteFloat, float hz)
{
    if (! voiced || currentNote < 0 || ! std::isfinite (noteFloat))
        return "sing or hum";

    // noteFloat is the pitch before the octave shift while currentNote includes it, so the shift
    // is added before subtracting. With octave 1, noteFloat 57.3 and note 69, the difference is
    // 0.3 semitones, shown as +30 cents.
    const int cents = (int) std::lround (((float) octave * 12.0f + noteFloat - (float) currentNote) * 100.0f);
    // A negative number brings its own minus sign, so just the plus has to be added.
    return (cents >= 0 ? "+" : "") + juce::String (cents) + " cents  " + juce::String (hz) + " Hz";
}

juce::Point<float> vowelPadPlace (float f1, float f2) noexcept
{
    const float u = mapFormant (f1, 250.0f, 900.0f);
    const float v = mapFormant (f2, 700.0f, 2600.0f);
    // The second formant is mirrored, so 2600 lands at x 0 and 700 at x 1. The first runs straight
    // down, 250 at the top and 900 at the bottom.
    return { 1.0f - v, u };
}

bool pianoStripKeyLit (const std::array<uint32_t, 4>& heldNotes, int note) noexcept
{
    // Besides limiting the strip, this keeps the word index below within 1 to 3 and the shift
    // non-negative.
    if (note < 36 || note > 96)
        return false;

    // Each word holds 32 notes, lowest bit first: note 60 is bit 28 of word 1.
    return (heldNotes[(size_t) (note / 32)] >> (note % 32)) & 1u;
}

//==============================================================================
PitchCompass::PitchCompass (Processor& p)
    : processor (&p),
      bendMode (p.parameters.getRawParameterValue ("bend")),
      snap (p.parameters.getRawParameterValue ("snap")),
      root (p.parameters.getRawParameterValue ("root")),
      scale (p.parameters.getRawParameterValue ("scale")),
      octave (p.parameters.getRawParameterValue ("octave"))
{
    // A new dial is painted whole anyway; refresh() then repaints only on a change.
    shown = readShown();
}

// Floats are compared by bits so that a lasting NaN does not keep the dial repainting. A new field
// in Shown must be added here too, or changes to it go unnoticed.
bool PitchCompass::Shown::operator== (const Shown& o) const noexcept
{
    return note == o.note && voiced == o.voiced
        && sameBits (noteFloat, o.noteFloat) && sameBits (hz, o.hz) && sameBits (bend, o.bend)
        && sameBits (root, o.root) && sameBits (scale, o.scale) && sameBits (octave, o.octave)
        && sameBits (bendMode, o.bendMode) && sameBits (snap, o.snap);
}

// The atomics are loaded one after another, so a snapshot can mix values from neighbouring engine
// updates. A later refresh() picks up whatever has changed since.
PitchCompass::Shown PitchCompass::readShown() const
{
    const auto& engine = processor->engine;
    Shown s;
    s.note = engine.currentNote.load();
    s.voiced = engine.voiced.load();

    // The needle, the readout and the bend arc show only while voiced.
    if (s.voiced)
    {
        s.noteFloat = engine.noteFloat.load();
        s.hz = engine.pitchHz.load();
        s.bend = engine.bendSemitones.load();
    }

    // The settings are read whether or not there is a voice, because the scale colours, the root
    // label and the snap zone do not depend on voicing.
    s.root = RawParameterValues::get (root, 0.0f);
    s.scale = RawParameterValues::get (scale, 0.0f);
    s.octave = RawParameterValues::get (octave, 0.0f);
    s.bendMode = RawParameterValues::get (bendMode, 1.0f);
    s.snap = RawParameterValues::get (snap, 0.0f);
    return s;
}

void PitchCompass::refresh()
{
    const auto now = readShown();

    if (now == shown)
        return;

    const bool sameDial = now.note == shown.note && sameBits (now.root, shown.root) && sameBits (now.scale, shown.scale)
                       && sameBits (now.octave, shown.octave) && sameBits (now.bendMode, shown.bendMode)
                       && sameBits (now.snap, shown.snap);
    auto area = movingArea (shown);
    area.add (movingArea (now));
    shown = now;

    if (! sameDial)
    {
        repaint();
        return;
    }

    // One box round the hub, the needle and the arc, old and new: they all meet at the
    // hub, and apart they would cut the repaint into a clip region of many rectangles,
    // which every path and layer drawn through it pays for.
    repaint (area.getBounds());
}

juce::RectangleList<int> PitchCompass::movingArea (const Shown& s) const
{
    const auto [r, cx, cy] = geometry();
    const float d = 0.82f * r;
    juce::RectangleList<int> area;

    // The hub with its shadow; its texts are cut to its width.
    area.add (juce::Rectangle<float> (cx - d / 2.0f, cy - d / 2.0f, d, d + 4.0f).expanded (2.0f).getSmallestIntegerContainer());

    if (s.voiced && std::isfinite (s.noteFloat))
    {
        const float angle = std::fmod ((float) (int) s.octave * 12.0f + s.noteFloat, 12.0f) / 12.0f * twoPi;
        const auto tip = onCircle (cx, cy, 0.62f * r, angle);
        area.add (juce::Rectangle<float> ({ cx, cy }, tip).expanded (8.0f).getSmallestIntegerContainer());

        if (std::abs (s.bend) > 0.02f && s.note >= 0)
        {
            const float noteAngle = (float) positiveModulo (s.note, 12) / 12.0f * twoPi;
            juce::Path arc;
            arc.addCentredArc (cx, cy, 0.52f * r, 0.52f * r, 0.0f, noteAngle, noteAngle + s.bend / 12.0f * twoPi, true);
            area.add (arc.getBounds().expanded (4.0f).getSmallestIntegerContainer());
        }
    }

    return area;
}

PitchCompass::Geometry PitchCompass::geometry() const noexcept
{
    const float w = (float) getWidth(), h = (float) getHeight();
    Geometry d;
    d.r = std::min (std::max (0.0f, w - 16.0f), std::max (0.0f, h - 16.0f)) / 2.0f;
    d.cx = std::max (0.0f, w - 16.0f) / 2.0f + 8.0f;
    d.cy = std::max (0.0f, h - 16.0f) / 2.0f + 8.0f;
    return d;
}

void PitchCompass::paintDial (juce::Graphics& g, int note, int rootIndex, int scaleIndex) const
{
    const auto [r, cx, cy] = geometry();
    const auto square = juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r);

    for (int k = 0; k < 12; ++k)
    {
        const auto tint = compassSegmentTint (k, note, rootIndex, scaleIndex);
        juce::Path segment;
        segment.addPieSegment (square, ((float) k - 0.5f) / 12.0f * twoPi + 0.02f,
                               ((float) k + 0.5f) / 12.0f * twoPi - 0.02f, 0.68f);

        g.setColour (tint == SegmentTint::currentNote ? Palette::pink
                   : tint == SegmentTint::inScale     ? accentColours[k % 4].withAlpha ((juce::uint8) 0x52)
                                                      : Palette::slate);
        g.fillPath (segment);

        if (tint == SegmentTint::currentNote)
        {
            g.setColour (Palette::pink.withAlpha ((juce::uint8) 0x59));
            g.strokePath (segment, juce::PathStrokeType (6.0f));
        }

        const float a = (float) k / 12.0f * twoPi;
        g.setColour (tint == SegmentTint::currentNote ? Palette::ink
                   : tint == SegmentTint::inScale     ? Palette::cream
                                                      : Palette::lavenderGrey.withAlpha ((juce::uint8) 0xBF));
        g.setFont (morvel::blackFont (k == rootIndex ? 16.0f : 13.5f));
        const auto label = onCircle (cx, cy, 0.84f * r, a);
        g.drawText (editorNoteNames[k], juce::Rectangle<float> (label.x - 17.0f, label.y - 10.0f, 34.0f, 20.0f),
                    juce::Justification::centred, false);
    }
}

void PitchCompass::paintHub (juce::Graphics& g) const
{
    const auto [r, cx, cy] = geometry();
    const float d = 0.82f * r;
    const auto disc = juce::Rectangle<float> (cx - d / 2.0f, cy - d / 2.0f, d, d);
    g.setColour (Palette::black.withAlpha ((juce::uint8) 0x66));
    g.fillEllipse (disc.translated (0.0f, 4.0f));
    g.setGradientFill (juce::ColourGradient (Palette::slate.brighter (0.2f), disc.getTopLeft(),
                                             juce::Colour (0xFF2A2631), disc.getBottomRight(), false));
    g.fillEllipse (disc);
    g.setColour (Palette::pink.withAlpha ((juce::uint8) 0xB2));
    g.drawEllipse (disc, 2.0f);
}

void PitchCompass::paint (juce::Graphics& g)
{
    // What the last refresh read: a repaint of part of the dial must draw the needle
    // where refresh() expected it, not where a newer block has moved it meanwhile.
    const int note = shown.note;
    const bool voiced = shown.voiced;
    const float noteFloat = shown.noteFloat;
    const float hz = shown.hz;
    const float bend = shown.bend;
    const int rootIndex = (int) shown.root;
    const int scaleIndex = (int) shown.scale;
    const int octaveShift = (int) shown.octave;

    const auto [r, cx, cy] = geometry();
    const float noteAngle = note >= 0 ? (float) positiveModulo (note, 12) / 12.0f * twoPi : 0.0f;

    const std::array<int, 3> dialKey { note, rootIndex, scaleIndex };

    if (dialKey != dialShows)
    {
        dialShows = dialKey;
        dial.invalidate();
    }

    dial.draw (g, getLocalBounds(), [this, note, rootIndex, scaleIndex] (juce::Graphics& lg)
    {
        paintDial (lg, note, rootIndex, scaleIndex);
    }, this);

    // The snap zone round the note, in Snap mode only.
    if (note >= 0 && (int) shown.bendMode == 1)
    {
        const float reach = shown.snap / 100.0f / 12.0f * twoPi;
        g.setColour (Palette::yellow.withAlpha ((juce::uint8) 0xCC));
        strokeArc (g, cx, cy, 0.6f * r, noteAngle - reach, noteAngle + reach, 9.0f);
    }

    if (voiced && std::isfinite (noteFloat))
    {
        const float angle = std::fmod ((float) octaveShift * 12.0f + noteFloat, 12.0f) / 12.0f * twoPi;
        const auto tip = onCircle (cx, cy, 0.62f * r, angle);
        g.setColour (Palette::ink);
        g.drawLine (cx, cy, tip.x, tip.y, 7.0f);
        g.setColour (Palette::mint);
        g.drawLine (cx, cy, tip.x, tip.y, 4.0f);
        g.fillEllipse (tip.x - 6.0f, tip.y - 6.0f, 12.0f, 12.0f);

        if (std::abs (bend) > 0.02f && note >= 0)
        {
            g.setColour (Palette::hotPink);
            strokeArc (g, cx, cy, 0.52f * r, noteAngle, noteAngle + bend / 12.0f * twoPi, 5.0f);
        }
    }

    // Hub: its shadow reaches 4 px below it.
    const float d = 0.82f * r;
    const auto disc = juce::Rectangle<float> (cx - d / 2.0f, cy - d / 2.0f, d, d);
    hub.draw (g, disc.withHeight (d + 4.0f).expanded (2.0f).getSmallestIntegerContainer(),
              [this] (juce::Graphics& lg) { paintHub (lg); }, this);

    g.setColour (Palette::cream);
    g.setFont (morvel::blackFont (0.2f * r));
    g.drawText (note >= 0 ? midiNoteName (note) : juce::String ("..."), disc.withHeight (0.65f * d),
                juce::Justification::centredBottom, false);

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (12.5f));
    const bool showCents = voiced && note >= 0;
    const auto lower = juce::Rectangle<float> (disc.getX(), disc.getY() + 0.6f * d, d,
                                               showCents ? std::max (0.0f, 0.4f * d - 0.12f * d) : 0.4f * d);
    g.drawText (compassReadout (voiced, note, octaveShift, noteFloat, hz), lower,
                juce::Justification::centredTop, false);
}

//==============================================================================
VowelPad::VowelPad (Processor& p)
    : processor (&p)
{
    shownVowels = readVowels();
}

// The history is a ring whose write index marks the next slot to fill. Points are counted back
// from the newest, so lowering the count drops the oldest without moving any data. A full trail
// therefore takes 24 unvoiced calls to vanish.
void VowelPad::pushHistory (bool voiced, float x, float y) noexcept
{
    if (voiced)
    {
        history[(size_t) historyWriteIndex] = { x, y };
        historyWriteIndex = (historyWriteIndex + 1) % historySize;
        historyCount = std::min (historyCount + 1, historySize);
        historyChanged = true;
    }
    else if (historyCount > 0)
    {
        --historyCount;
        historyChanged = true;
    }
}

// Packs the values as weights in 0 to 4, first formants in 5 to 9 and second formants in 10 to 14,
// so that refresh() can compare them in one loop.
VowelPad::Vowels VowelPad::readVowels() const
{
    Vowels v {};
    const auto [f1, f2] = processor->getVowelFormants();

    for (size_t j = 0; j < 5; ++j)
    {
        v[j] = processor->engine.vowelWeights[j].load();
        v[5 + j] = f1[j];
        v[10 + j] = f2[j];
    }

    return v;
}

void VowelPad::refresh()
{
    const auto now = readVowels();
    bool same = ! historyChanged;

    for (size_t i = 0; same && i < now.size(); ++i)
        same = sameBits (now[i], shownVowels[i]);

    if (same)
        return;

    bool sameCalibration = true;

    for (size_t i = 5; i < now.size(); ++i)
        sameCalibration = sameCalibration && sameBits (now[i], shownVowels[i]);

    const auto before = shownVowels;
    shownVowels = now;
    historyChanged = false;

    const auto trail = trailArea();

    if (! sameCalibration)
    {
        shownTrail = trail;
        repaint();
        return;
    }

    // The trail and each disc whose size changed, as one box: separate boxes would cut
    // the repaint into a clip region of dozens of rectangles, which every disc, dot and
    // layer drawn through it pays for more than the few more pixels of one box.
    juce::RectangleList<int> area (trail.getUnion (shownTrail));
    shownTrail = trail;

    for (int j = 0; j < 5; ++j)
        if (! sameBits (before[(size_t) j], now[(size_t) j]))
            for (const auto* v : { &before, &now })
                area.add (vowelDisc (*v, j).expanded (2.0f).getSmallestIntegerContainer());

    repaint (area.getBounds());
}

void VowelPad::resized()
{
    shownTrail = trailArea();
}

juce::Point<float> VowelPad::getHistoryPoint (int k) const noexcept
{
    // The added multiple of historySize keeps the dividend positive before the modulo. With write
    // index 3, k 0 gives slot 2 and k 5 wraps to slot 21. k should be below the history count,
    // since other slots hold dropped or unset points.
    return history[(size_t) ((historyWriteIndex + 2 * historySize - 1 - k) % historySize)];
}

juce::Rectangle<float> VowelPad::vowelDisc (const Vowels& v, int j) const noexcept
{
    const float W = (float) std::max (0, getWidth() - 4), H = (float) std::max (0, getHeight() - 4);
    const float c = juce::jlimit (0.0f, 1.0f, v[(size_t) j]);
    const float s = 14.0f * c + 26.0f;
    const auto place = vowelPadPlace (v[(size_t) (5 + j)], v[(size_t) (10 + j)]);
    return juce::Rectangle<float> (s, s).withCentre ({ place.x * (W - 28.0f) + 16.0f, place.y * (H - 28.0f) + 16.0f });
}

juce::Rectangle<float> VowelPad::historyDot (int k) const noexcept
{
    const float W = (float) std::max (0, getWidth() - 4), H = (float) std::max (0, getHeight() - 4);
    const float size = (1.0f - (float) k / (float) historySize) * 8.0f + 4.0f;
    const auto p = getHistoryPoint (k);
    return juce::Rectangle<float> (size, size).withCentre ({ (1.0f - p.x) * (W - 28.0f) + 16.0f, p.y * (H - 28.0f) + 16.0f });
}

juce::Rectangle<int> VowelPad::trailArea() const
{
    juce::Rectangle<int> area;

    for (int k = 0; k < historyCount; ++k)
        area = area.getUnion (historyDot (k).expanded (1.0f).getSmallestIntegerContainer());

    return area;
}

void VowelPad::paint (juce::Graphics& g)
{
    const float W = (float) std::max (0, getWidth() - 4);
    const float H = (float) std::max (0, getHeight() - 4);

    g.setColour (Palette::well);
    g.fillRoundedRectangle (2.0f, 2.0f, W, H, 16.0f);

    g.setColour (Palette::periwinkle.withAlpha ((juce::uint8) 0x1F));

    for (int i = 1; i <= 3; ++i)
    {
        if (W - 6.0f > 10.0f)
            g.fillRect (10.0f, (float) (int) ((float) i * H * 0.25f + 2.0f), W - 16.0f, 1.0f);

        if (H - 6.0f > 10.0f)
            g.fillRect ((float) (int) ((float) i * W * 0.25f + 2.0f), 10.0f, 1.0f, H - 16.0f);
    }

    // What the last refresh read, so that a repaint of part of the pad matches the rest.
    static const char* const letters[] = { "A", "E", "I", "O", "U" };

    for (int j = 0; j < 5; ++j)
    {
        const float c = juce::jlimit (0.0f, 1.0f, shownVowels[(size_t) j]);
        const auto disc = vowelDisc (shownVowels, j);
        g.setColour (accentColours[j % 4].withAlpha (juce::jlimit (0.0f, 1.0f, 0.65f * c + 0.35f)));
        g.fillEllipse (disc);
        g.setColour (Palette::ink);
        g.drawEllipse (disc, 2.0f);
        g.setFont (morvel::blackFont (13.0f));
        g.drawText (letters[j], disc, juce::Justification::centred, false);
    }

    for (int k = 0; k < historyCount; ++k)
    {
        const float fade = 1.0f - (float) k / (float) historySize;
        g.setColour (Palette::mint.withAlpha (fade * 0.8f));
        g.fillEllipse (historyDot (k));
    }

    const auto labels = juce::Rectangle<float> (12.0f, 6.0f, std::max (0.0f, W - 20.0f), std::max (0.0f, H - 8.0f));
    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (11.5f));
    g.drawText ("front", labels, juce::Justification::bottomLeft, false);
    g.drawText ("back", labels, juce::Justification::bottomRight, false);
    g.drawText ("closed", labels, juce::Justification::topLeft, false);
}

//==============================================================================
PianoStrip::PianoStrip (Processor& p)
    : processor (&p)
{
    shownHeld = readHeld();
}

std::array<uint32_t, 4> PianoStrip::readHeld() const noexcept
{
    std::array<uint32_t, 4> held {};

    for (size_t i = 0; i < held.size(); ++i)
        held[i] = processor->engine.heldNotes[i].load();

    return held;
}

void PianoStrip::refresh()
{
    const auto now = readHeld();

    if (now == shownHeld)
        return;

    shownHeld = now;
    repaint();
}

void PianoStrip::paint (juce::Graphics& g)
{
    const auto held = readHeld();

    const float h = (float) getHeight();
    // Notes 36 to 96 hold 36 white keys: five octaves of seven plus the closing C.
    const float d = (float) getWidth() / 36.0f;
    auto isBlack = [] (int n) { const int pc = n % 12; return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; };

    // White keys first, remembering where each one starts for the black keys above them.
    std::array<float, 128> whiteLeft {};
    float x = 0.0f;

    for (int n = 36; n <= 96; ++n)
    {
        // Stored for black notes too, but x advances at white keys alone, so a black note and the
        // white one after it record the same position.
        whiteLeft[(size_t) n] = x;

        if (isBlack (n))
            continue;

        g.setColour (pianoStripKeyLit (held, n) ? Palette::pink : Palette::cream.withAlpha ((juce::uint8) 0xEB));
        g.fillRoundedRectangle (x + 1.0f, 0.0f, d - 2.0f, h, 5.0f);

        if (n % 12 == 0)
        {
            const float labelHeight = std::min (h, 14.0f);
            g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x99));
            g.setFont (morvel::boldFont (10.0f));
            g.drawText (midiNoteName (n), juce::Rectangle<float> (x + 1.0f, h - labelHeight, d - 2.0f, labelHeight),
                        juce::Justification::centred, false);
        }

        x += d;
    }

    // A second pass, so that black keys lie on top of the white ones. Both end notes are white and
    // can be left out, which also keeps n + 1 within the filled part of whiteLeft.
    for (int n = 37; n < 96; ++n)
    {
        if (! isBlack (n))
            continue;

        // The note after a black key is white, and its left edge is the boundary the black key is
        // centred on. With d 20, note 37 has b 20 and covers 13.6 to 26.4.
        const float b = whiteLeft[(size_t) n + 1];
        g.setColour (pianoStripKeyLit (held, n) ? Palette::hotPink : Palette::ink);
        g.fillRoundedRectangle (b - 0.32f * d, 0.0f, 0.64f * d, 0.6f * h, 4.0f);
    }
}

//==============================================================================
BounceScope::BounceScope()
    : juce::AudioVisualiserComponent (1)
{
    // These two sizes must agree with samplesShown, and the block size with the extra 64 in
    // pushSamples() and in silentRun's starting value; otherwise repainting stops too early or too
    // late.
    setBufferSize (512);
    setSamplesPerBlock (64);
    setRepaintRate (0);   // repainted by pushSamples, at the page's 30 Hz, only when something changed
    setColours (Palette::well, Palette::pink);
    setTitle ("Microphone waveform");
}

void BounceScope::pushSamples (const float* samples, int count)
{
    if (count <= 0)
        return;

    int trailingSilence = 0;

    // Counts exact zeros back from the end of the block, so even very faint noise counts as sound.
    while (trailingSilence < count && samples[count - 1 - trailingSilence] == 0.0f)
        ++trailingSilence;

    // One level more than is shown: a part-filled level still holds older samples.
    const bool changesPicture = trailingSilence < count || silentRun < samplesShown + 64;
    // Updated after the decision above, which needs the run as it stood before this block. A
    // silent block extends the run; one with sound restarts it at its own trailing zeros. After
    // sound ending in a nonzero sample, 69 silent blocks of 480 still repaint before the picture
    // rests.
    silentRun = trailingSilence == count ? silentRun + count : trailingSilence;

    const float* channels[] = { samples };
    // Silence is pushed as well, so older sound moves out of the scope.
    pushBuffer (channels, 1, count);

    if (changesPicture)
        repaint();
}

namespace
{
    /** Device pixel columns across a width. */
    int pixelColumns (float width, float pixelsPerUnit) noexcept
    {
        return juce::jmax (1, (int) std::ceil (width * pixelsPerUnit - 0.001f));
    }

    /** How far a round pen of radius r moved along the polyline (xs, ys) of n points
        (xs rising) reaches at x: the lowest y it covers there for side -1, the highest
        for side +1. The polyline must span x. first is the first point worth looking
        at; it only moves on, so calls for rising x cost a few points each.
    */
    float penReach (const float* xs, const float* ys, int n, int& first, float x, float r, float side) noexcept
    {
        while (first + 1 < n && xs[first + 1] < x - r)
            ++first;

        float best = side < 0.0f ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        auto consider = [&] (float y) { best = side < 0.0f ? juce::jmin (best, y) : juce::jmax (best, y); };

        for (int k = first; k < n && xs[k] <= x + r; ++k)
        {
            const float x0 = xs[k], y0 = ys[k];

            if (std::abs (x0 - x) <= r)
                consider (y0 + side * std::sqrt (juce::jmax (0.0f, r * r - (x0 - x) * (x0 - x))));

            if (k + 1 >= n || xs[k + 1] <= x0)
                continue;

            // Inside a segment the reach is furthest where the pen's edge runs parallel to
            // it (always within r of x); otherwise at one of its ends.
            const float x1 = xs[k + 1];
            const float m = (ys[k + 1] - y0) / (x1 - x0);
            const float norm = std::sqrt (1.0f + m * m);
            const float touch = x + side * r * m / norm;

            if (touch > x0 && touch < x1)
                consider (y0 + m * (touch - x0) + side * r / norm);
        }

        return best;
    }
}

void BounceScope::makeBand (Band& b, juce::Rectangle<float> area,
                            const juce::Range<float>* levels, int numLevels, int nextSample) noexcept
{
    b.size = 0;
    numLevels = juce::jmin (numLevels, levelsShown);

    if (numLevels <= 0)
        return;

    const int q = numLevels - 1 >= 2 ? numLevels - 1 : 1;
    const float hh = area.getHeight() / 2.0f;
    const float yc = area.getY() + hh;
    auto xAt = [&] (int i) { return area.getX() + (float) i * area.getWidth() / (float) q; };
    // A non-finite input sample draws as silence: NaN would pass the limit and bend the whole band.
    auto yOf = [&] (float v) { return std::isfinite (v) ? yc - juce::jlimit (-1.0f, 1.0f, 2.5f * v) * hh : yc; };

    for (int i = 0; i < numLevels; ++i)
    {
        const auto& level = levels[(nextSample + i) % numLevels];
        b.x[(size_t) i] = xAt (i);
        b.top[(size_t) i] = yOf (level.getEnd());
        b.bottom[(size_t) i] = yOf (level.getStart());
    }

    b.size = numLevels;
}

void BounceScope::paintChannel (juce::Graphics& g, juce::Rectangle<float> area,
                                const juce::Range<float>* levels, int numLevels, int nextSample)
{
    const float pixelsPerUnit = g.getInternalContext().getPhysicalPixelScaleFactor();
    makeBand (band, area, levels, numLevels, nextSample);

    if (band.size <= 0)
        return;

    const int n = band.size;
    const float hh = area.getHeight() / 2.0f;
    const float yc = area.getY() + hh;

    // The glow is what a 6 px round pen along the band's outline covers outside the band:
    // the band widened by the pen's radius, one point per pixel column, filled under the
    // band, which hides the rest of the pen's stroke. Stroking the outline itself, with
    // a joint at each of its thousand corners, cost five times as much as both fills.
    // The band keeps a point per level: fewer would fill the gaps its spikes show.
    const int columns = pixelColumns (area.getWidth(), pixelsPerUnit);
    const auto samples = (size_t) columns + 2;
    glowX.resize (samples);
    glowTop.resize (samples);
    glowBottom.resize (samples);

    for (size_t j = 0; j < samples; ++j)
        glowX[j] = j == 0                 ? area.getX()
                 : j == samples - 1       ? area.getRight()
                                          : area.getX() + ((float) j - 0.5f) / pixelsPerUnit;

    int firstTop = 0, firstBottom = 0;

    for (size_t j = 0; j < samples; ++j)
    {
        glowTop[j] = penReach (band.x.data(), band.top.data(), n, firstTop, glowX[j], glowRadius, -1.0f);
        glowBottom[j] = penReach (band.x.data(), band.bottom.data(), n, firstBottom, glowX[j], glowRadius, 1.0f);
    }

    glowPath.clear();
    glowPath.startNewSubPath (glowX[0], glowTop[0]);

    for (size_t j = 1; j < samples; ++j)
        glowPath.lineTo (glowX[j], glowTop[j]);

    for (size_t j = samples; j-- > 0;)
        glowPath.lineTo (glowX[j], glowBottom[j]);

    glowPath.closeSubPath();

    bandPath.clear();
    bandPath.startNewSubPath (band.x[0], band.top[0]);

    for (int k = 1; k < n; ++k)
        bandPath.lineTo (band.x[(size_t) k], band.top[(size_t) k]);

    for (int k = n; k-- > 0;)
        bandPath.lineTo (band.x[(size_t) k], band.bottom[(size_t) k]);

    bandPath.closeSubPath();

    g.setColour (Palette::pink.withAlpha ((juce::uint8) 0x40));
    g.fillPath (glowPath);
    g.setGradientFill (juce::ColourGradient (Palette::pink, area.getX(), yc, Palette::yellow, area.getRight(), yc, false));
    g.fillPath (bandPath);
}

//==============================================================================
TwindleButton::TwindleButton()
    : juce::Button ("TWINDLE")
{
    setButtonText ("TWINDLE");
    setTitle ("TWINDLE: listen to your singing and set key, tuning, velocity and feel");
}

void TwindleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = (float) std::max (0, getWidth() - 6);
    const float h = (float) std::max (0, getHeight() - 8);
    // Pressing moves the face down by one pixel. The fourth argument stays true while listening
    // even if the button is disabled.
    morvel::drawTwindleFace (g, { 3.0f, down ? 5.0f : 4.0f, w, h }, progress, listening || isEnabled(), highlighted);

    g.setColour (Palette::ink);
    // Text grows with the face up to a limit: a height of 30 gives 12.6, and from about 36 it
    // stays at 15.
    g.setFont (morvel::blackFont (std::min (0.42f * h, 15.0f)));
    g.drawText (listening ? "LISTENING..." : "TWINDLE", juce::Rectangle<float> (3.0f, 4.0f, w, h),
                juce::Justification::centred, false);
}

} // namespace skerrow::ui
