/*
 * Drives the control board page with mouse events, button clicks and MIDI blocks, and checks that
 * the items on screen, the processor's board tree and its controller bindings agree. The tree
 * counts y from 50 px below the page top, so an item shown at y 430 is stored as 380. Button
 * clicks and the rebuilds after a menu choice arrive through the message queue, so tests run
 * pending messages before looking. Controllers enter through the processor's audio block and reach
 * the page only at its next tick.
 */
#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/BoardTab.h"
#include "editor/Editor.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "editor/TovelLook.h"
#include "editor/Widgets.h"
#include "EditorTestSupport.h"
#include "support/FrameRecorder.h"
#include "support/ProcessorHarness.h"
#include "support/Rendering.h"

#include <set>

namespace skerrow::ui
{
namespace
{

// One expected item of the default board. The rectangle is in page coordinates, so its y already
// includes the 50 px that the tree leaves out. The colour is compared on knobs, through the fill
// colour of their slider.
struct DefaultItem
{
    const char* param;
    bool fader;
    juce::Rectangle<int> shown;
    juce::Colour colour;
};

// The order is the board's own and matters: tests address items by index (item 2 is "smpCut"), and
// the first eight rows are the ones tied to CC 21 to 28.
const DefaultItem defaults[] {
    { "glide",    false, { 40, 90, 110, 130 },   Palette::pink },
    { "snap",     false, { 170, 90, 110, 130 },  Palette::yellow },
    { "smpCut",   false, { 300, 90, 110, 130 },  Palette::periwinkle },
    { "smpRes",   false, { 430, 90, 110, 130 },  Palette::mint },
    { "rvbMix",   false, { 560, 90, 110, 130 },  Palette::pink },
    { "dlyMix",   false, { 690, 90, 110, 130 },  Palette::yellow },
    { "synthVol", true,  { 806, 80, 80, 220 },   Palette::periwinkle },
    { "smpVol",   true,  { 886, 80, 80, 220 },   Palette::mint },
    { "lfoDepth", false, { 40, 250, 110, 130 },  Palette::periwinkle },
    { "lfoRate",  false, { 170, 250, 110, 130 }, Palette::mint },
    { "smpAtk",   false, { 300, 250, 110, 130 }, Palette::pink },
    { "smpRel",   false, { 430, 250, 110, 130 }, Palette::yellow },
};

// Both positions are local to the component. The last argument tells JUCE whether the mouse was
// dragged, which is derived here from the two positions being different.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<int> at, juce::Point<int> downAt, bool right)
{
    const auto mods = right ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)
                            : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downAt.toFloat(), now, 1, at != downAt);
}

/** Presses on the item, drags it by delta and lets go, as the mouse would. */
void drag (BoardTab::Item& item, juce::Point<int> delta, bool right = false)
{
    // The grip is local to the item and lies inside even a 40 px control, the smallest size the
    // board shows. All three events carry it as the press position, so delta is the whole distance
    // dragged.
    const juce::Point<int> grip (20, 20);
    item.mouseDown (mouseEvent (item, grip, grip, right));
    item.mouseDrag (mouseEvent (item, grip + delta, grip, right));
    item.mouseUp (mouseEvent (item, grip + delta, grip, right));
}

/** Clicks a button as the mouse does: JUCE delivers the click one message later. */
void press (juce::Button& button)
{
    button.triggerClick();
    test::runPendingMessages();
}

// Press and release at the same point with no drag between. The handlers are called directly, so
// unlike a button press this needs no pending messages to be run.
void click (BoardTab::Item& item)
{
    const juce::Point<int> at (20, 20);
    item.mouseDown (mouseEvent (item, at, at, false));
    item.mouseUp (mouseEvent (item, at, at, false));
}

juce::String paramOf (const BoardTab::Item* item)
{
    return item->itemTree["param"].toString();
}

// Shows the page on its own, without an editor around it. The processor is declared before the
// page, so it is built first and destroyed last, and the page never outlives the processor it was
// given.
class BoardTabTest  : public ::testing::Test
{
protected:
    BoardTabTest()
    {
        // The page gets the place it has inside the editor, 74 px down. It must be made visible
        // explicitly, as JUCE components start hidden, and the test that hides it needs a real
        // change of visibility.
        page->setBounds (0, 74, 1000, 646);
        page->setVisible (true);
    }

    BoardTab::Item& item (int i)
    {
        auto* it = page->getItem (i);
        EXPECT_NE (it, nullptr) << i;
        return *it;
    }

    /** One block with a controller message, through the Processor's own block. */
    void sendController (int cc, int value)
    {
        // Preparing on each call lets a test send a controller at any point without setup of its
        // own.
        processor.prepareToPlay (48000.0, 128);
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
        processor.processBlock (buffer, midi);
    }

