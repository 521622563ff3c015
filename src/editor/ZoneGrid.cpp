/*
 * Shows sample zones as rectangles on a plane of keys and velocities, and lets the user select,
 * move, resize, delete and add them. Painting and hit testing share getZoneRectangle, so what is
 * seen is what is grabbed. A press copies the zone under it, each drag step rebuilds the zone from
 * that copy, and the release reports the change. The selection is an index into zones, or -1, and
 * the list order is also the drawing order. The background is kept as an image and redrawn when
 * the size or display scale changes.
 */
#include "ZoneGrid.h"

#include "editor/Palette.h"
#include "engines/AutoMapping.h"
#include "kit/KitFonts.h"

#include <algorithm>
#include <cmath>

namespace skerrow::ui
{

namespace
{
    constexpr int lastKey = ZoneGrid::firstKey + ZoneGrid::numKeys - 1;     // 108
    constexpr float hitMargin = 4.0f;
    constexpr float edgeReach = 6.0f;

    bool isBlackKey (int key) noexcept
    {
        switch (key % 12)
        {
            case 1: case 3: case 6: case 8: case 10: return true;
            default: return false;
        }
    }

    /** The keys of the zone that the grid shows, or an empty range. */
    juce::Range<int> shownKeys (const Zone& zone) noexcept
    {
        // Clips to the visible keys. The end is exclusive, so a zone of 108 to 120 gives 108 up to
        // 109.
        const int low = std::max (zone.lowKey, ZoneGrid::firstKey);
        const int high = std::min (zone.highKey, lastKey);
        return high >= low ? juce::Range<int> (low, high + 1) : juce::Range<int>();
    }

    bool hitAreaHolds (juce::Rectangle<float> r, juce::Point<float> p) noexcept
    {
        // Grows the rectangle by the margin on all four sides: x from 10 to 20 is hit from 6 up
        // to, but not including, 24. Even a rectangle without size keeps an 8 px target.
        const float left = r.getX() - hitMargin;
        const float top = r.getY() - hitMargin;
        return p.x >= left && p.x < left + std::max (0.0f, r.getWidth() + 2.0f * hitMargin)
            && p.y >= top && p.y < top + std::max (0.0f, r.getHeight() + 2.0f * hitMargin);
    }

