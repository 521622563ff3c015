/*
 * Exercises the effects page without a window. A fixture lays the page out at a fixed size over a
 * real processor, and the tests push changes in from either end: through the panels' controls, or
 * through the rack and the processor's state. They then check the other end, reading the chain
 * back as text from the rack and, separately, from where the panels stand. Snapshots cover the
 * status text and the caching of the panel cards, and a last test renders the page inside the
 * whole editor.
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "core/Parameters.h"
#include "core/Processor.h"
#include "editor/Editor.h"
#include "editor/FxTab.h"
#include "editor/Palette.h"
#include "editor/TovelLook.h"
#include "support/ProcessorHarness.h"
#include "support/Rendering.h"
#include "EditorTestSupport.h"

namespace skerrow::ui
{
namespace
{

// A fresh processor and page for each test, so orders, toggles and impulse responses set by one
// test do not reach the next.
class FxTabTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = std::make_unique<FxTab> (processor);
        page->setLookAndFeel (&getTovelLook());
        page->setBounds (0, 0, 1000, 646);
    }

    // The look-and-feel is detached while the page still exists, and the page goes before the
    // processor it was built on.
    void TearDown() override
    {
        page->setLookAndFeel (nullptr);
        page.reset();
    }

    // Dereferences without a check, so kind has to be one the page has a panel for, 0 to
    // numFxKinds - 1.
    FxTab::Module& module (int kind)    { return *page->getModule (kind); }

    /** The kinds in the order the page shows them, read off the panels' places. */
    juce::String shownOrder()
    {
        // Matches exact bounds slot by slot, independently of the rack. With kind 5 in slot 4 and
        // kind 4 in slot 5 it reads "0,1,2,3,5,4,...". A panel resized or standing off the grid
        // drops out of the list, so a comparison with a full order fails.
        juce::StringArray kinds;

        for (int position = 0; position < numFxKinds; ++position)
            for (int kind = 0; kind < numFxKinds; ++kind)
                if (module (kind).getBounds() == FxTab::slotBounds (position))
                    kinds.add (juce::String (kind));

        return kinds.joinIntoString (",");
    }

    // Declared before the page so that it is destroyed after it, even without TearDown.
    Processor processor;
    std::unique_ptr<FxTab> page;
};

//==============================================================================
TEST_F (FxTabTest, DefaultOrderFillsTheGridRowByRow)
{
    // Columns step by 196 (a 186 px panel and a 10 px gap), so the fifth starts at 14 + 4 * 196 =
    // 798. The second row starts at 6 + 300 + 6 = 312.
    const juce::Rectangle<int> expected[] {
        { 14, 6, 186, 300 },   { 210, 6, 186, 300 },   { 406, 6, 186, 300 },   { 602, 6, 186, 300 },   { 798, 6, 186, 300 },
        { 14, 312, 186, 300 }, { 210, 312, 186, 300 }, { 406, 312, 186, 300 }, { 602, 312, 186, 300 }, { 798, 312, 186, 300 },
    };

    for (int kind = 0; kind < numFxKinds; ++kind)
        EXPECT_EQ (module (kind).getBounds(), expected[kind]) << kind;
}

TEST_F (FxTabTest, PanelsHoldTheirBoundControls)
{
    // Indexed by kind, and within a row by the knob's place in the panel, so reordering either the
    // kinds or a panel's knobs means changing this table.
    const std::vector<std::vector<juce::String>> knobIds {
        { "fxGain" }, { "eqLow", "eqMid", "eqHigh" }, { "compThr", "compRatio" }, { "drive", "driveMix" },
        { "choRate", "choDepth", "choMix" }, { "phRate", "phDepth", "phMix" }, { "dlyTime", "dlyFb", "dlyMix" },
        { "rvbSize", "rvbDamp", "rvbMix" }, { "convMix" }, { "tapeNoise", "tapeSat", "tapeWow", "tapeLofi" },
    };

    for (int kind = 0; kind < numFxKinds; ++kind)
    {
        auto& m = module (kind);
        EXPECT_EQ (m.kind, kind);
        EXPECT_EQ (m.toggle->getButtonText(), effectNames()[kind]);
        EXPECT_TRUE (m.toggle->isAttached()) << kind;
        // Four accents are shared in rotation: kinds 1, 5 and 9 have the same colour.
        EXPECT_EQ (m.colour, accentColours[kind % 4]);
        EXPECT_EQ (m.earlierButton.getTitle(), "Move " + effectNames()[kind] + " earlier");
        EXPECT_EQ (m.laterButton.getTitle(), "Move " + effectNames()[kind] + " later");

        // Fatal on a mismatch, because the loop below uses the knob index to read this row of the
        // table and an extra knob would read past its end.
        ASSERT_EQ (m.knobs.size(), (int) knobIds[(size_t) kind].size()) << kind;

        for (int i = 0; i < m.knobs.size(); ++i)
        {
            ASSERT_NE (m.knobs[i]->getParameter(), nullptr) << kind << " " << i;
            EXPECT_EQ (m.knobs[i]->getParameter()->getParameterID(), knobIds[(size_t) kind][(size_t) i]);
        }

        // Only the Convolution panel offers LOAD IR.
        EXPECT_EQ (m.loadButton.isVisible(), kind == (int) FxKind::convolution) << kind;
        EXPECT_EQ (m.loadButton.getButtonText(), kind == (int) FxKind::convolution ? "LOAD IR" : "");
        EXPECT_EQ (m.loadButton.getParentComponent() != nullptr, kind == (int) FxKind::convolution);
    }

    // A toggle drives its module's parameter.
    module (7).toggle->setToggleState (true, juce::sendNotificationSync);
    // The synchronous notification has already run the toggle's listeners, so the parameter can be
    // read without dispatching messages.
    EXPECT_EQ (test::plainOf (processor, "fxOn7"), 1.0f);
}

