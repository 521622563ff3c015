/*
 * Runs the page that edits the sampler's zones, with a grid over a preview keyboard, views of the
 * selected zone, and controls tied to the processor's parameters. The grid's zone list is the
 * working copy: the inspector edits it through a pointer, edits are sent to the processor as a
 * whole list, and a change message copies the processor's list back. refreshSelection() brings the
 * wave view and inspector in line with the grid's selection and must follow any change to it. File
 * and name dialogs answer later, so their callbacks reach the page through a pointer that turns
 * null when it is deleted. Panels come from a cached layer, with the status text drawn over them
 * on each paint.
 */
#include "SamplerTab.h"

#include "core/Processor.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "kit/KitFonts.h"
#include "platform/PlatformFolders.h"

#include <cmath>

namespace skerrow::ui
{

namespace
{
    struct KnobSpec
    {
        const char* id;
        const char* caption;
        juce::Colour colour;
    };

    // The order here is the order on screen: resized() places the knobs by index, four to a row.
    // The colours are copied during static initialisation, which relies on Palette.h being
    // included above this table.
    const KnobSpec knobSpecs[]
    {
        { "smpAtk", "Attack", Palette::pink },
        { "smpDec", "Decay", Palette::yellow },
        { "smpSus", "Sustain", Palette::periwinkle },
        { "smpRel", "Release", Palette::mint },
        { "smpCut", "Filter", Palette::pink },
        { "smpRes", "Resonance", Palette::yellow },
        { "lfoRate", "LFO Rate", Palette::periwinkle },
        { "lfoDepth", "LFO Depth", Palette::mint }
    };

    // Parameter id, then caption. resized() gives each combo its own position and width by index,
    // so a new or moved row needs a change there too.
    const char* const comboSpecs[][2]
    {
        { "lfoShape", "LFO shape" },
        { "lfoTarget", "LFO target" },
        { "source", "Sound source" }
    };

}

//==============================================================================
SamplerTab::SamplerTab (Processor& p)
    : keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard),
      processor (p)
{
    addAndMakeVisible (grid);

    // The upper end is inclusive, hence the - 1.
    keyboard.setAvailableRange (ZoneGrid::firstKey, ZoneGrid::firstKey + ZoneGrid::numKeys - 1);
    keyboard.setLowestVisibleKey (ZoneGrid::firstKey);
    keyboard.setTitle ("Preview keyboard");
    addAndMakeVisible (keyboard);

    addAndMakeVisible (waveView);
    addAndMakeVisible (inspector);

    for (const auto& spec : knobSpecs)
        addAndMakeVisible (knobs.add (new Knob (processor.parameters, spec.id, spec.caption, spec.colour)));

    for (const auto& spec : comboSpecs)
        addAndMakeVisible (combos.add (new Combo (processor.parameters, spec[0], spec[1])));

    level = std::make_unique<Fader> (processor.parameters, "smpVol", "Sampler level", Palette::mint, false);
    addAndMakeVisible (*level);

    const std::pair<juce::TextButton*, juce::Colour> buttons[]
    {
        { &addButton, Palette::pink },
        { &exportButton, Palette::mint },
        { &openButton, Palette::periwinkle },
        { &clearButton, Palette::slate.brighter (0.4f) }
    };

    for (const auto& [button, colour] : buttons)
    {
        button->setColour (juce::TextButton::buttonColourId, colour);
        addAndMakeVisible (button);
    }

    // Grid and inspector edits take separate paths: the grid reports a list it changed itself,
    // while an inspector edit must also repaint the grid and move the wave view's marks.
    grid.onChange = [this] { zonesEdited(); };
    grid.onSelect = [this] { refreshSelection(); };
    inspector.onChange = [this] { inspectorEdited(); };
    addButton.onClick = [this] { chooseSamplesToAdd(); };
    exportButton.onClick = [this] { chooseExportFolder(); };
    openButton.onClick = [this] { choosePackToOpen(); };
    clearButton.onClick = [this] { clearZones(); };

    // Change messages tell only of later changes, so the current zones are copied once by hand.
    // The list has to be in place before refreshSelection() reads it.
    processor.sampleMapChanged.addChangeListener (this);
    grid.zones = processor.getZones();
    refreshSelection();

    // Four times a second, timerCallback() checks whether the status text has changed.
    startTimer (250);
}

// The processor belongs to the caller and may live longer than the page, so without this removal
// it could call a deleted listener.
SamplerTab::~SamplerTab()
{
    // A dialog still open stays up; its answer finds the page gone and does nothing.
    processor.sampleMapChanged.removeChangeListener (this);
}

