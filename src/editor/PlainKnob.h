#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow::ui
{

/** A labelled rotary knob that holds a value of its own, tied to no parameter.

    The caption and the value line are drawn in the bottom 30 px; the knob face
    is drawn by the look-and-feel from the slider's rotarySliderFillColourId.
*/
class PlainKnob  : public juce::Component
{
public:
    /** A skewMidPoint above 0 puts that value at half travel. */
    PlainKnob (const juce::String& name, double minimum, double maximum, double defaultValue,
               const juce::String& suffix, juce::Colour colour, double skewMidPoint);
    ~PlainKnob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    double getValue() const     { return slider.getValue(); }

    /** The value line: "50%" for a "%" knob, else like "2.0 s". */
    juce::String getValueText() const;

    juce::Slider slider;

private:
    void valueChanged();

    juce::String name;
    juce::String suffix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainKnob)
};

} // namespace skerrow::ui
