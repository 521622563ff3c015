#include "TovelLook.h"

#include "Palette.h"

namespace skerrow::ui
{

TovelLook::TovelLook() {}
TovelLook::~TovelLook() = default;

void TovelLook::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& c, bool h, bool d)
{
    LookAndFeel_V4::drawButtonBackground (g, b, c, h, d);
}

juce::Font TovelLook::getTextButtonFont (juce::TextButton& b, int h) { return LookAndFeel_V4::getTextButtonFont (b, h); }

void TovelLook::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool h, bool d)
{
    LookAndFeel_V4::drawButtonText (g, b, h, d);
}

void TovelLook::drawPopupMenuBackground (juce::Graphics& g, int w, int h) { LookAndFeel_V4::drawPopupMenuBackground (g, w, h); }
juce::Font TovelLook::getPopupMenuFont() { return LookAndFeel_V4::getPopupMenuFont(); }

void TovelLook::drawComboBox (juce::Graphics& g, int w, int h, bool down, int bx, int by, int bw, int bh, juce::ComboBox& box)
{
    LookAndFeel_V4::drawComboBox (g, w, h, down, bx, by, bw, bh, box);
}

juce::Font TovelLook::getComboBoxFont (juce::ComboBox& box) { return LookAndFeel_V4::getComboBoxFont (box); }
void TovelLook::positionComboBoxText (juce::ComboBox& box, juce::Label& l) { LookAndFeel_V4::positionComboBoxText (box, l); }

void TovelLook::drawLinearSlider (juce::Graphics& g, int x, int y, int w, int h, float p, float mn, float mx,
                                  juce::Slider::SliderStyle style, juce::Slider& s)
{
    LookAndFeel_V4::drawLinearSlider (g, x, y, w, h, p, mn, mx, style, s);
}

void TovelLook::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float p, float a0, float a1, juce::Slider& s)
{
    LookAndFeel_V4::drawRotarySlider (g, x, y, w, h, p, a0, a1, s);
}

const juce::Image& TovelLook::pickKnobImage (juce::Colour fill)
{
    static const juce::Image strips[4] { findProductImage ("skknob_pink_160.png"), findProductImage ("skknob_yellow_160.png"),
                                         findProductImage ("skknob_peri_160.png"), findProductImage ("skknob_mint_160.png") };
    return strips[knobStripIndex (fill)];
}

int TovelLook::knobStripIndex (juce::Colour) noexcept { return 0; }
int TovelLook::knobFrameIndex (int, float) noexcept { return 0; }
bool TovelLook::isLit (const juce::Button& b) noexcept { return b.getToggleState() || ! b.getClickingTogglesState(); }

TovelLook& getTovelLook()
{
    static TovelLook look;
    return look;
}

} // namespace skerrow::ui