    // Builds a new list on each call, so a test that calls it again after a change sees the
    // current labels and not earlier ones.
    std::vector<juce::String> labels()
    {
        std::vector<juce::String> out;

        for (int i = 0; i < page->getNumItems(); ++i)
            out.push_back (page->getItem (i)->getLabel());

        return out;
    }

    Processor processor;
    std::unique_ptr<BoardTab> page = std::make_unique<BoardTab> (processor);
};

//==============================================================================
TEST_F (BoardTabTest, ShowsTheDefaultBoardUnderItsToolbar)
{
    // The buttons stand edge to edge: each x is the previous x plus the previous width, as in 14 +
    // 120 = 134 and 134 + 100 = 234. A change to one width therefore moves the buttons after it.
    const struct { juce::TextButton* button; const char* text; juce::Rectangle<int> bounds; juce::Colour colour; } buttons[] {
        { &page->arrangeButton,  "ARRANGE",    { 14, 6, 120, 40 },  Palette::yellow },
        { &page->addKnobButton,  "+ KNOB",     { 134, 6, 100, 40 }, Palette::pink },
        { &page->addFaderButton, "+ FADER",    { 234, 6, 100, 40 }, Palette::mint },
        { &page->resetButton,    "RESET",      { 334, 6, 90, 40 },  Palette::periwinkle },
        { &page->learnButton,    "MIDI LEARN", { 424, 6, 130, 40 }, Palette::pink },
        { &page->tieCcButton,    "CC 21-28",   { 554, 6, 110, 40 }, Palette::mint },
    };

    for (const auto& b : buttons)
    {
        EXPECT_EQ (b.button->getButtonText(), b.text);
        EXPECT_EQ (b.button->getBounds(), b.bounds) << b.text;
        EXPECT_EQ (b.button->findColour (juce::TextButton::buttonColourId), b.colour) << b.text;
    }

    EXPECT_TRUE (page->arrangeButton.getClickingTogglesState());
    EXPECT_TRUE (page->learnButton.getClickingTogglesState());
    EXPECT_EQ (page->learnButton.getTooltip(), "MIDI Learn: click a control, then move a knob or fader on your MIDI keyboard");
    EXPECT_EQ (page->getTickIntervalMs(), 100);
    // Here -1 means that no controller has arrived yet; 0 would be a valid controller number.
    EXPECT_EQ (page->getShownCc(), -1);

    ASSERT_EQ (page->getNumItems(), 12);

    for (int i = 0; i < 12; ++i)
    {
        const auto& d = defaults[i];
        auto& it = item (i);
        EXPECT_EQ (paramOf (&it), d.param);
        EXPECT_EQ (it.getBounds(), d.shown) << d.param;
        EXPECT_EQ (it.control->getBounds(), it.getLocalBounds());

        // The slider's title must carry the parameter's name, since it is the text that assistive
        // technology reads out.
        const auto name = processor.parameters.getParameter (d.param)->getName (20);

        if (d.fader)
        {
            auto* fader = dynamic_cast<Fader*> (it.control.get());
            ASSERT_NE (fader, nullptr) << d.param;
            EXPECT_TRUE (fader->isVertical());
            EXPECT_EQ (fader->slider.getTitle(), name);
        }
        else
        {
            auto* knob = dynamic_cast<Knob*> (it.control.get());
            ASSERT_NE (knob, nullptr) << d.param;
            EXPECT_EQ (knob->slider.findColour (juce::Slider::rotarySliderFillColourId), d.colour) << d.param;
            EXPECT_EQ (knob->slider.getTitle(), name);
        }
    }

    // CC 21..28 are tied to the first eight from the start.
    EXPECT_EQ (labels()[0], "CC 21");
    EXPECT_EQ (labels()[7], "CC 28");
    EXPECT_EQ (labels()[8], "");
}

