/*
 * Tests the whole editor window: its layout, header buttons, page switching, taste test overlay,
 * animation timer, cached background and focus ring. Most tests need no window: they call handlers
 * and timerCallback directly and paint the editor into an image, running the message loop only
 * where an action is posted. The on-screen tests put the editor on the desktop with a transparent
 * probe over it, because only real paint passes show whether a repaint was requested. Animation is
 * forced on or off through a platform override, which is taken back after each test.
 */
#include <gtest/gtest.h>

#include "core/Parameters.h"
#include "core/Processor.h"
#include "editor/Editor.h"
#include "editor/Palette.h"
#include "editor/TasteTest.h"
#include "editor/TovelLook.h"
#include "kit/KitFonts.h"
#include "platform/PlatformFolders.h"
#include "EditorTestSupport.h"
#include "support/Rendering.h"

namespace skerrow::ui
{
namespace
{

class EditorTest  : public ::testing::Test
{
protected:
    // The editor goes first, while the processor it was built on still exists. Passing -1 then
    // ends the override, so a setting forced by one test does not reach the next.
    void TearDown() override
    {
        editor.reset();
        platform::setClientAreaAnimationOverride (-1);
    }

    // Returns the indices of the visible pages, so comparing with a one-element list catches a
    // page left visible as well as a missing one.
    std::vector<int> visiblePages() const
    {
        std::vector<int> shown;

        for (int i = 0; i < Editor::numPages; ++i)
            if (editor->getPage (i).isVisible())
                shown.push_back (i);

        return shown;
    }

    // Counts by type among the editor's children, because getOverlay gives only the current
    // overlay and would not reveal an old one left behind.
    int tasteTestChildren() const
    {
        int n = 0;

        for (auto* c : editor->getChildren())
            n += dynamic_cast<TasteTest*> (c) != nullptr ? 1 : 0;

        return n;
    }

    // Null when no overlay is open, and also when the overlay is of another type.
    TasteTest* overlay() const      { return dynamic_cast<TasteTest*> (editor->getOverlay()); }

    // Paints the editor into an image on the spot, so it needs no window and shows the current
    // state even when no repaint was requested.
    juce::Image snapshot (juce::Rectangle<int> area) const      { return editor->createComponentSnapshot (area); }

