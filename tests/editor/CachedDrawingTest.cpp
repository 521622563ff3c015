// The editor draws its static layers once into images and repaints only what moves.
// These tests hold that picture against the one drawn in full, as before: on every
// page, after a resize, a scale change, a program change and a page switch, and frame
// after frame of the animation painted only where repaints were asked for.

#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/Editor.h"
#include "editor/LayerCache.h"
#include "editor/VoiceTab.h"
#include "platform/PlatformFolders.h"
#include "support/FrameRecorder.h"
#include "support/Rendering.h"

#include <cmath>

namespace skerrow::ui
{
namespace
{

using test::FrameRecorder;

// Compositing a cached layer rounds differently from drawing straight onto the
// picture: at most 5 steps of 255 (a translucent dot over a transparent layer, or the
// odd glyph edge of the Windows faces), on under one pixel in a thousand. A scale that
// puts components between device pixels rounds a little more often.
#if JUCE_WINDOWS
constexpr int glyphRoundingSteps = 4;
#else
constexpr int glyphRoundingSteps = 3;
#endif

void expectLooksTheSame (const juce::Image& cached, const juce::Image& full, const juce::String& what,
                         int largestStep = 5, int pixelsPerDifference = 1000)
{
    const auto d = test::compareImages (cached, full);
    EXPECT_LE (d.largest, largestStep) << what;
    EXPECT_LE (d.pixelsOverOne, cached.getWidth() * cached.getHeight() / pixelsPerDifference) << what;
}

/** The pixels the recorder was asked for inside a display of the editor. */
int dirtyPixelsIn (const FrameRecorder& recorder, const juce::Component& editor, const juce::Component& display)
{
    auto inside = recorder.dirty;
    inside.clipTo (editor.getLocalArea (&display, display.getLocalBounds()));
    int area = 0;

    for (const auto& r : inside)
        area += r.getWidth() * r.getHeight();

    return area;
}

/** A voice gliding up from note 60 with the note held, frame by frame, its vowel
    sliding from near A towards E.
*/
void sing (Processor& processor, int frame)
{
    auto& engine = processor.engine;
    engine.currentNote = 60;
    engine.voiced = true;
    engine.noteFloat = 59.6f + 0.04f * (float) frame;
    engine.pitchHz = 261.62557f + 1.37f * (float) frame;
    engine.bendSemitones = frame % 8 < 4 ? 0.0f : -0.3f + 0.02f * (float) frame;
    engine.padX = 0.3f + 0.01f * (float) frame;
    engine.padY = 0.6f - 0.005f * (float) frame;
    engine.vowelWeights[0] = 0.8f - 0.02f * (float) frame;
    engine.vowelWeights[1] = 0.1f + 0.02f * (float) frame;
}

//==============================================================================
class CachedDrawingTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::setClientAreaAnimationOverride (1);
        editor = std::make_unique<Editor> (processor);
        editor->stopTimer();   // the tests step the frames themselves
        editor->setVisible (true);
        recorder = new FrameRecorder (*editor);
        editor->setCachedComponentImage (recorder);   // owned by the editor
    }

    void TearDown() override
    {
        editor.reset();
        LayerCache::setCachingEnabled (true);
        platform::setClientAreaAnimationOverride (-1);
    }

    /** The editor painted whole, from its caches. */
    juce::Image cachedFrame (float scale = 1.0f)
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }

    /** The editor painted whole with every layer drawn straight onto the picture. */
    juce::Image fullFrame (float scale = 1.0f)
    {
        LayerCache::setCachingEnabled (false);
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        LayerCache::setCachingEnabled (true);
        return image;
    }

    VoiceTab& voicePage()   { return dynamic_cast<VoiceTab&> (editor->getPage (0)); }

    /** One editor frame and the page frames that fall in it. */
    void step()
    {
        editor->timerCallback();
        voicePage().tick();
        voicePage().tick();
        recorder->paintPending();
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    FrameRecorder* recorder = nullptr;
};

//==============================================================================
TEST_F (CachedDrawingTest, EveryPageLooksTheSameAsDrawnInFull)
{
    static const char* const names[] { "voice", "sampler", "fx", "board", "station" };

    for (int page = 0; page < Editor::numPages; ++page)
    {
        editor->setTab (page);
        const auto cached = cachedFrame();
        const auto full = fullFrame();
        expectLooksTheSame (cached, full, names[page]);

        if (page == 0)
        {
            test::writeArtefact (cached, "cached_voice_page.png");
            test::writeArtefact (full, "full_voice_page.png");
        }
    }
}