TEST_F (BoardTabTest, AddingAControlAppendsItAndStartsArranging)
{
    // Learning is switched on first so that the test can see adding a control switch it off again,
    // as arranging and learning exclude each other.
    press (page->learnButton);
    ASSERT_TRUE (page->learnButton.getToggleState());

    press (page->addKnobButton);
    ASSERT_EQ (page->getNumItems(), 13);
    auto& knob = item (12);
    // "glide" is already on the board as item 0, so one parameter may have several controls.
    EXPECT_EQ (paramOf (&knob), "glide");
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (40, 430, 110, 130));
    EXPECT_NE (dynamic_cast<Knob*> (knob.control.get()), nullptr);
    EXPECT_EQ (knob.itemTree["colour"].toString(), "ffffa6c9");
    EXPECT_EQ ((int) knob.itemTree["y"], 380);
    EXPECT_TRUE (page->arrangeButton.getToggleState());
    EXPECT_FALSE (page->learnButton.getToggleState());

    press (page->addFaderButton);
    ASSERT_EQ (page->getNumItems(), 14);
    auto& fader = item (13);
    EXPECT_EQ (paramOf (&fader), "synthVol");
    // The new knob covers x 40 to 150, so the fader at 160 stands one 10 px grid step clear of it.
    EXPECT_EQ (fader.getBounds(), juce::Rectangle<int> (160, 430, 60, 200)) << "beside the new knob, not on it";
    EXPECT_EQ (fader.itemTree["type"].toString(), "fader");
    EXPECT_EQ (fader.itemTree["colour"].toString(), "ffffe58a");
    EXPECT_EQ (processor.getBoard().getNumChildren(), 14);
}

TEST_F (BoardTabTest, EachAddedControlFindsAPlaceOfItsOwn)
{
    // Compares one item with each of the others. Rectangles that only share an edge do not count
    // as intersecting.
    const auto overlapsAnother = [this] (int index)
    {
        for (int i = 0; i < page->getNumItems(); ++i)
            if (i != index && item (i).getBounds().intersects (item (index).getBounds()))
                return true;

        return false;
    };

    // Knobs and faders alternate because their sizes differ (110 by 130 and 60 by 200), so the
    // search for a free place has to cope with a mixed row.
    for (int added = 0; added < 6; ++added)
    {
        press (added % 2 == 0 ? page->addKnobButton : page->addFaderButton);
        const int index = page->getNumItems() - 1;
        auto& control = item (index);

        EXPECT_FALSE (overlapsAnother (index)) << added << " at " << control.getBounds().toString();
        EXPECT_EQ (control.getX() % 10, 0);
        EXPECT_EQ (control.getY() % 10, 0);
        EXPECT_EQ ((int) control.itemTree["x"], control.getX());
        EXPECT_EQ ((int) control.itemTree["y"], control.getY() - 50);
        // The panel spans x 16 to 984 and y 56 to 636 of the 1000 by 646 page. Its edges are not
        // multiples of 10, while added controls must stand on the grid as well as inside the
        // panel.
        EXPECT_TRUE (juce::Rectangle<int> (16, 56, 968, 580).contains (control.getBounds()));
    }

    // The first knob stands where it always did; the next ones along its row.
    EXPECT_EQ (item (12).getPosition(), juce::Point<int> (40, 430));
    EXPECT_EQ (item (13).getPosition(), juce::Point<int> (160, 430));

    // A board with no free place left still never stacks a new control exactly on the last.
    for (int i = 0; i < 60; ++i)
        page->addItem ("knob", "glide");

    // With 78 items the panel must be full: its 968 by 580 px hold the area of no more than 39
    // knobs of 110 by 130. The last ten are checked, as they were surely added after the free
    // places ran out.
    std::set<std::pair<int, int>> positions;
    const int count = page->getNumItems();

    for (int i = count - 10; i < count; ++i)
        positions.insert ({ item (i).getX(), item (i).getY() });

    EXPECT_GT (positions.size(), 1u);
    EXPECT_NE (item (count - 1).getPosition(), item (count - 2).getPosition());
}

// Opens the real popup menu, which needs the page on the desktop. The look is set on the page
// alone, so finding it on the menu shows that the menu took it from there and not from JUCE's
// default.
TEST_F (BoardTabTest, TheItemMenuHasTheEditorsLook)
{
    test::tolerateXErrors();
    page->setLookAndFeel (&getTovelLook());
    page->addToDesktop (0);
    press (page->arrangeButton);

    // A popup menu opens as a window of its own, so it has to be looked for among the desktop's
    // components and not among the page's children.
    const auto menusOnDesktop = []
    {
        juce::Array<juce::Component*> menus;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu")
                menus.add (c);

        return menus;
    };

    // No menu may be open beforehand, otherwise the count of one below could be met by some other
    // menu.
    ASSERT_TRUE (menusOnDesktop().isEmpty());
    page->showItemMenu (item (0));
    test::runPendingMessages();

    const auto menus = menusOnDesktop();
    ASSERT_EQ (menus.size(), 1);
    EXPECT_EQ (&menus[0]->getLookAndFeel(), &getTovelLook());
    EXPECT_EQ (menus[0]->findColour (juce::PopupMenu::backgroundColourId), getTovelLook().findColour (juce::PopupMenu::backgroundColourId));

    const auto image = menus[0]->createComponentSnapshot (menus[0]->getLocalBounds());
    test::writeArtefact (image, "board_item_menu.png");

    // The menu is dismissed and its messages are run while the page is still on the desktop with
    // its look set. Only then are both taken away.
    juce::PopupMenu::dismissAllActiveMenus();
    test::runPendingMessages();
    page->removeFromDesktop();
    page->setLookAndFeel (nullptr);
}