    juce::MouseCursor cursorFor (int dragMode)
    {
        switch (dragMode)
        {
            case ZoneGrid::dragLowKey:
            case ZoneGrid::dragHighKey:   return juce::MouseCursor::LeftRightResizeCursor;
            case ZoneGrid::dragHighVel:
            case ZoneGrid::dragLowVel:    return juce::MouseCursor::UpDownResizeCursor;
            case ZoneGrid::dragMove:      return juce::MouseCursor::DraggingHandCursor;
            default:                      return juce::MouseCursor::NormalCursor;
        }
    }
}

//==============================================================================
ZoneGrid::ZoneGrid()
{
    setTitle ("Sample zones");
    setDescription ("Drop .wav files here to make zones. Drag a zone to move it, drag its edges to resize, "
                    "Delete removes it.");
    setWantsKeyboardFocus (true);
}

ZoneGrid::~ZoneGrid() = default;

//==============================================================================
float ZoneGrid::keyX (int key) const noexcept
{
    return (float) (key - firstKey) / (float) numKeys * (float) getWidth();
}

float ZoneGrid::velocityY (int velocity) const noexcept
{
    // A velocity fills the row from its own y down to that of velocity - 1, and 0 lies on the
    // bottom edge.
    return (1.0f - (float) velocity / 128.0f) * (float) getHeight();
}

juce::Rectangle<float> ZoneGrid::getZoneRectangle (const Zone& zone) const noexcept
{
    const auto keys = shownKeys (zone);

    if (keys.isEmpty())
        return {};

    const float x = keyX (keys.getStart()) + 1.0f;
    const float y = velocityY (zone.highVel) + 1.0f;
    const float w = std::max (0.0f, keyX (keys.getEnd()) - keyX (keys.getStart()) - 2.0f);
    // lowVel - 1 gives the bottom of the lowest row. In a grid 256 px high, velocities 1 to 127
    // run from y 2 to 256, and the 1 px gap at each side leaves 3 to 255.
    const float h = std::max (0.0f, velocityY (zone.lowVel - 1) - velocityY (zone.highVel) - 2.0f);
    return { x, y, w, h };
}

int ZoneGrid::getZoneAt (juce::Point<float> point) const noexcept
{
    // Runs backwards, so that where zones overlap the one painted last, on top, wins.
    for (int i = (int) zones.size(); --i >= 0;)
    {
        const auto& zone = zones[(size_t) i];

        // A zone outside the shown keys has an empty rectangle at 0, 0, whose margin would catch
        // the pointer in the corner without the key test.
        if (! shownKeys (zone).isEmpty() && hitAreaHolds (getZoneRectangle (zone), point))
            return i;
    }

    return -1;
}

int ZoneGrid::getDragModeAt (const Zone& zone, juce::Point<float> point) const noexcept
{
    const auto r = getZoneRectangle (zone);

    // The edges reach at most a quarter into the zone, so a narrow one (a single key
    // is about 9 px wide) keeps a middle that moves it; the hit margin outside the
    // rectangle always belongs to the nearest edge.
    const float sideReach = std::min (edgeReach, r.getWidth() / 4.0f);
    const float endReach = std::min (edgeReach, r.getHeight() / 4.0f);

    // Sides are tested before top and bottom, so a corner resizes the keys. In a zone 100 px wide
    // the sides reach 6 px inwards, in one 8 px wide only 2.
    if (point.x < r.getX() || std::abs (point.x - r.getX()) <= sideReach)              return dragLowKey;
    if (point.x > r.getRight() || std::abs (point.x - r.getRight()) <= sideReach)      return dragHighKey;
    if (point.y < r.getY() || std::abs (point.y - r.getY()) <= endReach)               return dragHighVel;
    if (point.y > r.getBottom() || std::abs (point.y - r.getBottom()) <= endReach)     return dragLowVel;
    return dragMove;
}

int ZoneGrid::getKeyAt (float x) const noexcept
{
    const float width = (float) std::max (1, getWidth());
    // Positions beyond the grid give keys beyond the shown ones, up to 0 and 127, so a drag can go
    // on past the border.
    return juce::jlimit (0, 127, firstKey + (int) ((float) numKeys * x / width));
}

int ZoneGrid::getVelocityAt (float y) const noexcept
{
    const float height = (float) std::max (1, getHeight());
    // At 256 px height, y 64 gives 96. The top edge computes to 128 and the bottom edge to 0,
    // which are limited to 127 and 1.
    return juce::jlimit (1, 127, juce::roundToInt ((1.0f - y / height) * 128.0f));
}

//==============================================================================
void ZoneGrid::notifySelect()
{
    if (onSelect != nullptr)
        onSelect();
}

void ZoneGrid::notifyChange()
{
    // Called when an edit is complete: at the end of a drag, after a deletion and after adding
    // files. Drag steps call notifySelect instead.
    if (onChange != nullptr)
        onChange();
}

void ZoneGrid::mouseMove (const juce::MouseEvent& e)
{
    const int index = getZoneAt (e.position);
    setMouseCursor (cursorFor (index >= 0 ? getDragModeAt (zones[(size_t) index], e.position) : dragNone));
}

void ZoneGrid::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    selected = -1;
    dragMode = dragNone;

    const int index = getZoneAt (e.position);

    if (index >= 0)
    {
        selected = index;
        // A copy, not a reference: mouseDrag changes the zone itself and measures from this state.
        dragOrigin = zones[(size_t) index];
        dragMode = getDragModeAt (dragOrigin, e.position);
    }

    notifySelect();
    repaint();
}

