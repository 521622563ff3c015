// The live displays repaint at their own rate, only where they changed, and draw their
// unchanging parts from cached images. These tests hold each one's picture against
// the one drawn in full, frame after frame, and check what each update asks to repaint.

#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/LayerCache.h"
#include "editor/Palette.h"
#include "editor/TouchPlate.h"
#include "editor/VoiceDisplays.h"
#include "EditorTestSupport.h"
#include "support/FrameRecorder.h"
#include "support/Rendering.h"
#include "support/SungPhrase.h"

#include <cmath>

namespace skerrow::ui
{
namespace
{

/** A component painted with every cached layer drawn straight onto the picture. */
juce::Image drawnInFull (juce::Component& c)
{
    LayerCache::setCachingEnabled (false);
    auto image = test::snapshot (c);
    LayerCache::setCachingEnabled (true);
    return image;
}

/** Compositing a cached layer rounds a little differently from drawing straight onto
    the picture: a few steps of 255, on under a pixel in a thousand.
*/
void expectSamePicture (const juce::Image& shown, const juce::Image& full, const juce::String& what)
{
    const auto d = test::compareImages (shown, full);
    EXPECT_LE (d.largest, 5) << what;
    EXPECT_LE (d.pixelsOverOne, shown.getWidth() * shown.getHeight() / 1000) << what;
}

void expectSamePicture (juce::Component& c, const juce::String& what)
{
    expectSamePicture (test::snapshot (c), drawnInFull (c), what);
}

/** A plain parent that records the repaints of the component shown in it. */
struct RecordedParent  : public juce::Component
{
    explicit RecordedParent (juce::Component& child, juce::Rectangle<int> childBounds)
    {
        setBounds (childBounds.expanded (20).withPosition (0, 0));
        addAndMakeVisible (child);
        child.setBounds (childBounds.withPosition (20, 20));
        setVisible (true);
        recorder = new test::FrameRecorder (*this);
        setCachedComponentImage (recorder);   // owned by the parent
        recorder->paintPending();
    }

    ~RecordedParent() override    { deleteAllChildren(); }

    test::FrameRecorder* recorder = nullptr;
};

//==============================================================================
TEST (TouchPlateDrawing, LooksAsDrawnInFullIdleHeldAndDragged)
{
    Processor processor;
    TouchPlate plate (processor, 9);
    plate.setBounds (0, 0, 144, 180);
    expectSamePicture (plate, "idle");
    const auto idle = test::snapshot (plate);

    plate.press ({ 72.0f, 40.0f });
    expectSamePicture (plate, "held");
    const auto held = test::snapshot (plate);
    EXPECT_FALSE (test::samePixels (idle, held)) << "the glow brightens";

    plate.mouseDrag (test::mouseAt (plate, { 30.0f, 120.0f }));
    expectSamePicture (plate, "dragged");
    EXPECT_FALSE (test::samePixels (held, test::snapshot (plate))) << "the touch follows the mouse";

    plate.release();
    expectSamePicture (plate, "released");
    EXPECT_TRUE (test::samePixels (idle, test::snapshot (plate)));

    // Each face is painted once, however often the plate is pressed.
    plate.press ({ 72.0f, 40.0f });
    test::snapshot (plate);
    plate.release();
    EXPECT_EQ (plate.getFaceLayer (false).getNumRenders(), 1);
    EXPECT_EQ (plate.getFaceLayer (true).getNumRenders(), 1);
    EXPECT_EQ (plate.getNumberLayer().getNumRenders(), 1);
}

TEST (TouchPlateDrawing, AHeldPlateRepaintsWhenTheTouchMovesNotOnEveryTick)
{
    Processor processor;
    auto* plate = new TouchPlate (processor, 3);
    RecordedParent parent (*plate, { 0, 0, 144, 180 });
    auto& dirty = parent.recorder->dirty;

    plate->press ({ 72.0f, 40.0f });
    EXPECT_TRUE (dirty.containsRectangle (plate->getBounds()));
    parent.recorder->paintPending();

    for (int i = 0; i < 5; ++i)
    {
        plate->timerCallback();
        EXPECT_TRUE (dirty.isEmpty()) << i;
    }

    plate->mouseDrag (test::mouseAt (*plate, { 72.0f, 90.0f }));
    EXPECT_TRUE (dirty.containsRectangle (plate->getBounds()));
    parent.recorder->paintPending();

    plate->release();
    EXPECT_TRUE (dirty.containsRectangle (plate->getBounds()));

    for (const auto& r : dirty)
        EXPECT_TRUE (plate->getBounds().contains (r)) << r.toString();
}

//==============================================================================
/** The scope's band as it used to be drawn: every level a point, the outline stroked
    with a 6 px round pen, then filled. The picture the cheaper band must match.
*/
void paintBandFromEveryLevel (juce::Graphics& g, juce::Rectangle<float> area,
                              const std::vector<juce::Range<float>>& levels, int nextSample)
{
    const int numLevels = (int) levels.size();
    const int q = numLevels - 1 >= 2 ? numLevels - 1 : 1;
    const float hh = area.getHeight() / 2.0f;
    const float yc = area.getY() + hh;
    auto xAt = [&] (int i) { return area.getX() + (float) i * area.getWidth() / (float) q; };
    auto yOf = [&] (float v) { return yc - juce::jlimit (-1.0f, 1.0f, 2.5f * v) * hh; };
    auto level = [&] (int i) { return levels[(size_t) ((nextSample + i) % numLevels)]; };

    juce::Path band;
    band.startNewSubPath (xAt (0), yOf (level (0).getEnd()));

    for (int i = 1; i < numLevels; ++i)
        band.lineTo (xAt (i), yOf (level (i).getEnd()));

    for (int i = numLevels - 1; i >= 0; --i)
        band.lineTo (xAt (i), yOf (level (i).getStart()));

    band.closeSubPath();

    g.setColour (Palette::pink.withAlpha ((juce::uint8) 0x40));
    g.strokePath (band, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setGradientFill (juce::ColourGradient (Palette::pink, area.getX(), yc, Palette::yellow, area.getRight(), yc, false));
    g.fillPath (band);
}

/** How much brighter than a background colour the red of a picture is, summed: the
    glow and the band over the well.
*/
double redAbove (const juce::Image& image, juce::Colour background, juce::Rectangle<int> region)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    double sum = 0.0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            sum += juce::jmax (0, data.getPixelColour (x, y).getRed() - background.getRed());

    return sum;
}

/** A scope that keeps the levels of its last paint, to draw them the former way. */
struct RecordingScope  : public BounceScope
{
    void paintChannel (juce::Graphics& g, juce::Rectangle<float> area, const juce::Range<float>* levels,
                       int numLevels, int next) override
    {
        shownLevels.assign (levels, levels + numLevels);
        shownNext = next;
        BounceScope::paintChannel (g, area, levels, numLevels, next);
    }