// Compares what partial repaints leave on screen with a complete fresh painting of the same
// editor. A pixel that differs was changed by the drag but not asked to be repainted.
TEST (BoardTabFocusRing, ArrangeDragsLeaveNoTrailOfTheFocusRing)
{
    test::tolerateXErrors();
    Processor processor;
    Editor editor (processor);
    // With the timer stopped, the editor's periodic ticks add no repaints of their own that could
    // cover up a trail.
    editor.stopTimer();
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.setTab (3);

    auto& board = dynamic_cast<BoardTab&> (editor.getPage (3));
    board.arrangeButton.triggerClick();
    test::runPendingMessages();
    ASSERT_TRUE (board.arrangeButton.getToggleState());

    // The knob under the item has the keyboard focus, as after tabbing onto it.
    auto& item = *board.getItem (9);
    auto* slider = &dynamic_cast<Knob&> (*item.control).slider;
    // The window system grants keyboard focus in its own time, so the request is repeated while
    // messages run until the slider really has it. Without focus there would be no ring and
    // nothing to test.
    ASSERT_TRUE (test::runMessagesUntil ([slider]
    {
        slider->grabKeyboardFocus();
        return slider->hasKeyboardFocus (false);
    }));

    auto* recorder = new test::FrameRecorder (editor);
    editor.setCachedComponentImage (recorder);      // owned by the editor
    recorder->paintPending();

    // The ring's area must be taken before the drag, since afterwards the slider's bounds give
    // only the new place.
    const auto ringBefore = focusRingArea (editor.getLocalArea (slider, slider->getLocalBounds()));
    drag (item, { 200, 120 });
    // Makes sure that the item really moved; if it had stayed, the two images would match without
    // proving anything.
    ASSERT_NE (item.getPosition(), juce::Point<int> (170, 250));

    // Only what was asked to be repainted is painted again, as on screen.
    recorder->paintPending();
    // The copy has to come first: taking the recorder off the editor in the next line deletes it
    // together with its frame.
    const auto onScreen = recorder->frame.createCopy();
    editor.setCachedComponentImage (nullptr);
    const auto whole = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    test::writeArtefact (onScreen, "board_drag_on_screen.png");
    EXPECT_EQ (test::countDifferentPixels (onScreen, whole, ringBefore), 0) << "the ring's old place keeps a trail";
    // Elsewhere only the odd pixel where a cached layer meets the edge of a repainted area.
    EXPECT_LE (test::countDifferentPixels (onScreen, whole), 20);

    editor.removeFromDesktop();
}

// Dragging in ARRANGE snaps to the 10 px grid inside the panel; letting go stores
// the position, y counted from 50 px below the page top.
TEST_F (BoardTabTest, DraggingSnapsAndStoresThePosition)
{
    press (page->arrangeButton);

    // The target is rounded down to the grid and then limited to the panel, so a control at an
    // edge may stand off the grid. For example, 437 becomes 430, while 57 becomes 50 and is then
    // raised to 56. On the right the limit is 984 - 110 = 874.
    const struct { juce::Point<int> to; juce::Point<int> snapped; } cases[] {
        { { 7, 90 },    { 16, 90 } },
        { { 123, 90 },  { 120, 90 } },
        { { 950, 90 },  { 874, 90 } },      // a 110 px knob stops 16 px inside the right edge
        { { 300, 57 },  { 300, 56 } },
        { { 300, 999 }, { 300, 506 } },     // 636 - 130
        { { 455, 437 }, { 450, 430 } },
    };

    for (const auto& c : cases)
    {
        auto& glide = item (0);
        // The distance is taken from where the previous case left the knob, so the cases build on
        // each other and each still aims at its own target.
        drag (glide, c.to - glide.getPosition());

        EXPECT_EQ (glide.getPosition(), c.snapped) << c.to.toString();
        EXPECT_EQ ((int) glide.itemTree["x"], c.snapped.x);
        EXPECT_EQ ((int) glide.itemTree["y"], c.snapped.y - 50);
        EXPECT_EQ (glide.getWidth(), 110);
    }

    // The right button opens the menu instead of moving.
    auto& snap = item (1);
    const auto before = snap.getPosition();
    // An empty handler takes the place of the real menu, so none opens and waits for a choice
    // during the test.
    snap.onMenu = [] (BoardTab::Item&) {};
    drag (snap, { 200, 100 }, true);
    EXPECT_EQ (snap.getPosition(), before);

    // Play mode leaves the controls to themselves.
    press (page->arrangeButton);
    drag (item (2), { 200, 100 });
    EXPECT_EQ (item (2).getPosition(), juce::Point<int> (300, 90));
    EXPECT_EQ ((int) item (2).itemTree["x"], 300);
}

