/*
 * Tests the editor's widgets against the parameters of a real Processor, in both directions. A
 * click, menu choice or slider move must reach the parameter, with gesture counters recording what
 * the host would see; a parameter change must move the widget without passing for a user edit.
 * Changes made on the test's own thread arrive at once, while button clicks and changes from
 * another thread wait in the message queue until runPendingMessages. Further tests cover layout,
 * painting, unknown parameter ids and destruction with updates still queued.
 */
#include <gtest/gtest.h>

#include "core/Parameters.h"
#include "core/Processor.h"
#include "editor/Widgets.h"
#include "engines/SoundBank.h"
#include "EditorTestSupport.h"
#include "support/Rendering.h"

#include <thread>

namespace skerrow::ui
{
namespace
{

// GoogleTest builds a new fixture for each test, so parameters start from their defaults, and
// tests such as the pill ones rely on that. Widgets are locals of the test body and are therefore
// destroyed before the processor they are attached to.
class WidgetsTest  : public ::testing::Test
{
protected:
    // The id must exist: getParameter returns null for an unknown one, and the result is
    // dereferenced here.
    juce::RangedAudioParameter& parameter (const char* id)    { return *processor.parameters.getParameter (id); }

    float plainValue (const char* id)
    {
        // getValue is normalised to 0..1; converting it back gives the units the tests use, such
        // as the option index 2 for "Notes".
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    /** Clicks a button the way a mouse click does (toggle first, then onClick). */
    static void click (juce::Button& b)
    {
        // triggerClick only posts a message, so the click has no effect until the queue is run.
        b.triggerClick();
        test::runPendingMessages();
    }

    static std::vector<bool> litPills (const Pills& pills)
    {
        std::vector<bool> lit;

        for (int i = 0; i < pills.getNumPills(); ++i)
            lit.push_back (pills.getPill (i)->getToggleState());

        return lit;
    }

    Processor processor;
    // Refers into processor, so it has to be declared after it.
    juce::AudioProcessorValueTreeState& state = processor.parameters;
};

//==============================================================================
TEST_F (WidgetsTest, ControlsAreLaidOutInsideTheirWidget)
{
    Knob shortKnob (state, "snap", "Snap", juce::Colours::pink);
    Knob tallKnob (state, "snap", "Snap", juce::Colours::pink);
    Knob tinyKnob (state, "snap", "Snap", juce::Colours::pink);
    Fader verticalFader (state, "synthVol", "Level", juce::Colours::pink, true);
    Fader horizontalFader (state, "synthVol", "Level", juce::Colours::pink, false);
    Fader flatFader (state, "synthVol", "Level", juce::Colours::pink, false);

    struct Case { juce::Component* widget; juce::Slider* slider; juce::Rectangle<int> size, expected; };

    // A knob reserves 32 pixels below its slider: 132 leaves 100, 40 leaves 8, and 20 is clamped
    // to 0 rather than going negative. A vertical fader reserves 34 (200 leaves 166). A horizontal
    // one reserves a strip of 16 on top, so at height 10 its slider still starts at 16 but has no
    // height.
    const Case cases[] {
        { &shortKnob,        &shortKnob.slider,        { 96, 40 },  { 0, 0, 96, 8 } },
        { &tallKnob,         &tallKnob.slider,         { 96, 132 }, { 0, 0, 96, 100 } },
        { &tinyKnob,         &tinyKnob.slider,         { 20, 20 },  { 0, 0, 20, 0 } },
        { &verticalFader,    &verticalFader.slider,    { 60, 200 }, { 0, 0, 60, 166 } },
        { &horizontalFader,  &horizontalFader.slider,  { 200, 50 }, { 0, 16, 200, 34 } },
        { &flatFader,        &flatFader.slider,        { 200, 10 }, { 0, 16, 200, 0 } },
    };

    for (const auto& c : cases)
    {
        c.widget->setSize (c.size.getWidth(), c.size.getHeight());
        EXPECT_EQ (c.slider->getBounds(), c.expected) << c.size.toString();
    }
}

TEST_F (WidgetsTest, PillsShareTheWidthLeavingTheRemainderEmpty)
{
    Pills three (state, "bend", { "Glide", "Snap", "Notes" }, juce::Colours::pink);
    three.setSize (100, 30);

    // 100 / 3 rounds down to 33, so the pills end at x = 99 and the last pixel column stays empty.
    // Equal widths matter more here than filling the row.
    EXPECT_EQ (three.getPill (0)->getBounds(), juce::Rectangle<int> (0, 0, 33, 30));
    EXPECT_EQ (three.getPill (1)->getBounds(), juce::Rectangle<int> (33, 0, 33, 30));
    EXPECT_EQ (three.getPill (2)->getBounds(), juce::Rectangle<int> (66, 0, 33, 30));

    Pills one (state, "mode", { "Melody" }, juce::Colours::pink);
    one.setSize (100, 30);
    EXPECT_EQ (one.getPill (0)->getBounds(), juce::Rectangle<int> (0, 0, 100, 30));
}

TEST_F (WidgetsTest, PillsAreTitledWithTheParameterNameAndOption)
{
    Pills pills (state, "bend", { "Glide", "Snap", "Notes" }, juce::Colours::pink);

    // The title names the parameter as well, while the button text holds the bare option. Without
    // the prefix, a title such as "Snap" would not say what it sets.
    EXPECT_EQ (pills.getPill (0)->getTitle(), parameter ("bend").getName (64) + ": Glide");
    EXPECT_EQ (pills.getPill (2)->getButtonText(), "Notes");
    EXPECT_TRUE (pills.getPill (0)->getClickingTogglesState());
}

TEST_F (WidgetsTest, PillClickSendsOneGestureAndLightsExactlyThatPill)
{
    Pills pills (state, "bend", { "Glide", "Snap", "Notes" }, juce::Colours::pink);
    ASSERT_EQ (litPills (pills), (std::vector<bool> { false, true, false }));   // default "Snap"

    // The counter is attached after the pills are built, so it sees only what the click causes.
    test::GestureCounter counter (parameter ("bend"));
    click (*pills.getPill (2));

    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.values, 1);
    EXPECT_FLOAT_EQ (plainValue ("bend"), 2.0f);
    EXPECT_EQ (litPills (pills), (std::vector<bool> { false, false, true }));
}

TEST_F (WidgetsTest, ClickOnTheSelectedPillSendsNothingAndItStaysLit)
{
    Pills pills (state, "bend", { "Glide", "Snap", "Notes" }, juce::Colours::pink);
    test::GestureCounter counter (parameter ("bend"));

    // Pills toggle when clicked, so a plain toggle would go dark on the first click and light up
    // again on the second. Checking after both clicks catches either state.
    for (int clicks = 1; clicks <= 2; ++clicks)
    {
        click (*pills.getPill (1));
        EXPECT_EQ (litPills (pills), (std::vector<bool> { false, true, false })) << clicks;
    }

    EXPECT_EQ (counter.begins, 0);
    EXPECT_EQ (counter.ends, 0);
    EXPECT_EQ (counter.values, 0);
}

TEST_F (WidgetsTest, AutomationMovesThePillSelection)
{
    Pills pills (state, "bend", { "Glide", "Snap", "Notes" }, juce::Colours::pink);
    std::vector<int> changes;
    pills.onChange = [&] (int index) { changes.push_back (index); };

    // From the message thread the row follows at once ...
    setParameterPlain (state, "bend", 0.0f);
    EXPECT_EQ (litPills (pills), (std::vector<bool> { true, false, false }));

    // ... from another thread once the message loop has run.
    std::thread ([this] { setParameterPlain (state, "bend", 2.0f); }).join();
    test::runPendingMessages();

    EXPECT_EQ (litPills (pills), (std::vector<bool> { false, false, true }));
    // onChange also fires for changes that come from the parameter, once for each of the two
    // moves.
    EXPECT_EQ (changes, (std::vector<int> { 0, 2 }));
}

TEST_F (WidgetsTest, SelectOutsideTheRowLeavesEveryPillOff)
{
    Pills pills (state, "mode", { "Melody", "Beatbox" }, juce::Colours::pink);

    // -1 lies below the row, 2 is the first index past its two pills and 7 is well beyond it.
    for (int index : { -1, 2, 7 })
    {
        pills.select (index);
        EXPECT_EQ (litPills (pills), (std::vector<bool> { false, false })) << index;
    }
}

//==============================================================================
TEST_F (WidgetsTest, ComboListsEveryValueOfIntAndChoiceParameters)
{
    // For an integer parameter, items is the highest value minus the lowest plus one, and
    // selectedIndex is plain minus the lowest. For "octave", -3 to 3 gives 7 items, and the value
    // 2 selects index 2 - (-3) = 5. For a choice parameter, plain is already the index.
    struct Case { const char* id; int items; const char* first; const char* last; float plain; int selectedIndex; };

    const Case cases[] {
        { "octave",   7,  "-3",     "3",              2.0f,   5 },
        { "cust1",    37, "-12",    "24",             0.0f,   12 },
        { "channel",  15, "1",      "15",             15.0f,  14 },
        { "ccVowel",  116, "0",     "115",            20.0f,  20 },
        { "response", 2,  "Steady", "Snappy",         1.0f,   1 },
        { "root",     12, "C",      "B",              9.0f,   9 },
        { "scale",    20, "Major",  "Bebop Dominant", 13.0f,  13 },
    };

    for (const auto& c : cases)
    {
        Combo combo (state, c.id, "title");
        ASSERT_EQ (combo.getNumItems(), c.items) << c.id;
        EXPECT_EQ (combo.getItemText (0), c.first) << c.id;
        EXPECT_EQ (combo.getItemText (c.items - 1), c.last) << c.id;

        for (int i = 0; i < c.items; ++i)
            EXPECT_EQ (combo.getItemId (i), i + 1) << c.id;

        setParameterPlain (state, c.id, c.plain);
        EXPECT_EQ (combo.getSelectedItemIndex(), c.selectedIndex) << c.id;
        EXPECT_EQ (combo.getTitle(), "title");
    }
}

TEST_F (WidgetsTest, ComboOnOtherParametersHasNoItems)
{
    // Parameters that are neither integer nor choice have no list of values to offer, and an id
    // that matches no parameter must end up the same way instead of crashing.
    for (const char* id : { "snap", "chordOn", "noSuchParameter" })
    {
        Combo combo (state, id, "title");
        EXPECT_EQ (combo.getNumItems(), 0) << id;
    }

    Combo unknown (state, "noSuchParameter", "title");
    EXPECT_FALSE (unknown.isAttached());
}

TEST_F (WidgetsTest, ComboChoiceIsOneGesture)
{
    Combo combo (state, "scale", "Scale");
    test::GestureCounter counter (parameter ("scale"));

    // The synchronous notification runs the listeners before the call returns, so the checks below
    // need no message run.
    combo.setSelectedItemIndex (6, juce::sendNotificationSync);

    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_FLOAT_EQ (plainValue ("scale"), 6.0f);
}

TEST_F (WidgetsTest, ProgramChangeMovesTheWidgetsWithoutAGesture)
{
    Combo chord (state, "chord", "Chord");
    Pills bend (state, "bend", { "Glide", "Snap", "Notes" }, juce::Colours::pink);
    SoundCombo sound (state, "synth", "Built-in sound");
    Toggle chordOn (state, "chordOn", "CHORDS", juce::Colours::pink);

    // The counters are in place before the program changes, so a gesture sent by any of the four
    // widgets while it follows its parameter would be counted.
    test::GestureCounter chordGestures (parameter ("chord")), bendGestures (parameter ("bend")),
                         synthGestures (parameter ("synth")), chordOnGestures (parameter ("chordOn"));

    processor.setCurrentProgram (5);   // "P6 Aurora Glow"
    const auto& row = programTable[5];

    EXPECT_EQ (chord.getSelectedItemIndex(), row.chord);
    EXPECT_EQ (litPills (bend), (std::vector<bool> { row.bend == 0, row.bend == 1, row.bend == 2 }));
    EXPECT_EQ (sound.getSelectedId(), row.synth + 1);
    EXPECT_EQ (chordOn.getToggleState(), row.chordOn);

    // Gestures stand for edits by the user. A widget that sent one while following a program
    // change would make the host take the change for a manual edit.
    for (auto* c : { &chordGestures, &bendGestures, &synthGestures, &chordOnGestures })
        EXPECT_EQ (c->begins + c->ends, 0);
}

TEST_F (WidgetsTest, SoundComboListsTheBankUnderCategoryHeadings)
{
    SoundCombo combo (state, "synth", "Built-in sound");
    const auto& bank = getSoundBank();

    // Headings are not counted as items. The 100 items include "Off" at index 0, which is why the
    // tooltip speaks of 99 sounds.
    ASSERT_EQ (combo.getNumItems(), 100);
    EXPECT_EQ (combo.getTooltip(), "Built-in sounds: 99");

    // Walk the menu: headings and items in order.
    std::vector<juce::String> entries;   // "#" prefix marks a heading
    int headings = 0;

    // The combo's own item access skips headings, so the order of headings and sounds can only be
    // checked on the menu itself. Entries that are no heading and have id 0, such as separators,
    // are left out.
    for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader)
        {
            ++headings;
            entries.push_back ("#" + item.text);
        }
        else if (item.itemID != 0)
        {
            entries.push_back (item.text);
        }
    }