TEST_F (FxTabTest, PanelLayoutPlacesRowKnobsAndLoadButton)
{
    struct Case { int kind; std::vector<juce::Rectangle<int>> knobs; };

    // A 186 px panel less 12 px each side leaves 162: two 81 px columns at 12 and 93, or one 96 px
    // knob at 12 + (162 - 96) / 2 = 45. The lone knob is also centred in height, over 48 to 288
    // for kind 0, giving y = 107, but only down to the load button at 254 for kind 8, giving y =
    // 90.
    const Case cases[] {
        { 0, { { 45, 107, 96, 122 } } },
        { 1, { { 12, 48, 81, 120 }, { 93, 48, 81, 120 }, { 12, 168, 81, 120 } } },
        { 9, { { 12, 48, 81, 120 }, { 93, 48, 81, 120 }, { 12, 168, 81, 120 }, { 93, 168, 81, 120 } } },
        { 8, { { 45, 90, 96, 122 } } },
    };

    for (const auto& c : cases)
    {
        auto& m = module (c.kind);
        // The arrows take 36 px each from the 162 px row and the toggle gets the remaining 90.
        EXPECT_EQ (m.toggle->getBounds(), juce::Rectangle<int> (12, 12, 90, 36));
        EXPECT_EQ (m.earlierButton.getBounds(), juce::Rectangle<int> (102, 12, 36, 36));
        EXPECT_EQ (m.laterButton.getBounds(), juce::Rectangle<int> (138, 12, 36, 36));

        for (size_t i = 0; i < c.knobs.size(); ++i)
            EXPECT_EQ (m.knobs[(int) i]->getBounds(), c.knobs[i]) << c.kind << " knob " << i;
    }

    EXPECT_EQ (module (8).loadButton.getBounds(), juce::Rectangle<int> (32, 254, 122, 34));

    // A panel too small for its controls squeezes them instead of going negative.
    auto& gain = module (0);
    // The two 12 px margins alone need 24 px, so the inner width would be -4 if it were not held
    // at zero.
    gain.setSize (20, 20);
    EXPECT_EQ (gain.toggle->getWidth(), 0);
    EXPECT_EQ (gain.laterButton.getBounds(), juce::Rectangle<int> (12, 12, 0, 0));
    EXPECT_EQ (gain.knobs[0]->getBounds().getWidth(), 0);
}

TEST_F (FxTabTest, ArrowsMoveModulesThroughTheChain)
{
    // ">" on Chorus: it opens the second row, and Phaser moves up.
    module (4).laterButton.onClick();
    // The handler is called directly and has finished on return, so rack and panels are compared
    // at once. Kind 4 swaps with its neighbour in the chain, which here crosses from the end of
    // one row to the start of the next.
    EXPECT_EQ (formatFxOrder (processor.fxRack), "0,1,2,3,5,4,6,7,8,9");
    EXPECT_EQ (module (4).getBounds(), FxTab::slotBounds (5));
    EXPECT_EQ (module (5).getBounds(), FxTab::slotBounds (4));

    module (8).earlierButton.onClick();
    EXPECT_EQ (formatFxOrder (processor.fxRack), "0,1,2,3,5,4,6,8,7,9");
    EXPECT_EQ (shownOrder(), "0,1,2,3,5,4,6,8,7,9");

    // Past either end nothing moves.
    module (0).earlierButton.onClick();
    module (9).laterButton.onClick();
    EXPECT_EQ (formatFxOrder (processor.fxRack), "0,1,2,3,5,4,6,8,7,9");
    EXPECT_EQ (shownOrder(), "0,1,2,3,5,4,6,8,7,9");
}

