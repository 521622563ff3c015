#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{

/** The images of one image knob: the kit's 64-frame base strip and a product's cap. */
struct KnobImages
{
    juce::Image base, cap;
    int frames = 64;
};

/** The knob images of a product slug ("knob_" + slug + "_128.png" over the kit's base
    strip), decoded on the first request and kept for the life of the process.
    Message thread.
*/
const KnobImages& knobImageFor (const juce::String& slug);

//==============================================================================
/**
    The maker-wide look of the kit's effect-plug-in shell: glossy pills with optional
    icons, the TWINDLE face, image or drawn knobs and chrome faders.

    Reads these component properties, set by the shell: "twindle" (draw the button as
    the TWINDLE face), "progress" (its progress 0..1), "popIcon" (the icon number of a
    pill button) and "knob" (the product slug of a rotary slider's cap).
*/
class MorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MorvelLookAndFeel();
    ~MorvelLookAndFeel() override;

    //==============================================================================
    juce::Font getLabelFont (juce::Label&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelLookAndFeel)
};

/** The one instance of the kit's look-and-feel, made on first use. */
MorvelLookAndFeel& getMorvelLookAndFeel();

} // namespace morvel
