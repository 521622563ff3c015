/*
 * Drives a ZoneGrid by calling its mouse, key and file-drop handlers directly, then checks the
 * zones, the selection, the callback counts and the painted pixels. Zones are put straight into
 * the grid's public list, and their edited state is compared as short strings or against freshly
 * made zones. The Fixture turns points into JUCE mouse events and counts onChange and onSelect;
 * its press point is the shared state that joins a mouse-down to the drags and release after it.
 * The expected numbers rest on the 880 x 256 grid, so another size changes the pixel positions but
 * not the rules. The painting tests render to images and count pixels by colour or by difference,
 * with thresholds loose enough for different fonts.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/ZoneGrid.h"
#include "support/Rendering.h"

#include <string>

namespace skerrow::ui
{
namespace
{

// 880 x 256: ten pixels per key (key 21 at x 0) and two per velocity (velocity v's row
// from y 2 x (127 - v) to 2 x (128 - v)).
constexpr int gridWidth = 880;
constexpr int gridHeight = 256;

// The left edge of a key's column: key 36 gives 150. Keys below 21 give negative positions, left
// of the grid.
float xOfKey (int key)          { return (float) (key - 21) * 10.0f; }
// The top edge of the velocity's row, which getVelocityAt reads back as the same velocity: 64
// gives y 128, and y 128 gives 64.
float yOfVelocity (int v)       { return (float) (128 - v) * 2.0f; }

// A negative root stands for the low key, so makeZone (60, 71) has root 60, while an explicit root
// of 0 is kept. Fields not set here keep the defaults of Zone, which lets a whole zone be compared
// with a fresh one to show that nothing else changed.
Zone makeZone (int lowKey, int highKey, int lowVel = 1, int highVel = 127, int root = -1,
               const char* file = "/s/Piano C3.wav")
{
    Zone z;
    z.file = file;
    z.lowKey = lowKey;
    z.highKey = highKey;
    z.lowVel = lowVel;
    z.highVel = highVel;
    z.root = root >= 0 ? root : lowKey;
    return z;
}

// Puts the five numbers an edit can change into one string, so that a table needs one expected
// value per case and a failure prints them all. makeZone (60, 71) becomes "60 60-71 1-127".
std::string keysAndVelocities (const Zone& z)
{
    return std::to_string (z.root) + " " + std::to_string (z.lowKey) + "-" + std::to_string (z.highKey)
         + " " + std::to_string (z.lowVel) + "-" + std::to_string (z.highVel);
}

/** A grid of the test size with counted callbacks. */
struct Fixture
{
    // Both callbacks capture this fixture's address, so it has to stay where it was built: each
    // test holds it as a local and never copies or moves it.
    Fixture()
    {
        grid.setBounds (0, 0, gridWidth, gridHeight);
        grid.onChange = [this] { ++changes; };
        grid.onSelect = [this] { ++selects; };
    }

    // Builds a single-click event without modifier keys. The press point comes from downAt, and
    // the event counts as dragged as soon as its position differs from it. The casts are needed
    // because this method is const and MouseEvent takes non-const components.
    juce::MouseEvent event (juce::Point<float> at) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 const_cast<ZoneGrid*> (&grid), const_cast<ZoneGrid*> (&grid),
                                 now, downAt, now, 1, at != downAt);
    }

    // downAt has to be set before event() reads it. drag and up leave it alone, so their events
    // still carry the position of the press.
    void down (float x, float y)    { downAt = { x, y }; grid.mouseDown (event (downAt)); }
    void drag (float x, float y)    { grid.mouseDrag (event ({ x, y })); }
    void up (float x, float y)      { grid.mouseUp (event ({ x, y })); }

    // Sends two drag events, one halfway and one at the end, so an edit that added up its steps
    // would overshoot: for 100 px the events lie 50 and 100 px from the press, 150 in sum.
    void dragFromTo (juce::Point<float> from, juce::Point<float> to)
    {
        down (from.x, from.y);
        drag (0.5f * (from.x + to.x), 0.5f * (from.y + to.y));
        drag (to.x, to.y);
        up (to.x, to.y);
    }

    // Moves the press point along with the mouse, so the event is a plain hover and not a drag.
    // The cursor is read after mouseMove, which is where the grid gets to choose it.
    juce::MouseCursor cursorAt (float x, float y)
    {
        downAt = { x, y };
        grid.mouseMove (event (downAt));
        return grid.getMouseCursor();
    }

    ZoneGrid grid;
    // Where the last mouse-down or hover happened, in grid pixels.
    juce::Point<float> downAt;
    // How often onChange and onSelect have run. The counts are not reset between steps, so later
    // expectations in a test include the earlier ones.
    int changes = 0, selects = 0;
};

