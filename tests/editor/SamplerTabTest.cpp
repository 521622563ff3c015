/*
 * Drives a SAMPLER page against a real Processor and checks both directions of the exchange
 * between them. Zones go in through setZones, are decoded by map jobs, and reach the page's grid
 * as a message, so a test calls settle before it reads what an installed map changed. A click on
 * the grid selects a zone for the inspector and the wave view; edits there go straight into the
 * list that getZones returns. Mouse and key handlers are mostly called directly, and a window is
 * opened just where a test needs a peer, a real key position or a dialog.
 */
#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/EditorTestSupport.h"
#include "editor/SamplerTab.h"
#include "editor/TovelLook.h"
#include "support/ProcessorHarness.h"
#include "support/Rendering.h"
#include "support/TestWavFiles.h"

namespace skerrow::ui
{
namespace
{

using namespace skerrow::test;

/** A SAMPLER page on a real Processor, with WAVs in a temporary folder. */
class SamplerTabTest  : public ::testing::Test
{
protected:
    // Gives each test a fresh folder and a laid-out page. The page takes its bounds here, before
    // any test reads a rectangle from the grid or the keyboard.
    void SetUp() override
    {
        // createTempFile only picks an unused name in the temporary directory; the folder exists
        // after the createDirectory call.
        folder = juce::File::createTempFile ("samplerpage");
        folder.createDirectory();
        page = std::make_unique<SamplerTab> (processor);
        page->setLookAndFeel (&getTovelLook());
        page->setBounds (0, 0, 1000, 650);
        page->setVisible (true);
    }

    // Undoes SetUp in reverse. It dereferences the page, so a test that destroys the page itself
    // must put another in its place before it ends.
    void TearDown() override
    {
        // The look is detached while the page still exists. After the page is gone the queue is
        // emptied, so messages it left behind run while the processor is alive, and the WAV folder
        // goes last.
        page->setLookAndFeel (nullptr);
        page.reset();
        runPendingMessages();
        folder.deleteRecursively();
    }

    /** A mono 48 kHz WAV: a decaying sine, so the wave view has a shape. */
    juce::String wav (const juce::String& name, int frames = 24000)
    {
        // Returns the full path, which is the form Zone::file takes. The check is an EXPECT
        // because an ASSERT needs a function that returns void.
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (writeFloatWav (f, 1, 48000.0, frames, [frames] (int, int i)
        {
            // t runs from 0 to just under 1, so the peak falls from 0.8 towards 0 over the whole
            // file. A step of 0.02 radians per frame is about 153 Hz at 48 kHz.
            const auto t = (float) i / (float) frames;
            return 0.8f * (1.0f - t) * std::sin ((float) i * 0.02f);
        }));
        return f.getFullPathName();
    }

    // Sets the file and the keys only; the other fields keep Zone's defaults. An end of 0 among
    // them stands for the full length of the sample.
    static Zone zoneFor (const juce::String& file, int lowKey, int highKey, int root)
    {
        Zone z;
        z.file = file;
        z.lowKey = lowKey;
        z.highKey = highKey;
        z.root = root;
        return z;
    }

    /** Waits for every map job and for the installed map's announcement. */
    bool settle()
    {
        // Gives up after five seconds and returns false, so callers assert on the result. A count
        // of 0 says the jobs are done, but the page learns of the new map by message, hence the
        // extra run of the queue.
        const bool done = runMessagesUntil ([this] { return processor.pendingMapJobs.load() == 0; }, 5000);
        runPendingMessages();
        return done;
    }

    /** Two decoded zones with odd values that the number boxes can only show rounded. */
    void loadTwoZones()
    {
        // This zone covers keys 0 to 59 with 24000 frames, the other keys 60 to 127 with 12000.
        // The key ranges don't overlap, so a click in the middle of either rectangle can mean just
        // that zone. The different lengths make a percentage computed from the wrong sample show
        // up.
        auto low = zoneFor (wav ("Low C2.wav"), 0, 59, 48);
        low.gain = -3.14159f;
        low.tune = 12.345f;
        low.pan = 0.3333f;
        low.start = 1234;
        low.end = 20001;
        low.loopStart = 4321;
        low.loopEnd = 17777;
        low.crossfade = 333;
        low.mode = zoneCrossfadeLoop;

        auto high = zoneFor (wav ("High C4.wav", 12000), 60, 127, 72);
        high.start = 2000;

        // Puts the low zone at index 0 and the high one at index 1, the order the tests rely on. A
        // failed ASSERT below ends this helper, not the test that called it.
        processor.setZones ({ low, high });
        ASSERT_TRUE (settle());
        ASSERT_EQ (page->grid.zones.size(), 2u);
    }