void ZoneGrid::mouseDrag (const juce::MouseEvent& e)
{
    // Deleting the zone while the button is held sets selected to -1, and drag steps do nothing
    // while no zone is selected.
    if (! juce::isPositiveAndBelow (selected, (int) zones.size()) || dragMode == dragNone)
        return;

    const auto down = e.getMouseDownPosition().toFloat();
    // Counts whole keys and velocities from the press, so a zone grabbed off its edge does not
    // jump to the pointer.
    const int dk = getKeyAt (e.position.x) - getKeyAt (down.x);
    const int dv = getVelocityAt (e.position.y) - getVelocityAt (down.y);
    const auto& origin = dragOrigin;
    auto& zone = zones[(size_t) selected];
    // Each step starts over from the copy, so steps do not add up, and bringing the pointer back
    // to where it was pressed restores the zone.
    zone = origin;

    // An edge cut off at the grid's side is grabbed where it is drawn: pulling it in
    // starts from the shown key, pushing it out never pulls it in.
    const auto shown = shownKeys (origin);

    switch (dragMode)
    {
        case dragLowKey:
        {
            const int from = shown.isEmpty() ? origin.lowKey : shown.getStart();
            const int key = dk > 0 ? from + dk : std::min (origin.lowKey, from + dk);
            // The low key stops at the high key, so at least one key remains: 60 to 72 pulled in
            // by 20 keys gives 72 to 72.
            zone.lowKey = juce::jlimit (0, zone.highKey, key);
            break;
        }

        case dragHighKey:
        {
            const int from = shown.isEmpty() ? origin.highKey : shown.getEnd() - 1;
            // For a zone of 60 to 120 the edge is drawn at key 108: 3 keys in gives 105, 2 keys
            // out stays at 120, and 15 keys out gives 123.
            const int key = dk < 0 ? from + dk : std::max (origin.highKey, from + dk);
            zone.highKey = juce::jlimit (zone.lowKey, 127, key);
            break;
        }

        case dragHighVel:
            zone.highVel = juce::jlimit (zone.lowVel, 127, origin.highVel + dv);
            break;

        case dragLowVel:
            zone.lowVel = juce::jlimit (1, zone.highVel, origin.lowVel + dv);
            break;

        case dragMove:
        {
            // Limiting the shift, rather than each end, keeps the number of keys: 60 to 120 moved
            // by 10 shifts by only 7, to 67 to 127. A move leaves the velocities alone.
            int m = dk;

            if (m < -origin.lowKey)
                m = -origin.lowKey;
            else if (m > 127 - origin.highKey)
                m = 127 - origin.highKey;

            zone.lowKey = origin.lowKey + m;
            zone.highKey = origin.highKey + m;
            // The root travels with the keys, so their distance from it stays the same unless the
            // root meets 0 or 127.
            zone.root = juce::jlimit (0, 127, origin.root + m);
            break;
        }

        default:
            break;
    }

    repaint();
    notifySelect();
}

void ZoneGrid::mouseUp (const juce::MouseEvent&)
{
    const bool edited = juce::isPositiveAndBelow (selected, (int) zones.size()) && dragMode > dragNone;
    dragMode = dragNone;

    if (edited)
        notifyChange();
}

bool ZoneGrid::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Combinations with these modifiers are not handled here; returning false lets the key travel
    // on to other components.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int n = (int) zones.size();
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (! juce::isPositiveAndBelow (selected, n))
            return false;

        zones.erase (zones.begin() + selected);
        // The later zones have moved down one place, so the old index would now name another zone
        // or none.
        selected = -1;
        notifyChange();
    }
    else if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && n > 0)
    {
        const int from = juce::jlimit (-1, n - 1, selected);
        // Adding n keeps the step to the left from going negative. With 3 zones, right from 2
        // gives 6 % 3 = 0 and left from 0 gives 2 % 3 = 2; with none selected, right starts at 0.
        selected = (from + n + (code == juce::KeyPress::rightKey ? 1 : -1)) % n;
    }
    else
    {
        return false;
    }

    notifySelect();
    repaint();
    return true;
}

