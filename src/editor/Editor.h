#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/BoardTab.h"
#include "editor/CircuitArt.h"
#include "editor/FxTab.h"
#include "editor/LayerCache.h"
#include "editor/SamplerTab.h"
#include "editor/StationTab.h"
#include "editor/VoiceTab.h"

#include <memory>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The product's editor window: the header over the animated circuit board,
    the program arrows, five tab buttons over five pages, one overlay slot for
    the TASTE TEST, and a keyboard-focus ring over the children.
*/
class Editor  : public juce::AudioProcessorEditor,
                public juce::Timer,
                private juce::FocusChangeListener
{
public:
    explicit Editor (Processor& p);
    ~Editor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    static constexpr int numPages = 5;

    /** Shows page index (0 VOICE, 1 SAMPLER, 2 FX, 3 BOARD, 4 STATION) and hides
        the others; the BOARD page is rebuilt each time it is shown.
    */
    void setTab (int index);

    /** Where the "Made with JUCE" line stands in an editor of this size. */
    static juce::Rectangle<int> footerArea (int width, int height);

    void showPreviousPreset();
    void showNextPreset();

    /** Opens a new TASTE TEST over the whole editor, replacing any open one. */
    void openTasteTest();

    /** Removes the overlay one message-loop turn later, so that it may be called
        from inside the overlay's own button handlers.
    */
    void closeOverlay();

    //==============================================================================
    juce::Component& getPage (int index) noexcept;
    juce::TextButton* getTabButton (int index) const noexcept     { return tabButtons[index]; }
    juce::TextButton& getPreviousButton() noexcept                { return prevButton; }
    juce::TextButton& getNextButton() noexcept                    { return nextButton; }
    juce::Component* getOverlay() const noexcept                  { return overlay.get(); }
    juce::Rectangle<int> getProgramNameArea() const noexcept      { return programNameArea; }
    float getPhase() const noexcept                               { return phase; }
    const CircuitArt& getBackground() const noexcept              { return background; }
    const LayerCache& getFrameLayer() const noexcept              { return frameLayer; }

    void timerCallback() override;

private:
    void globalFocusChanged (juce::Component*) override;

    void tabButtonClicked (int index);
    void closeOverlayNow();

    void paintFrameLayer (juce::Graphics&);
    void repaintGlowDots (float fromPhase, float toPhase);
    void refreshProgramName();
    juce::RectangleList<int> opaqueCoverOverBackground() const;
    juce::RectangleList<int> opaqueCoverOfPages() const;

    Processor& processor;
    VoiceTab voiceTab;
    SamplerTab samplerTab;
    FxTab fxTab;
    BoardTab boardTab;
    StationTab stationTab;
    juce::OwnedArray<juce::TextButton> tabButtons;
    juce::TextButton prevButton { "<" }, nextButton { ">" };
    std::unique_ptr<juce::Component> overlay;
    juce::Rectangle<int> programNameArea;
    CircuitArt background;
    float phase = 0.0f;
    GlowTraceLayers glowLayers;
    LayerCache frameLayer;              // light rays, header card, logo, titles, program name, footer
    LayerCache overLayer;               // the faint rays over the pages
    juce::String shownProgramName;      // what frameLayer shows
    bool dotsShown = true;              // whether the last frames drew the travelling dots
    juce::TooltipWindow tooltipWindow { this, 600 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace skerrow::ui