    Processor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
};

//==============================================================================
TEST_F (EditorTest, ProcessorCreatesTheEditor)
{
    // The caller owns the returned editor. The fixture's editor was built directly, so the
    // processor does not know it as its active one and creates another here.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
    auto* e = dynamic_cast<Editor*> (created.get());

    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getWidth(), 1000);
    EXPECT_EQ (e->getHeight(), 720);
    EXPECT_FALSE (e->isResizable());
    // Compares addresses: the editor must use the one shared look, not an equal copy.
    EXPECT_EQ (&e->getLookAndFeel(), &getTovelLook());
    EXPECT_FALSE (e->getWantsKeyboardFocus());
}

TEST_F (EditorTest, LayoutAnchors)
{
    // The tabs stand 4 px apart (382 + 79 + 4 = 465), and the last is one pixel narrower, ending
    // at 792. The pages start where the arrow row ends, 52 + 22 = 74, and fill the rest: 74 + 646
    // = 720.
    const struct { const char* what; juce::Component* component; juce::Rectangle<int> expected; } cases[] {
        { "VOICE tab",   editor->getTabButton (0),    { 382, 14, 79, 36 } },
        { "SAMPLER tab", editor->getTabButton (1),    { 465, 14, 79, 36 } },
        { "FX tab",      editor->getTabButton (2),    { 548, 14, 79, 36 } },
        { "BOARD tab",   editor->getTabButton (3),    { 631, 14, 79, 36 } },
        { "STATION tab", editor->getTabButton (4),    { 714, 14, 78, 36 } },
        { "<",           &editor->getPreviousButton(), { 400, 52, 28, 22 } },
        { ">",           &editor->getNextButton(),     { 622, 52, 28, 22 } },
        { "VOICE",       &editor->getPage (0),        { 0, 74, 1000, 646 } },
        { "SAMPLER",     &editor->getPage (1),        { 0, 74, 1000, 646 } },
        { "FX",          &editor->getPage (2),        { 0, 74, 1000, 646 } },
        { "BOARD",       &editor->getPage (3),        { 0, 74, 1000, 646 } },
        { "STATION",     &editor->getPage (4),        { 0, 74, 1000, 646 } },
    };

    for (const auto& c : cases)
    {
        ASSERT_NE (c.component, nullptr) << c.what;
        EXPECT_EQ (c.component->getBounds(), c.expected) << c.what;
    }

    // The name fits between the arrows with 2 px to spare on either side: "<" ends at 428 and ">"
    // begins at 622.
    EXPECT_EQ (editor->getProgramNameArea(), juce::Rectangle<int> (430, 52, 190, 22));

    editor->openTasteTest();
    EXPECT_EQ (editor->getOverlay()->getBounds(), juce::Rectangle<int> (0, 0, 1000, 720));
}

TEST_F (EditorTest, HeaderButtons)
{
    static const char* const captions[] { "VOICE", "SAMPLER", "FX", "BOARD", "STATION" };
    const juce::Colour colours[] { Palette::pink, Palette::yellow, Palette::periwinkle, Palette::mint, Palette::hotPink };

    for (int i = 0; i < Editor::numPages; ++i)
    {
        auto* b = editor->getTabButton (i);
        EXPECT_EQ (b->getButtonText(), captions[i]);
        EXPECT_EQ (b->findColour (juce::TextButton::buttonColourId), colours[i]) << i;
        // A common group id lets JUCE switch the other tabs off when one goes on, and the toggling
        // state lets a click turn a tab on. The radio behaviour needs both.
        EXPECT_EQ (b->getRadioGroupId(), 369);
        EXPECT_TRUE (b->getClickingTogglesState());
        EXPECT_EQ (b->getToggleState(), i == 0);
    }

    EXPECT_EQ (editor->getPreviousButton().getTooltip(), "Previous preset");
    EXPECT_EQ (editor->getNextButton().getTooltip(), "Next preset");
    EXPECT_EQ (editor->getPreviousButton().findColour (juce::TextButton::buttonColourId), Palette::periwinkle);
}

TEST_F (EditorTest, ProgramArrowsStepThroughTheSevenPrograms)
{
    // The first two cases wrap around the ends of the seven programs, 0 to 6 and 6 to 0; the
    // others step in the middle.
    const struct { int start; const char* arrow; int expected; } cases[] {
        { 0, "<", 6 },
        { 6, ">", 0 },
        { 3, ">", 4 },
        { 3, "<", 2 },
    };

    for (const auto& c : cases)
    {
        processor.setCurrentProgram (c.start);
        const auto nameBefore = snapshot (editor->getProgramNameArea());

        // Wrapped in a juce::String so that the text is compared, not the pointer.
        auto& arrow = juce::String (c.arrow) == "<" ? editor->getPreviousButton() : editor->getNextButton();
        ASSERT_EQ (arrow.getButtonText(), c.arrow);
        // Called directly, so the program has changed when the call returns and no messages need
        // to run.
        arrow.onClick();

        const auto& row = programTable[(size_t) c.expected];
        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << c.start << c.arrow;
        EXPECT_FLOAT_EQ (processor.rawValue ("synth"), (float) row.synth);
        EXPECT_FLOAT_EQ (processor.rawValue ("scale"), (float) row.scale);
        EXPECT_FLOAT_EQ (processor.rawValue ("chord"), (float) row.chord);
        EXPECT_FLOAT_EQ (processor.rawValue ("glide"), row.glide);

        // The name under the arrows is the new program's at once.
        EXPECT_FALSE (test::samePixels (nameBefore, snapshot (editor->getProgramNameArea()))) << c.start << c.arrow;
    }
}

TEST_F (EditorTest, SetTabShowsExactlyOnePage)
{
    EXPECT_EQ (visiblePages(), std::vector<int> { 0 });

    // Each entry differs from the page before it, the first from the initial page 0, so every step
    // has to hide one page and show another.
    for (int i : { 3, 1, 4, 2, 0 })
    {
        editor->setTab (i);
        EXPECT_EQ (visiblePages(), std::vector<int> { i });
    }
}

TEST_F (EditorTest, TabButtonsSwitchPagesAsARadioGroup)
{
    for (int i : { 2, 4, 3, 0 })
    {
        // triggerClick only posts the click, so the messages must run before the result can be
        // checked.
        editor->getTabButton (i)->triggerClick();
        test::runPendingMessages();

        EXPECT_EQ (visiblePages(), std::vector<int> { i });

        for (int j = 0; j < Editor::numPages; ++j)
            EXPECT_EQ (editor->getTabButton (j)->getToggleState(), i == j) << i << " " << j;
    }
}

TEST_F (EditorTest, TasteTestOpensOnceAndClosesOneTurnLater)
{
    // The cast to a reference throws if page 0 is another type, which fails the test before the
    // button is used.
    auto& voice = dynamic_cast<VoiceTab&> (editor->getPage (0));
    // Calling an empty std::function throws, so the handler is checked first.
    ASSERT_TRUE (voice.tasteTestButton.onClick != nullptr);

    voice.tasteTestButton.onClick();
    auto* first = overlay();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getParentComponent(), editor.get());

