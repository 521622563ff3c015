// The live displays repaint at their own rate, only where they changed, and draw their
// unchanging parts from cached images. These tests hold each one's picture against
// the one drawn in full, frame after frame, and check what each update asks to repaint.

#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/LayerCache.h"
#include "editor/TouchPlate.h"
#include "support/FrameRecorder.h"
#include "support/Rendering.h"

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

void expectSamePicture (juce::Component& c, const juce::String& what)
{
    const auto d = test::compareImages (test::snapshot (c), drawnInFull (c));
    EXPECT_LE (d.largest, 3) << what;
    EXPECT_LE (d.pixelsOverOne, c.getWidth() * c.getHeight() / 1000) << what;
}

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, 1, false);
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

    plate.mouseDrag (mouseAt (plate, { 30.0f, 120.0f }));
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

    plate->mouseDrag (mouseAt (*plate, { 72.0f, 90.0f }));
    EXPECT_TRUE (dirty.containsRectangle (plate->getBounds()));
    parent.recorder->paintPending();

    plate->release();
    EXPECT_TRUE (dirty.containsRectangle (plate->getBounds()));

    for (const auto& r : dirty)
        EXPECT_TRUE (plate->getBounds().contains (r)) << r.toString();
}

} // namespace
} // namespace skerrow::ui
