/*
 * Checks how a product's parameter specs become a control board, first as plain layout arithmetic,
 * then on boards built over a test effect. The board tests take the column counts from
 * computeBoardLayout to work out where labels and sliders must lie. Presets, toggles and scan
 * progress reach the buttons through timerCallback, so tests call it by hand after changing the
 * effect. Ripple tests need a board on the desktop, because presses enter through its peer.
 */
#include <gtest/gtest.h>

#include "TestEffect.h"
#include "kit/KitFonts.h"
#include "kit/MorvelBoard.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformFonts.h"
#include "editor/EditorTestSupport.h"
#include "core/Parameters.h"
#include "support/Rendering.h"

namespace
{

using namespace morvel;
using namespace morvel::test;

// The id is the name, so knobs with the same name share one id and, as
// ASpecIdGivenTwiceDrivesOneParameter shows, one parameter. Tests that only look at counts and
// positions can therefore call all their knobs K.
ParamSpec knob (const char* name, int group = 0, const char* unit = "")
{
    ParamSpec s;
    s.id = name;
    s.name = name;
    s.unit = unit;
    s.group = group;
    return s;
}

ProductInfo productOf (std::vector<ParamSpec> specs, juce::StringArray groups)
{
    ProductInfo info;
    info.params = std::move (specs);
    info.groupNames = std::move (groups);
    return info;
}

// A gain needs an accepted name, the unit dB and no choices. Each refusal breaks just one of
// these: Gain without a unit, Drive with dB, then the accepted spec with choices added.
TEST (BoardLayout, GainTypeNeedsAllThreeConditions)
{
    auto gain = knob ("Gain", 0, "dB");
    EXPECT_TRUE (isGainType (gain));
    EXPECT_TRUE (isGainType (knob ("Output", 0, "dB")));
    EXPECT_TRUE (isGainType (knob ("Level", 0, "dB")));
    EXPECT_FALSE (isGainType (knob ("Gain")));
    EXPECT_FALSE (isGainType (knob ("Drive", 0, "dB")));
    gain.choices = { "Off", "On" };
    EXPECT_FALSE (isGainType (gain));
}

// The width is 28, plus 12 for each group, plus 70 per knob column, 60 per fader and 8 within each
// group. Knobs take ceil (count / rows) columns, and rows are added while the board is too wide:
// eighteen knobs need 12 + 28 + 18 * 70 + 8 = 1308 in one row but 678 in two.
TEST (BoardLayout, Table)
{
    std::vector<ParamSpec> eighteen;

    for (int i = 0; i < 18; ++i)
        eighteen.push_back (knob ("K"));

    // Two rows would take 7 columns a group and 36 + 28 + 3 * 498 = 1558 px, so a third row is
    // needed, which brings the width to 1138.
    std::vector<ParamSpec> wide;

    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 14; ++i)
            wide.push_back (knob ("K", g));

    std::vector<ParamSpec> huge;

    for (int i = 0; i < 60; ++i)
        huge.push_back (knob ("K"));

    // The vectors hold one entry per group, so their lengths also check the number of groups,
    // which is one even without names. Group indices out of range go to the nearest group: 3 and
    // -2 both become 0 with one group, 9 and 5 become 1 with two.
    struct Row
    {
        const char* what;
        ProductInfo info;
        int rows, width;
        std::vector<int> knobs, columns, faders;
    };

    const Row rows[] {
        { "no groups: one group", productOf ({ knob ("A", 3), knob ("B", -2), knob ("Gain", 0, "dB") }, {}),
          1, 12 + 28 + 140 + 60 + 8, { 2 }, { 2 }, { 1 } },
        { "eighteen knobs take two rows", productOf (eighteen, { "One" }), 2, 678, { 18 }, { 9 }, { 0 } },
        { "group index limited", productOf ({ knob ("A", 0), knob ("B", 9), knob ("Level", 5, "dB") }, { "X", "Y" }),
          1, 24 + 28 + (70 + 8) + (70 + 60 + 8), { 1, 1 }, { 1, 1 }, { 0, 1 } },
        { "three groups of fourteen", productOf (wide, { "A", "B", "C" }), 3, 36 + 28 + 3 * (5 * 70 + 8), { 14, 14, 14 }, { 5, 5, 5 }, { 0, 0, 0 } },
        { "too wide even in three rows", productOf (huge, { "A" }), 3, 12 + 28 + 20 * 70 + 8, { 60 }, { 20 }, { 0 } },
        { "no specs", productOf ({}, { "A", "B" }), 1, 24 + 28 + 16, { 0, 0 }, { 0, 0 }, { 0, 0 } },
    };

