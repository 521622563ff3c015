#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow::ui
{

/** The product's look-and-feel: palette colours for JUCE's standard components,
    glossy pill buttons, slate combo capsules with a yellow chevron, rounded linear
    tracks with a glossy thumb, and chocolate rotary knobs whose face is a frame of
    one of four pre-rendered strips, chosen by the knob's fill colour.
*/
class TovelLook : public juce::LookAndFeel_V4
{
public:
    TovelLook();
    ~TovelLook() override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    //==============================================================================
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    //==============================================================================
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    //==============================================================================
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    //==============================================================================
    /** The knob strip whose accent colour is nearest to a fill colour (alpha ignored;
        the earlier accent wins a tie). The strips are decoded once, on first use.
    */
    static const juce::Image& pickKnobImage (juce::Colour fill);

    /** The accent index (0 pink, 1 yellow, 2 periwinkle, 3 mint) of the strip that
        pickKnobImage returns for a fill colour.
    */
    static int knobStripIndex (juce::Colour fill) noexcept;

    /** The strip frame shown for a proportional position: (frames - 1) x p rounded
        half away from zero, clamped to 0 .. frames - 1.
    */
    static int knobFrameIndex (int frames, float proportion) noexcept;

    /** True when a button is painted as a lit pill: its toggle state is on, or
        clicking does not toggle it.
    */
    static bool isLit (const juce::Button&) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelLook)
};

/** The one TovelLook of the process, created on first use. */
TovelLook& getTovelLook();

} // namespace skerrow::ui