TEST_F (CachedDrawingTest, LayersAreBuiltOnceAndReusedFrameAfterFrame)
{
    recorder->paintPending();
    const int frameBuilds = editor->getFrameLayer().getNumRenders();
    const int pageBuilds = voicePage().getBackdrop().getNumRenders();
    ASSERT_EQ (frameBuilds, 1);
    ASSERT_EQ (pageBuilds, 1);

    for (int i = 0; i < 12; ++i)
        step();

    EXPECT_EQ (editor->getFrameLayer().getNumRenders(), frameBuilds);
    EXPECT_EQ (voicePage().getBackdrop().getNumRenders(), pageBuilds);
}

TEST_F (CachedDrawingTest, FramesPaintedWhereAskedMatchAFullPaint)
{
    // Frame after frame, only the asked-for areas are painted over the last picture:
    // a dot that moved and left a stale copy, or a change that asked for no repaint,
    // would show as a difference from the picture drawn in full.
    for (int page = 0; page < Editor::numPages; ++page)
    {
        editor->setTab (page);
        recorder->paintPending();

        for (int i = 0; i < 30; ++i)
        {
            step();

            if (i % 10 == 9)
                expectLooksTheSame (recorder->frame, fullFrame(), "page " + juce::String (page) + " frame " + juce::String (i));
        }
    }

    test::writeArtefact (recorder->frame, "cached_frames_sampler_page.png");
}

TEST_F (CachedDrawingTest, AnimationRepaintsOnlyTheDotsWhereTheBackgroundShows)
{
    for (int page = 0; page < Editor::numPages; ++page)
    {
        editor->setTab (page);
        recorder->paintPending();

        // The cards of every page, its own and its children's, hide the board behind them.
        const auto cover = findOpaqueCover (editor->getPage (page));
        const auto pageArea = editor->getPage (page).getBounds();
        int covered = 0;

        for (const auto& r : cover)
            covered += r.getIntersection (pageArea).getWidth() * r.getIntersection (pageArea).getHeight();

        EXPECT_GT (covered, pageArea.getWidth() * pageArea.getHeight() / 2) << page;

        for (int i = 0; i < 12; ++i)
        {
            editor->timerCallback();

            // 16 dots of 30 x 30 px at most, old and new places; behind the cards none at all.
            EXPECT_LE (recorder->dirtyPixels(), 16 * 2 * 30 * 30) << page << " " << i;

            for (const auto& r : recorder->dirty)
                EXPECT_FALSE (cover.intersects (r)) << page << " " << i;

            recorder->paintPending();
        }
    }
}

TEST_F (CachedDrawingTest, TheGlowDotsMoveBetweenFramesAndTheLightRaysStay)
{
    // With no page over it the whole board shows.
    editor->setTab (1);
    editor->getPage (1).setVisible (false);
    const auto first = cachedFrame();
    editor->timerCallback();
    const auto second = cachedFrame();

    // The pixels that changed are those of the dots' old and new squares.
    juce::RectangleList<int> dots;

    for (int i = 0; i < 16; ++i)
        for (const float p : { 0.0f, 1.0f / 12.0f })
            dots.add (glowDotArea (editor->getBackground(), i, p).expanded (1.0f).getSmallestIntegerContainer());

    int moved = 0, elsewhere = 0;

    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            if (first.getPixelAt (x, y) != second.getPixelAt (x, y))
                ++(dots.containsPoint ({ x, y }) ? moved : elsewhere);

    EXPECT_GT (moved, 16 * 100);
    EXPECT_EQ (elsewhere, 0);

    // The rays still light the board: along the middle ray the picture is brighter than
    // the bare circuit art, and equally so in both frames.
    const juce::Point<int> onRay { 167, 118 };
    ASSERT_FALSE (dots.containsPoint (onRay));
    const auto bare = editor->getBackground().image.getPixelAt (onRay.x, onRay.y);
    EXPECT_GT (first.getPixelAt (onRay.x, onRay.y).getBrightness(), bare.getBrightness() + 0.02f);
    EXPECT_EQ (first.getPixelAt (onRay.x, onRay.y), second.getPixelAt (onRay.x, onRay.y));
}

TEST_F (CachedDrawingTest, WithoutAnimationAnIdleEditorAsksForNoRepaint)
{
    platform::setClientAreaAnimationOverride (0);
    editor->timerCallback();   // the dots go: one whole repaint
    recorder->paintPending();
    expectLooksTheSame (recorder->frame, fullFrame(), "dots gone");

    for (int i = 0; i < 8; ++i)
    {
        editor->timerCallback();
        voicePage().tick();
        EXPECT_TRUE (recorder->dirty.isEmpty()) << i;
    }
}

TEST_F (CachedDrawingTest, AResizeRebuildsTheLayers)
{
    recorder->paintPending();
    const int frameBuilds = editor->getFrameLayer().getNumRenders();

    editor->setSize (1100, 760);
    recorder->paintPending();
    EXPECT_EQ (recorder->frame.getBounds(), juce::Rectangle<int> (0, 0, 1100, 760));
    EXPECT_GT (editor->getFrameLayer().getNumRenders(), frameBuilds);
    expectLooksTheSame (recorder->frame, fullFrame(), "resized");

    step();
    expectLooksTheSame (recorder->frame, fullFrame(), "resized, next frame");
}