    // Builds a single click with no modifiers and no drag. The position is relative to the
    // component passed in, and the event goes directly to its handlers, so no window is needed.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, at, now, 1, false);
    }

    /** A click in the middle of a zone's rectangle on the grid. */
    void clickZone (int index)
    {
        // The index isn't checked, so the zone must exist. The centre is taken once, before the
        // press, so press and release share one point and don't count as a drag.
        const auto centre = page->grid.getZoneRectangle (page->grid.zones[(size_t) index]).getCentre();
        page->grid.mouseDown (mouseAt (page->grid, centre));
        page->grid.mouseUp (mouseAt (page->grid, centre));
    }

    // Members are destroyed in reverse order, so the page, which works on the processor, goes
    // before it even if TearDown didn't reset it.
    Processor processor;
    juce::File folder;
    std::unique_ptr<SamplerTab> page;
};

//==============================================================================
TEST_F (SamplerTabTest, LaysOutItsPanelsAndControls)
{
    EXPECT_EQ (page->grid.getBounds(), juce::Rectangle<int> (28, 46, 944, 192));
    EXPECT_EQ (page->keyboard.getBounds(), juce::Rectangle<int> (23, 244, 957, 48));
    EXPECT_EQ (page->waveView.getBounds(), juce::Rectangle<int> (28, 348, 572, 90));
    EXPECT_EQ (page->inspector.getBounds(), juce::Rectangle<int> (28, 446, 572, 150));
    // The four buttons stand edge to edge, 145 px each from x = 24: 24, 169, 314, 459, ending at
    // 604.
    EXPECT_EQ (page->addButton.getBounds(), juce::Rectangle<int> (24, 598, 145, 40));
    EXPECT_EQ (page->openButton.getBounds(), juce::Rectangle<int> (169, 598, 145, 40));
    EXPECT_EQ (page->exportButton.getBounds(), juce::Rectangle<int> (314, 598, 145, 40));
    EXPECT_EQ (page->clearButton.getBounds(), juce::Rectangle<int> (459, 598, 145, 40));
    EXPECT_EQ (page->knobs[0]->getBounds(), juce::Rectangle<int> (634, 344, 84, 110));
    EXPECT_EQ (page->knobs[7]->getBounds(), juce::Rectangle<int> (892, 456, 84, 110));
    EXPECT_EQ (page->combos[2]->getBounds(), juce::Rectangle<int> (860, 572, 112, 28));
    EXPECT_EQ (page->level->getBounds(), juce::Rectangle<int> (638, 602, 334, 34));

    // Inspector: five columns of (572 - 40) / 5 = 106 px, rows at 16, 62 and 108.
    EXPECT_EQ (page->inspector.getSlider (ZoneInspector::endField).getBounds(), juce::Rectangle<int> (464, 62, 106, 26));
    // With the 10 px gap a column starts every 116 px, so 348 is the fourth column (3 * 116) and
    // 464 the fifth (4 * 116).
    EXPECT_EQ (page->inspector.modeBox.getBounds(), juce::Rectangle<int> (348, 108, 106, 26));
    // Taller than the boxes in its row but centred on them: 104 + 17 and 108 + 13 are both 121.
    EXPECT_EQ (page->inspector.releaseButton.getBounds(), juce::Rectangle<int> (464, 104, 106, 34));

    // The order is the contract: knob i must be attached to parameter i of this list, so
    // rearranging the knobs means rearranging the list.
    const char* const ids[] { "smpAtk", "smpDec", "smpSus", "smpRel", "smpCut", "smpRes", "lfoRate", "lfoDepth" };

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (page->knobs[i]->getParameter(), processor.parameters.getParameter (ids[i])) << ids[i];

    for (auto* combo : page->combos)
        EXPECT_TRUE (combo->isAttached());

    // Keys 21 to 108 are the 88 keys the grid is divided into; a different range here would break
    // the alignment with the map.
    EXPECT_EQ (page->keyboard.getRangeStart(), 21);
    EXPECT_EQ (page->keyboard.getRangeEnd(), 108);
}

TEST_F (SamplerTabTest, AClickOnTheGridShowsThatZoneInTheInspectorAndTheWaveView)
{
    loadTwoZones();
    // Installing a map selects nothing by itself, so the inspector stays disabled until the click.
    EXPECT_FALSE (page->inspector.isEnabled());

    clickZone (1);

    ASSERT_EQ (page->grid.selected, 1);
    EXPECT_TRUE (page->inspector.isEnabled());
    EXPECT_TRUE (page->inspector.hasSample());
    // The inspector points into the grid's own vector rather than at a copy. Whatever replaces or
    // shrinks that vector must also give the inspector a new pointer or none.
    EXPECT_EQ (page->inspector.getZone(), &page->grid.zones[1]);
    EXPECT_EQ (page->inspector.getSlider (ZoneInspector::rootField).getValue(), 72.0);
    EXPECT_EQ (page->inspector.getSlider (ZoneInspector::lowKeyField).getValue(), 60.0);
    // Positions are stored in frames and shown as a percentage of the sample: 2000 of 12000 frames
    // is 16.67.
    EXPECT_NEAR (page->inspector.getSlider (ZoneInspector::startField).getValue(), 2000.0 * 100.0 / 12000.0, 0.01);
    EXPECT_EQ (page->inspector.getSlider (ZoneInspector::endField).getValue(), 100.0);   // end 0 is the full length

    // The wave view holds the decoded zone from the installed map, and its marks are in frames,
    // not per cent.
    ASSERT_NE (page->waveView.getLoadedZone(), nullptr);
    EXPECT_TRUE (page->waveView.getLoadedZone()->zone.file.endsWith ("High C4.wav"));
    EXPECT_EQ (page->waveView.getMarks().start, 2000);

    clickZone (0);
    EXPECT_EQ (page->inspector.getSlider (ZoneInspector::rootField).getValue(), 48.0);
    // Box ids are the mode plus one, because a JUCE combo box keeps id 0 for no selection.
    EXPECT_EQ (page->inspector.modeBox.getSelectedId(), zoneCrossfadeLoop + 1);
    // Crossfades are stored in frames and shown in milliseconds: 333 frames at 48 kHz is 6.94 ms.
    // The tolerance of 1 leaves room for the box's rounding.
    EXPECT_NEAR (page->inspector.getSlider (ZoneInspector::crossfadeField).getValue(), 333.0 * 1000.0 / 48000.0, 1.0);
}

// Guards against writing the rounded numbers on display back into the zone. Zone 0 has values such
// as a gain of -3.14159 and a start of 1234, so any field that made the round trip through its
// number box would stop comparing equal.
TEST_F (SamplerTabTest, AnEditChangesOnlyTheFieldTheUserEdited)
{
    loadTwoZones();
    clickZone (0);
    const auto before = page->grid.zones[0];

    // One user edit: the box to change, the value typed, and what that should do to an untouched
    // copy of the zone.
    struct Edit
    {
        int field;
        double value;
        std::function<void (Zone&)> expected;
    };

    // The expected frames come from zone 0's 24000 frames at 48 kHz: 25 % is 6000, 10 % is 2400,
    // and a 10 ms crossfade is 480. An end of 100 % is stored as 24000, not as the 0 that also
    // means full length.
    const Edit edits[]
    {
        { ZoneInspector::tuneField, -50.0, [] (Zone& z) { z.tune = -50.0f; } },
        { ZoneInspector::rootField, 50.0, [] (Zone& z) { z.root = 50; } },
        { ZoneInspector::highVelField, 100.0, [] (Zone& z) { z.highVel = 100; } },
        { ZoneInspector::startField, 25.0, [] (Zone& z) { z.start = 6000; } },
        { ZoneInspector::endField, 50.0, [] (Zone& z) { z.end = 12000; } },
        { ZoneInspector::endField, 100.0, [] (Zone& z) { z.end = 24000; } },      // the whole sample
        { ZoneInspector::loopStartField, 10.0, [] (Zone& z) { z.loopStart = 2400; } },
        { ZoneInspector::loopEndField, 75.0, [] (Zone& z) { z.loopEnd = 18000; } },
        { ZoneInspector::crossfadeField, 10.0, [] (Zone& z) { z.crossfade = 480; } },
        // A low key past the high key takes the high key with it.
        { ZoneInspector::lowKeyField, 70.0, [] (Zone& z) { z.lowKey = 70; z.highKey = 70; } },
    };

    for (const auto& edit : edits)
    {
        // Undoes the previous edit so that edits don't add up, then clicks again so the inspector
        // shows the restored values. The processor still has the old edit until the next one sends
        // the whole list.
        page->grid.zones[0] = before;
        clickZone (0);
        // The synchronous notification runs the page's handler inside this call, so the processor
        // can be read right after it without running messages.
        page->inspector.getSlider (edit.field).setValue (edit.value, juce::sendNotificationSync);

        auto expected = before;
        edit.expected (expected);
        const auto sent = processor.getZones();

        ASSERT_EQ (sent.size(), 2u);
        EXPECT_TRUE (sent[0] == expected) << page->inspector.getLabels()[edit.field];
        EXPECT_TRUE (sent[1] == page->grid.zones[1]);
    }

    page->grid.zones[0] = before;
    clickZone (0);
    page->inspector.modeBox.setSelectedId (zoneOneShot + 1, juce::sendNotificationSync);
    // From here the expected zone carries on: the release edit below is compared on top of the
    // changed mode.
    auto expected = before;
    expected.mode = zoneOneShot;
    EXPECT_TRUE (processor.getZones()[0] == expected);

    // triggerClick only posts the click, so the queue has to run before the processor shows the
    // result.
    page->inspector.releaseButton.triggerClick();
    runPendingMessages();
    expected.release = true;
    EXPECT_TRUE (processor.getZones()[0] == expected);
}

// Deleting the selected zone must blank the inspector as it was before the first selection,
// checked by value, by text and finally pixel by pixel against a picture taken at the start.
TEST_F (SamplerTabTest, ADeletedZoneLeavesTheInspectorBlank)
{
    loadTwoZones();
    const auto blank = snapshot (page->inspector);     // before any zone was picked

    clickZone (0);
    ASSERT_TRUE (page->inspector.isEnabled());
    EXPECT_FALSE (test::samePixels (snapshot (page->inspector), blank));

    // The key goes straight to the grid's handler, so keyboard focus plays no part. Deleting
    // leaves no zone selected although one remains.
    ASSERT_TRUE (page->grid.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_EQ (page->grid.zones.size(), 1u);
    EXPECT_FALSE (page->inspector.isEnabled());
    EXPECT_EQ (page->inspector.getZone(), nullptr);

    for (int field = 0; field < ZoneInspector::numFields; ++field)
    {
        // A slider always has some value, so blank is a matter of text: the conversion itself must
        // return an empty string while no zone is shown.
        auto& slider = page->inspector.getSlider (field);
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "") << page->inspector.getLabels()[field];
    }

    EXPECT_EQ (page->inspector.modeBox.getText(), "");
    EXPECT_FALSE (page->inspector.releaseButton.getToggleState());
    EXPECT_TRUE (test::samePixels (snapshot (page->inspector), blank)) << "the deleted zone's numbers still show";

    // Picking a zone again shows its numbers.
    clickZone (0);
    // The remaining zone has moved down to index 0, so the same click now picks High C4 with root
    // 72.
    auto& root = page->inspector.getSlider (ZoneInspector::rootField);
    EXPECT_EQ (root.getTextFromValue (root.getValue()), "72");
}

// Repeats the text fitting that a label does when it paints and compares the resulting glyphs with
// the item's full text, so a name that is cut short fails.
TEST_F (SamplerTabTest, ThePlayModeBoxShowsEveryModeWhole)
{
    auto& box = page->inspector.modeBox;
    juce::Label* label = nullptr;

    // A combo box draws its text through a child Label, which is reached here by type because it
    // has no public accessor.
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);