TEST_F (FxTabTest, ShowingThePageLaysOutAnOrderSetElsewhere)
{
    // Hiding first makes the later setVisible (true) a real change; JUCE reports visibility only
    // when it flips.
    page->setVisible (false);
    parseFxOrder (processor.fxRack, "9,8,7,6,5,4,3,2,1,0");
    EXPECT_EQ (shownOrder(), "0,1,2,3,4,5,6,7,8,9");

    page->setVisible (true);
    EXPECT_EQ (shownOrder(), "9,8,7,6,5,4,3,2,1,0");
}

TEST_F (FxTabTest, AStateLoadedWhileThePageShowsIsLaidOutAtOnce)
{
    page->setVisible (true);
    ASSERT_EQ (shownOrder(), "0,1,2,3,4,5,6,7,8,9");

    // A state with another chain, as a host's preset switch or a loaded session brings it.
    Processor other;
    // The order travels through a second processor's saved state, so the page gets no direct call
    // about it.
    parseFxOrder (other.fxRack, "3,9,0,1,2,4,5,6,7,8");
    juce::MemoryBlock state;
    other.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Separates a state that failed to load from a page that failed to follow it.
    ASSERT_EQ (formatFxOrder (processor.fxRack), "3,9,0,1,2,4,5,6,7,8");

    // The page catches up from the message loop, so messages have to be dispatched here; the wait
    // ends as soon as the order matches.
    EXPECT_TRUE (test::runMessagesUntil ([this] { return shownOrder() == "3,9,0,1,2,4,5,6,7,8"; }, 2000))
        << "the page shows " << shownOrder();

    // The arrows then act on the chain the user sees: ">" on Tape moves it to the third place.
    module (9).laterButton.onClick();
    // Kind 9 stands second in the loaded chain and trades places with kind 0. Starting from the
    // old order, where it was last, the click would have moved nothing.
    EXPECT_EQ (formatFxOrder (processor.fxRack), "3,0,9,1,2,4,5,6,7,8");
    EXPECT_EQ (shownOrder(), "3,0,9,1,2,4,5,6,7,8");

    // An order set directly on the rack shows at the next tick, too.
    parseFxOrder (processor.fxRack, "1,0,2,3,4,5,6,7,8,9");
    // Calls the periodic check by hand, which avoids waiting for its interval.
    page->tick();
    EXPECT_EQ (shownOrder(), "1,0,2,3,4,5,6,7,8,9");

    // Hidden, the page leaves its panels alone until it is shown again.
    page->setVisible (false);
    parseFxOrder (processor.fxRack, "0,1,2,3,4,5,6,7,8,9");
    // That nothing happens can only be shown by waiting: two check intervals and 50 ms give a
    // check that ignored visibility time to move the panels.
    test::runMessagesFor (2 * FxTab::orderCheckIntervalMs + 50);
    EXPECT_EQ (shownOrder(), "1,0,2,3,4,5,6,7,8,9");
    page->setVisible (true);
    EXPECT_EQ (shownOrder(), "0,1,2,3,4,5,6,7,8,9");
}

