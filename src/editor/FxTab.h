#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayerCache.h"
#include "editor/Widgets.h"
#include "engines/FxRack.h"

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
    again. The page lays itself out whenever it is shown, and while it shows its
    timer lays it out again as soon as a loaded state, a pack or a host changes the
    order, so the panels never show another chain than the one that runs.
*/
class FxTab  : public juce::Component,
               private juce::Timer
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

    /** Shown at the right of the help line after a file longer than the rack takes. */
    static inline const juce::String cutStatus { "Impulse response cut to its first 10 seconds" };

    /** The status at the right of the help line: empty, or what the last IR load did. */
    const juce::String& getStatus() const noexcept               { return status; }
    static juce::Rectangle<int> helpArea()    { return { 20, 618, 960, 24 }; }

    /** The bounds of the panel at a position of the chain. */
    static juce::Rectangle<int> slotBounds (int position);

    /** One timer tick (public so tests can step the page). */
    void tick()                                                  { timerCallback(); }

    static constexpr int orderCheckIntervalMs = 100;

    Module* getModule (int kind) const noexcept                  { return modules[kind]; }
    juce::FileChooser* getChooser() const noexcept               { return chooser.get(); }

private:
    void timerCallback() override;

    Processor& processor;
    juce::OwnedArray<Module> modules;
    FxRack::Order shownOrder {};        // the order the panels were last placed in
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String status;

    void setStatus (const juce::String& text);

    LayerCache helpLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxTab)
};

} // namespace skerrow::ui
