/*
 * Presses, drags and releases two TouchPlates, numbers 3 and 9, and reads the outcome from the one
 * set of plate parameters in their shared Processor. Time is a plain number that the tests move by
 * hand, so hold lengths and key repeats are exact. As both plates write the same parameters, the
 * loops release one plate before pressing the next. A separate test covers PlainKnob's skew,
 * default value and value text and needs no processor.
 */
#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/PlainKnob.h"
#include "editor/TouchPlate.h"
#include "EditorTestSupport.h"

#include <memory>

namespace skerrow::ui
{
namespace
{

using test::mouseAt;

// The plates are built from processor, so it is declared before them and outlives them. They sit
// in unique_ptrs so that a test can destroy one early.
class TouchPlateTest  : public ::testing::Test
{
protected:
    TouchPlateTest()
    {
        for (auto* plate : { plate3.get(), plate9.get() })
        {
            plate->setBounds (0, 0, 144, 180);
            plate->clock = [this] { return now; };
            plate->onChange = [this] { ++changes; };
        }
    }

    const TouchPlateParams& values() const    { return processor.station.plate; }

    Processor processor;
    double now = 1000.0;
    int changes = 0;
    std::unique_ptr<TouchPlate> plate3 = std::make_unique<TouchPlate> (processor, 3);
    std::unique_ptr<TouchPlate> plate9 = std::make_unique<TouchPlate> (processor, 9);
};

TEST_F (TouchPlateTest, APressAtTheTopStartsGently)
{
    for (auto* plate : { plate3.get(), plate9.get() })
    {
        plate->mouseDown (mouseAt (*plate, { 72.0f, 0.0f }));

        EXPECT_TRUE (plate->isHeld());
        EXPECT_TRUE (plate->isTimerRunning());
        EXPECT_EQ (plate->getTimerInterval(), 33);
        EXPECT_EQ (values().active.load(), 1.0f);
        EXPECT_GE (values().staticAmount.load(), 0.0f);
        EXPECT_LE (values().staticAmount.load(), 0.02f);
        EXPECT_GE (values().cutoff.load(), 9075.0f);
        EXPECT_LE (values().cutoff.load(), 9300.0f);
        // The number sets the starting rate: about 3 pulses a second for plate 3 and 9 for plate
        // 9.
        EXPECT_NEAR (values().rate.load(), plate->getPlateNumber() == 3 ? 3.0f : 9.0f, 0.08f);
        EXPECT_GE (values().feedback.load(), 0.3f);
        EXPECT_LE (values().feedback.load(), 0.312f);
        EXPECT_TRUE (plate->readout.startsWith ("Static ")) << plate->readout;
        EXPECT_TRUE (plate->readout.contains (" Hz\n")) << plate->readout;

        plate->mouseUp (mouseAt (*plate, { 72.0f, 0.0f }));
        EXPECT_FALSE (plate->isHeld());
        EXPECT_FALSE (plate->isTimerRunning());
        EXPECT_EQ (values().active.load(), 0.0f);
        EXPECT_TRUE (plate->readout.isEmpty());
    }

    EXPECT_GE (changes, 4) << "every update and every release tell the page";
}

TEST_F (TouchPlateTest, ALongHoldAtTheBottomReachesTheFloor)
{
    for (auto* plate : { plate3.get(), plate9.get() })
    {
        plate->mouseDown (mouseAt (*plate, { 72.0f, 180.0f }));
        // Calls the timer's work directly after 1.6 s of hold, so no message loop has to run. Both
        // plates then arrive at 6 pulses a second, one from below and the other from above.
        now += 1600.0;
        plate->timerCallback();

        EXPECT_FLOAT_EQ (values().staticAmount.load(), 0.8f);
        EXPECT_NEAR (values().cutoff.load(), 300.0f, 0.01f);
        EXPECT_NEAR (values().rate.load(), 6.0f, 0.0001f) << plate->getPlateNumber();
        EXPECT_NEAR (values().feedback.load(), 0.78f, 0.0001f);
        EXPECT_EQ (plate->readout, "Static 80%   Filter 300 Hz\n6.0 pulses a second   Feedback 0.78");

        // Dragging back up lowers the static at once, while the held time keeps counting.
        plate->mouseDrag (mouseAt (*plate, { 72.0f, 20.0f }));
        // At y 20 the static drops from 0.8 to between 0.45 and 0.6. A fresh press at the top
        // gives 0.02 at most, so the lower limit shows that the hold was not restarted.
        EXPECT_LT (values().staticAmount.load(), 0.6f);
        EXPECT_GT (values().staticAmount.load(), 0.45f);

        plate->mouseUp (mouseAt (*plate, { 72.0f, 20.0f }));
        now = 1000.0;
    }
}

TEST_F (TouchPlateTest, SpaceLatchesAndAKeyHeldDownDoesNotToggle)
{
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    // As X11 delivers a press: the key-state change, then the press.
    auto press = [this] (const juce::KeyPress& key)
    {
        plate3->keyStateChanged (true);
        return plate3->keyPressed (key);
    };

    // A let-go: the key is up (the test's display never saw it down).
    auto letGo = [this] { plate3->keyStateChanged (false); };

    EXPECT_TRUE (press (space));
    EXPECT_TRUE (plate3->isHeld());
    EXPECT_EQ (values().active.load(), 1.0f);
    EXPECT_LT (values().rate.load(), 4.0f) << "plate 3 starts near 3 a second";

    // Held down, the key repeats: after a 500 ms delay, a release-and-press pair
    // every 33 ms, the release reported before its press is queued.
    now += 500.0;

    // Each let-go comes 0.5 ms before the next press and must count as a repeat; the 150 ms gap
    // further down must count as a new press. The plate's limit between the two has to lie in that
    // span.
    for (int i = 0; i < 20; ++i)
    {
        letGo();
        now += 0.5;
        EXPECT_TRUE (press (space));
        EXPECT_TRUE (plate3->isHeld()) << "a held key must not flicker the plate (repeat " << i << ")";
        now += 33.0;
    }

    // Repeats without the releases (a display that hides them) hold too.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (plate3->keyPressed (space));

    EXPECT_TRUE (plate3->isHeld());

    // The key is let go, and pressed again a moment later: that press releases.
    letGo();
    now += 150.0;
    EXPECT_TRUE (press (space));
    EXPECT_FALSE (plate3->isHeld());
    EXPECT_EQ (values().active.load(), 0.0f);

    // Its own auto-repeat does not latch the plate again.
    now += 500.0;
    letGo();
    EXPECT_TRUE (press (space));
    EXPECT_FALSE (plate3->isHeld());

    // Release plus 150 ms would make a plain Space a new press, so the refusal below comes from
    // Shift and not from repeat handling.
    letGo();
    now += 150.0;
    EXPECT_FALSE (plate3->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)))
        << "Shift+Space goes on to the parent";
    EXPECT_FALSE (plate3->isHeld());
    EXPECT_FALSE (plate3->keyPressed (juce::KeyPress ('a')));

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (plate3->isHeld());
    plate3->focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (plate3->isHeld()) << "clicking elsewhere ends a keyboard hold";
    EXPECT_EQ (values().active.load(), 0.0f);

