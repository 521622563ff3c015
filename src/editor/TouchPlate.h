#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayerCache.h"

#include <functional>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** A round gold plate, numbered 3 or 9, held with the mouse or latched with Space
    or Return. While held it writes the station's five touch-plate values every
    33 ms: the longer it is held and the lower the touch, the more static, the
    darker the filter, the nearer 6 pulses a second and the more echo.

    A hold ends on mouse release, a second key press, loss of focus, when the page
    is hidden (the page calls release) and when the plate is destroyed, so a
    latched plate never stays on after the editor has gone.
*/
class TouchPlate  : public juce::Component,
                    public juce::Timer
{
public:
    TouchPlate (Processor& p, int plateNumber);
    ~TouchPlate() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;
    void timerCallback() override;

    /** Starts holding at a position in the plate's coordinates. */
    void press (juce::Point<float> position);

    /** Stops holding: active goes to 0 and the readout empties. */
    void release();

    /** Computes and publishes the five values from the hold time and the touch. */
    void update();

    bool isHeld() const noexcept                        { return held; }
    int getPlateNumber() const noexcept                 { return plateNumber; }

    /** The two-line readout while held, empty otherwise. */
    juce::String readout;

    /** Called after every update and after a release. */
    std::function<void()> onChange;

    /** The millisecond clock of the hold time; tests may replace it. */
    std::function<double()> clock { [] { return juce::Time::getMillisecondCounterHiRes(); } };

    /** The plate's picture without the touch: one cached layer each, idle and held,
        and the number over the touch.
    */
    const LayerCache& getFaceLayer (bool whileHeld) const noexcept     { return whileHeld ? heldFace : idleFace; }
    const LayerCache& getNumberLayer() const noexcept                 { return numberLayer; }

private:
    struct Geometry
    {
        float side = 0.0f;                  // the plate's diameter
        juce::Rectangle<float> square;      // the plate
        juce::Rectangle<float> face;        // its gold face
    };

    Geometry geometry() const noexcept;
    void endHold (bool notify);
    void paintFace (juce::Graphics&, bool whileHeld) const;
    void paintNumber (juce::Graphics&) const;

    Processor& processor;
    const int plateNumber;
    bool held = false;
    double pressTime = 0.0;
    juce::Point<float> touch;
    juce::Random random;
    int latchKey = 0;                   // the key that last toggled the plate, until it is let go
    double latchReleaseTime = -1.0;     // when latchKey was reported up, -1 while it is down

    /** X11 reports a held key's auto-repeat as release-and-press pairs, and JUCE hides
        such a release only when the press is already queued. A press of the latch key
        this soon after its release is the repeat, not a new press.
    */
    static constexpr double keyRepeatGapMs = 50.0;
    bool touchShown = false;            // whether the picture shows the touch at shownTouch
    juce::Point<float> shownTouch;
    LayerCache idleFace, heldFace, numberLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TouchPlate)
};

} // namespace skerrow::ui