TEST_F (CachedDrawingTest, AScaleChangeRebuildsTheLayersAtTheNewScale)
{
    cachedFrame();

    for (const float scale : { 2.0f, 1.25f })
    {
        const auto cached = cachedFrame (scale);
        ASSERT_EQ (cached.getWidth(), juce::roundToInt (1000 * scale));
        const auto full = fullFrame (scale);
        const bool betweenPixels = scale != std::round (scale);
        expectLooksTheSame (cached, full, "scale " + juce::String (scale), betweenPixels ? 4 : glyphRoundingSteps, betweenPixels ? 500 : 1000);
        test::writeArtefact (cached, "cached_scale_" + juce::String (scale) + ".png");
        test::writeArtefact (full, "full_scale_" + juce::String (scale) + ".png");
    }

    // Back at scale 1 the layers are rebuilt again, not stretched.
    expectLooksTheSame (cachedFrame(), fullFrame(), "scale 1 again");
}

TEST_F (CachedDrawingTest, AProgramChangeRedrawsTheCachedHeader)
{
    recorder->paintPending();
    const auto area = editor->getProgramNameArea();
    const auto before = recorder->frame.getClippedImage (area).createCopy();

    // From the arrows, and from a host, which the editor notices on its next frame.
    editor->showNextPreset();
    recorder->paintPending();
    EXPECT_FALSE (test::samePixels (before, recorder->frame.getClippedImage (area).createCopy()));
    expectLooksTheSame (recorder->frame, fullFrame(), "arrow");

    processor.setCurrentProgram (4);
    editor->timerCallback();
    EXPECT_TRUE (recorder->dirty.containsRectangle (area));
    voicePage().tick();   // the compass follows the program's key on the page's own frame
    recorder->paintPending();
    expectLooksTheSame (recorder->frame, fullFrame(), "host");
}

TEST_F (CachedDrawingTest, APageSwitchShowsTheOtherPagesLayer)
{
    recorder->paintPending();

    for (int page : { 2, 0, 4, 0 })
    {
        editor->setTab (page);
        recorder->paintPending();
        expectLooksTheSame (recorder->frame, fullFrame(), "page " + juce::String (page));
    }
}

TEST_F (CachedDrawingTest, LiveDisplaysRepaintWhenTheirValuesChange)
{
    auto& page = voicePage();
    recorder->paintPending();

    // Idle: nothing the displays show changes, so they ask for nothing.
    page.tick();
    EXPECT_TRUE (recorder->dirty.isEmpty());

    // A weight moves one vowel's disc only; the other changes repaint the whole display.
    const struct { const char* what; std::function<void()> change; juce::Component* display; bool whole; } cases[] {
        { "note",  [this] { processor.engine.currentNote = 62; },            &page.compass,    true },
        { "held",  [this] { processor.engine.heldNotes[1] = 1u << (60 - 32); }, &page.pianoStrip, true },
        { "vowel", [this] { processor.engine.vowelWeights[2] = 0.8f; },     &page.vowelPad,   false },
    };

    for (const auto& c : cases)
    {
        c.change();
        page.tick();
        const auto bounds = c.display->getBounds() + page.getPosition();
        EXPECT_FALSE (recorder->dirty.isEmpty()) << c.what;
        EXPECT_EQ (recorder->dirty.containsRectangle (bounds), c.whole) << c.what;

        for (const auto& r : recorder->dirty)
            EXPECT_TRUE (bounds.contains (r)) << c.what;

        recorder->paintPending();
        expectLooksTheSame (recorder->frame, fullFrame(), c.what);
    }
}

TEST_F (CachedDrawingTest, TheDragChipFollowsItsTakeFile)
{
    auto& page = voicePage();
    const juce::TemporaryFile take (".mid");
    ASSERT_TRUE (take.getFile().replaceWithText ("MThd"));
    recorder->paintPending();

    const auto chip = page.dragChip.getBounds() + page.getPosition();
    auto tenTicks = [&page] { for (int i = 0; i < 10; ++i) page.tick(); };

    page.dragChip.path = take.getFile().getFullPathName();   // as if saved, with no repaint asked
    tenTicks();
    EXPECT_TRUE (recorder->dirty.containsRectangle (chip)) << "the take appeared";
    recorder->paintPending();
    expectLooksTheSame (recorder->frame, fullFrame(), "take saved");

    take.getFile().deleteFile();
    tenTicks();
    EXPECT_TRUE (recorder->dirty.containsRectangle (chip)) << "the take went away";
    recorder->paintPending();
    expectLooksTheSame (recorder->frame, fullFrame(), "take deleted");
}