TEST_F (FxTabTest, LoadsOnlyAnExistingAudioFile)
{
    EXPECT_FALSE (page->loadImpulseResponseFile (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                     .getChildFile ("missing response.wav")));
    // A directory exists but is not a file, so it is refused like the missing path, and the rack's
    // file stays empty.
    EXPECT_FALSE (page->loadImpulseResponseFile (juce::File::getSpecialLocation (juce::File::tempDirectory)));
    EXPECT_EQ (processor.fxRack.getImpulseResponseFile(), juce::File());

    juce::TemporaryFile wavFile (".wav");
    {
        // The inner scope destroys the writer, which completes the WAV header and closes the
        // stream before the file is loaded.
        juce::AudioBuffer<float> ir (1, 64);
        ir.clear();
        ir.setSample (0, 0, 1.0f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (wavFile.getFile().createOutputStream().release(),
                                                                              48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (ir, 0, 64);
    }

    EXPECT_TRUE (page->loadImpulseResponseFile (wavFile.getFile()));
    EXPECT_EQ (processor.fxRack.getImpulseResponseFile(), wavFile.getFile());
}

TEST_F (FxTabTest, SaysWhenAnImpulseResponseIsCut)
{
    // The writer is a local, so the file is finished by the time the caller receives it. The low
    // rate keeps 12 seconds down to 96000 samples.
    auto write = [] (const juce::File& file, double seconds)
    {
        constexpr double fileRate = 8000.0;
        juce::AudioBuffer<float> ir (1, (int) (seconds * fileRate));
        ir.clear();
        ir.setSample (0, 0, 1.0f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                              fileRate, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
        return file;
    };

    juce::TemporaryFile longFile (".wav"), shortFile (".wav");
    // The message is looked for from 600 px into the help area, and the help text is held
    // unchanged over the first 500 px.
    const auto statusArea = FxTab::helpArea().withTrimmedLeft (600);
    const auto before = test::snapshot (*page);
    EXPECT_EQ (page->getStatus(), juce::String());

    // 12 seconds is over the 10 second limit and the 2 seconds used later is under it, so the two
    // loads take the two different outcomes.
    ASSERT_TRUE (page->loadImpulseResponseFile (write (longFile.getFile(), 12.0)));
    EXPECT_EQ (page->getStatus(), "Impulse response cut to its first 10 seconds");
    const auto cut = test::snapshot (*page);
    test::writeArtefact (cut, "fx-page-ir-cut.png");
    EXPECT_GT (test::countDifferentPixels (before, cut, statusArea), 100);
    EXPECT_EQ (test::countDifferentPixels (before, cut, FxTab::helpArea().withWidth (500)), 0) << "the help text stays";

    // A response that fits clears the message.
    ASSERT_TRUE (page->loadImpulseResponseFile (write (shortFile.getFile(), 2.0)));
    EXPECT_EQ (page->getStatus(), juce::String());
    EXPECT_EQ (test::countDifferentPixels (before, test::snapshot (*page), statusArea), 0);
}

TEST_F (FxTabTest, NoChooserIsKeptBeforeLoadIr)
{
    EXPECT_EQ (page->getChooser(), nullptr);
    EXPECT_EQ (FxTab::makeImpulseResponseChooser()->getResult(), juce::File());
}

TEST_F (FxTabTest, PanelCardsArePaintedOncePerSize)
{
    test::snapshot (*page);
    // Kept by reference across the move and the resize, so the count read each time is that of the
    // same layer.
    const auto& layer = module (3).getPanelLayer();
    ASSERT_EQ (layer.getNumRenders(), 1);

    // Moving a knob changes what is drawn over the card, but must not cause the card itself to be
    // rendered again.
    module (3).knobs[0]->slider.setValue (30.0);
    test::snapshot (*page);
    EXPECT_EQ (layer.getNumRenders(), 1);

    // A move keeps the size, and the card with it.
    module (3).laterButton.onClick();
    test::snapshot (*page);
    EXPECT_EQ (layer.getNumRenders(), 1);

    // Differs from the 186 by 300 of a grid slot, so the cached card no longer fits and is
    // rendered a second time.
    module (3).setSize (180, 280);
    test::snapshot (*page);
    EXPECT_EQ (layer.getNumRenders(), 2);
}

TEST (FxTabScreenshot, TheFxPageInTheEditor)
{
    Processor processor;
    // Parameters and order are set before the editor is built, so its first picture already has to
    // show them.
    test::setPlain (processor, "fxOn0", 1.0f);
    test::setPlain (processor, "fxOn6", 1.0f);
    test::setPlain (processor, "fxOn8", 1.0f);
    test::setPlain (processor, "drive", 24.0f);
    parseFxOrder (processor.fxRack, "0,1,2,3,5,4,6,7,8,9");

    Editor editor (processor);
    editor.setTab (2);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const auto file = test::writeArtefact (image, "fx-page.png");
    EXPECT_GT (file.getSize(), 0);

    // The page sits below the 74 px header; each panel card puts ink where it stands.
    auto& page = editor.getPage (2);
    ASSERT_TRUE (page.isVisible());
    // The header and the page fill the editor's height, 74 + 646 = 720, and the page has the size
    // the fixture gives it.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 74, 1000, 646));

    // An empty picture of the editor's size, as the comparison for one with something painted on
    // it.
    const auto bare = test::render (1000, 720, [] (juce::Graphics&) {});
    EXPECT_FALSE (test::samePixels (image, bare));
}

} // namespace
} // namespace skerrow::ui
