#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "BoardScreens.h"
#include "ProductInfo.h"

#include <memory>
#include <vector>

namespace morvel
{

class MorvelProcessor;

/** The board's rows and width, and per column group its knob count (toggles
    included), columns and fader count.
*/
struct BoardLayout
{
    int rows = 1;
    int width = 0;
    std::vector<int> knobs, columns, faders;
};

/** True for specs drawn as faders: no choices, unit "dB", named "Gain", "Output" or "Level". */
bool isGainType (const ParamSpec&);

/** The number of column groups a product's board has (at least 1). */
int groupCountOf (const ProductInfo&);

/** The group a spec sits in: its group limited to the product's groups. */
int groupOf (const ProductInfo&, const ParamSpec&);

/** Chooses the fewest rows (1 to 3) that keep the board at most 1280 px wide. */
BoardLayout computeBoardLayout (const ProductInfo&);

//==============================================================================
/**
    The content of the kit's plug-in window, built entirely from the product's
    ProductInfo: title and tag, seven preset buttons, one labelled control per
    parameter in named column groups, the TWINDLE button, IN and OUT LED ladders, one
    screen and sparkle ripples where the user presses. Message thread.
*/
class MorvelBoard : public juce::Component,
                    public juce::Timer
{
public:
    struct Ripple
    {
        float x = 0.0f, y = 0.0f;
        double time = 0.0;
    };

    static constexpr int maxRipples = 8;
    static constexpr double rippleDrawMs = 480.0;
    static constexpr double rippleLifeMs = 520.0;

    explicit MorvelBoard (MorvelProcessor&);
    ~MorvelBoard() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void presetClicked (int preset);
    void layerToggleClicked (int specIndex);
    void twindleClicked();

    /** The preset button text of a program name: what follows its first blank. */
    static juce::String presetCaption (const juce::String& programName);

    MorvelProcessor& processor;
    const ProductInfo& info;
    juce::OwnedArray<juce::TextButton> presetButtons;
    juce::OwnedArray<juce::TextButton> toggleButtons;
    juce::TextButton twindleButton;
    std::vector<Ripple> ripples;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::Slider> sliders;                          // null for specs with choices
    juce::OwnedArray<juce::SliderParameterAttachment> attachments;   // null where the tree lacks the id
    std::vector<int> toggleSpecIndex;
    std::unique_ptr<ScreenView> screenView;
    juce::Rectangle<int> screenFrame, inMeter, outMeter;
    std::vector<juce::Rectangle<int>> groupRects;

private:
    BoardLayout layout;

    /** The text width of a string in the board's black font. */
    static float textWidth (const juce::String&, float size);
    float titleWidth() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelBoard)
};

} // namespace morvel