    // Relies on the ids running from 1 without gaps, so the item for an id is at index id - 1.
    for (int id = 1; id <= box.getNumItems(); ++id)
    {
        box.setSelectedId (id, juce::dontSendNotification);

        // What the label draws: its text fitted into its area as JUCE fits it.
        const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds()).toFloat();
        juce::GlyphArrangement glyphs;
        // One line is allowed. Text that is still too wide when squeezed to the label's minimum
        // scale loses its end to an ellipsis, and that changes the glyphs read back below.
        glyphs.addFittedText (label->getFont(), label->getText(), area.getX(), area.getY(), area.getWidth(),
                              area.getHeight(), label->getJustificationType(), 1, label->getMinimumHorizontalScale());

        juce::String shown;

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            shown << juce::String::charToString (glyphs.getGlyph (i).getCharacter());

        // Spaces are taken out of both sides because the layout may drop them; a missing letter or
        // an added ellipsis still fails.
        EXPECT_EQ (shown.removeCharacters (" "), box.getItemText (id - 1).removeCharacters (" "));
    }

    // The loop leaves the last item selected, and that is the state in this picture.
    test::writeArtefact (snapshot (page->inspector), "zone_inspector_crossfade_loop.png");
}

// Piano keys and map columns have different widths, so they can agree only octave by octave. Seven
// white keys must span twelve map columns, 12 * 944 / 88 = 128.7 px, or about 18.4 px each; the 52
// white keys then need about 956 px, which fits the keyboard's width of 957.
TEST_F (SamplerTabTest, ThePreviewKeyboardLinesUpWithTheMap)
{
    auto& keys = page->keyboard;
    const auto& grid = page->grid;
    EXPECT_EQ (keys.getLowestVisibleKey(), 21);

    // Every C of the keyboard starts on the map's line for that C.
    for (int c = 24; c <= 108; c += 12)
    {
        const float onKeyboard = (float) keys.getX() + keys.getKeyStartPosition (c);
        // For C at key 24 this is 28 + 3 / 88 * 944, about 60.2 px from the page's left edge.
        const float onMap = (float) grid.getX() + (float) (c - 21) / 88.0f * (float) grid.getWidth();
        EXPECT_NEAR (onKeyboard, onMap, 1.0f) << c;
    }

    // All the keys show, and no scroll arrow hides one.
    EXPECT_LE ((float) keys.getX() + keys.getKeyStartPosition (108) + keys.getKeyWidth(), (float) keys.getRight() + 0.5f);
    EXPECT_GE ((float) keys.getX() + keys.getKeyStartPosition (21), (float) keys.getX() - 0.5f);

    // The component's children are its scroll buttons, which appear when the keys don't all fit.
    for (auto* child : keys.getChildren())
        EXPECT_FALSE (child->isVisible());

    // Within the map's panel.
    EXPECT_GT (keys.getX(), 14 + 4);
    EXPECT_LT (keys.getRight(), 14 + 972 - 4);
}