    for (const auto& row : rows)
    {
        const auto layout = computeBoardLayout (row.info);
        EXPECT_EQ (layout.rows, row.rows) << row.what;
        EXPECT_EQ (layout.width, row.width) << row.what;
        EXPECT_EQ (layout.knobs, row.knobs) << row.what;
        EXPECT_EQ (layout.columns, row.columns) << row.what;
        EXPECT_EQ (layout.faders, row.faders) << row.what;
    }
}

//==============================================================================
class KitBoard : public ::testing::Test
{
protected:
    // Fonts come first, since the boards measure and draw text with them. At 8000 Hz the 6 s scan
    // is 48000 samples long, so a test can feed a good part of it in one block.
    void SetUp() override
    {
        skerrow::platform::ensureSystemFonts();
        fx.prepareAsHost (8000.0, 512);
    }

    void TearDown() override
    {
        // The override is set through a free function and is not held by the fixture, so it would
        // otherwise outlast the test that set it. TearDown also runs after a failed assertion.
        skerrow::platform::setClientAreaAnimationOverride (-1);
    }

    // New for each test, so program changes do not carry over. Boards are locals of the test body
    // and are destroyed before this effect.
    TestEffect fx;
};

// Labels and sliders are indexed by spec, so a spec shown as a toggle leaves a null slider that
// keeps later indices right. Toggle buttons have no such gaps; toggleSpecIndex leads from a
// button's position back to its spec.
TEST_F (KitBoard, BuildsOneControlPerSpec)
{
    MorvelBoard board (fx);
    EXPECT_EQ (board.getWidth(), 980);
    EXPECT_EQ (board.getHeight(), 650);

    ASSERT_EQ (board.presetButtons.size(), 7);
    EXPECT_EQ (board.presetButtons[0]->getButtonText(), MorvelBoard::presetCaption (skerrow::presetNames()[0]));
    EXPECT_EQ (board.presetButtons[3]->getTooltip(), skerrow::presetNames()[3]);
    EXPECT_EQ ((int) board.presetButtons[4]->getProperties()["popIcon"], 1);
    // The caption is what follows the first space; a name without one gives an empty caption, not
    // the whole name.
    EXPECT_EQ (MorvelBoard::presetCaption ("P1 Forest Rain"), "Forest Rain");
    EXPECT_EQ (MorvelBoard::presetCaption ("Solo"), "");

    ASSERT_EQ (board.labels.size(), numTestSpecs);
    ASSERT_EQ (board.sliders.size(), numTestSpecs);
    EXPECT_EQ (board.labels[specFreq]->getText(), "FREQ");
    EXPECT_EQ (board.sliders[specMode], nullptr);
    EXPECT_EQ (board.sliders[specOn1], nullptr);     // choices make a toggle, even with unit dB
    ASSERT_NE (board.sliders[specGain], nullptr);
    EXPECT_EQ (board.sliders[specGain]->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (board.sliders[specFreq]->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (board.sliders[specFreq]->getProperties()["knob"].toString(), "fizzwick");
    EXPECT_EQ (board.toggleSpecIndex, (std::vector<int> { specMode, specOn1 }));

    // Sliders are bound to their parameters both ways.
    board.sliders[specFreq]->setValue (2500.0, juce::sendNotificationSync);
    EXPECT_NEAR (fx.rawValueOf (specFreq), 2500.0f, 0.01f);
    EXPECT_EQ (board.sliders[specFreq]->getTextFromValue (1500.0), "1.50 kHz");

    EXPECT_NE (dynamic_cast<CurveDisplay*> (board.screenView.get()), nullptr);
    EXPECT_TRUE (board.twindleButton.getTooltip().contains ("listens for 6 s, then dials in"));
}

// Kind 5 lies outside the known 0 to 4: the board is still built, but screenView is null, and code
// that uses it must allow for that.
TEST_F (KitBoard, ScreenKindChoosesTheScreen)
{
    for (int kind = 0; kind <= 5; ++kind)
    {
        TestEffect p (testProductWithScreen (kind));
        MorvelBoard board (p);
        const auto* screen = board.screenView.get();

        switch (kind)
        {
            case 0: EXPECT_NE (dynamic_cast<const CurveDisplay*> (screen), nullptr); break;
            case 1: EXPECT_NE (dynamic_cast<const ScopeDisplay*> (screen), nullptr); break;
            case 2: EXPECT_NE (dynamic_cast<const VUDisplay*> (screen), nullptr); break;
            case 3: EXPECT_NE (dynamic_cast<const RiderDisplay*> (screen), nullptr); break;
            case 4: EXPECT_NE (dynamic_cast<const RackDisplay*> (screen), nullptr); break;
            default: EXPECT_EQ (screen, nullptr); break;
        }
    }
}

TEST_F (KitBoard, PlacesControlsInTheirGroups)
{
    MorvelBoard board (fx);
    const auto W = board.getWidth();

    const auto slot = (W - 110) / 7;
    // At width 980 a slot is 870 / 7 = 124 px, rounded down, so button 2 starts at 90 + 248 + 3 =
    // 341 and is 118 px wide.
    EXPECT_EQ (board.presetButtons[2]->getBounds(), juce::Rectangle<int> (90 + 2 * slot + 3, 96, slot - 6, 28));
    EXPECT_EQ (board.twindleButton.getBounds(), juce::Rectangle<int> (W - 420, 12, 160, 48));
    EXPECT_EQ (board.screenFrame, juce::Rectangle<int> (20, 134, W - 40, 230));
    EXPECT_EQ (board.outMeter, juce::Rectangle<int> (W - 68, 160, 34, 182));
    EXPECT_EQ (board.screenView->getBounds(), juce::Rectangle<int> (80, 146, W - 160, 206));

    ASSERT_EQ (board.groupRects.size(), (size_t) 2);
    // Tone: 6 knob columns; Output: 2 columns and one fader.
    const auto scale = (W - 40 - 24 + 12) / (double) (6 * 70 + 2 * 70 + 60);
    // Margins and one gap leave 928 px for 420 + 200 layout units, a scale of about 1.497. The
    // first group becomes 628 px wide, so the second starts at 20 + 628 + 12 = 660 and is 299 px
    // wide.
    EXPECT_EQ (board.groupRects[0], juce::Rectangle<int> (20, 386, (int) (420 * scale), 650 - 420));
    EXPECT_EQ (board.groupRects[1].getX(), 20 + (int) (420 * scale) + 12);
    EXPECT_EQ (board.groupRects[1].getWidth(), (int) (200 * scale));

    for (int s = 0; s < numTestSpecs; ++s)
    {
        const auto group = board.groupRects[(size_t) groupOf (testProduct(), testProduct().params[(size_t) s])];
        EXPECT_TRUE (group.contains (board.labels[s]->getBounds())) << s;
    }

    // The fader sits right of the group's knob area and fills its usable height.
    const auto* fader = board.sliders[specGain];
    EXPECT_GT (fader->getX(), board.sliders[specMix]->getRight());
    EXPECT_EQ (fader->getHeight(), (650 - 420 - 28) - 16);
    EXPECT_LE (fader->getWidth(), 70);

    const auto toggle = board.toggleButtons[0]->getBounds();
    EXPECT_EQ (toggle.getHeight(), 30);
    EXPECT_LE (toggle.getWidth(), 84);
}

// A group that fills fewer rows than the board has moves down by half the height of its unused
// rows: one knob on a three-row board by 2 * 110 / 2 = 110, two filled rows by 55.
TEST_F (KitBoard, KnobsFillTheirRowsAndFewerRowsAreCentred)
{
    const auto knobs = [] (int count, int group)
    {
        std::vector<ParamSpec> specs;

        for (int i = 0; i < count; ++i)
            specs.push_back (knob ("K", group));

        return specs;
    };

    const auto join = [] (std::vector<std::vector<ParamSpec>> parts)
    {
        std::vector<ParamSpec> all;

        for (auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());

        return all;
    };

    struct Row
    {
        const char* what;
        ProductInfo info;
        int rows, height;
        std::vector<int> labelTops;     // per spec: the top of its cell
        std::vector<int> columns;       // per spec: the column it sits in
    };

    // Two rows: 18 knobs in 9 columns, then a group of one knob, centred between
    // the two rows (group height 280, usable 252, rows of 126 from y 400).
    std::vector<int> twoTops, twoColumns;

    // A row is filled from left to right before the next begins: n = 10 is row 1, column 1, with
    // its top at 526.
    for (int n = 0; n < 18; ++n)
        twoTops.push_back (400 + (n / 9) * 126), twoColumns.push_back (n % 9);

    twoTops.push_back (400 + 63);
    twoColumns.push_back (0);

    // Three rows: 40 knobs in 14 columns fill all three; one knob sits in the middle
    // row; four knobs in two columns use two rows, half a row down (rows of 110).
    std::vector<int> threeTops, threeColumns;

    for (int n = 0; n < 40; ++n)
        threeTops.push_back (400 + (n / 14) * 110), threeColumns.push_back (n % 14);

    threeTops.push_back (400 + 110);
    threeColumns.push_back (0);

    // Four knobs over three rows need ceil (4 / 3) = 2 columns, which fills only two rows; the
    // last knob has its top at 565.
    for (int n = 0; n < 4; ++n)
        threeTops.push_back (400 + 55 + (n / 2) * 110), threeColumns.push_back (n % 2);

    const Row rows[] {
        { "two rows", productOf (join ({ knobs (18, 0), knobs (1, 1) }), { "A", "B" }), 2, 700, twoTops, twoColumns },
        { "three rows", productOf (join ({ knobs (40, 0), knobs (1, 1), knobs (4, 2) }), { "A", "B", "C" }), 3, 780, threeTops, threeColumns },
    };

    for (const auto& row : rows)
    {
        // The expected tops and columns hold only for this number of rows, so a wrong count ends
        // the test here.
        ASSERT_EQ (computeBoardLayout (row.info).rows, row.rows) << row.what;
        TestEffect p (row.info);
        MorvelBoard board (p);
        ASSERT_EQ (board.getHeight(), row.height) << row.what;

        for (size_t s = 0; s < row.info.params.size(); ++s)
        {
            const auto group = board.groupRects[(size_t) groupOf (row.info, row.info.params[s])];
            const auto columns = computeBoardLayout (row.info).columns[(size_t) groupOf (row.info, row.info.params[s])];
            // The group keeps 4 px free at each side, and the division rounds down. On the two-row
            // board the first group is 835 px wide, so a cell is 827 / 9 = 91 px and column 1
            // starts at 20 + 4 + 91 = 115.
            const auto cellWidth = (group.getWidth() - 8) / columns;
            const auto label = board.labels[(int) s]->getBounds();
            EXPECT_EQ (label.getY(), row.labelTops[s]) << row.what << ", spec " << s;
            EXPECT_EQ (label.getX(), group.getX() + 4 + row.columns[s] * cellWidth) << row.what << ", spec " << s;
            EXPECT_EQ (board.sliders[(int) s]->getY(), row.labelTops[s] + 16) << row.what << ", spec " << s;
        }
    }
}

// The copy keeps its id and changes only its name, which adds a slider but no parameter. Moving
// one slider has to reach the other through the shared parameter before setValue returns, as no
// messages are run here.
TEST_F (KitBoard, ASpecIdGivenTwiceDrivesOneParameter)
{
    auto twice = testProduct();
    auto second = twice.params[specFreq];
    second.name = "Freq 2";
    twice.params.push_back (second);
    TestEffect p (twice);
    MorvelBoard board (p);

    ASSERT_EQ (board.sliders.size(), numTestSpecs + 1);
    auto* later = board.sliders[numTestSpecs];
    ASSERT_NE (later, nullptr);
    later->setValue (3000.0, juce::sendNotificationSync);
    EXPECT_NEAR (p.rawValueOf (specFreq), 3000.0f, 0.01f);
    EXPECT_NEAR (board.sliders[specFreq]->getValue(), 3000.0, 0.01);
}

// The two products differ in the colourWheel flag alone, so a pixel that differs comes from the
// wheel.
TEST_F (KitBoard, TheColourWheelIsDrawnOnlyWhenAsked)
{
    auto plain = testProduct();
    plain.colourWheel = false;
    TestEffect withWheel (testProduct()), withoutWheel (plain);
    MorvelBoard a (withWheel), b (withoutWheel);
    a.stopTimer();
    b.stopTimer();
    const auto on = skerrow::test::snapshot (a), off = skerrow::test::snapshot (b);

    // The palette's green dot of the wheel, around (title width + 54, 36).
    const auto tw = (int) blackFont (50.0f).getStringWidthFloat (testProduct().title);
    // The dot's place depends on the title's measured width, so the font and size used here must
    // agree with the header's, or this square would miss the dot.
    const juce::Rectangle<int> wheel { tw + 54 - 20, 16, 40, 40 };
    const auto greenIn = [&] (const juce::Image& image)
    {
        int count = 0;

        for (int y = wheel.getY(); y < wheel.getBottom(); ++y)
            for (int x = wheel.getX(); x < wheel.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                count += (c.getGreen() > 180 && c.getRed() < 110 && c.getBlue() < 160) ? 1 : 0;
            }

        return count;
    };

    EXPECT_GT (greenIn (on), 4);
    EXPECT_EQ (greenIn (off), 0);

    // Below the header, the two boards are the same.
    EXPECT_EQ (skerrow::test::countDifferentPixels (on, off, { 0, 134, on.getWidth(), on.getHeight() - 134 }), 0);
}

// Without group names there is still one group, but it has no columns or faders. The layout units
// that the width is shared over then add up to 0, and the group must come out 0 px wide. The board
// keeps its 980 px, though the layout asks for only 48.
TEST_F (KitBoard, AProductWithoutSpecsOrGroupsLaysOutToNothing)
{
    ProductInfo bare;
    bare.title = "BARE";
    bare.screenKind = 3;
    TestEffect p (bare);
    MorvelBoard board (p);

    EXPECT_EQ (board.getWidth(), 980);
    ASSERT_EQ (board.groupRects.size(), (size_t) 1);
    EXPECT_EQ (board.groupRects[0].getWidth(), 0);

    // The rider reads its target and window from specs that are not there: 0.
    auto image = juce::Image (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (image);
    board.screenView->setSize (300, 200);
    // No expectation follows the paint calls; the test passes here if both return.
    board.screenView->paintEntireComponent (g, false);
    board.paintEntireComponent (g, false);
}

// The scan button goes from TWINDLE at rest to PRESS PLAY when armed without audio, then shows the
// share heard, and ends at TWINDLED! when an analysis has been applied.
TEST_F (KitBoard, TimerShowsPresetsTogglesAndScanProgress)
{
    MorvelBoard board (fx);

    fx.setCurrentProgram (1);
    board.timerCallback();
    EXPECT_TRUE (board.presetButtons[1]->getToggleState());
    EXPECT_FALSE (board.presetButtons[0]->getToggleState());
    EXPECT_EQ (board.toggleButtons[0]->getButtonText(), "Fold");
    EXPECT_TRUE (board.toggleButtons[0]->getToggleState());
    EXPECT_EQ (board.toggleButtons[1]->getButtonText(), "On");
    EXPECT_EQ (board.twindleButton.getButtonText(), "TWINDLE");

    board.twindleClicked();
    board.timerCallback();
    EXPECT_EQ (board.twindleButton.getButtonText(), "PRESS PLAY");
    EXPECT_TRUE (board.twindleButton.getToggleState());

    // 12000 samples at 8000 Hz are 1.5 s, a quarter of the 6 s scan.
    auto buffer = toneBlock (2, 12000, 0.3f, 1000.0, 8000.0);
    juce::MidiBuffer midi;
    fx.processBlock (buffer, midi);
    board.timerCallback();
    EXPECT_EQ (board.twindleButton.getButtonText(), "LISTENING 25%");
    EXPECT_NEAR ((double) board.twindleButton.getProperties()["progress"], 0.25, 1.0e-9);

    // A hand-made result is applied directly, so the remaining 4.5 s need not be played.
    // Afterwards the settings no longer count as preset 1, and its button goes dark.
    TrackAnalysis heard;
    heard.heard = true;
    board.twindleClicked();
    fx.applyTrackAnalysis (heard);
    board.timerCallback();
    EXPECT_EQ (board.twindleButton.getButtonText(), "TWINDLED!");
    EXPECT_FALSE (board.presetButtons[1]->getToggleState());
}

// The raw value of a choice parameter is the index of its choice, so a click on the last choice
// must lead to 0 and the next click to 1.
TEST_F (KitBoard, LayerTogglesStepAndWrap)
{
    MorvelBoard board (fx);
    fx.setCurrentProgram (1);                     // mode at its last choice
    board.layerToggleClicked (specMode);
    EXPECT_FLOAT_EQ (fx.rawValueOf (specMode), 0.0f);
    board.layerToggleClicked (specMode);
    EXPECT_FLOAT_EQ (fx.rawValueOf (specMode), 1.0f);

    board.stopTimer();   // only the explicit ticks below update the toggles
    // triggerClick only posts a message, so the parameter changes in runPendingMessages. A running
    // timer could tick in that same loop and spoil the check for the old toggle state.
    board.toggleButtons[1]->triggerClick();
    skerrow::test::runPendingMessages();
    EXPECT_FLOAT_EQ (fx.rawValueOf (specOn1), 0.0f);
    EXPECT_TRUE (board.toggleButtons[1]->getToggleState());    // set by the timer only
    board.timerCallback();
    EXPECT_FALSE (board.toggleButtons[1]->getToggleState());
    EXPECT_EQ (board.toggleButtons[1]->getButtonText(), "Off");

    board.presetClicked (2);
    EXPECT_EQ (fx.getCurrentProgram(), 2);
}

//==============================================================================
/** Presses the left button at a point of a component on the desktop, as a mouse would. */
void press (juce::Component& top, juce::Point<float> at)
{
    // The peer exists only while the component is on the desktop. A failed ASSERT leaves this
    // function but not the calling test, which runs on.
    auto* peer = top.getPeer();
    ASSERT_NE (peer, nullptr);
    static juce::int64 time = 1000;
    time += 500;   // apart enough not to make double clicks
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    // The event enters at the window and JUCE finds the component under the point, so this helper
    // can press the board, a control or a control's child. The second event has no button down,
    // which makes it the release.
    peer->handleMouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time);
    peer->handleMouseEvent (source, at, juce::ModifierKeys(), 1.0f, 0.0f, time + 10);
}

// The board must notice presses on itself, its controls and their children, yet add one ripple for
// each press. Positions are in the board's coordinates, whichever component was hit.
TEST_F (KitBoard, OnePressMakesOneRipple)
{
    skerrow::test::tolerateXErrors();
    MorvelBoard board (fx);
    board.addToDesktop (0);
    board.setVisible (true);

    press (board, { 500.0f, 30.0f });                      // the board itself
    ASSERT_EQ (board.ripples.size(), (size_t) 1);
    EXPECT_FLOAT_EQ (board.ripples[0].x, 500.0f);
    EXPECT_FLOAT_EQ (board.ripples[0].y, 30.0f);

    const auto knob = board.sliders[specFreq]->getBounds().getCentre().toFloat();
    press (board, knob);                                   // a control
    ASSERT_EQ (board.ripples.size(), (size_t) 2);
    EXPECT_FLOAT_EQ (board.ripples[1].x, knob.x);

    const auto textBox = board.sliders[specFreq]->getBounds().getBottomLeft().toFloat() + juce::Point<float> (30.0f, -6.0f);
    press (board, textBox);                                // a control's own child
    EXPECT_EQ (board.ripples.size(), (size_t) 3);

    // Three ripples and seven more make ten, of which eight are kept: index 0 is now the third
    // press, index 7 the last one at 300 + 6.
    for (int i = 0; i < 7; ++i)
        press (board, { 300.0f + (float) i, 40.0f });

    ASSERT_EQ (board.ripples.size(), (size_t) 8);          // the two oldest went
    EXPECT_FLOAT_EQ (board.ripples[0].x, textBox.x);
    EXPECT_FLOAT_EQ (board.ripples[7].x, 306.0f);

    board.removeFromDesktop();
}

TEST_F (KitBoard, NoRipplesWithoutDesktopAnimation)
{
    skerrow::platform::setClientAreaAnimationOverride (0);
    skerrow::test::tolerateXErrors();
    MorvelBoard board (fx);
    board.addToDesktop (0);
    board.setVisible (true);
    press (board, { 500.0f, 30.0f });
    EXPECT_TRUE (board.ripples.empty());
    board.removeFromDesktop();
}

TEST_F (KitBoard, WithoutAnAnimationHookClicksStillRipple)
{
    auto unhooked = testProduct();
    // A product may come without the hook; the board must then not call it and takes animation as
    // enabled.
    unhooked.animationEnabled = nullptr;
    TestEffect p (unhooked);
    skerrow::test::tolerateXErrors();
    MorvelBoard board (p);
    board.addToDesktop (0);
    board.setVisible (true);
    press (board, { 500.0f, 30.0f });
    EXPECT_EQ (board.ripples.size(), (size_t) 1);
    board.removeFromDesktop();
}

TEST_F (KitBoard, OldRipplesAreDropped)
{
    MorvelBoard board (fx);
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The ages are 600, 100 and 530 ms. The ripple to keep stands between two old ones, so
    // trimming only from the front up to the first young one would leave the third.
    board.ripples = { { 10.0f, 10.0f, now - 600.0 }, { 20.0f, 20.0f, now - 100.0 }, { 30.0f, 30.0f, now - 530.0 } };
    board.timerCallback();
    ASSERT_EQ (board.ripples.size(), (size_t) 1);
    EXPECT_FLOAT_EQ (board.ripples[0].x, 20.0f);
}

} // namespace