//==============================================================================
bool ZoneGrid::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One suitable file is enough to accept the drag; addFiles leaves out the others.
    for (const auto& f : files)
        if (juce::File::createFileWithoutCheckingPath (f).hasFileExtension (audioFileExtensions))
            return true;

    return false;
}

void ZoneGrid::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHover = true;
    repaint();
}

void ZoneGrid::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    repaint();
}

void ZoneGrid::filesDropped (const juce::StringArray& files, int x, int y)
{
    dragHover = false;
    addFiles (files, (float) x, (float) y);
    repaint();
}

void ZoneGrid::addFiles (const juce::StringArray& files, float x, float y)
{
    juce::StringArray audioFiles;

    for (const auto& f : files)
        if (juce::File::createFileWithoutCheckingPath (f).hasFileExtension (audioFileExtensions))
            audioFiles.add (f);

    if (audioFiles.isEmpty())
        return;

    const int v = getVelocityAt (y);
    int low = 1, high = 127;

    // Once the grid has zones, a drop near the top or bottom asks for one velocity layer: 100
    // gives 97 to 127 and 20 gives 1 to 31. Drops at 32 to 96, and the first drop on an empty
    // grid, ask for the full range.
    if (! zones.empty() && v > 96)
        low = 97;
    else if (! zones.empty() && v < 32)
        high = 31;

    for (auto& zone : autoMapFiles (audioFiles, getKeyAt (x), low, high))
        zones.push_back (std::move (zone));

    // Set before the callbacks, so they already find the last zone of the list selected.
    selected = (int) zones.size() - 1;
    notifyChange();
    notifySelect();
    repaint();
}

//==============================================================================
void ZoneGrid::resized()
{
    rebuildStaticLayer();
}

void ZoneGrid::rebuildStaticLayer()
{
    // The image has the display's resolution, which keeps lines and text sharp: 800 by 200 at a
    // scale of 1.5 makes 1200 by 300 pixels.
    staticLayerScale = std::max (1.0f, Component::getApproximateScaleFactorForComponent (this));
    const int w = juce::roundToInt ((float) getWidth() * staticLayerScale);
    const int h = juce::roundToInt ((float) getHeight() * staticLayerScale);

    if (w <= 0 || h <= 0)
    {
        staticLayer = {};
        return;
    }

    staticLayer = juce::Image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (staticLayer);
    g.addTransform (juce::AffineTransform::scale (staticLayerScale));
    paintStaticLayer (g, (float) getWidth(), (float) getHeight());
}

// The width and height must be the component's own, since keyX and velocityY measure by the
// component and not by these arguments.
void ZoneGrid::paintStaticLayer (juce::Graphics& g, float width, float height) const
{
    g.setColour (Palette::well);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 12.0f);

    g.setFont (morvel::boldFont (10.5f));

    for (int k = firstKey; k <= lastKey; ++k)
    {
        if (isBlackKey (k))
        {
            g.setColour (Palette::white.withAlpha ((juce::uint8) 8));
            g.fillRect (juce::Rectangle<float> (keyX (k), 0.0f, keyX (k + 1) - keyX (k), height));
        }
        else if (k % 12 == 0)
        {
            const int x = (int) (width * (float) (k - firstKey) / (float) numKeys);
            g.setColour (Palette::periwinkle.withAlpha ((juce::uint8) 0x33));
            g.fillRect (juce::Rectangle<float> ((float) x, 0.0f, 1.0f, height));

            // A name that would run past the grid's right side goes left of its line.
            const auto name = midiNoteName (k);
            const bool fitsRight = (float) x + 3.0f + g.getCurrentFont().getStringWidthFloat (name) <= width - 2.0f;

            g.setColour (Palette::lavenderGrey);
            g.drawText (name, juce::Rectangle<int> (fitsRight ? x + 3 : x - 33, (int) height - 16, 30, 14),
                        fitsRight ? juce::Justification::centredLeft : juce::Justification::centredRight, true);
        }
    }

    g.setColour (Palette::periwinkle.withAlpha ((juce::uint8) 31));

    for (int v : { 32, 64, 96 })
        g.fillRect (juce::Rectangle<float> (0.0f, (float) (int) velocityY (v), width, 1.0f));
}