// The grid must not jump while the user drags a zone: a map installed meanwhile
// reloads the list only after the mouse is released.
TEST_F (SamplerTabTest, AMapInstalledWhileTheMouseIsDownOnTheGridLeavesTheDragAlone)
{
    loadTwoZones();
    // Comes before the first window is opened, here and in the other tests that open one.
    tolerateXErrors();
    page->addToDesktop (0);
    auto* peer = page->getPeer();
    ASSERT_NE (peer, nullptr);

    // The page itself is the desktop window, so peer coordinates are page coordinates and adding
    // the grid's position is enough.
    const auto inPage = [this] (juce::Point<float> onGrid) { return onGrid + page->grid.getPosition().toFloat(); };
    // Events enter through the peer because the grid's isMouseButtonDown reads JUCE's real mouse
    // state, which a direct call to mouseDown wouldn't set.
    const auto send = [peer] (juce::Point<float> at, bool down)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::getMillisecondCounter());
    };

    // Press in the middle of the second zone (keys 60 to 127) and drag it three keys down.
    const auto from = page->grid.getZoneRectangle (page->grid.zones[1]).getCentre();
    // A key is 944 / 88 = 10.73 px wide, so this is a move of about 32 px to the left and the low
    // key goes from 60 to 57.
    const auto to = from.translated (-3.0f * (float) page->grid.getWidth() / 88.0f, 0.0f);
    // First a move without a button to bring the pointer over the zone, then the press, then the
    // drag with the button still down.
    send (inPage (from), false);
    send (inPage (from), true);
    send (inPage (to), true);
    ASSERT_TRUE (page->grid.isMouseButtonDown());
    ASSERT_EQ (page->grid.getDragMode(), ZoneGrid::dragMove);
    ASSERT_EQ (page->grid.zones[1].lowKey, 57);

    // Meanwhile another edit installs a map (the list the processor held before).
    const auto installed = processor.getZones();
    processor.setZones (installed);
    ASSERT_TRUE (settle());

    EXPECT_EQ (page->grid.zones[1].lowKey, 57) << "the grid jumped back in the middle of the drag";
    EXPECT_EQ (page->grid.selected, 1);

    // Released, the drag is handed over and the next installation shows it.
    send (inPage (to), false);
    ASSERT_TRUE (settle());
    ASSERT_EQ (processor.getZones().size(), 2u);
    EXPECT_EQ (processor.getZones()[1].lowKey, 57);
    EXPECT_EQ (page->grid.zones[1].lowKey, 57);

    page->removeFromDesktop();
}