    juce::Image drawnTheFormerWay (float scale)
    {
        auto image = test::render (juce::roundToInt ((float) getWidth() * scale), juce::roundToInt ((float) getHeight() * scale),
                                   [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            g.fillAll (Palette::well);
            paintBandFromEveryLevel (g, getLocalBounds().toFloat(), shownLevels, shownNext);
        });

        return image;
    }

    std::vector<juce::Range<float>> shownLevels;
    int shownNext = 0;
};

TEST (BounceScopeDrawing, LooksAsTheBandDrawnFromEveryLevel)
{
    RecordingScope scope;
    scope.setBounds (0, 0, 292, 88);

    const struct { const char* what; std::vector<float> signal; } signals[] {
        { "sung",    test::renderSungPhrase (48000.0, 440.0, 57, false, 0.3) },
        { "loud",    test::renderSungPhrase (48000.0, 440.0, 64, true, 0.9) },
        { "sine",    test::renderSine (48000.0, 220.0, 40000, 0.2) },
        { "silence", std::vector<float> (40000, 0.0f) },
    };

    for (const auto& s : signals)
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto what = juce::String (s.what) + " at scale " + juce::String (scale);
            const int offset = 9000;   // into the phrase, where a note sounds
            scope.pushSamples (s.signal.data() + offset, juce::jmin (BounceScope::samplesShown + 100,
                                                                     (int) s.signal.size() - offset));

            const auto shown = scope.createComponentSnapshot (scope.getLocalBounds(), true, scale);
            const auto former = scope.drawnTheFormerWay (scale);

            // The old stroke's joints left the odd notch or fleck where the band turns
            // sharply: a few pixels in a thousand, on the glow's edge.
            const int allowed = shown.getWidth() * shown.getHeight() / 1000;
            EXPECT_LE (test::pixelsBeyondAntiAliasing (shown, former), allowed) << what;
            EXPECT_LE (test::pixelsBeyondAntiAliasing (former, shown), allowed) << what;

            // As much glow and band as before: a pen of another width would show here. The
            // old stroke left a hole where its outline starts and closes, at the left edge.
            const auto past = shown.getBounds().withTrimmedLeft (juce::roundToInt (4.0f * scale));
            const double ink = redAbove (former, Palette::well, past), drawn = redAbove (shown, Palette::well, past);
            EXPECT_NEAR (drawn / ink, 1.0, 0.004) << what;

            test::writeArtefact (shown, "scope_band_" + what.replace (" ", "_") + ".png");
            test::writeArtefact (former, "scope_band_former_" + what.replace (" ", "_") + ".png");
        }
}

} // namespace
} // namespace skerrow::ui