    EXPECT_EQ (headings, 14);
    ASSERT_GE (entries.size(), (size_t) 3);
    // "Off" comes before the first heading and so belongs to no category; the first real sound,
    // bank[1], follows its category's heading.
    EXPECT_EQ (entries[0], "Off");
    EXPECT_EQ (entries[1], "#" + juce::String (bank[1].category));
    EXPECT_EQ (entries[2], juce::String (bank[1].name));

    // Headings must not shift the numbering: item i is bank entry i with id i + 1, which lets the
    // parameter value serve directly as the item index.
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ (combo.getItemText (i), juce::String (bank[(size_t) i].name));
        EXPECT_EQ (combo.getItemId (i), i + 1);
    }

    setParameterPlain (state, "synth", 42.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 42);
}

//==============================================================================
TEST_F (WidgetsTest, ToggleFollowsAndDrivesItsParameter)
{
    Toggle toggle (state, "resOn", "3-6-9", juce::Colours::yellow);
    ASSERT_TRUE (toggle.isAttached());
    EXPECT_FALSE (toggle.getToggleState());

    test::GestureCounter counter (parameter ("resOn"));
    click (toggle);

    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_FLOAT_EQ (plainValue ("resOn"), 1.0f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    // The other direction: the parameter changes and the button follows, with no message run
    // because the change is made on this thread.
    setParameterPlain (state, "resOn", 0.0f);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (WidgetsTest, UnknownIdsLeaveWidgetsUnattached)
{
    Toggle toggle (state, "noSuchParameter", "X", juce::Colours::yellow);
    Knob knob (state, "noSuchParameter", "Knob", juce::Colours::pink);
    Fader fader (state, "noSuchParameter", "Fader", juce::Colours::pink, false);
    Pills pills (state, "noSuchParameter", { "A", "B" }, juce::Colours::pink);
    SoundCombo sound (state, "noSuchParameter", "Sound");

    EXPECT_FALSE (toggle.isAttached());
    EXPECT_EQ (knob.getParameter(), nullptr);
    EXPECT_EQ (fader.getParameter(), nullptr);
    EXPECT_FALSE (sound.isAttached());

    click (toggle);   // still toggles, drives nothing
    EXPECT_TRUE (toggle.getToggleState());

    // Unlike the toggle, a pill shows the parameter's value and not its own click, so with no
    // parameter the clicked pill must not stay lit.
    click (*pills.getPill (1));
    EXPECT_EQ (litPills (pills), (std::vector<bool> { false, false }));

    // Painting without a parameter draws the label only: the Knob's value row under its
    // label and the right of the Fader's top strip stay empty, unlike those of bound widgets.
    Knob boundKnob (state, "snap", "Knob", juce::Colours::pink);
    Fader boundFader (state, "snap", "Fader", juce::Colours::pink, false);

    // Bound and unbound widgets get the same size, so one set of rectangles fits both images.
    for (auto* k : { &knob, &boundKnob })
        k->setSize (96, 132);

    for (auto* f : { &fader, &boundFader })
        f->setSize (200, 50);

    // At 96 x 132 the knob's slider takes the top 100 rows, followed by 16 for the label and 16
    // for the value. The fader's 16-pixel top strip is split into a left half for the label and a
    // right half for the value.
    const juce::Rectangle<int> knobLabel { 0, 100, 96, 16 }, knobValue { 0, 116, 96, 16 };
    const juce::Rectangle<int> faderLabel { 0, 0, 100, 16 }, faderValue { 100, 0, 100, 16 };

    const auto unboundKnobImage = test::snapshot (knob), boundKnobImage = test::snapshot (boundKnob);
    // Text must leave clearly more than a trace of ink, whereas an empty area must have exactly
    // none. The bound widgets prove that the rectangles really lie where a value is drawn.
    EXPECT_GT (test::inkIn (unboundKnobImage, knobLabel), 10.0);
    EXPECT_EQ (test::inkIn (unboundKnobImage, knobValue), 0.0);
    EXPECT_GT (test::inkIn (boundKnobImage, knobValue), 10.0);

    const auto unboundFaderImage = test::snapshot (fader), boundFaderImage = test::snapshot (boundFader);
    EXPECT_GT (test::inkIn (unboundFaderImage, faderLabel), 10.0);
    EXPECT_EQ (test::inkIn (unboundFaderImage, faderValue), 0.0);
    EXPECT_GT (test::inkIn (boundFaderImage, faderValue), 10.0);
}

TEST_F (WidgetsTest, KnobSliderIsBoundAndStyled)
{
    Knob knob (state, "glide", "Glide", juce::Colours::pink);

    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId), juce::Colours::pink);
    EXPECT_EQ (knob.slider.getTitle(), "Glide");
    EXPECT_TRUE (knob.slider.getWantsKeyboardFocus());

    setParameterPlain (state, "glide", 120.0f);
    EXPECT_NEAR (knob.slider.getValue(), 120.0, 1.0e-3);

    // Created after the parameter change above, so the single value it counts comes from setValue.
    test::GestureCounter counter (parameter ("glide"));
    knob.slider.setValue (200.0, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue ("glide"), 200.0f, 1.0e-3f);
    EXPECT_EQ (counter.values.load(), 1);

    // A drag by the user reaches the host as one complete gesture.
    knob.setSize (96, 132);
    knob.slider.setPopupDisplayEnabled (false, false, nullptr);   // no popup window in a test
    const juce::Point<float> start { 48.0f, 50.0f };
    // Builds a left-button event at a fixed x, so only y moves the knob. The press position stays
    // at start, and the last argument marks the event as dragged once y has left it.
    auto mouseAt = [&] (float y)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { start.x, y },
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &knob.slider, &knob.slider, now, start, now, 1, y != start.y);
    };

    // A separate counter keeps the drag apart from the setValue call above.
    test::GestureCounter drag (parameter ("glide"));
    knob.slider.mouseDown (mouseAt (start.y));
    // y falls from 50 to 30 to 10, which is an upward drag and raises the value above the 200 set
    // before.
    knob.slider.mouseDrag (mouseAt (30.0f));
    knob.slider.mouseDrag (mouseAt (10.0f));
    knob.slider.mouseUp (mouseAt (10.0f));

    EXPECT_EQ (drag.begins.load(), 1);
    EXPECT_EQ (drag.ends.load(), 1);
    // How many values are sent depends on how the drag is split into steps, so only the single
    // begin and end are exact.
    EXPECT_GE (drag.values.load(), 1);
    EXPECT_GT (plainValue ("glide"), 200.0f);
}