// Without a decoded sample there is no length to turn a percentage into frames, so edits of
// positions must be ignored while other fields can still be changed.
TEST_F (SamplerTabTest, AZoneWhoseSampleIsNotDecodedKeepsItsPositions)
{
    auto missing = zoneFor (folder.getChildFile ("gone.wav").getFullPathName(), 0, 127, 60);
    missing.start = 500;
    missing.end = 900;
    missing.loopStart = 600;
    missing.loopEnd = 800;
    missing.crossfade = 50;
    processor.setZones ({ missing });
    // A file that can't be read still completes its job: the zone is installed with a null buffer.
    ASSERT_TRUE (settle());

    clickZone (0);
    EXPECT_TRUE (page->inspector.isEnabled());
    EXPECT_FALSE (page->inspector.hasSample());
    EXPECT_FALSE (page->inspector.getSlider (ZoneInspector::startField).isEnabled());
    ASSERT_NE (page->waveView.getLoadedZone(), nullptr);
    EXPECT_EQ (page->waveView.getLoadedZone()->buffer, nullptr);

    page->inspector.getSlider (ZoneInspector::gainField).setValue (-6.0, juce::sendNotificationSync);
    // The slider is disabled, but setValue still works from code. The handler has to drop this
    // change, or the stored start of 500 would be lost.
    page->inspector.getSlider (ZoneInspector::startField).setValue (50.0, juce::sendNotificationSync);

    auto expected = missing;
    expected.gain = -6.0f;
    ASSERT_EQ (processor.getZones().size(), 1u);
    EXPECT_TRUE (processor.getZones()[0] == expected);
}