    // A second one replaces the first.
    voice.tasteTestButton.onClick();
    // The pointer in first may be dangling from here on, so the overlay is asked for again.
    ASSERT_NE (overlay(), nullptr);
    EXPECT_EQ (tasteTestChildren(), 1);

    // Closing from inside the overlay's own handler keeps it alive until the handler returns.
    overlay()->onClose();
    EXPECT_NE (overlay(), nullptr);
    EXPECT_EQ (tasteTestChildren(), 1);

    // The posted close runs only now, and must remove the overlay from the children as well as
    // from getOverlay.
    test::runPendingMessages();
    EXPECT_EQ (editor->getOverlay(), nullptr);
    EXPECT_EQ (tasteTestChildren(), 0);
}

TEST_F (EditorTest, PostedCloseAfterTheEditorIsGoneDoesNothing)
{
    editor->openTasteTest();
    overlay()->onClose();
    editor.reset();

    test::runPendingMessages();   // the posted close finds its safe pointer empty
    SUCCEED();
}

TEST_F (EditorTest, TimerRateFollowsTheAnimationSetting)
{
    // With animation the timer runs at about 12 ticks a second, 1000 / 12 = 83 ms; without it, at
    // 4 a second.
    const struct { int setting; int interval; } cases[] { { 1, 83 }, { 0, 250 } };

    for (const auto& c : cases)
    {
        platform::setClientAreaAnimationOverride (c.setting);
        // Built after the override is set, so the editor starts its timer under that setting.
        Editor e (processor);
        EXPECT_EQ (e.getTimerInterval(), c.interval) << c.setting;
    }

    // The last case left the override at 0, yet the phase still advances by 1/12 with each tick.
    EXPECT_FLOAT_EQ (editor->getPhase(), 0.0f);
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->getPhase(), 2.0f / 12.0f);
}

// Weeks open would take a float phase where 1/12 steps round unevenly and then
// to nothing; it wraps long before, keeping even steps.
TEST_F (EditorTest, AnimationPhaseWrapsAndKeepsEvenSteps)
{
    float previous = editor->getPhase();
    float largest = 0.0f;
    int wraps = 0;

    // 12 * 4096 ticks raise the phase by 4096, so this run covers three such spans, 147456 ticks.
    for (int tick = 0; tick < 12 * 4096 * 3; ++tick)
    {
        editor->timerCallback();
        const float now = editor->getPhase();
        largest = std::max (largest, now);

        // A drop counts as a wrap. A phase that stands still goes to the other branch and fails
        // there, since its step would be 0. Just below 4096 neighbouring floats are about 0.00024
        // apart, so an honest step stays within the 0.001 tolerance. ASSERT stops at the first bad
        // tick.
        if (now < previous)
            ++wraps;
        else
            ASSERT_NEAR (now - previous, 1.0f / 12.0f, 1.0e-3f) << "tick " << tick;

        previous = now;
    }

    // A third wrap could fall on the very last tick, so two are enough.
    EXPECT_GE (wraps, 2);
    EXPECT_LT (largest, 4096.0f);
}

TEST_F (EditorTest, BackgroundIsRenderedOncePerSize)
{
    EXPECT_TRUE (editor->getBackground().image.isNull());   // nothing before the first paint

    snapshot (editor->getLocalBounds());
    // This copy shares the image's pixel data and keeps it alive, so a newly rendered background
    // could not land at the same address.
    const auto first = editor->getBackground().image;
    ASSERT_EQ (first.getBounds(), editor->getLocalBounds());

    editor->timerCallback();
    snapshot (editor->getLocalBounds());
    // Compares the pixel data objects, not the colours: a background rendered again would look the
    // same but fail here.
    EXPECT_EQ (editor->getBackground().image.getPixelData(), first.getPixelData());
}

