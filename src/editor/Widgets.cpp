/*
 * Each control here follows one construction path: set up the JUCE widget, look its parameter up
 * by id, then create an attachment that carries values both ways between the two. An unknown id
 * gives a null parameter and no attachment, so the widget still shows but drives nothing. Items
 * and pills have to exist before the attachment makes its first update, since that update selects
 * among them. Knobs and faders draw their own caption and value text, and therefore repaint
 * whenever their slider moves.
 */
#include "Widgets.h"

#include "editor/Palette.h"
#include "engines/SoundBank.h"
#include "kit/KitFonts.h"

namespace skerrow::ui
{

namespace
{
    // Looked up without JUCE's attachment helpers, which assert on an unknown id.
    juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        return state.getParameter (id);
    }

    // Returns an empty pointer for a null parameter, which leaves the slider with its default
    // range. Otherwise the attachment's constructor gives the slider the parameter's range and
    // text conversion and moves it to the current value.
    std::unique_ptr<juce::SliderParameterAttachment> attachSlider (juce::AudioProcessorValueTreeState& state,
                                                                   juce::RangedAudioParameter* param,
                                                                   juce::Slider& slider)
    {
        if (param == nullptr)
            return {};

        return std::make_unique<juce::SliderParameterAttachment> (*param, slider, state.undoManager);
    }

    // Call this only once the box holds its items: the attachment selects the current one during
    // construction, and it scales positions by the item count. With four items, index 1 stands for
    // the normalised value 1/3, so a missing item would shift the others.
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachCombo (juce::AudioProcessorValueTreeState& state,
                                                                    const juce::String& id,
                                                                    juce::ComboBox& box)
    {
        if (auto* param = findParameter (state, id))
            return std::make_unique<juce::ComboBoxParameterAttachment> (*param, box, state.undoManager);

        return {};
    }

    void drawTextRow (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                      juce::Colour colour, const juce::Font& font, juce::Justification justification)
    {
        // Rows squeezed to nothing by a small component, and the empty value text of an unbound
        // control, end here before the graphics state is touched.
        if (area.isEmpty() || text.isEmpty())
            return;

        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, area, justification, true);
    }
}

//==============================================================================
Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
            const juce::String& labelText, juce::Colour colour)
    : label (labelText)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setTitle (label);
    slider.setWantsKeyboardFocus (true);
    slider.setPopupDisplayEnabled (true, true, nullptr, 2000);
    addAndMakeVisible (slider);

    param = findParameter (state, parameterId);
    attachment = attachSlider (state, param, slider);
    // The attachment listens to the slider separately, so this callback is free for the repaint.
    // It also runs when the host or automation changes the parameter, because the attachment then
    // moves the slider with a notification.
    slider.onValueChange = [this] { valueChanged(); };
}

Knob::~Knob() = default;

void Knob::valueChanged()
{
    // The value text belongs to this component, not to the slider, so the slider's own repaint
    // would leave it stale.
    repaint();
}

void Knob::resized()
{
    // Must leave the same 32 px that paint() uses for its rows. At a height of 80 the slider gets
    // 48; at 32 or less it gets none.
    slider.setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - 32));
}

void Knob::paint (juce::Graphics& g)
{
    // Short knobs cut the two 16 px rows to what is left at the bottom.
    auto rows = getLocalBounds().withTop (juce::jmax (0, getHeight() - 32));
    // The label takes its 16 px first and the value gets the rest. At a height of 20 the label
    // keeps 16 px and the value is cut to 4.
    auto labelRow = rows.removeFromTop (16);

    drawTextRow (g, label, labelRow, Palette::cream, morvel::blackFont (13.0f), juce::Justification::centred);

    if (param != nullptr)
        drawTextRow (g, param->getCurrentValueAsText(), rows.removeFromTop (16),
                     Palette::lavenderGrey, morvel::boldFont (12.5f), juce::Justification::centred);
}

//==============================================================================
Fader::Fader (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
              const juce::String& labelText, juce::Colour colour, bool isVerticalFader)
    : label (labelText), vertical (isVerticalFader)
{
    slider.setSliderStyle (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::trackColourId, colour);
    slider.setTitle (label);
    slider.setWantsKeyboardFocus (true);
    addAndMakeVisible (slider);

    param = findParameter (state, parameterId);
    attachment = attachSlider (state, param, slider);
    slider.onValueChange = [this] { valueChanged(); };
}

Fader::~Fader() = default;

void Fader::valueChanged()
{
    repaint();
}

void Fader::resized()
{
    // The space left free has to match paint(): 34 px below a vertical slider, for a 16 px label
    // and an 18 px value, or one 16 px strip above a horizontal one.
    if (vertical)
        slider.setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - 34));
    else
        slider.setBounds (0, 16, getWidth(), juce::jmax (0, getHeight() - 16));
}

void Fader::paint (juce::Graphics& g)
{
    const auto valueText = param != nullptr ? param->getCurrentValueAsText() : juce::String();

    if (vertical)
    {
        const auto w = getWidth(), h = getHeight();
        drawTextRow (g, label, { 0, h - 34, w, 16 }, Palette::cream, morvel::blackFont (12.5f), juce::Justification::centred);
        drawTextRow (g, valueText, { 0, h - 18, w, 18 }, Palette::lavenderGrey, morvel::boldFont (12.0f), juce::Justification::centred);
        return;
    }

    // Label and value share this strip, aligned to opposite ends, so long texts in a narrow fader
    // can meet.
    const auto strip = getLocalBounds().removeFromTop (16);
    drawTextRow (g, label, strip, Palette::cream, morvel::blackFont (12.5f), juce::Justification::centredLeft);
    drawTextRow (g, valueText, strip, Palette::lavenderGrey, morvel::boldFont (12.0f), juce::Justification::centredRight);
}