TEST_F (WidgetsTest, KnobDrawsTheCurrentValueText)
{
    Knob knob (state, "snap", "Snap", juce::Colours::pink);
    knob.setSize (96, 132);

    // Limited to the bottom 16 rows, where the value text is. The slider above also changes
    // between 10 and 90 and would make the images differ even if the text stood still.
    auto valueRow = [&knob] { return knob.createComponentSnapshot ({ 0, 116, 96, 16 }); };

    setParameterPlain (state, "snap", 10.0f);
    const auto before = valueRow();
    setParameterPlain (state, "snap", 90.0f);
    const auto after = valueRow();

    EXPECT_FALSE (test::samePixels (before, after));
}

TEST_F (WidgetsTest, DestroyedWidgetsGetNoCallbacks)
{
    int changes = 0;

    {
        // make_unique cannot deduce a type from a braced list, so the StringArray is spelled out.
        auto pills = std::make_unique<Pills> (state, "bend", juce::StringArray { "Glide", "Snap", "Notes" }, juce::Colours::pink);
        auto knob = std::make_unique<Knob> (state, "snap", "Snap", juce::Colours::pink);
        auto fader = std::make_unique<Fader> (state, "voice", "Voice", juce::Colours::pink, true);
        auto toggle = std::make_unique<Toggle> (state, "chordOn", "CHORDS", juce::Colours::pink);
        auto combo = std::make_unique<Combo> (state, "scale", "Scale");
        pills->onChange = [&changes] (int) { ++changes; };

        // Changes from another thread queue asynchronous updates in every attachment ...
        std::thread ([this]
        {
            setParameterPlain (state, "bend", 0.0f);
            setParameterPlain (state, "snap", 70.0f);
            setParameterPlain (state, "voice", 50.0f);
            setParameterPlain (state, "chordOn", 1.0f);
            setParameterPlain (state, "scale", 3.0f);
        }).join();
    }

    // ... which must die with the widgets.
    test::runPendingMessages();
    // This second change covers the listeners themselves: pills still registered with the
    // parameter would be called here, even if the queued updates had been dropped.
    setParameterPlain (state, "bend", 2.0f);
    test::runPendingMessages();

    EXPECT_EQ (changes, 0);
}

} // namespace
} // namespace skerrow::ui