TEST_F (EditorTest, GlowDotsTravelOnlyWhileTheDesktopAnimates)
{
    const struct { int setting; bool moves; } cases[] { { 0, false }, { 1, true } };

    for (const auto& c : cases)
    {
        platform::setClientAreaAnimationOverride (c.setting);

        const auto before = snapshot (editor->getLocalBounds());
        for (int i = 0; i < 5; ++i)
            editor->timerCallback();

        // The whole editor is compared, so with animation off nothing else on the open page may
        // move in five ticks either.
        EXPECT_EQ (test::samePixels (before, snapshot (editor->getLocalBounds())), ! c.moves) << c.setting;
    }
}

//==============================================================================
/** Records the clip of every paint pass that reaches it, on top of the editor. */
struct PaintProbe  : public juce::Component
{
    // Mouse clicks pass through to the editor underneath.
    PaintProbe()                                      { setInterceptsMouseClicks (false, false); }
    // Draws nothing, and the probe is not opaque, so the editor below is still painted. The clip
    // recorded is the bounding box of the area being painted in that pass.
    void paint (juce::Graphics& g) override           { clips.push_back (g.getClipBounds()); }

    bool painted (juce::Point<int> p) const
    {
        for (auto& c : clips)
            if (c.contains (p))
                return true;

        return false;
    }

    std::vector<juce::Rectangle<int>> clips;
};

// Fixture for tests that need real paint passes and real keyboard focus. A paint pass over the
// editor also reaches the probe on top, which leaves its clip behind as evidence.
class EditorOnScreenTest  : public EditorTest
{
protected:
    void SetUp() override
    {
        SKERROW_SKIP_WITHOUT_DISPLAY();
        test::tolerateXErrors();
        editor->stopTimer();   // no periodic repaint may hide a missing one
        editor->setVisible (true);
        editor->addToDesktop (0);
        editor->addAndMakeVisible (probe);
        probe.setBounds (editor->getLocalBounds());
        // Two opposite corners, the last pixel being (999, 719), show that the first full paint
        // has reached the screen; they may come from separate passes.
        ASSERT_TRUE (test::runMessagesUntil ([this] { return probe.painted ({ 0, 0 }) && probe.painted ({ 999, 719 }); }));

        // Let the window settle (exposure, first focus) before watching repaints.
        test::runMessagesFor (200);
        probe.clips.clear();
    }

    // Runs even when SetUp skipped the test; removing a probe that was never added does nothing.
    // The probe is detached before the base class destroys the editor.
    void TearDown() override
    {
        editor->removeChildComponent (&probe);
        EditorTest::TearDown();
    }

    // Asks again on each poll, since a window that is not active yet may not get the focus at the
    // first try. The false accepts focus on the component itself only, not on a child.
    bool focus (juce::Component& c)
    {
        return test::runMessagesUntil ([&c]
        {
            c.grabKeyboardFocus();
            return c.hasKeyboardFocus (false);
        });
    }

    /** A point on the ring's left edge: 3 px outside the component, inside the 2.5 px stroke. */
    juce::Point<int> ringPoint (juce::Component& c) const
    {
        const auto b = editor->getLocalArea (&c, c.getLocalBounds());
        // This pixel spans 4 to 3 px left of the edge. A 2.5 px stroke centred 3 px outside
        // reaches from 4.25 to 1.75 px, so it covers the pixel fully and an exact colour can be
        // compared.
        return { b.getX() - 4, b.getCentreY() };
    }

    PaintProbe probe;
};

TEST_F (EditorOnScreenTest, FocusRingFollowsFocusWithoutATimerTick)
{
    auto& sampler = *editor->getTabButton (1);
    auto& fx = *editor->getTabButton (2);

   #if JUCE_WINDOWS
    // JUCE's Windows windows paint what repaint() asks for on the display's vertical
    // blank; a display that reports none (Wine on a virtual X server) never paints it.
    editor->repaint();

    if (! test::runMessagesUntil ([&] { return ! probe.clips.empty(); }, 1000))
        GTEST_SKIP() << "this display reports no vertical blank, so no repaint ever reaches the screen";

    // The full repaint just requested would otherwise count as painting the first ring.
    probe.clips.clear();
   #endif

    // The ring points lie in the gaps between the tabs: 465 - 4 = 461 is where VOICE has ended,
    // and 548 - 4 = 544 where SAMPLER has. A button repainting only itself therefore does not
    // reach them.
    ASSERT_TRUE (focus (sampler));
    EXPECT_TRUE (test::runMessagesUntil ([&] { return probe.painted (ringPoint (sampler)); }, 1000))
        << "the new ring was not painted";

    probe.clips.clear();
    ASSERT_TRUE (focus (fx));
    // Both points must be painted, since the old ring disappears only when its own area is painted
    // again.
    EXPECT_TRUE (test::runMessagesUntil ([&] { return probe.painted (ringPoint (fx)) && probe.painted (ringPoint (sampler)); }, 1000))
        << "the old ring was not erased or the new one not painted";
}

