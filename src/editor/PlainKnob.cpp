/*
 * Wraps a rotary slider and writes its caption and value beneath it. The slider holds the only
 * copy of the value, and each change repaints the component, which formats the text afresh.
 */
#include "PlainKnob.h"

#include "editor/Palette.h"
#include "kit/KitFonts.h"

namespace skerrow::ui
{

PlainKnob::PlainKnob (const juce::String& knobName, double minimum, double maximum, double defaultValue,
                      const juce::String& unitSuffix, juce::Colour colour, double skewMidPoint)
    : name (knobName), suffix (unitSuffix)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    // The range comes first: the skew is worked out from its ends, and the default value would be
    // clamped to the slider's initial range.
    slider.setRange (minimum, maximum);

    if (skewMidPoint > 0.0)
        slider.setSkewFactorFromMidPoint (skewMidPoint);

    slider.setValue (defaultValue, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, defaultValue);
    slider.setTitle (name);
    slider.setWantsKeyboardFocus (true);
    slider.onValueChange = [this] { valueChanged(); };
    addAndMakeVisible (slider);
}

PlainKnob::~PlainKnob() = default;

void PlainKnob::valueChanged()
{
    repaint();
}

juce::String PlainKnob::getValueText() const
{
    const double value = getValue();

    // A "%" knob holds a fraction, so 0.5 reads "50%".
    if (suffix == "%")
        return juce::String (juce::roundToInt (value * 100.0)) + "%";

    // Values below 10 get one decimal, so 2 with suffix " s" reads "2.0 s".
    return (value < 10.0 ? juce::String (value, 1) : juce::String (value)) + suffix;
}

void PlainKnob::resized()
{
    // The 30 px left free are the two 15 px text rows in paint(); change them together.
    slider.setBounds (0, 0, getWidth(), juce::jmax (getHeight() - 30, 0));
}

void PlainKnob::paint (juce::Graphics& g)
{
    g.setColour (Palette::cream);
    g.setFont (morvel::blackFont (12.5f));
    g.drawText (name, juce::Rectangle<int> (0, getHeight() - 30, getWidth(), 15), juce::Justification::centred, true);

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (11.5f));
    g.drawText (getValueText(), juce::Rectangle<int> (0, getHeight() - 15, getWidth(), 15), juce::Justification::centred, true);
}

} // namespace skerrow::ui