// There is no settle here on purpose: the grid, the processor's list, the inspector and the wave
// view must be empty as soon as the click is handled, without waiting for a map job.
TEST_F (SamplerTabTest, ClearEmptiesTheMapAtOnce)
{
    loadTwoZones();
    clickZone (0);

    page->clearButton.triggerClick();
    runPendingMessages();

    EXPECT_TRUE (page->grid.zones.empty());
    EXPECT_EQ (page->grid.selected, -1);
    EXPECT_TRUE (processor.getZones().empty());
    EXPECT_FALSE (page->inspector.isEnabled());
    EXPECT_EQ (page->waveView.getLoadedZone(), nullptr);
}

// The new zones must be in the grid and in the processor's list before anything is decoded, with
// the last one added selected. The wave view can show it only after settle.
TEST_F (SamplerTabTest, AddedSamplesBecomeZonesAtAThirdOfTheGrid)
{
    page->addChosenSamples ({ wav ("one.wav"), wav ("two.wav") });

    ASSERT_EQ (page->grid.zones.size(), 2u);
    // A third of 944 px is 314.7 px; divided by 10.73 px a key that is 29.3, so the key is 21 + 29
    // = 50.
    EXPECT_EQ (page->grid.zones[0].root, 50);   // the key under a third of the 944 px grid
    EXPECT_EQ (page->grid.zones[0].lowVel, 1);
    EXPECT_EQ (page->grid.zones[0].highVel, 127);
    EXPECT_EQ (page->grid.selected, 1);
    EXPECT_EQ (processor.getZones().size(), 2u);

    // An empty choice, as from a cancelled file dialog, adds nothing.
    page->addChosenSamples ({});
    EXPECT_EQ (page->grid.zones.size(), 2u);

    ASSERT_TRUE (settle());
    EXPECT_EQ (page->grid.zones.size(), 2u);
    ASSERT_NE (page->waveView.getLoadedZone(), nullptr);
    EXPECT_TRUE (page->waveView.getLoadedZone()->zone.file.endsWith ("two.wav"));
}

// The selected index 1 doesn't exist in a list of one, so it is pulled back to 0. The inspector
// must follow to the new vector, since its old pointer went with the old zones.
TEST_F (SamplerTabTest, AnInstalledMapReloadsTheListAndKeepsTheSelectionInside)
{
    loadTwoZones();
    clickZone (1);

    processor.setZones ({ zoneFor (wav ("only.wav"), 0, 127, 60) });
    ASSERT_TRUE (settle());

    ASSERT_EQ (page->grid.zones.size(), 1u);
    EXPECT_EQ (page->grid.selected, 0);
    EXPECT_EQ (page->inspector.getZone(), &page->grid.zones[0]);
    ASSERT_NE (page->waveView.getLoadedZone(), nullptr);
    EXPECT_TRUE (page->waveView.getLoadedZone()->zone.file.endsWith ("only.wav"));
}