//==============================================================================
Toggle::Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                const juce::String& caption, juce::Colour colour)
    : juce::TextButton (caption)
{
    // The attachment reads the toggle state on a click, so the button has to flip itself for a
    // click to change the parameter.
    setClickingTogglesState (true);
    setColour (juce::TextButton::buttonColourId, colour);
    setTitle (caption);

    if (auto* param = findParameter (state, parameterId))
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*param, *this, state.undoManager);
}

Toggle::~Toggle() = default;

//==============================================================================
Combo::Combo (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
              const juce::String& title)
{
    // The attachment matches items by position, so every value must be listed in order.
    auto* param = findParameter (state, parameterId);

    // A null parameter fails both casts, so an unknown id ends with an empty box.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
    {
        addItemList (choice->choices, 1);
    }
    else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (param))
    {
        const auto range = integer->getRange();
        const auto last = juce::jmax (range.getStart(), range.getEnd());

        // The range's end is itself a valid value, hence the <=. Ids are shifted to start at 1
        // because a combo box keeps 0 for "nothing selected": a range of -2 to 2 gets ids 1 to 5.
        for (int v = range.getStart(); v <= last; ++v)
            addItem (juce::String (v), v - range.getStart() + 1);
    }

    setTitle (title);
    attachment = attachCombo (state, parameterId, *this);
}

Combo::~Combo() = default;

//==============================================================================
SoundCombo::SoundCombo (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                        const juce::String& title)
{
    const auto& bank = getSoundBank();
    juce::String lastHeading;

    for (size_t i = 0; i < bank.size(); ++i)
    {
        const juce::String category (bank[i].category);

        // A heading is added only when the category differs from the last one shown, so a category
        // that returns after another gets a second heading. Entries without a category stay under
        // the heading above them. Headings have no item id and are not counted as items, so they
        // do not disturb the attachment's positions.
        if (category.isNotEmpty() && category != lastHeading)
        {
            addSectionHeading (category);
            lastHeading = category;
        }

        addItem (juce::String (bank[i].name), (int) i + 1);
    }

    setTitle (title);
    // One bank entry is left out of the count: 41 entries read as 40, and an empty bank reads as
    // 0.
    setTooltip ("Built-in sounds: " + juce::String (juce::jmax (0, (int) bank.size() - 1)));
    attachment = attachCombo (state, parameterId, *this);
}

SoundCombo::~SoundCombo() = default;

//==============================================================================
Pills::Pills (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
              const juce::StringArray& texts, juce::Colour colour)
{
    param = findParameter (state, parameterId);
    const auto name = param != nullptr ? param->getName (64) : juce::String();

    for (int i = 0; i < texts.size(); ++i)
    {
        auto* b = buttons.add (new juce::TextButton (texts[i]));

        // Toggling, so the look-and-feel reserves its lit face for the selected
        // pill; only select() decides which pill that is.
        b->setClickingTogglesState (true);
        b->setColour (juce::TextButton::buttonColourId, colour);
        b->setTitle (name.isNotEmpty() ? name + ": " + texts[i] : texts[i]);
        b->onClick = [this, i] { optionClicked (i); };
        addAndMakeVisible (b);
    }

    if (param != nullptr)
    {
        // No undo manager is passed, unlike in the other controls. The initial update lights the
        // current pill through parameterChanged(); onChange is still unset then, so nobody is told
        // of it.
        attachment = std::make_unique<juce::ParameterAttachment> (*param, [this] (float v) { parameterChanged (v); }, nullptr);
        attachment->sendInitialUpdate();
    }
}

Pills::~Pills() = default;

void Pills::resized()
{
    const auto n = juce::jmax (1, buttons.size());
    // Whole pixels only, so a remainder stays free at the right: three pills in 100 px take 33
    // each and leave 1. The minimum of 1 for n avoids dividing by zero without pills.
    const auto w = getWidth() / n;

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (i * w, 0, w, getHeight());
}

void Pills::optionClicked (int index)
{
    // Without a parameter there is no current option, so the flip the clicked button made is
    // undone by turning the whole row off.
    if (attachment == nullptr)
    {
        select (-1);
        return;
    }

    attachment->setValueAsCompleteGesture ((float) index);

    // The button has already flipped itself; when the value did not change no
    // parameter callback comes, so re-mark the row from the parameter here.
    select (juce::roundToInt (param->convertFrom0to1 (param->getValue())));
}

void Pills::parameterChanged (float value)
{
    // The attachment delivers the value in the parameter's own range, not normalised, so 2.0 means
    // pill 2.
    select (juce::roundToInt (value));
}

void Pills::select (int index)
{
    // No notification is sent, because one would count as a click and lead back into
    // optionClicked().
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);

    // Runs even if the index is the same as before, and a click that changes the value reaches
    // this twice, through the parameter callback and from optionClicked(). Handlers must tolerate
    // repeats.
    if (onChange != nullptr)
        onChange (index);
}

} // namespace skerrow::ui