//==============================================================================
TEST (ZoneGrid, TitleDescriptionAndFocus)
{
    ZoneGrid grid;
    EXPECT_EQ (grid.getTitle(), "Sample zones");
    EXPECT_EQ (grid.getDescription(), "Drop .wav files here to make zones. Drag a zone to move it, drag its edges "
                                      "to resize, Delete removes it.");
    EXPECT_TRUE (grid.getWantsKeyboardFocus());
    EXPECT_EQ (grid.selected, -1);
    EXPECT_EQ (grid.getDragMode(), ZoneGrid::dragNone);
}

TEST (ZoneGrid, GeometryOfKeysVelocitiesAndZones)
{
    Fixture f;
    auto& grid = f.grid;

    // A key is ten pixels, so x 395 is 39 whole keys above 21, key 60. Positions off the grid
    // still give keys, limited to 0..127 and not to the shown 21..108: 2000 would be key 221 and
    // stops at 127.
    const struct { float x; int key; } keys[] {
        { 0.0f, 21 }, { 9.9f, 21 }, { 10.0f, 22 }, { 395.0f, 60 }, { 879.9f, 108 },
        { 2000.0f, 127 }, { -5.0f, 21 }, { -300.0f, 0 },
    };

    for (const auto& k : keys)
        EXPECT_EQ (grid.getKeyAt (k.x), k.key) << k.x;

    // y 253 lies 126 whole rows down, which is velocity 2. The ends are limited: y 0 would be 128
    // and gives 127, y 256 would be 0 and gives 1.
    const struct { float y; int velocity; } velocities[] {
        { 0.0f, 127 }, { 2.0f, 127 }, { 128.0f, 64 }, { 253.0f, 2 }, { 256.0f, 1 }, { 400.0f, 1 },
    };

    for (const auto& v : velocities)
        EXPECT_EQ (grid.getVelocityAt (v.y), v.velocity) << v.y;

    // Each rectangle is the zone's shown area less one pixel on every side. Keys 60..71 cover x
    // 390 to 510, which becomes 391 with width 118; velocities 64..96 cover y 64 to 130, which
    // becomes 65 with height 64. Keys outside 21..108 are cut off before that pixel is taken.
    const struct { Zone zone; juce::Rectangle<float> rect; } rects[] {
        { makeZone (60, 71), { 391.0f, 3.0f, 118.0f, 252.0f } },
        { makeZone (60, 60, 64, 96), { 391.0f, 65.0f, 8.0f, 64.0f } },
        { makeZone (0, 127), { 1.0f, 3.0f, 878.0f, 252.0f } },      // cut off at both sides
        { makeZone (10, 30), { 1.0f, 3.0f, 98.0f, 252.0f } },
        { makeZone (100, 120), { 791.0f, 3.0f, 88.0f, 252.0f } },
        { makeZone (0, 20), {} },                                   // no key shown
    };

    for (const auto& r : rects)
        EXPECT_EQ (grid.getZoneRectangle (r.zone), r.rect) << keysAndVelocities (r.zone);
}