TEST_F (EditorOnScreenTest, FocusRingIsDrawnThreePixelsOutsideTheFocusedButton)
{
    auto& next = editor->getNextButton();
    const auto p = ringPoint (next);
    // Taken before the focus moves, to show that the yellow comes from the ring and not from the
    // background.
    const auto without = snapshot (editor->getLocalBounds()).getPixelAt (p.x, p.y);

    ASSERT_TRUE (focus (next));
    const auto image = snapshot (editor->getLocalBounds());
    test::writeArtefact (image, "editor-focus-ring.png");

    EXPECT_EQ (image.getPixelAt (p.x, p.y), Palette::yellow);
    EXPECT_NE (without, Palette::yellow);
    EXPECT_NE (image.getPixelAt (p.x - 3, p.y), Palette::yellow);   // nothing beyond the stroke
}

TEST_F (EditorTest, TheFooterStandsClearOfTheBoardsLabelAndThePages)
{
    const int w = editor->getWidth(), h = editor->getHeight();

    // Measures the glyphs as laid out on one line, not the area they are given, and rounds the box
    // outwards so that even a partly covered pixel counts.
    const auto textBox = [] (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                             juce::Justification justification = juce::Justification::centredRight)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                              (float) area.getHeight(), justification, 1);
        return glyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer();
    };

    // The circuit board prints its label at the bottom right (CircuitArt).
    const auto boardLabel = textBox (morvel::boldFont (11.0f), "SKERROW MIDI  rev 3.6.9  <3", { w - 230, h - 16, 220, 14 });
    const auto footer = textBox (morvel::boldFont (10.5f), "Made with JUCE", Editor::footerArea (w, h));
    // An empty box intersects nothing, so without this check the comparisons below would pass with
    // no footer at all.
    ASSERT_FALSE (footer.isEmpty());
    EXPECT_FALSE (footer.intersects (boardLabel)) << footer.toString() << " over " << boardLabel.toString();

    // On the FX page, where the board shows at the bottom, nothing covers the footer.
    editor->setTab (2);
    auto& fx = dynamic_cast<FxTab&> (editor->getPage (2));

    for (int kind = 0; kind < numFxKinds; ++kind)
        EXPECT_FALSE (fx.getModule (kind)->getBounds().translated (0, fx.getY()).intersects (footer)) << kind;

    // The help text is measured as well, left aligned, because its area may be wider than the
    // words in it.
    EXPECT_FALSE (textBox (morvel::boldFont (13.0f), FxTab::helpText, FxTab::helpArea().translated (0, fx.getY()),
                           juce::Justification::centredLeft).intersects (footer));

    const auto image = snapshot (editor->getLocalBounds());
    test::writeArtefact (image.getClippedImage ({ w - 300, h - 60, 300, 60 }).createCopy(), "editor-footer.png");
}

//==============================================================================
TEST_F (EditorTest, ScreenshotOfTheWholeEditor)
{
    processor.setCurrentProgram (2);
    const auto image = snapshot (editor->getLocalBounds());
    // Checked before the pixels are read, because the loops below rely on the program name area
    // lying inside the image.
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1000, 720));

    const auto file = test::writeArtefact (image, "editor.png");
    EXPECT_GT (file.getSize(), 0);

    // The program name is drawn in cream inside its area.
    const auto area = editor->getProgramNameArea();
    int creamish = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Counts pixels close to cream: red and blue above 224, green above 216. Blended glyph
            // edges fall below that, so only more than 20 of the area's 190 * 22 = 4180 pixels are
            // required.
            creamish += (c.getRed() > 0xE0 && c.getGreen() > 0xD8 && c.getBlue() > 0xE0) ? 1 : 0;
        }

    EXPECT_GT (creamish, 20);
}

} // namespace
} // namespace skerrow::ui