TEST_F (BoardTabTest, ModesAreExclusiveAndDecideWhoTakesClicks)
{
    // JUCE reports two flags, one for the control itself and one for its children. Both are needed
    // in play mode, since the slider that gets turned is a child. In the other two modes the
    // control lets clicks through to the item that holds it.
    const auto controlsTakeClicks = [this]
    {
        bool self = false, children = false;
        item (0).control->getInterceptsMouseClicks (self, children);
        return self && children;
    };

    EXPECT_TRUE (controlsTakeClicks());

    press (page->arrangeButton);
    EXPECT_FALSE (controlsTakeClicks());

    // MIDI LEARN on ends arranging.
    press (page->learnButton);
    EXPECT_FALSE (page->arrangeButton.getToggleState());
    EXPECT_FALSE (controlsTakeClicks());

    click (item (2));
    EXPECT_EQ (processor.getLearnTargetId(), "smpCut");

    // ARRANGE on ends learning, and the target with it.
    press (page->arrangeButton);
    EXPECT_FALSE (page->learnButton.getToggleState());
    // A target of -1 means that none is waiting, so the next controller changes no binding.
    EXPECT_EQ (processor.learnTarget.load(), -1);

    press (page->arrangeButton);
    EXPECT_TRUE (controlsTakeClicks());
}

// In MIDI LEARN a click makes the control the target; the next controller is bound
// to it, and the label shows the controller at the next tick.
TEST_F (BoardTabTest, LearningBindsTheNextController)
{
    press (page->learnButton);
    auto& cut = item (2);
    click (cut);

    EXPECT_EQ (processor.getLearnTargetId(), "smpCut");
    EXPECT_EQ (cut.getLabel(), "move a knob...");

    // The processor binds the controller inside its audio block. The page knows nothing of it
    // until the tick that follows, which is why the labels are read only after that.
    sendController (74, 100);
    page->tick();

    EXPECT_EQ (cut.getLabel(), "CC 74");
    EXPECT_EQ (processor.getCcForParameter ("smpCut"), 74);
    EXPECT_EQ (processor.learnTarget.load(), -1);
    // A controller value maps linearly onto the parameter's normalised range: 100 / 127 is about
    // 0.787.
    EXPECT_NEAR (processor.parameters.getParameter ("smpCut")->getValue(), 100.0f / 127.0f, 1.0e-4f);
    EXPECT_EQ (page->getShownCc(), 74);
    EXPECT_EQ (page->getShownCcValue(), 100);
    // The tick has taken up the change and cleared the flag. If it stayed set, later ticks would
    // go on relabelling the whole board.
    EXPECT_FALSE (processor.ccMapChanged.load());

    // Switching MIDI LEARN off stops a pending learn.
    click (item (3));
    EXPECT_EQ (processor.getLearnTargetId(), "smpRes");
    press (page->learnButton);
    EXPECT_EQ (processor.learnTarget.load(), -1);
}

TEST_F (BoardTabTest, TyingCc21To28GivesTheFirstEightControlsTheirNumbersAgain)
{
    // Learning first moves "smpCut" away from its default CC 23, so that the button has a binding
    // to restore.
    press (page->learnButton);
    click (item (2));
    sendController (74, 10);
    page->tick();
    ASSERT_EQ (labels()[2], "CC 74");

    press (page->tieCcButton);

    // Item i gets 21 + i for i below 8, so item 2 goes from "CC 74" back to "CC 23". The last four
    // controls have an empty label.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (labels()[(size_t) i], i < 8 ? "CC " + juce::String (21 + i) : juce::String()) << i;

    EXPECT_EQ (processor.getCcForParameter ("smpCut"), 23);
}

