#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayerCache.h"
#include "editor/WaveView.h"
#include "editor/Widgets.h"
#include "editor/ZoneGrid.h"
#include "editor/ZoneInspector.h"

#include <memory>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The SAMPLER page: the zone map with its preview keyboard, the selected zone's
    waveform and number boxes, the sampler's envelope, filter, LFO and level, and
    the buttons that add samples, open and export instrument packs and clear the map.

    The grid holds the page's working zone list; every edit hands the whole list to
    the Processor, and every newly installed sample map reloads it (unless a drag
    is in progress on the grid).
*/
class SamplerTab  : public juce::Component,
                    public OpaqueCover,
                    private juce::ChangeListener,
                    private juce::Timer
{
public:
    explicit SamplerTab (Processor& p);
    ~SamplerTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    /** Shows the selected zone in the wave view and the inspector. */
    void refreshSelection();

    /** CLEAR: empties the map at once. */
    void clearZones();

    /** ADD SAMPLES' answer: the files go to the grid as a drop at a third of its width. */
    void addChosenSamples (const juce::StringArray& paths);

    /** OPEN PACK's answer: imports the chosen folder and shows the result. */
    void openChosenPack (const juce::File& folder);

    /** EXPORT PACK's folder answer: asks for the instrument's name. */
    void askInstrumentName (const juce::File& folder);

    /** Exports under the name. An existing pack of that name is never replaced
        silently: the page asks first and exports again only on REPLACE.
    */
    void exportToFolder (const juce::File& folder, const juce::String& name);

    /** The choosers the buttons open. */
    static std::unique_ptr<juce::FileChooser> makeAddSamplesChooser();
    static std::unique_ptr<juce::FileChooser> makePackFolderChooser (const juce::String& title);

    //==============================================================================
    const juce::String& getStatus() const noexcept              { return status; }

    /** The status line's text as painted: the loading text while maps are decoding. */
    juce::String getShownStatus() const;

    juce::Rectangle<int> getStatusArea() const noexcept;

    juce::FileChooser* getChooser() const noexcept              { return chooser.get(); }
    juce::AlertWindow* getDialog() const noexcept               { return dialog.getComponent(); }
    const LayerCache& getStaticLayer() const noexcept          { return staticLayer; }

    /** Where the page's panel cards hide the editor's background. */
    juce::RectangleList<int> getOpaqueCover() const override    { return staticLayer.getOpaqueArea(); }

    static inline const juce::String loadingText { "Loading samples..." };
    static inline const juce::String defaultPackName { "My Skerrow" };

    ZoneGrid grid;
    juce::MidiKeyboardComponent keyboard;
    WaveView waveView;
    ZoneInspector inspector;
    juce::OwnedArray<Knob> knobs;
    juce::OwnedArray<Combo> combos;
    std::unique_ptr<Fader> level;
    juce::TextButton addButton { "ADD SAMPLES" }, exportButton { "EXPORT PACK" },
                     openButton { "OPEN PACK" }, clearButton { "CLEAR" };

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void zonesEdited();
    void inspectorEdited();
    void chooseSamplesToAdd();
    void choosePackToOpen();
    void chooseExportFolder();
    void paintStaticLayer (juce::Graphics&);
    void askToReplace (const juce::File& folder, const juce::String& name, const juce::String& question);
    void showExportResult (const juce::File& folder, const juce::String& text);

    Processor& processor;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Component::SafePointer<juce::AlertWindow> dialog;
    juce::Rectangle<int> mapPanel, zonePanel, shapePanel;
    juce::String status;
    juce::String shownStatus;
    LayerCache staticLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerTab)
};

} // namespace skerrow::ui
