#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace skerrow::ui
{

//==============================================================================
/** A labelled rotary control bound to one parameter.

    The caption and the parameter's value text are drawn in the bottom 32 px;
    the knob face itself is drawn by the look-and-feel from the slider's
    rotarySliderFillColourId.
*/
class Knob  : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
          const juce::String& label, juce::Colour colour);
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The parameter this knob is bound to, or nullptr for an unknown id. */
    juce::RangedAudioParameter* getParameter() const noexcept     { return param; }

    juce::Slider slider;

private:
    void valueChanged();

    juce::String label;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;   // last: released before the slider

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

//==============================================================================
/** A labelled linear control bound to one parameter, horizontal or vertical. */
class Fader  : public juce::Component
{
public:
    Fader (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
           const juce::String& label, juce::Colour colour, bool vertical);
    ~Fader() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::RangedAudioParameter* getParameter() const noexcept     { return param; }
    bool isVertical() const noexcept                              { return vertical; }

    juce::Slider slider;

private:
    void valueChanged();

    juce::String label;
    bool vertical = false;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;   // last: released before the slider

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fader)
};

//==============================================================================
/** An on/off button bound to a parameter (on when the value is at least 0.5).
    An unknown id leaves it unattached: it toggles but drives nothing.
*/
class Toggle  : public juce::TextButton
{
public:
    Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
            const juce::String& caption, juce::Colour colour);
    ~Toggle() override;

    bool isAttached() const noexcept                              { return attachment != nullptr; }

private:
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

//==============================================================================
/** A choice box listing every value of a choice or integer parameter in order.
    Other parameter types get no items.
*/
class Combo  : public juce::ComboBox
{
public:
    Combo (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
           const juce::String& title);
    ~Combo() override;

    bool isAttached() const noexcept                              { return attachment != nullptr; }

private:
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Combo)
};

//==============================================================================
/** The chooser of the built-in synth sounds, in bank order under category headings. */
class SoundCombo  : public juce::ComboBox
{
public:
    SoundCombo (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                const juce::String& title);
    ~SoundCombo() override;

    bool isAttached() const noexcept                              { return attachment != nullptr; }

private:
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundCombo)
};

//==============================================================================
/** A row of buttons, one per option of a choice parameter; exactly the pill of
    the parameter's current option is lit.
*/
class Pills  : public juce::Component
{
public:
    Pills (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
           const juce::StringArray& texts, juce::Colour colour);
    ~Pills() override;

    void resized() override;

    /** Marks the row: only the pill at index is on. An index outside the row
        leaves every pill off. Calls onChange when it is set.
    */
    void select (int index);

    int getNumPills() const noexcept                              { return buttons.size(); }
    juce::TextButton* getPill (int index) const noexcept          { return buttons[index]; }

    /** Optional: called with the selected index whenever the row is re-marked. */
    std::function<void (int)> onChange;

private:
    void optionClicked (int index);
    void parameterChanged (float value);

    juce::OwnedArray<juce::TextButton> buttons;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;          // last: released before the buttons

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pills)
};

} // namespace skerrow::ui