TEST_F (BoardTabTest, TheMenuListsTheFloatParametersAndAppliesAChoiceAfterItsCallback)
{
    juce::StringArray ids;
    // The call also fills ids with the parameter behind each entry. Entry IDs are the index plus
    // one, because a popup menu returns 0 when it is dismissed.
    const auto menu = page->makeItemMenu (item (1).itemTree, ids);

    ASSERT_EQ (ids.size(), processor.learnable.size());
    EXPECT_EQ (ids[0], processor.learnable[0]->getParameterID());

    juce::StringArray top;
    int ticked = 0, controls = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& entry = it.getItem();
        top.add (entry.text);

        if (entry.subMenu != nullptr && entry.text == "Controls...")
        {
            for (juce::PopupMenu::MenuItemIterator sub (*entry.subMenu); sub.next();)
            {
                ++controls;
                ticked += sub.getItem().isTicked ? 1 : 0;

                if (sub.getItem().isTicked)
                {
                    EXPECT_EQ (ids[sub.getItem().itemID - 1], "snap");
                }
            }
        }
    }

    EXPECT_EQ (top, juce::StringArray ({ "Controls...", "Colour", "Remove" }));
    EXPECT_EQ (controls, ids.size());
    EXPECT_EQ (ticked, 1);

    // A colour, then a parameter, then removal; each rebuilds one turn later.
    auto tree = item (1).itemTree;
    // Results up to the number of ids choose a parameter, 1003 is one of the colours and 2000
    // removes the control. The local tree shares its data with the item's tree, so the new colour
    // can be read from it at once, before the page rebuilds.
    page->applyMenuResult (1003, tree, ids);
    EXPECT_EQ (tree["colour"].toString(), "ff9ef0c9");
    test::runPendingMessages();
    EXPECT_EQ (dynamic_cast<Knob*> (item (1).control.get())->slider.findColour (juce::Slider::rotarySliderFillColourId), Palette::mint);

    const int glideIndex = ids.indexOf ("glide");
    page->applyMenuResult (glideIndex + 1, item (1).itemTree, ids);
    test::runPendingMessages();
    EXPECT_EQ (paramOf (page->getItem (1)), "glide");

    // Neither call is followed by running messages, so the counts below show both stages: the tree
    // loses one child at once, for the removal and not for the dismissal, while the page still has
    // twelve items.
    page->applyMenuResult (0, item (1).itemTree, ids);       // dismissed
    page->applyMenuResult (2000, item (1).itemTree, ids);
    EXPECT_EQ (processor.getBoard().getNumChildren(), 11);
    EXPECT_EQ (page->getNumItems(), 12);                      // the control goes after the callback
    test::runPendingMessages();
    EXPECT_EQ (page->getNumItems(), 11);
    // The items after the removed one move up, so "smpCut" goes from index 2 to 1.
    EXPECT_EQ (paramOf (page->getItem (1)), "smpCut");
}

TEST_F (BoardTabTest, StoredGeometryIsKeptInsideThePanelAndTheTreeKeepsIt)
{
    // This is a handle to the processor's own board and not a copy, so the edits below change what
    // the page will read.
    auto board = processor.getBoard();
    board.removeAllChildren (nullptr);

    const auto add = [&board] (const char* type, const char* param, std::initializer_list<std::pair<const char*, juce::var>> props)
    {
        juce::ValueTree t ("ITEM");
        t.setProperty ("type", type, nullptr);
        t.setProperty ("param", param, nullptr);
        t.setProperty ("colour", "ffa9b4ff", nullptr);

        for (auto& p : props)
            t.setProperty (p.first, p.second, nullptr);

        board.appendChild (t, nullptr);
    };

    // Each value is out of range in its own way: left of the panel, below it, wider than it and of
    // negative height. The page must bring position and size inside together, since a valid
    // position alone would not make a 5000 px control fit.
    add ("knob", "glide", { { "x", -500 }, { "y", 9999 }, { "w", 5000 }, { "h", -3 } });
    add ("fader", "smpVol", {});
    // The coordinates are strings at the two ends of the int range, where adding a width or the 50
    // px offset without care would overflow. They end at the nearest corner: x 984 - 110 = 874 and
    // y 56.
    add ("slider", "snap", { { "x", "2147483647" }, { "y", "-2147483648" }, { "w", 110 }, { "h", 130 } });
    add ("knob", "noSuchParameter", { { "x", 40 }, { "y", 40 }, { "w", 110 }, { "h", 130 } });
    add ("knob", "mode", { { "x", 40 }, { "y", 40 }, { "w", 110 }, { "h", 130 } });
    // A deep copy is needed here; a plain copy of the tree would share its data, and the
    // comparison at the end would hold whatever the rebuild did.
    const auto before = board.createCopy();

    page->rebuild();
    ASSERT_EQ (page->getNumItems(), 4);

    const juce::Rectangle<int> panel (16, 56, 968, 580);

    for (int i = 0; i < page->getNumItems(); ++i)
    {
        const auto b = item (i).getBounds();
        EXPECT_TRUE (panel.contains (b)) << i << ": " << b.toString();
        EXPECT_GE (b.getWidth(), 40) << i;
        EXPECT_GE (b.getHeight(), 40) << i;
    }

    // The unknown parameter's ITEM is not shown; anything but "fader" is a knob.
    EXPECT_EQ (paramOf (page->getItem (3)), "mode");
    EXPECT_NE (dynamic_cast<Knob*> (item (2).control.get()), nullptr);
    EXPECT_EQ (item (2).getBounds(), juce::Rectangle<int> (874, 56, 110, 130));
    // The limits apply to the shown bounds only. Rebuilding must not write them back, so that
    // merely showing a board does not alter the stored state.
    EXPECT_TRUE (board.isEquivalentTo (before));
}