TEST (ZoneGrid, HitAreaEdgesAndCursor)
{
    Fixture f;
    // The order matters: where the two overlap, the hit test has to find the zone with the higher
    // index, which is also the one painted last.
    f.grid.zones = { makeZone (40, 59, 1, 63), makeZone (50, 69, 32, 127) };     // overlapping

    // The zones' rectangles: [191, 389) x [131, 255) and [291, 489) x [3, 193).
    const struct { float x, y; int zone, mode; } cases[] {
        { 250.0f, 220.0f, 0, ZoneGrid::dragMove },
        { 350.0f, 150.0f, 1, ZoneGrid::dragMove },       // the overlap belongs to the later zone
        { 188.0f, 220.0f, 0, ZoneGrid::dragLowKey },     // inside the 4 px margin, near the left edge
        { 186.0f, 220.0f, -1, 0 },                       // outside the margin
        { 392.0f, 240.0f, 0, ZoneGrid::dragHighKey },
        { 250.0f, 136.0f, 0, ZoneGrid::dragHighVel },
        { 250.0f, 250.0f, 0, ZoneGrid::dragLowVel },
        { 296.0f, 5.0f, 1, ZoneGrid::dragLowKey },       // a corner counts as the side edge
        { 600.0f, 100.0f, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        EXPECT_EQ (f.grid.getZoneAt ({ c.x, c.y }), c.zone);

        // A miss has no zone to ask for a mode, and its index of -1 would reach outside the list.
        // The mode 0 in those rows is a filler that is never compared.
        if (c.zone >= 0)
        {
            EXPECT_EQ (f.grid.getDragModeAt (f.grid.zones[(size_t) c.zone], { c.x, c.y }), c.mode);
        }
    }

    // The later zone is drawn on top: the overlap has its yellow, not the first zone's pink.
    const auto overlap = test::snapshot (f.grid).getPixelAt (350, 160);
    EXPECT_GT (overlap.getGreen(), overlap.getBlue() + 20);

    EXPECT_TRUE (f.cursorAt (350.0f, 150.0f) == juce::MouseCursor::DraggingHandCursor);
    EXPECT_TRUE (f.cursorAt (292.0f, 150.0f) == juce::MouseCursor::LeftRightResizeCursor);   // the later zone's edge
    // Three pixels above the later zone's bottom edge at 193, so this is a velocity edge although
    // the first zone's inside lies under it.
    EXPECT_TRUE (f.cursorAt (350.0f, 190.0f) == juce::MouseCursor::UpDownResizeCursor);
    EXPECT_TRUE (f.cursorAt (600.0f, 100.0f) == juce::MouseCursor::NormalCursor);
}

// Each case presses, drags and releases once on a fresh grid. The press point alone decides
// whether the zone moves or which of its edges does.
TEST (ZoneGrid, DragEditsTable)
{
    struct Case
    {
        const char* what;
        Zone zone;
        juce::Point<float> from, to;
        const char* result;     // root lowKey-highKey lowVel-highVel
    };

    // Ten pixels are one key. In the first case 120 px would be twelve keys, but high key 120 has
    // room for only seven, so the root and both keys rise by seven and the width is kept. An edge
    // dragged past its opposite stops there, leaving one key or one velocity. Edges follow the
    // distance moved, not the key under the mouse: in the last case 20 px to the left takes low
    // key 36 to 34, though x 128 lies over key 33.
    const Case cases[] {
        { "a move stops at the keyboard's top", makeZone (100, 120, 1, 127, 110), { 800.0f, 128.0f }, { 920.0f, 128.0f },
          "117 107-127 1-127" },
        { "a move to the left", makeZone (60, 71, 1, 127, 64), { 450.0f, 100.0f }, { 350.0f, 20.0f }, "54 50-61 1-127" },
        { "a move keeps the velocities", makeZone (60, 71, 40, 80, 60), { 450.0f, 130.0f }, { 460.0f, 30.0f },
          "61 61-72 40-80" },
        { "the left edge past the right edge", makeZone (60, 71), { 392.0f, 128.0f }, { 700.0f, 128.0f }, "60 71-71 1-127" },
        { "the right edge in", makeZone (60, 71), { 508.0f, 128.0f }, { 458.0f, 128.0f }, "60 60-66 1-127" },
        { "the right edge out", makeZone (60, 71), { 508.0f, 128.0f }, { 558.0f, 128.0f }, "60 60-76 1-127" },
        { "the top edge below the bottom", makeZone (60, 71, 40, 80), { 450.0f, 97.0f }, { 450.0f, 250.0f }, "60 60-71 40-40" },
        { "the bottom edge down to 1", makeZone (60, 71, 40, 80), { 450.0f, 175.0f }, { 450.0f, 300.0f }, "60 60-71 1-80" },
        { "the bottom edge above the top", makeZone (60, 71, 40, 80), { 450.0f, 175.0f }, { 450.0f, 10.0f }, "60 60-71 80-80" },
        // A zone one key wide (8 px here) keeps a middle that moves it, and edges that resize it.
        { "a one-key zone moves from its middle", makeZone (36, 36, 1, 127, 36), { 155.0f, 128.0f }, { 275.0f, 128.0f },
          "48 48-48 1-127" },
        { "a one-key zone's left edge", makeZone (36, 36), { 151.5f, 128.0f }, { 121.5f, 128.0f }, "36 33-36 1-127" },
        { "a one-key zone's right edge", makeZone (36, 36), { 158.5f, 128.0f }, { 188.5f, 128.0f }, "36 36-39 1-127" },
        { "just outside a one-key zone is its edge", makeZone (36, 36), { 148.0f, 128.0f }, { 128.0f, 128.0f }, "36 34-36 1-127" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f;
        // The tested zone comes second, behind a neighbour that no drag touches. This shows that
        // the selection is the index of the zone hit and that the edit stays within that zone.
        f.grid.zones = { makeZone (21, 30), c.zone };
        f.dragFromTo (c.from, c.to);
        EXPECT_EQ (f.grid.selected, 1);
        EXPECT_EQ (keysAndVelocities (f.grid.zones[1]), c.result);
        // One report for the whole gesture, although two drag events came before the release.
        EXPECT_EQ (f.changes, 1);
        EXPECT_EQ (f.grid.getDragMode(), ZoneGrid::dragNone);
        EXPECT_EQ (f.grid.zones[0], makeZone (21, 30));
    }
}

TEST (ZoneGrid, EveryDragEventStartsFromTheMouseDown)
{
    Fixture f;
    f.grid.zones = { makeZone (60, 71) };
    f.down (450.0f, 128.0f);
    EXPECT_EQ (f.selects, 1);

    for (float x : { 550.0f, 250.0f, 470.0f })
        f.drag (x, 128.0f);

    // The last event is 20 px right of the press, two keys, so 60..71 becomes 62..73. Adding up
    // the three offsets of +10, -20 and +2 keys would have given 52..63.
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "62 62-73 1-127");
    EXPECT_EQ (f.selects, 4);       // the mouse-down and every drag event
    EXPECT_EQ (f.changes, 0);       // not before the mouse is released
    f.up (470.0f, 128.0f);
    EXPECT_EQ (f.changes, 1);
}

TEST (ZoneGrid, AZoneOverTheWholeKeyboardCanBeResizedAndMoved)
{
    // The zone a single-file drop makes: keys 0..127, beyond the grid on both sides.
    Fixture f;
    f.grid.zones = { makeZone (0, 127, 1, 127, 60) };

    // The zone's low key 0 would lie at x -210, so the edge to grab is the shown one at x 1, and
    // 3.0 is within its margin.
    EXPECT_EQ (f.grid.getDragModeAt (f.grid.zones[0], { 3.0f, 128.0f }), ZoneGrid::dragLowKey);
    EXPECT_EQ (f.grid.getDragModeAt (f.grid.zones[0], { 877.0f, 128.0f }), ZoneGrid::dragHighKey);
    EXPECT_TRUE (f.cursorAt (3.0f, 128.0f) == juce::MouseCursor::LeftRightResizeCursor);

    // Pushing a cut-off edge further out leaves the zone as it is.
    f.dragFromTo ({ 3.0f, 128.0f }, { -40.0f, 128.0f });
    // The hidden part survives: the low key stays 0 and is not pulled in to 21, the first key
    // shown.
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "60 0-127 1-127");
    f.dragFromTo ({ 877.0f, 128.0f }, { 950.0f, 128.0f });
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "60 0-127 1-127");

    // Pulled in, an edge lands on the key under the mouse.
    f.dragFromTo ({ 3.0f, 128.0f }, { 305.0f, 128.0f });
    // The edge counts from the shown key 21: 302 px are thirty whole keys, which gives 51.
    // Counting from the hidden low key 0 would have given 30.
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "60 51-127 1-127");
    f.dragFromTo ({ 877.0f, 128.0f }, { 575.0f, 128.0f });
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "60 51-78 1-127");

    // Now shown whole, it moves.
    f.dragFromTo ({ 450.0f, 128.0f }, { 350.0f, 128.0f });
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "50 41-68 1-127");
    // Five gestures, five reports: the two that pushed a cut-off edge outwards count as well,
    // though they changed nothing.
    EXPECT_EQ (f.changes, 5);

    // A zone over the keys below the grid moves with its shown part.
    f.grid.zones = { makeZone (0, 50, 1, 127, 30) };
    f.dragFromTo ({ 200.0f, 128.0f }, { 300.0f, 128.0f });
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "40 10-60 1-127");
}