TEST_F (CachedDrawingTest, ASungNoteRepaintsOnlyWhatMovesOnTheCompassAndThePad)
{
    auto& compass = voicePage().compass;
    auto& pad = voicePage().vowelPad;
    const int whole = compass.getWidth() * compass.getHeight();
    const int wholePad = pad.getWidth() * pad.getHeight();

    sing (processor, 0);
    voicePage().tick();
    EXPECT_EQ (dirtyPixelsIn (*recorder, *editor, compass), whole) << "a new note lights its segment";
    recorder->paintPending();

    for (int frame = 1; frame <= 24; ++frame)
    {
        sing (processor, frame);
        voicePage().tick();

        // The needle, the bend arc and the hub's texts: well under half the dial.
        EXPECT_GT (dirtyPixelsIn (*recorder, *editor, compass), 0) << frame;
        EXPECT_LT (dirtyPixelsIn (*recorder, *editor, compass), whole * 2 / 5) << frame;

        // The vowel discs and the trail of dots, not the well, the grid or the labels.
        EXPECT_GT (dirtyPixelsIn (*recorder, *editor, pad), 0) << frame;
        EXPECT_LT (dirtyPixelsIn (*recorder, *editor, pad), wholePad / 2) << frame;

        // Only the displays ask: nothing else on the page changed.
        for (const auto& r : recorder->dirty)
            EXPECT_TRUE (editor->getLocalArea (&voicePage(), voicePage().compass.getBounds()
                                                            .getUnion (voicePage().vowelPad.getBounds())
                                                            .getUnion (voicePage().scope.getBounds())).contains (r)) << frame;

        recorder->paintPending();

        if (frame % 6 == 0)
            expectLooksTheSame (recorder->frame, fullFrame(), "frame " + juce::String (frame));
    }

    // The voice stops: the needle goes, and the picture is whole again.
    processor.engine.voiced = false;

    for (int frame = 0; frame < VowelPad::historySize; ++frame)
    {
        voicePage().tick();   // the trail fades a dot a frame
        recorder->paintPending();
    }

    expectLooksTheSame (recorder->frame, fullFrame(), "voice gone");

    // The dial and the hub were painted once for the note, not once a frame.
    EXPECT_LE (compass.getDialLayer().getNumRenders(), 2);
    EXPECT_EQ (compass.getHubLayer().getNumRenders(), 1);

    test::writeArtefact (recorder->frame, "voice_page_sung.png");
}

TEST_F (CachedDrawingTest, NoCardShowsWhereItIsLeftOutUnderTheScope)
{
    // The page blits no card beneath the scope: also at a scale that puts the scope's
    // edges between device pixels, its edges must look as drawn in full.
    for (int frame = 0; frame < 6; ++frame)
    {
        sing (processor, frame);
        step();
    }

    for (const float scale : { 1.0f, 1.25f })
    {
        const auto area = (editor->getLocalArea (&voicePage(), voicePage().scope.getBounds().expanded (3)).toFloat() * scale)
                              .getSmallestIntegerContainer();
        expectLooksTheSame (cachedFrame (scale).getClippedImage (area), fullFrame (scale).getClippedImage (area),
                            "scale " + juce::String (scale));
    }
}

TEST (BounceScopeRepaints, SilenceAfterSilenceChangesNothing)
{
    struct Parent  : public juce::Component
    {
        void paint (juce::Graphics&) override {}
    };

    Parent parent;
    BounceScope scope;
    parent.setBounds (0, 0, 300, 100);
    parent.addAndMakeVisible (scope);
    scope.setBounds (0, 0, 292, 88);
    parent.setVisible (true);

    auto* recorder = new FrameRecorder (parent);
    parent.setCachedComponentImage (recorder);
    recorder->dirty.clear();

    std::vector<float> silence (2048, 0.0f), tone (2048);

    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * std::sin (0.05f * (float) i);

    scope.pushSamples (silence.data(), (int) silence.size());
    EXPECT_TRUE (recorder->dirty.isEmpty()) << "nothing but silence was ever shown";

    scope.pushSamples (tone.data(), (int) tone.size());
    EXPECT_FALSE (recorder->dirty.isEmpty());
    recorder->dirty.clear();

    // The tone scrolls out of the picture: every push until then changes it.
    int pushes = 0;

    for (; pushes < 40; ++pushes)
    {
        scope.pushSamples (silence.data(), (int) silence.size());

        if (recorder->dirty.isEmpty())
            break;

        recorder->dirty.clear();
    }

    EXPECT_EQ (pushes, (BounceScope::samplesShown + 64 + 2047) / 2048);
}

} // namespace
} // namespace skerrow::ui