TEST_F (SamplerTabTest, ThePreviewKeyboardPlaysTheSampler)
{
    setPlain (processor, "source", 1.0f);
    setPlain (processor, "smpVol", 0.0f);
    processor.prepareToPlay (48000.0, 512);
    processor.setZones ({ zoneFor (wav ("tone.wav", 48000), 0, 127, 60) });
    ASSERT_TRUE (settle());

    // Runs one block of 512 frames with no MIDI of its own and returns the left channel's peak, so
    // notes can come only from the keyboard state.
    const auto block = [this]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, 512);
    };

    // The first block's output is not judged. The second must be exactly silent, so that what is
    // heard later comes from the key.
    block();
    EXPECT_EQ (block(), 0.0f);

    // The keyboard finds its keys only on a component with a window.
    tolerateXErrors();
    page->addToDesktop (0);
    auto& keys = page->keyboard;
    // Three pixels into the key for note 60, at nine tenths of the height: below the black keys,
    // so the press lands on the white key.
    const auto at = juce::Point<float> (keys.getKeyStartPosition (60) + 3.0f, (float) keys.getHeight() * 0.9f);
    keys.mouseDown (mouseAt (keys, at));

    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));
    float heard = 0.0f;

    // Four blocks are about 43 ms, time for the attack to rise; keeping the maximum means one
    // audible block is enough.
    for (int i = 0; i < 4; ++i)
        heard = juce::jmax (heard, block());

    EXPECT_GT (heard, 0.01f);

    keys.mouseUp (mouseAt (keys, at));
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 60));
    page->removeFromDesktop();
}

// The page keeps its last message in getStatus, while getShownStatus covers it with the loading
// text as long as map jobs are pending. The message must come back afterwards, not be overwritten.
TEST_F (SamplerTabTest, TheStatusLineReadsLoadingWhileMapsDecode)
{
    EXPECT_EQ (page->getShownStatus(), "");

    page->openChosenPack (folder);   // not a pack
    const auto failure = page->getStatus();
    EXPECT_FALSE (failure.isEmpty());

    // The counter is set by hand, which works because this test starts no map job. It has to
    // return to 0 before anything waits on it.
    processor.pendingMapJobs = 1;
    EXPECT_EQ (page->getShownStatus(), SamplerTab::loadingText);
    processor.pendingMapJobs = 0;
    EXPECT_EQ (page->getShownStatus(), failure);
}

// Counts how often the cached background is drawn. A new selection and a new status text must
// repaint over the cache; only the changed height makes it draw again.
TEST_F (SamplerTabTest, ThePanelCardsArePaintedOnceUntilTheSizeChanges)
{
    loadTwoZones();
    auto first = snapshot (*page);
    clickZone (0);
    page->openChosenPack (folder);
    snapshot (*page);
    EXPECT_EQ (page->getStaticLayer().getNumRenders(), 1);

    page->setBounds (0, 0, 1000, 660);
    snapshot (*page);
    EXPECT_EQ (page->getStaticLayer().getNumRenders(), 2);
    juce::ignoreUnused (first);
}

// Takes the whole trip: name dialog, export, clear, open. After reopening, the zones must point to
// files inside the pack, not to the WAVs they were exported from.
TEST_F (SamplerTabTest, ExportsAPackAndOpensItAgain)
{
    SKERROW_SKIP_WITHOUT_DISPLAY();
    loadTwoZones();
    const auto packs = folder.getChildFile ("Packs");
    ASSERT_TRUE (packs.createDirectory().wasOk());

    tolerateXErrors();
    page->askInstrumentName (packs);
    auto* nameWindow = page->getDialog();
    ASSERT_NE (nameWindow, nullptr);
    nameWindow->getTextEditor ("name")->setText ("Choir");
    // A result of 1 stands for the confirming button and 0 for cancel. The dialog's callback
    // arrives by message, so nothing has been exported until the queue runs.
    nameWindow->exitModalState (1);
    runPendingMessages();

    EXPECT_EQ (page->getStatus(), "Exported. It's in Packs");
    const auto pack = packs.getChildFile ("Choir.skerrow");
    ASSERT_TRUE (pack.getChildFile ("pack.json").existsAsFile());

    page->clearButton.triggerClick();
    ASSERT_TRUE (settle());
    EXPECT_TRUE (page->grid.zones.empty());

    page->openChosenPack (pack);
    // The status is set as soon as the pack is read; its samples are still to be decoded, hence
    // the settle that follows.
    EXPECT_EQ (page->getStatus(), "Opened Choir");
    ASSERT_TRUE (settle());

    ASSERT_EQ (page->grid.zones.size(), 2u);
    EXPECT_TRUE (juce::File (page->grid.zones[0].file).isAChildOf (pack));
    EXPECT_EQ (page->grid.zones[0].root, 48);
    EXPECT_EQ (page->grid.zones[1].root, 72);
}