//==============================================================================
void SamplerTab::resized()
{
    // The layout uses fixed coordinates and does not depend on the page's own size. The three
    // panel rectangles are kept because painting and the status strip read them later.
    mapPanel = { 14, 6, 972, 300 };
    grid.setBounds (28, 46, 944, 192);

    // The keyboard lies under the map key for key: seven white keys as wide as the
    // map's twelve columns of an octave, and every C starting on the map's line for
    // it. Its end keys are wider than the map's columns, so it stands out a few
    // pixels past the map's sides; it shows all its keys and never scrolls.
    {
        constexpr int whiteKeys = 52;                   // keys 21 to 108
        // With 88 keys over 944 px a column is about 10.73 px and a white key 18.39 px. The first
        // C is then at 60.18 and the left edge at 23.40, so x is 23.
        const float column = (float) grid.getWidth() / (float) ZoneGrid::numKeys;
        const float keyWidth = 12.0f * column / 7.0f;
        const float firstC = (float) grid.getX() + 3.0f * column;     // key 24, three columns in
        const float left = firstC - 2.0f * keyWidth;                    // key 21, two white keys before it
        const int x = juce::roundToInt (left);

        keyboard.setKeyWidth (keyWidth);
        // The right edge is rounded up from the unrounded left, so the last key is not cut: 23.40
        // + 956.26 = 979.66 becomes 980, a width of 957.
        keyboard.setBounds (x, grid.getBottom() + 6, (int) std::ceil (left + (float) whiteKeys * keyWidth) - x, 48);
        keyboard.setLowestVisibleKey (ZoneGrid::firstKey);
    }

    zonePanel = { 14, 314, 600, 330 };
    waveView.setBounds (28, 348, 572, 90);
    inspector.setBounds (zonePanel.getX() + 14, zonePanel.getY() + 132, zonePanel.getWidth() - 28, 150);

    {
        // Three buttons take a quarter each and the last takes what is left, so a division
        // remainder goes to it. Here 580 gives 145 for all four; 582 would give 145 three times
        // and then 147.
        const int c = zonePanel.getWidth() - 20;
        const int q = c / 4;
        int x = zonePanel.getX() + 10;
        int rest = c;
        const int y = zonePanel.getBottom() - 46;

        for (auto* button : { &addButton, &openButton, &exportButton })
        {
            const int w = juce::jmin (rest, q);
            button->setBounds (x, y, w, 40);
            x += w;
            rest -= w;
        }

        clearButton.setBounds (x, y, rest, 40);
    }

    shapePanel = { 624, 314, 362, 330 };

    // Knob 5 falls in column 1 of row 1, which puts it at x = 624 + 86 + 10 = 720 and y = 314 +
    // 112 + 30 = 456.
    for (int i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (shapePanel.getX() + (i % 4) * 86 + 10, shapePanel.getY() + (i / 4) * 112 + 30, 84, 110);

    // The three widths and two 6 px gaps add up to 334 px, the panel's width less 14 px on each
    // side.
    const int comboY = shapePanel.getY() + 258;
    combos[0]->setBounds (shapePanel.getX() + 14, comboY, 110, 28);
    combos[1]->setBounds (shapePanel.getX() + 130, comboY, 100, 28);
    combos[2]->setBounds (shapePanel.getX() + 236, comboY, 112, 28);
    level->setBounds (shapePanel.getX() + 14, shapePanel.getY() + 288, shapePanel.getWidth() - 28, 34);

    // The cache compares only the page's area, scale and pixel offset, so it would not notice that
    // a panel rectangle had moved.
    staticLayer.invalidate();
}

// Runs only when the layer is rebuilt, or on every paint with caching off. Anything drawn here
// that can change needs an invalidate() when it does.
void SamplerTab::paintStaticLayer (juce::Graphics& g)
{
    drawTovelPanel (g, mapPanel.toFloat(), "SAMPLE MAP  -  keys across, velocity up", Palette::pink);
    drawTovelPanel (g, zonePanel.toFloat(), "ZONE", Palette::yellow);
    drawTovelPanel (g, shapePanel.toFloat(), "SHAPE", Palette::mint);
}

// Loading hides the last status without erasing it, so that text comes back once no jobs are
// pending.
juce::String SamplerTab::getShownStatus() const
{
    return processor.pendingMapJobs.load() >= 1 ? loadingText : status;
}

juce::Rectangle<int> SamplerTab::getStatusArea() const noexcept
{
    // Starts 392 px in and ends 12 px before the panel's right edge. Before the first layout the
    // panel is empty and the width is held at 0.
    return { mapPanel.getX() + 392, mapPanel.getY() + 6, juce::jmax (0, mapPanel.getWidth() - 404), 22 };
}

void SamplerTab::paint (juce::Graphics& g)
{
    staticLayer.draw (g, getLocalBounds(), [this] (juce::Graphics& lg) { paintStaticLayer (lg); }, this);

    // Remembers the text that was really painted, which is what timerCallback() compares against.
    // Keeping the text out of the cached layer means a new status needs no rebuild.
    shownStatus = getShownStatus();
    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (12.5f));
    g.drawText (shownStatus, getStatusArea(), juce::Justification::centredRight, true);
}