void ZoneGrid::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // The scale can change without a resize, as when the window goes to another display, so each
    // paint compares it.
    if (! staticLayer.isValid()
        || staticLayerScale != std::max (1.0f, Component::getApproximateScaleFactorForComponent (this)))
        rebuildStaticLayer();

    if (staticLayer.isValid())
        g.drawImage (staticLayer, bounds);

    for (size_t i = 0; i < zones.size(); ++i)
    {
        const auto& zone = zones[i];

        if (shownKeys (zone).isEmpty())
            continue;

        const bool isSelected = (int) i == selected;
        const auto r = getZoneRectangle (zone);

        g.setColour (accentColours[(int) i].withAlpha (isSelected ? 0.85f : 0.45f));
        g.fillRoundedRectangle (r, 6.0f);

        g.setColour (isSelected ? Palette::yellow : Palette::ink);
        g.drawRoundedRectangle (r, 6.0f, isSelected ? 2.5f : 1.5f);

        // The root is not clipped to the zone, so its dot lies outside the rectangle when the root
        // is not among the zone's keys.
        const float rootX = 0.5f * (keyX (zone.root) + keyX (zone.root + 1));
        g.setColour (Palette::ink);
        g.fillEllipse (rootX - 3.5f, r.getBottom() - 6.0f - 3.5f, 7.0f, 7.0f);

        if (r.getWidth() > 40.0f)
        {
            const auto name = juce::File::createFileWithoutCheckingPath (zone.file).getFileNameWithoutExtension();
            g.setFont (morvel::boldFont (11.0f));
            g.drawFittedText (name,
                              juce::Rectangle<float> (r.getX() + 4.0f, r.getY() + 2.0f,
                                                      std::max (0.0f, r.getWidth() - 8.0f),
                                                      std::max (0.0f, r.getHeight() - 4.0f)).toNearestInt(),
                              juce::Justification::topLeft, 2);
        }

        if (zone.release)
        {
            const auto font = morvel::blackFont (10.0f);
            const juce::Rectangle<float> area (r.getX() + 3.0f, r.getY() + 3.0f,
                                               std::max (0.0f, r.getWidth() - 6.0f),
                                               std::max (0.0f, r.getHeight() - 6.0f));
            const float textWidth = std::ceil (font.getStringWidthFloat ("REL"));

            // Hot pink alone is hard to read on a pink or a selected zone: the mark
            // sits on a small dark pill wherever it fits.
            if (area.getWidth() >= textWidth && area.getHeight() >= font.getHeight())
            {
                // The pill reaches 3 px past the text on both sides; as area lies 3 px inside the
                // zone, it ends flush with the zone's right edge.
                const juce::Rectangle<float> pill (area.getRight() - textWidth - 3.0f, area.getBottom() - font.getHeight() - 1.0f,
                                                   textWidth + 6.0f, font.getHeight() + 2.0f);
                g.setColour (Palette::well.withAlpha (0.85f));
                g.fillRoundedRectangle (pill.getIntersection (r), 4.0f);
            }

            g.setColour (Palette::hotPink);
            g.setFont (font);
            g.drawText ("REL", area, juce::Justification::bottomRight, true);
        }
    }

    if (zones.empty())
    {
        g.setColour (Palette::lavenderGrey);
        g.setFont (morvel::blackFont (17.0f));
        g.drawFittedText ("Drop .wav / .aif / .flac files here\nfile names like \"Piano C3.wav\" map themselves",
                          juce::Rectangle<int> (20, 20, std::max (0, getWidth() - 40), std::max (0, getHeight() - 40)),
                          juce::Justification::centred, 2);
    }

    // Drawn last, so the tint covers the zones too.
    if (dragHover)
    {
        g.setColour (Palette::yellow.withAlpha ((juce::uint8) 64));
        g.fillRoundedRectangle (bounds, 12.0f);
    }
}

} // namespace skerrow::ui