//==============================================================================
// A state loaded while the page is shown replaces the board tree: the page
// rebuilds at its next tick, and until then its stale controls write nothing.
TEST_F (BoardTabTest, AStateLoadedWhileShownRebuildsThePage)
{
    Editor editor (processor);
    editor.setTab (3);
    auto& shown = dynamic_cast<BoardTab&> (editor.getPage (3));
    ASSERT_EQ (shown.getNumItems(), 12);

    // The state to load: two controls, one moved and resized.
    Processor other;
    // A second processor supplies the state, so it can be edited without touching the board that
    // is on show.
    auto otherBoard = other.getBoard();

    while (otherBoard.getNumChildren() > 2)
        otherBoard.removeChild (2, nullptr);

    otherBoard.getChild (1).setProperty ("x", 500, nullptr);
    otherBoard.getChild (1).setProperty ("y", 200, nullptr);
    otherBoard.getChild (1).setProperty ("w", 150, nullptr);
    otherBoard.getChild (1).setProperty ("h", 170, nullptr);
    juce::MemoryBlock state;
    other.getStateInformation (state);

    // The stale control has to be in ARRANGE, otherwise the drag below would do nothing anyway and
    // prove nothing.
    press (shown.arrangeButton);
    const int generation = processor.boardGeneration.load();
    // Holding this handle keeps the replaced tree readable after the load, so that a write into it
    // would be noticed.
    auto oldTree = shown.getItem (0)->itemTree;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_GT (processor.boardGeneration.load(), generation);

    // Before the tick: a drag and a menu choice on a stale control change no tree.
    auto* stale = shown.getItem (0);
    drag (*stale, { 100, 100 });
    EXPECT_EQ ((int) oldTree["x"], 40);
    juce::StringArray ids;
    shown.makeItemMenu (stale->itemTree, ids);
    shown.applyMenuResult (2000, stale->itemTree, ids);
    test::runPendingMessages();
    // Two is the number of controls in the loaded state; a removal that reached the new tree would
    // leave one.
    EXPECT_EQ (processor.getBoard().getNumChildren(), 2);
    EXPECT_EQ ((int) processor.getBoard().getChild (0)["x"], 40);

    shown.tick();
    ASSERT_EQ (shown.getNumItems(), 2);
    // The stored y of 200 is shown at 250.
    EXPECT_EQ (shown.getItem (1)->getBounds(), juce::Rectangle<int> (500, 250, 150, 170));
    // ValueTree equality asks whether both handles share the same node, so this shows that the
    // item is attached to the loaded tree and not to an equal copy.
    EXPECT_EQ (shown.getItem (0)->itemTree, processor.getBoard().getChild (0));

    // The rebuilt controls write into the loaded tree.
    drag (*shown.getItem (0), { 100, 0 });
    EXPECT_EQ ((int) processor.getBoard().getChild (0)["x"], 140);
}

TEST_F (BoardTabTest, ResetRestoresTheTwelveDefaults)
{
    processor.getBoard().removeAllChildren (nullptr);
    page->rebuild();
    ASSERT_EQ (page->getNumItems(), 0);

    const int generation = processor.boardGeneration.load();
    press (page->resetButton);
    EXPECT_EQ (page->getNumItems(), 12);
    EXPECT_GT (processor.boardGeneration.load(), generation);

    // The page's own reset needs no second rebuild at the tick.
    auto* first = page->getItem (0);
    page->tick();
    EXPECT_EQ (page->getItem (0), first);
}

// Covers three ways out while a target is waiting: hiding the page, changing the tab and
// destroying the editor. Each must clear the target, or a controller moved later would be bound
// with nothing on screen to show it.
TEST_F (BoardTabTest, LeavingThePageOrClosingTheEditorEndsLearning)
{
    press (page->learnButton);
    click (item (4));
    ASSERT_EQ (processor.getLearnTargetId(), "rvbMix");

    page->setVisible (false);
    EXPECT_EQ (processor.learnTarget.load(), -1);
    EXPECT_FALSE (page->learnButton.getToggleState());

    {
        Editor editor (processor);
        editor.setTab (3);
        auto& shown = dynamic_cast<BoardTab&> (editor.getPage (3));
        press (shown.learnButton);
        click (*shown.getItem (5));
        ASSERT_EQ (processor.getLearnTargetId(), "dlyMix");

        editor.setTab (0);
        EXPECT_EQ (processor.learnTarget.load(), -1);

        editor.setTab (3);
        // Learning is armed once more so that the end of this block, where the editor is
        // destroyed, has a target to clear.
        press (shown.learnButton);
        click (*shown.getItem (5));
        ASSERT_EQ (processor.getLearnTargetId(), "dlyMix");
    }

    EXPECT_EQ (processor.learnTarget.load(), -1);
}