// The first export finds no pack of that name and writes at once. Later ones must ask, and write
// only on a result of 1.
TEST_F (SamplerTabTest, AnExistingPackIsReplacedOnlyAfterTheUserAgrees)
{
    SKERROW_SKIP_WITHOUT_DISPLAY();
    tolerateXErrors();
    loadTwoZones();
    page->exportToFolder (folder, "Choir");
    ASSERT_EQ (page->getStatus(), "Exported. It's in " + folder.getFileName());

    const auto packJson = folder.getChildFile ("Choir.skerrow").getChildFile ("pack.json");
    const auto firstExport = packJson.loadFileAsString();
    // Removes a zone behind the grid's back, so onChange is called by hand to pass the shorter
    // list on. It also makes the next export differ from the first one.
    page->grid.zones.pop_back();
    page->grid.onChange();

    // Cancel leaves the old pack alone.
    page->exportToFolder (folder, "Choir");
    auto* question = page->getDialog();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Replace the pack?");
    question->exitModalState (0);
    runPendingMessages();
    EXPECT_EQ (packJson.loadFileAsString(), firstExport);

    page->exportToFolder (folder, "Choir");
    ASSERT_NE (page->getDialog(), nullptr);
    page->getDialog()->exitModalState (1);
    runPendingMessages();
    EXPECT_NE (packJson.loadFileAsString(), firstExport);
    EXPECT_EQ (page->getStatus(), "Exported. It's in " + folder.getFileName());
}

TEST_F (SamplerTabTest, PackFailuresShowTheirText)
{
    loadTwoZones();

    // A name of blanks counts as no name.
    page->exportToFolder (folder, "   ");
    EXPECT_EQ (page->getStatus(), "Give the instrument a name first.");

    page->openChosenPack (folder);
    EXPECT_EQ (page->getStatus(), "That folder isn't a Skerrow pack.");
    EXPECT_EQ (page->grid.zones.size(), 2u);

    // An empty choice does nothing.
    page->openChosenPack (juce::File());
    EXPECT_EQ (page->getStatus(), "That folder isn't a Skerrow pack.");
}

// The dialog outlives the page here. Its answer must find the page gone and do nothing: no crash
// and no pack folder.
TEST_F (SamplerTabTest, TheNameDialogAnswerIsSafeAfterThePageIsGone)
{
    SKERROW_SKIP_WITHOUT_DISPLAY();
    tolerateXErrors();
    page->askInstrumentName (folder);

    // The dialog deletes itself once it has been answered, so the test watches it through a
    // SafePointer instead of keeping a raw pointer.
    juce::Component::SafePointer<juce::AlertWindow> dialog (page->getDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), SamplerTab::defaultPackName);

    page->setLookAndFeel (nullptr);
    page.reset();

    ASSERT_NE (dialog.getComponent(), nullptr);
    dialog->exitModalState (1);
    runPendingMessages();
    EXPECT_EQ (dialog.getComponent(), nullptr);
    EXPECT_TRUE (folder.findChildFiles (juce::File::findDirectories, false).isEmpty());

    // TearDown dereferences the page, so a new one takes the place of the destroyed one.
    page = std::make_unique<SamplerTab> (processor);
}

TEST_F (SamplerTabTest, ScreenshotWithZonesLoaded)
{
    tolerateXErrors();
    loadTwoZones();

    auto third = zoneFor (wav ("Bell G5.wav", 36000), 80, 127, 91);
    third.lowVel = 64;
    third.release = true;
    auto zones = processor.getZones();
    // Ends the second zone at key 79 so the third, from key 80, sits beside it and not on top of
    // it.
    zones[1].highKey = 79;
    zones.push_back (third);
    processor.setZones (zones);
    ASSERT_TRUE (settle());

    clickZone (0);
    ASSERT_TRUE (settle());
    // Fails because the folder is no pack, which puts a message in the status line for the
    // picture.
    page->openChosenPack (folder);

    const auto image = snapshot (*page);
    const auto file = writeArtefact (image, "sampler_page.png");
    EXPECT_TRUE (file.existsAsFile());

    // The wave view shows the sample: ink well above the view's well colour.
    EXPECT_GT (inkIn (image, page->waveView.getBounds()), 0.0);
}

} // namespace
} // namespace skerrow::ui