// The strip is a little larger than getStatusArea(): it starts 12 px further left and 6 px higher,
// and runs to the panel's right edge.
void SamplerTab::timerCallback()
{
    // Only the status strip: the loading text comes and goes without other repaints.
    if (getShownStatus() != shownStatus)
        repaint (mapPanel.getX() + 380, mapPanel.getY(), juce::jmax (0, mapPanel.getWidth() - 380), 34);
}

//==============================================================================
void SamplerTab::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A drag in progress keeps its list; the next installation reloads.
    if (! grid.isMouseButtonDown())
    {
        grid.zones = processor.getZones();
        // If the list shrinks from five zones to two, a selection of 4 becomes 1. An empty list
        // gives -1, which means no selection.
        grid.selected = juce::jmin (grid.selected, (int) grid.zones.size() - 1);
        grid.repaint();
        refreshSelection();
    }

    repaint();
}

// Finds the selected zone, looks up its loaded sample in the installed map and hands both to the
// views. An index outside the list counts as no selection.
void SamplerTab::refreshSelection()
{
    const int s = grid.selected;
    const Zone* zone = (s >= 0 && s < (int) grid.zones.size()) ? &grid.zones[(size_t) s] : nullptr;

    // The installed map can differ from the grid's list, for instance while an edit is still
    // loading, so entries are matched by file and not by index. If several zones use one file the
    // first match is taken, and the length and rate are read from it.
    auto map = processor.sampler.getInstalledMap();
    int entry = -1;

    if (zone != nullptr && map != nullptr)
    {
        for (size_t i = 0; i < map->zones.size(); ++i)
        {
            if (map->zones[i].zone.file == zone->file)
            {
                entry = (int) i;
                break;
            }
        }
    }

    // These values stand when the zone's file has no entry in the installed map. An entry without
    // a buffer also leaves the length at 0 but does supply its rate.
    int frames = 0;
    double rate = 44100.0;

    if (entry >= 0)
    {
        const auto& loaded = map->zones[(size_t) entry];
        rate = loaded.fileSampleRate;

        if (loaded.buffer != nullptr)
            frames = loaded.buffer->getNumSamples();
    }

    // The map is moved away here, so everything needed from it must have been read before. The
    // zone goes along separately because the matched entry may belong to another zone with the
    // same file.
    if (zone != nullptr && entry >= 0)
        waveView.setZone (std::move (map), entry, *zone);
    else
        waveView.clear();

    // Unlike the wave view, the inspector gets the zone even when its sample is not loaded. It
    // receives the address of the grid's own list, so its edits land there directly.
    inspector.setZone (zone != nullptr ? &grid.zones : nullptr, s, frames, rate);
}

// Passes on the whole list and leaves the views alone; they are refreshed in
// changeListenerCallback().
void SamplerTab::zonesEdited()
{
    processor.setZones (grid.zones);
}

void SamplerTab::inspectorEdited()
{
    grid.repaint();

    // Only the marks are moved, without looking up the sample again. With no zone in the inspector
    // this step is skipped.
    if (auto* zone = inspector.getZone())
        waveView.setMarks (*zone);

    processor.setZones (grid.zones);
}

// The list and the selection are reset together, so refreshSelection() finds no zone and empties
// both views at once, without waiting for a change message.
void SamplerTab::clearZones()
{
    grid.zones.clear();
    grid.selected = -1;
    processor.setZones ({});
    refreshSelection();
    grid.repaint();
}

//==============================================================================
std::unique_ptr<juce::FileChooser> SamplerTab::makeAddSamplesChooser()
{
    return std::make_unique<juce::FileChooser> ("Add samples", juce::File(), "*.wav;*.aif;*.aiff;*.flac;*.ogg", true);
}

std::unique_ptr<juce::FileChooser> SamplerTab::makePackFolderChooser (const juce::String& title)
{
    // Serves both opening and exporting, since each of them asks for a folder.
    return std::make_unique<juce::FileChooser> (title, platform::userDocumentsFolder(), juce::String(), true);
}

void SamplerTab::chooseSamplesToAdd()
{
    // Held in a member because the chooser must stay alive until its asynchronous dialog has
    // answered.
    chooser = makeAddSamplesChooser();
    const juce::Component::SafePointer<SamplerTab> page (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectMultipleItems,
                          [page] (const juce::FileChooser& fc)
                          {
                              // A cancelled dialog gives no results, so the list stays empty and
                              // addChosenSamples() does nothing.
                              juce::StringArray paths;

                              for (const auto& f : fc.getResults())
                                  paths.add (f.getFullPathName());

                              if (auto* p = page.getComponent())
                                  p->addChosenSamples (paths);
                          });
}

