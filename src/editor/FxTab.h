#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayerCache.h"
#include "editor/Widgets.h"

#include <memory>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The FX page: the effects rack's ten modules as panels in a grid of five columns
    and two rows, placed in the rack's processing order, each with its on/off
    toggle, its knobs and two arrows that move it through the chain.

    The rack's order slots are the page's only state: every layout reads them
    again, and the page lays itself out whenever it is shown.
*/
class FxTab  : public juce::Component
{
public:
    explicit FxTab (Processor& p);
    ~FxTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    //==============================================================================
    /** One module's panel. */
    class Module  : public juce::Component,
                    public OpaqueCover
    {
    public:
        Module (int kindIndex, juce::Colour accent);
        ~Module() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        /** The panel card's cached picture. */
        const LayerCache& getPanelLayer() const noexcept      { return panelLayer; }

        /** Where the panel card hides the editor's background. */
        juce::RectangleList<int> getOpaqueCover() const override    { return panelLayer.getOpaqueArea(); }

        const int kind;
        const juce::Colour colour;
        std::unique_ptr<Toggle> toggle;
        juce::OwnedArray<Knob> knobs;
        juce::TextButton earlierButton { "<" }, laterButton { ">" };
        juce::TextButton loadButton;

    private:
        // The card is drawn once per size and scale, not on every repaint of a control.
        LayerCache panelLayer;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module)
    };

    //==============================================================================
    /** Places every module at the position the rack's order gives its kind. */
    void layoutModules();

    /** Moves a module one place earlier (-1) or later (+1) in the chain; a move past
        either end does nothing.
    */
    void moveModule (int kind, int delta);

    /** LOAD IR: opens the impulse-response chooser. */
    void chooseImpulseResponse();

    /** The chooser's answer: an existing file (not a folder) goes to the rack's
        convolution; a cancelled dialog or a missing file does nothing.
    */
    void loadChosenImpulseResponse (const juce::FileChooser& fileChooser);

    /** Loads one file into the rack's convolution; returns whether it was taken. */
    bool loadImpulseResponseFile (const juce::File& file);

    /** The chooser LOAD IR opens: one wav, aif or aiff file, the native dialog. */
    static std::unique_ptr<juce::FileChooser> makeImpulseResponseChooser();

    static inline const juce::String helpText { "The chain runs left to right, top to bottom. Arrows move a module." };
    static juce::Rectangle<int> helpArea()    { return { 20, 618, 960, 24 }; }

    /** The bounds of the panel at a position of the chain. */
    static juce::Rectangle<int> slotBounds (int position);

    Module* getModule (int kind) const noexcept                  { return modules[kind]; }
    juce::FileChooser* getChooser() const noexcept               { return chooser.get(); }

private:
    Processor& processor;
    juce::OwnedArray<Module> modules;
    std::unique_ptr<juce::FileChooser> chooser;

    LayerCache helpLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxTab)
};

} // namespace skerrow::ui