TEST_F (BoardTabTest, TheMonitorFollowsTheLastController)
{
    // Takes a picture of just the strip in which the monitor text stands, so changes elsewhere on
    // the page cannot affect the comparison.
    const auto monitor = [this] { return page->createComponentSnapshot ({ 680, 26, 300, 20 }); };
    const auto none = monitor();

    processor.lastCc = 7;
    processor.lastCcValue = 64;
    page->tick();
    EXPECT_EQ (page->getShownCc(), 7);
    EXPECT_EQ (page->getShownCcValue(), 64);
    EXPECT_FALSE (test::samePixels (none, monitor()));
}

TEST_F (BoardTabTest, AKnobTurningRepaintsTheMonitorLineAndItsControlOnly)
{
    // The page as the top component, so that every repaint it asks for is recorded.
    page->setTopLeftPosition (0, 0);
    auto* recorder = new test::FrameRecorder (*page);
    page->setCachedComponentImage (recorder);   // owned by the page
    // The first full painting and any messages it leaves behind are cleared away, so that only
    // areas made dirty by later actions are recorded.
    recorder->paintPending();
    test::runPendingMessages();
    recorder->dirty.clear();

    // CC 21 moves the first control ("glide") through the default map.
    processor.resetCcMapFromBoard();
    page->tick();
    test::runPendingMessages();
    recorder->paintPending();

    // Each value differs from the one before, so both the knob and the monitor have something new
    // to show in each round.
    for (int value : { 10, 90, 40 })
    {
        sendController (21, value);
        test::runPendingMessages();   // the parameter's attachment moves the knob
        page->tick();

        // The test works both ways: the monitor must be repainted in full, and no dirty area may
        // reach outside the monitor and the first control.
        juce::RectangleList<int> allowed (BoardTab::monitorArea());
        allowed.add (item (0).getBounds());
        EXPECT_TRUE (recorder->dirty.containsRectangle (BoardTab::monitorArea())) << value;

        for (const auto& r : recorder->dirty)
            EXPECT_TRUE (allowed.containsRectangle (r)) << value << ": " << r.toString();

        recorder->paintPending();
    }

    // A new map relabels every control.
    processor.ccMapChanged = true;
    page->tick();
    EXPECT_TRUE (recorder->dirty.containsRectangle (item (5).getBounds()));
}

// The monitor changes at each tick, yet three snapshots cost a single rendering of the static
// layer. Switching to ARRANGE costs one more, shared by the two snapshots after it, which makes 2.
TEST_F (BoardTabTest, TheStaticLayerIsPaintedOncePerMode)
{
    for (int i = 0; i < 3; ++i)
    {
        processor.lastCc = i;
        page->tick();
        test::snapshot (*page);
    }

    EXPECT_EQ (page->getNumStaticRenders(), 1);

    press (page->arrangeButton);
    test::snapshot (*page);
    test::snapshot (*page);
    EXPECT_EQ (page->getNumStaticRenders(), 2);
}

//==============================================================================
TEST_F (BoardTabTest, Screenshots)
{
    Editor editor (processor);
    press (*editor.getTabButton (3));
    auto& shown = dynamic_cast<BoardTab&> (editor.getPage (3));

    press (shown.addKnobButton);      // a new knob, ARRANGE on
    auto arrange = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (test::writeArtefact (arrange, "board-arrange.png").existsAsFile());

    press (shown.learnButton);
    click (*shown.getItem (9));
    // The monitor values are set directly. A controller sent through the audio block would be
    // bound to the waiting target and end the learning, and the outline checked below would be
    // gone.
    processor.lastCc = 74;
    processor.lastCcValue = 12;
    shown.tick();
    auto learn = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (test::writeArtefact (learn, "board-learn.png").existsAsFile());

    // The learn target wears the 3 px yellow outline.
    const auto target = shown.getItem (9)->getBounds().translated (0, 74);
    // The point lies 2 px below the item's top, within the 3 px outline. High red together with
    // high green is what tells yellow from the page behind it.
    const auto edge = learn.getPixelAt (target.getX() + 40, target.getY() + 2);
    EXPECT_GT (edge.getRed(), 200) << edge.toDisplayString (true);
    EXPECT_GT (edge.getGreen(), 180) << edge.toDisplayString (true);
}

} // namespace
} // namespace skerrow::ui