void SamplerTab::addChosenSamples (const juce::StringArray& paths)
{
    juce::StringArray kept;

    for (const auto& path : paths)
        if (path.isNotEmpty())
            kept.add (path);

    // Chosen files take the same route as files dropped on the grid, as if released a third of the
    // way across and halfway down: (314, 96) on the 944 x 192 grid.
    if (! kept.isEmpty())
        grid.filesDropped (kept, grid.getWidth() / 3, grid.getHeight() / 2);
}

void SamplerTab::choosePackToOpen()
{
    chooser = makePackFolderChooser ("Open a .skerrow pack");
    const juce::Component::SafePointer<SamplerTab> page (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [page] (const juce::FileChooser& fc)
                          {
                              if (auto* p = page.getComponent())
                                  p->openChosenPack (fc.getResult());
                          });
}

void SamplerTab::openChosenPack (const juce::File& folder)
{
    // An empty path is what a cancelled dialog leaves behind.
    if (folder.getFullPathName().isEmpty())
        return;

    // An empty answer means success. The pack's name is read after the import, so the message uses
    // the name as it stands then.
    const auto text = processor.importPack (folder);
    status = text.isNotEmpty() ? text : "Opened " + processor.packName;
    repaint();
}

// First step of an export: the folder chosen here goes to askInstrumentName(), then
// exportToFolder(), which may ask about replacing before the result is shown.
void SamplerTab::chooseExportFolder()
{
    chooser = makePackFolderChooser ("Export the instrument pack into...");
    const juce::Component::SafePointer<SamplerTab> page (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [page] (const juce::FileChooser& fc)
                          {
                              if (auto* p = page.getComponent())
                                  p->askInstrumentName (fc.getResult());
                          });
}

void SamplerTab::askInstrumentName (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return;

    // Only one of the page's dialogs is open at a time. The pointer is null if the earlier window
    // has already deleted itself, so it is not deleted twice.
    if (auto* old = dialog.getComponent())
        delete old;

    auto* window = new juce::AlertWindow ("Name your instrument",
                                          "It becomes <name>.skerrow (samples, map, Board, effects).",
                                          juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", processor.packName.isNotEmpty() ? processor.packName : defaultPackName);
    window->addButton ("EXPORT", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0);
    dialog = window;

    // The dialog outlives a closed editor; the page may be gone when it answers.
    const juce::Component::SafePointer<SamplerTab> page (this);
    // The name is read from the window when the answer arrives, so the callback has to check that
    // the window still exists as well as the page.
    const juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);

    // The final true makes JUCE delete the window after it is dismissed, which happens once this
    // callback has run, so the text can still be read here.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([page, safeWindow, folder] (int result)
    {
        auto* p = page.getComponent();
        auto* w = safeWindow.getComponent();

        if (result == 1 && p != nullptr && w != nullptr)
            p->exportToFolder (folder, w->getTextEditorContents ("name"));
    }), true);
}

void SamplerTab::exportToFolder (const juce::File& folder, const juce::String& name)
{
    // The first attempt does not allow replacing. An existing pack is recognised by comparing the
    // answer with packExistsText() for the same name, so both must keep giving identical text.
    const auto text = processor.exportPack (folder, name, false);

    if (text == Processor::packExistsText (name))
    {
        askToReplace (folder, name, text);
        return;
    }

    showExportResult (folder, text);
}

void SamplerTab::askToReplace (const juce::File& folder, const juce::String& name, const juce::String& question)
{
    // When the name dialog's answer led here, that window still exists until its callback returns,
    // so it is removed before the question appears.
    if (auto* old = dialog.getComponent())
        delete old;

    auto* window = new juce::AlertWindow ("Replace the pack?", question + " Replace it?",
                                          juce::MessageBoxIconType::NoIcon);
    // REPLACE has no shortcut key of its own, while Escape answers Cancel.
    window->addButton ("REPLACE", 1);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog = window;

    const juce::Component::SafePointer<SamplerTab> page (this);

    // Folder and name are captured by value, because the references passed in are gone by the time
    // the answer comes.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([page, folder, name] (int result)
    {
        // The second attempt allows replacing and goes straight to the result, so the question is
        // not asked again.
        if (auto* p = page.getComponent(); p != nullptr && result == 1)
            p->showExportResult (folder, p->processor.exportPack (folder, name, true));
    }), true);
}

void SamplerTab::showExportResult (const juce::File& folder, const juce::String& text)
{
    // Empty text means the export succeeded. The message gives only the folder's own name, as a
    // full path could be too long for the strip.
    status = text.isNotEmpty() ? text : "Exported. It's in " + folder.getFileName();
    repaint();
}

} // namespace skerrow::ui
