/*
 * Checks how the framed editor sizes itself, scales its content and limits resizing. The frame
 * takes its natural size from the content, and a resize changes only the transform that places the
 * content, whose own coordinates stay the same. The expected values follow from a 980 x 650 board
 * inside a frame of 1032 x 740. Each test declares its effect before the editor, so the editor is
 * destroyed first.
 */
#include <gtest/gtest.h>

#include "TestEffect.h"
#include "kit/FramedEditor.h"
#include "kit/MorvelBoard.h"
#include "platform/PlatformFonts.h"
#include "support/Rendering.h"

namespace
{

using namespace morvel;
using namespace morvel::test;

class KitEditor : public ::testing::Test
{
protected:
    void SetUp() override   { skerrow::platform::ensureSystemFonts(); }
};

// Sized before it is handed over, because the frame works out its natural size from it.
std::unique_ptr<juce::Component> blankContent (int w, int h)
{
    auto c = std::make_unique<juce::Component>();
    c->setSize (w, h);
    return c;
}

TEST_F (KitEditor, NaturalAndInitialSizes)
{
    TestEffect fx;

    // The frame adds 52 to the width and 90 to the height. At 0.84, 1032 x 740 becomes 867 x 622
    // after rounding. 1352 x 0.84 would be 1136, so the second row is held to a width of 1040 and
    // its height becomes 669.
    struct Row { int w, h, naturalW, naturalH, initialW, initialH; };
    const Row rows[] {
        { 980, 650, 1032, 740, 867, 622 },     // scale 0.84
        { 1300, 780, 1352, 870, 1040, 669 },   // scale 1040 / 1352
    };

    for (const auto& row : rows)
    {
        const auto editor = makeFramedEditor (fx, blankContent (row.w, row.h), &fx.info->colours);
        EXPECT_EQ (editor->getNaturalWidth(), row.naturalW);
        EXPECT_EQ (editor->getNaturalHeight(), row.naturalH);
        EXPECT_EQ (editor->getWidth(), row.initialW);
        EXPECT_EQ (editor->getHeight(), row.initialH);
        EXPECT_TRUE (editor->isResizable());
    }
}

TEST_F (KitEditor, ContentScalesIntoTheSamePlace)
{
    TestEffect fx;
    const auto editor = makeMorvelEditor (fx);
    auto* board = dynamic_cast<MorvelBoard*> (editor->getContent());
    ASSERT_NE (board, nullptr);
    EXPECT_EQ (board->getLocalBounds(), juce::Rectangle<int> (0, 0, 980, 650));
    EXPECT_NEAR (editor->getScale(), 0.84f, 1.0e-3f);

    for (const auto width : { 1032, 516, 1548, 867 })
    {
        // The height follows the natural aspect, so one scale fits both directions: a width of 516
        // gives 370 and s = 0.5, which puts the board at (13, 10).
        editor->setSize (width, juce::roundToInt (width * 740.0 / 1032.0));
        const auto s = (float) width / 1032.0f;
        const auto transform = board->getTransform();
        EXPECT_NEAR (transform.mat00, s, 1.0e-6f) << width;
        EXPECT_NEAR (transform.mat11, s, 1.0e-6f) << width;
        EXPECT_FLOAT_EQ (transform.mat01, 0.0f);
        EXPECT_NEAR (transform.mat02, 26.0f * s, 1.0e-4f) << width;
        EXPECT_NEAR (transform.mat12, 20.0f * s, 1.0e-4f) << width;

        // In whole pixels of the window the board covers the same share of it.
        const auto placed = board->getBoundsInParent().toFloat();
        EXPECT_NEAR (placed.getWidth(), 980.0f * s, 2.0f) << width;
        EXPECT_NEAR (placed.getHeight(), 650.0f * s, 2.0f) << width;
        EXPECT_EQ (board->getWidth(), 980);
    }
}

TEST_F (KitEditor, ResizeLimitsAndAspect)
{
    TestEffect fx;
    const auto editor = makeMorvelEditor (fx);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    // The limits are 0.5 and 1.5 times the natural size: 1032 / 2 = 516 and 740 x 1.5 = 1110.
    EXPECT_EQ (constrainer->getMinimumWidth(), 516);
    EXPECT_EQ (constrainer->getMinimumHeight(), 370);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1548);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1110);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1032.0 / 740.0);

    // Twice the natural width is refused.
    constrainer->setBoundsForComponent (editor.get(), { 0, 0, 2064, 1480 }, false, false, true, true);
    EXPECT_LE (editor->getWidth(), 1548);
    // Sizes are whole pixels, so the aspect can only be met approximately. The two true flags
    // above stand for dragging the bottom and right edges.
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1032.0 / 740.0, 0.01);

    // A distorted request comes out with the aspect kept.
    constrainer->setBoundsForComponent (editor.get(), { 0, 0, 900, 900 }, false, false, true, true);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1032.0 / 740.0, 0.01);
}

TEST_F (KitEditor, CreateEditorFramesABoard)
{
    TestEffect fx;
    // createEditor hands ownership to the caller, hence the unique_ptr.
    std::unique_ptr<juce::AudioProcessorEditor> editor (fx.createEditor());
    auto* framed = dynamic_cast<FramedEditor*> (editor.get());
    ASSERT_NE (framed, nullptr);
    EXPECT_NE (dynamic_cast<MorvelBoard*> (framed->getContent()), nullptr);
    EXPECT_TRUE (fx.hasEditor());
}

TEST_F (KitEditor, Screenshot)
{
    TestEffect fx;
    fx.prepareAsHost (48000.0, 512);
    fx.setCurrentProgram (1);

    // Play a little through it so the meters, spectrum and curve have something to show.
    for (int block = 0; block < 24; ++block)
    {
        auto buffer = toneBlock (2, 512, 0.3f, 220.0, 48000.0, block * 512);
        auto hiss = toneBlock (2, 512, 0.05f, 5200.0, 48000.0, block * 512);
        buffer.addFrom (0, 0, hiss, 0, 0, 512);
        // Half the gain on the right makes the two channels differ.
        buffer.addFrom (1, 0, hiss, 1, 0, 512, 0.5f);
        juce::MidiBuffer midi;
        fx.processBlock (buffer, midi);
    }

    const auto editor = makeMorvelEditor (fx);
    auto* board = dynamic_cast<MorvelBoard*> (editor->getContent());
    ASSERT_NE (board, nullptr);

    // Stepped by hand, so the picture does not depend on a timer firing.
    for (int i = 0; i < 4; ++i)
        board->screenView->update();

    // Dated 150 ms back, so the ripple is caught partway through and not at its very start.
    board->ripples.push_back ({ 600.0f, 250.0f, juce::Time::getMillisecondCounterHiRes() - 150.0 });
    board->timerCallback();

    const auto image = skerrow::test::snapshot (*editor);
    const auto file = skerrow::test::writeArtefact (image, "kit-framed-editor.png");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (image.getWidth(), 867);

    // The plate, the board and the stage all put ink down; nothing is left blank.
    EXPECT_GT (skerrow::test::inkIn (image), 0.95 * image.getWidth() * image.getHeight());
}

} // namespace