TEST (ZoneGrid, AZoneOverTheWholeKeyboardShowsItsName)
{
    // The two pictures differ only in the zone's file, so every differing pixel belongs to the
    // name.
    auto renderWith = [] (const char* file)
    {
        ZoneGrid grid;
        grid.setBounds (0, 0, gridWidth, gridHeight);
        grid.zones = { makeZone (0, 127, 1, 127, 60, file) };
        return test::snapshot (grid);
    };

    const auto named = renderWith ("/s/Piano C3.wav");
    const auto unnamed = renderWith ("");
    test::writeArtefact (named, "ZoneGridWholeKeyboard.png");
    // The area is the top-left corner of the shown part. A name placed from the zone's real left
    // edge, far outside the grid, would leave no ink here.
    EXPECT_GT (test::countDifferentPixels (named, unnamed, { 5, 5, 120, 30 }), 40);
}

TEST (ZoneGrid, ClicksSelectAndReportAnEdit)
{
    Fixture f;
    f.grid.zones = { makeZone (40, 59), makeZone (60, 71) };

    f.down (450.0f, 128.0f);
    f.up (450.0f, 128.0f);
    EXPECT_EQ (f.grid.selected, 1);
    EXPECT_EQ (f.selects, 1);
    EXPECT_EQ (f.changes, 1);       // every click on a zone reports, moved or not
    EXPECT_EQ (f.grid.zones[1], makeZone (60, 71));

    f.down (700.0f, 128.0f);        // an empty place clears the selection
    f.drag (750.0f, 128.0f);
    f.up (750.0f, 128.0f);
    EXPECT_EQ (f.grid.selected, -1);
    // The press on the empty place reports the cleared selection once. The drag after it has no
    // zone to work on and reports nothing.
    EXPECT_EQ (f.selects, 2);
    EXPECT_EQ (f.changes, 1);
}