    // After the focus went, the next press latches at once.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    // No let-go was reported since the last Return and the clock stood still, so this latches only
    // if losing the focus also forgets the key that was down.
    EXPECT_TRUE (plate3->isHeld());
}

TEST_F (TouchPlateTest, AKeyboardLatchEndsWhenThePlateGoes)
{
    plate9->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (values().active.load(), 1.0f);

    // Nothing releases the key first: destroying the plate must itself clear active, or the
    // processor would go on as if it were held.
    plate9.reset();
    EXPECT_EQ (values().active.load(), 0.0f);
}

TEST (PlainKnob, SkewDefaultAndValueText)
{
    PlainKnob length ("Length", 0.1, 8.0, 2.0, " s", juce::Colours::pink, 1.5);
    PlainKnob bright ("Bright", 0.0, 1.0, 0.5, "%", juce::Colours::yellow, 0.0);
    length.setBounds (0, 0, 72, 100);

    EXPECT_EQ (length.slider.getBounds(), juce::Rectangle<int> (0, 0, 72, 70));
    EXPECT_EQ (length.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (length.slider.getTitle(), "Length");
    EXPECT_EQ (length.getValueText(), "2.0 s");
    EXPECT_EQ (bright.getValueText(), "50%");

    length.slider.setValue (1.5);
    // The last constructor argument is the value at the middle of the travel: 1.5 sits at 0.5,
    // although the range 0.1 to 8.0 has its linear middle at 4.05.
    EXPECT_NEAR (length.slider.valueToProportionOfLength (1.5), 0.5, 1e-9);
    EXPECT_EQ (length.getValueText(), "1.5 s");

    EXPECT_TRUE (length.slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (length.slider.getDoubleClickReturnValue(), 2.0);

    bright.slider.setValue (0.234);
    EXPECT_EQ (bright.getValueText(), "23%");
}

} // namespace
} // namespace skerrow::ui