TEST (ZoneGrid, Keys)
{
    Fixture f;
    auto& grid = f.grid;
    const juce::KeyPress del (juce::KeyPress::deleteKey), backspace (juce::KeyPress::backspaceKey);
    const juce::KeyPress left (juce::KeyPress::leftKey), right (juce::KeyPress::rightKey);

    EXPECT_FALSE (grid.keyPressed (right));     // no zones
    EXPECT_FALSE (grid.keyPressed (del));

    grid.zones = { makeZone (21, 30), makeZone (40, 50), makeZone (60, 70) };
    EXPECT_FALSE (grid.keyPressed (del));       // nothing selected: the key goes on to the parent
    EXPECT_EQ (f.selects, 0);

    // The index wraps over the three zones, with "none" counted as -1. Left from none is therefore
    // -2, which wraps to 1, the middle zone and not the last.
    const struct { int from; bool toRight; int to; } steps[] {
        { -1, true, 0 }, { -1, false, 1 }, { 0, false, 2 }, { 2, true, 0 }, { 1, true, 2 },
    };

    for (const auto& s : steps)
    {
        grid.selected = s.from;
        EXPECT_TRUE (grid.keyPressed (s.toRight ? right : left));
        EXPECT_EQ (grid.selected, s.to) << s.from << (s.toRight ? " right" : " left");
    }

    // One report for each key press. Setting selected directly, as the loop does before each
    // press, reports nothing.
    EXPECT_EQ (f.selects, 5);

    grid.selected = 1;
    // A modifier makes it a different key press: shift with delete must not remove the zone, and
    // the selection has to survive all three refused keys.
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (grid.selected, 1);

    EXPECT_TRUE (grid.keyPressed (backspace));
    EXPECT_EQ (grid.zones.size(), 2u);
    EXPECT_EQ (grid.zones[1], makeZone (60, 70));
    // Deleting leaves nothing selected, not the next zone. That is why selected is set again
    // before each of the deletions below.
    EXPECT_EQ (grid.selected, -1);
    EXPECT_EQ (f.changes, 1);

    grid.selected = 0;
    EXPECT_TRUE (grid.keyPressed (del));
    grid.selected = 0;
    EXPECT_TRUE (grid.keyPressed (del));
    EXPECT_TRUE (grid.zones.empty());
    EXPECT_EQ (f.changes, 3);

    grid.zones = { makeZone (21, 30) };
    // Here -2 has to wrap over a single zone: adding the count once would give -1, still no
    // selection, so a full modulo is needed.
    EXPECT_TRUE (grid.keyPressed (left));       // one zone: left from none selects it
    EXPECT_EQ (grid.selected, 0);
}

TEST (ZoneGrid, FileDragInterestAndHover)
{
    ZoneGrid grid;
    // One usable file is enough for the whole drag, and the extension's case does not matter. Only
    // the last extension counts: "/s/wav" has none and "a.wav.txt" is a text file.
    const struct { juce::StringArray files; bool interested; } cases[] {
        { { "/s/a.wav" }, true },
        { { "/s/a.txt", "/s/b.FLAC" }, true },
        { { "/s/a.aiff", "/s/b.aif", "/s/c.ogg" }, true },
        { { "/s/a.mp3", "/s/wav", "/s/a.wav.txt" }, false },
        { {}, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (grid.isInterestedInFileDrag (c.files), c.interested) << c.files.joinIntoString (" ");

    grid.fileDragEnter ({ "/s/a.wav" }, 10, 10);
    EXPECT_TRUE (grid.isDragHovering());
    grid.fileDragExit ({ "/s/a.wav" });
    EXPECT_FALSE (grid.isDragHovering());
    grid.fileDragEnter ({ "/s/a.wav" }, 10, 10);
    // A drop arrives without a fileDragExit, so it has to end the hover state itself, even when
    // none of its files is usable.
    grid.filesDropped ({ "/s/notes.txt" }, 10, 10);
    EXPECT_FALSE (grid.isDragHovering());
    EXPECT_TRUE (grid.zones.empty());
}

TEST (ZoneGrid, DropsMapFilesWithTheBandOfTheDropHeight)
{
    // The three audio files name the same note, C3 or key 60, so they share all keys and split the
    // velocities instead. The text file in between is skipped and takes no share.
    const juce::StringArray threeOfOneRoot { "/s/p1 C3.wav", "/s/notes.txt", "/s/p2 C3.wav", "/s/p3 C3.aif" };

    struct Case
    {
        const char* what;
        bool filledBefore;
        float y;
        std::vector<std::string> added;
    };

    // A drop at velocity 1..31 fills that band, one at 97..127 fills that one, and anything
    // between fills 1..127; the cases at 31, 32, 96 and 97 pin the borders. Each file gets a
    // third, rounded down, and the last takes the rest: 31 velocities split into 10, 10 and 11,
    // and 127 into 42, 42 and 43.
    const Case cases[] {
        { "into an empty grid, always the full band", false, 250.0f,
          { "60 0-127 1-42", "60 0-127 43-84", "60 0-127 85-127" } },
        { "low", true, yOfVelocity (20), { "60 0-127 1-10", "60 0-127 11-20", "60 0-127 21-31" } },
        { "high", true, yOfVelocity (110), { "60 0-127 97-106", "60 0-127 107-116", "60 0-127 117-127" } },
        { "middle", true, yOfVelocity (64), { "60 0-127 1-42", "60 0-127 43-84", "60 0-127 85-127" } },
        { "at velocity 32", true, yOfVelocity (32), { "60 0-127 1-42", "60 0-127 43-84", "60 0-127 85-127" } },
        { "at velocity 96", true, yOfVelocity (96), { "60 0-127 1-42", "60 0-127 43-84", "60 0-127 85-127" } },
        { "at velocity 97", true, yOfVelocity (97), { "60 0-127 97-106", "60 0-127 107-116", "60 0-127 117-127" } },
        { "at velocity 31", true, yOfVelocity (31), { "60 0-127 1-10", "60 0-127 11-20", "60 0-127 21-31" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f;

        if (c.filledBefore)
            f.grid.zones = { makeZone (21, 30) };

        const size_t before = f.grid.zones.size();
        // x 400 is over key 61, yet the expected roots are 60: a note in the file name wins over
        // the place of the drop.
        f.grid.filesDropped (threeOfOneRoot, 400, (int) c.y);

        std::vector<std::string> added;

        for (size_t i = before; i < f.grid.zones.size(); ++i)
            added.push_back (keysAndVelocities (f.grid.zones[i]));

        EXPECT_EQ (added, c.added);
        // The last zone added ends up selected, and the whole drop makes one report of each kind,
        // not one per file.
        EXPECT_EQ (f.grid.selected, (int) f.grid.zones.size() - 1);
        EXPECT_EQ (f.changes, 1);
        EXPECT_EQ (f.selects, 1);
    }
}

TEST (ZoneGrid, DroppedFilesWithoutNotesStartAtTheKeyUnderTheDrop)
{
    Fixture f;
    // x 155 is the middle of key 36's column. The files take the roots 36, 37 and 38 in the order
    // given; the outer two reach twelve keys further out, to 24 and to 50, and the middle one
    // keeps its single key.
    f.grid.filesDropped ({ "/s/Kick.wav", "/s/Snare.wav", "/s/Hat.wav" }, (int) xOfKey (36) + 5, 100);
    ASSERT_EQ (f.grid.zones.size(), 3u);
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "36 24-36 1-127");
    EXPECT_EQ (keysAndVelocities (f.grid.zones[1]), "37 37-37 1-127");
    EXPECT_EQ (keysAndVelocities (f.grid.zones[2]), "38 38-50 1-127");
    EXPECT_EQ (f.grid.zones[2].file, "/s/Hat.wav");

    // ADD SAMPLES takes the same path at a third of the width and half the height.
    f.grid.addFiles ({ "/s/Vox.wav" }, gridWidth / 3.0f, gridHeight / 2.0f);
    ASSERT_EQ (f.grid.zones.size(), 4u);
    EXPECT_EQ (keysAndVelocities (f.grid.zones[3]), "50 0-127 1-127");
    EXPECT_EQ (f.grid.selected, 3);
}

TEST (ZoneGrid, AOneKeyZoneOnThePagesGridMovesFromItsMiddle)
{
    // The SAMPLER page's 944 px grid: a key is 10.7 px, a one-key zone 8.7 px wide.
    Fixture f;
    f.grid.setBounds (0, 0, 944, 192);
    f.grid.zones = { makeZone (36, 36, 1, 127, 36, "/s/Kick.wav") };
    const auto r = f.grid.getZoneRectangle (f.grid.zones[0]);
    // Guards the point of the test: margins of four pixels at each edge would use up nearly all of
    // a zone this narrow, leaving almost nothing to move it by.
    ASSERT_LT (r.getWidth(), 9.0f);

    EXPECT_EQ (f.grid.getDragModeAt (f.grid.zones[0], r.getCentre()), ZoneGrid::dragMove);
    EXPECT_TRUE (f.cursorAt (r.getCentreX(), r.getCentreY()) == juce::MouseCursor::DraggingHandCursor);
    EXPECT_EQ (f.grid.getDragModeAt (f.grid.zones[0], { r.getX() + 1.0f, r.getCentreY() }), ZoneGrid::dragLowKey);
    EXPECT_EQ (f.grid.getDragModeAt (f.grid.zones[0], { r.getRight() - 1.0f, r.getCentreY() }), ZoneGrid::dragHighKey);

    // Five key widths, 53.6 px at this size, so the root and both keys go from 36 to 41.
    f.dragFromTo (r.getCentre(), r.getCentre().translated (944.0f / 88.0f * 5.0f, 0.0f));
    EXPECT_EQ (keysAndVelocities (f.grid.zones[0]), "41 41-41 1-127");
}

TEST (ZoneGrid, TheLastKeysNameStaysInsideTheGrid)
{
    // C7 (key 108) has the last column; its name goes left of its line, whole.
    for (const int width : { 944, gridWidth })
    {
        ZoneGrid grid;
        grid.setBounds (0, 0, width, gridHeight);
        const auto image = grid.getStaticLayer();
        // The left edge of key 108, which is 87 of the 88 columns in: x 933 for the wide grid and
        // 870 for the other.
        const int line = (int) ((float) width * 87.0f / 88.0f);
        const juce::Rectangle<int> nameRow (0, gridHeight - 16, width, 14);

        // Ink of the name: lavender grey text pixels right and left of the line.
        const auto textPixels = [&] (juce::Rectangle<int> area)
        {
            int n = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                        ++n;

            return n;
        };

        const int rightOfLine = textPixels (nameRow.withLeft (line + 2));
        const int leftOfLine = textPixels (nameRow.withLeft (line - 34).withRight (line - 1));
        // C6 is key 96, 75 columns in. Its name goes right of its line and has as many characters
        // as C7's, so its ink is a yardstick that holds for whatever font is in use.
        const int c6 = (int) ((float) width * 75.0f / 88.0f);
        const int c6Name = textPixels (nameRow.withLeft (c6 + 2).withRight (c6 + 34));

        EXPECT_EQ (rightOfLine, 0) << width;
        EXPECT_GT (leftOfLine, c6Name / 2) << width << ": the whole name, about as much ink as C6's";
    }
}

TEST (ZoneGrid, AReleaseMarkStaysReadableOnEveryZoneColour)
{
    ZoneGrid grid;
    grid.setBounds (0, 0, gridWidth, gridHeight);

    for (int i = 0; i < 4; ++i)
    {
        // Four zones of sixteen keys with four free keys between them, starting at 21, 41, 61 and
        // 81, so no mark is painted over by a neighbour.
        auto z = makeZone (21 + 20 * i, 36 + 20 * i, 1, 127, 24 + 20 * i, "/s/Tail.wav");
        z.release = true;
        grid.zones.push_back (z);
    }

    // Checked with no selection and with each zone selected in turn, since selecting a zone
    // changes how it is painted.
    for (const int selected : { -1, 0, 1, 2, 3 })
    {
        grid.selected = selected;
        const auto image = test::snapshot (grid);

        if (selected == 0)
            test::writeArtefact (image, "ZoneGridReleaseMarks.png");

        for (size_t i = 0; i < grid.zones.size(); ++i)
        {
            SCOPED_TRACE ("zone " + juce::String ((int) i) + ", selected " + juce::String (selected));
            const auto r = grid.getZoneRectangle (grid.zones[i]).toNearestInt();
            // Stops three pixels short of the zone's right and bottom edges, which keeps the
            // outline out of the counts.
            const juce::Rectangle<int> mark (r.getRight() - 26, r.getBottom() - 16, 23, 13);
            int hotPink = 0, dark = 0;

            for (int y = mark.getY(); y < mark.getBottom(); ++y)
                for (int x = mark.getX(); x < mark.getRight(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    hotPink += (c.getRed() > 200 && c.getGreen() < 150 && c.getBlue() > 120) ? 1 : 0;
                    dark += c.getBrightness() < 0.35f ? 1 : 0;
                }

            // Hot pink letters on a dark ground, whatever the zone's colour.
            EXPECT_GT (hotPink, 10);
            EXPECT_GT (dark, 60);
        }
    }
}

//==============================================================================
TEST (ZoneGrid, TheStaticLayerIsPaintedOncePerSize)
{
    ZoneGrid grid;
    grid.setBounds (0, 0, gridWidth, gridHeight);
    // Copies of a juce::Image share their pixels. Holding this one also keeps the first layer
    // alive, so a layer painted later cannot turn up at the same address and pass as equal.
    const auto layer = grid.getStaticLayer();
    ASSERT_TRUE (layer.isValid());
    EXPECT_EQ (layer.getBounds(), juce::Rectangle<int> (0, 0, gridWidth, gridHeight));

    grid.zones = { makeZone (40, 60) };
    const auto first = test::snapshot (grid);
    grid.selected = 0;
    const auto second = test::snapshot (grid);
    EXPECT_TRUE (grid.getStaticLayer() == layer);      // the same pixels object: not painted again
    // Shows that the second snapshot really was painted anew, with the selection, while the layer
    // beneath stayed the same.
    EXPECT_GT (test::countDifferentPixels (first, second), 100);

    grid.setBounds (0, 0, 440, 200);
    EXPECT_FALSE (grid.getStaticLayer() == layer);
    EXPECT_EQ (grid.getStaticLayer().getBounds(), juce::Rectangle<int> (0, 0, 440, 200));

    // The cached layer paints what painting it directly would.
    const auto direct = test::render (440, 200, [&] (juce::Graphics& g) { g.drawImageAt (grid.getStaticLayer(), 0, 0); });
    // Without zones only the layer and the empty-grid text are left to paint, so the strip below
    // the text has to match the layer exactly.
    grid.zones.clear();
    const auto shown = test::render (440, 200, [&] (juce::Graphics& g) { grid.paintEntireComponent (g, false); });
    EXPECT_EQ (test::countDifferentPixels (direct, shown, { 0, 180, 440, 20 }), 0);   // below the empty-grid text
}

TEST (ZoneGrid, PaintsZonesNamesAndReleaseMarks)
{
    ZoneGrid grid;
    grid.setBounds (0, 0, gridWidth, gridHeight);

    auto kick = makeZone (24, 36, 1, 127, 36, "/s/Kick 036.wav");
    auto narrow = makeZone (37, 39, 1, 127, 37, "/s/Snare.wav");        // 28 px wide: no name
    auto tail = makeZone (45, 59, 1, 63, 48, "/s/Piano C2 release.wav");
    tail.release = true;
    auto soft = makeZone (60, 84, 1, 63, 72, "/s/Piano C4 soft.wav");
    auto loud = makeZone (60, 84, 64, 127, 72, "/s/Piano C4 loud with a long name.wav");
    auto pad = makeZone (85, 127, 32, 96, 96, "/s/Pad C5.flac");
    // The grid gets copies: later changes to grid.zones leave these locals alone, and they still
    // serve to look up rectangles.
    grid.zones = { kick, narrow, tail, soft, loud, pad };
    grid.selected = 4;

    const auto image = test::snapshot (grid);
    test::writeArtefact (image, "ZoneGrid.png");

    // A release zone's mark in its bottom-right corner, hot pink on periwinkle.
    const auto rel = grid.getZoneRectangle (tail).toNearestInt();
    int pinkPixels = 0;

    for (int y = rel.getBottom() - 16; y < rel.getBottom(); ++y)
        for (int x = rel.getRight() - 30; x < rel.getRight(); ++x)
            if (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 160)
                ++pinkPixels;

    EXPECT_GT (pinkPixels, 10);

    // A zone 40 px wide or less shows no name.
    grid.zones[1].file = "";
    EXPECT_EQ (test::countDifferentPixels (image, test::snapshot (grid)), 0);
    // The kick zone is 128 px wide and does show a name, so the same change that made no
    // difference on the narrow zone must be visible here.
    grid.zones[0].file = "";
    EXPECT_GT (test::countDifferentPixels (image, test::snapshot (grid)), 40);

    // The selected zone's yellow outline.
    const auto sel = grid.getZoneRectangle (loud);
    // The middle of the top edge, y 3, where the outline of the loud zone runs.
    const auto outline = image.getPixelAt ((int) sel.getCentreX(), (int) sel.getY());
    EXPECT_GT (outline.getRed(), 200);
    EXPECT_GT (outline.getGreen(), 180);
    EXPECT_LT (outline.getBlue(), 180);

    // The empty grid's invitation and the drop highlight.
    ZoneGrid empty;
    empty.setBounds (0, 0, gridWidth, gridHeight);
    const auto invitation = test::snapshot (empty);
    test::writeArtefact (invitation, "ZoneGridEmpty.png");
    // The layer alone is the reference, so the differing pixels are those of the invitation text.
    EXPECT_GT (test::countDifferentPixels (invitation, test::render (gridWidth, gridHeight, [&] (juce::Graphics& g)
                                                                       { g.drawImageAt (empty.getStaticLayer(), 0, 0); })),
               500);

    empty.fileDragEnter ({ "/s/a.wav" }, 0, 0);
    const auto hovered = test::snapshot (empty);
    // Taken near the top and compared with the same point before the hover, so the rise in red
    // comes from the highlight alone.
    EXPECT_GT (hovered.getPixelAt (gridWidth / 2, 10).getRed(), invitation.getPixelAt (gridWidth / 2, 10).getRed() + 20);
}

} // namespace
} // namespace skerrow::ui
