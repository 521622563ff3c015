#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/ChordShapes.h"
#include "editor/LayerCache.h"
#include "editor/DeckView.h"
#include "editor/PlainKnob.h"
#include "editor/TouchPlate.h"
#include "editor/WavSaveDialog.h"
#include "engines/SoundMaker.h"

#include <array>
#include <memory>
#include <vector>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

//==============================================================================
/** A chord pad: a text button that tells a press of the mouse from the brief
    down-flash of a keyboard or accessibility click, so that only a real press
    holds a chord.
*/
class ChordPad  : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** True inside the mouse press that is putting the pad down. */
    bool isBeingPressed() const noexcept        { return pressing; }

    /** True inside the mouse release, whose click is the end of a press. */
    bool isBeingReleased() const noexcept       { return releasing; }

private:
    bool pressing = false, releasing = false;
};

//==============================================================================
/** The STATION page: the SOUND MAKER, the chord machine, the two gold touch plates
    and, in a row below, the three tape decks.

    The panel cards, the chord machine's picture and the overview's well are one
    cached layer; only the overview bars and the three texts are drawn each paint.
*/
class StationTab  : public juce::Component,
                    public OpaqueCover,
                    public juce::Timer
{
public:
    explicit StationTab (Processor& p);
    ~StationTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

    //==============================================================================
    // Sound maker
    void selectKind (int kind);
    void updatePitch();
    void makeAndPlay();

    /** Hands the made sound to the preview player, asking a busy one to stop and
        trying again every 30 ms, at most 21 more times.
    */
    void previewSound (int attempt);
    void sendSoundToSampler();
    void saveSoundAsWav();

    /** The save dialog's answer: writes the last made sound. */
    void writeSoundWav (const juce::File& chosen);

    /** The sampler note a made sound goes to. */
    int samplerNoteFor (const SoundMakerParams& made) const;

    void plateChanged();

    //==============================================================================
    // Chord machine

    /** The chord of a pad (0, 1, 2 for "3", "6", "9") in the current key and shape. */
    int chordNotesForPad (int pad, std::array<int, maxChordNotes>& notes) const;

    /** The shape code of the chosen shape button: 2 MAJ, 3 MIN, 5 7th, else 4 AUTO. */
    int chosenShapeCode() const;

    void playChord (int pad);
    void releaseChord (int pad);
    void padStateChanged (int pad);
    void padClicked (int pad);
    juce::String chordHelpText() const;

    bool isPadSounding (int pad) const noexcept         { return padSounding[pad]; }
    int getPadChannel (int pad) const noexcept          { return padChannel[pad]; }

    static constexpr int clickChordMs = 600;

    //==============================================================================
    const juce::String& getStatus() const noexcept              { return status; }
    const juce::String& getChordText() const noexcept           { return chordText; }
    const SoundMakerParams& getParams() const noexcept          { return params; }
    const SoundMakerParams& getMadeParams() const noexcept      { return madeParams; }
    const juce::AudioBuffer<float>& getMadeSound() const noexcept { return madeSound; }
    const std::vector<float>& getOverview() const noexcept      { return overview; }
    juce::Rectangle<int> getPanelArea (int i) const noexcept    { return panelAreas[(size_t) i]; }
    juce::Rectangle<int> getOverviewArea() const noexcept       { return overviewArea; }
    juce::Rectangle<int> getStatusArea() const noexcept         { return statusArea; }
    juce::Rectangle<int> getChordTextArea() const noexcept      { return chordTextArea; }
    juce::Rectangle<int> getPlateTextArea() const noexcept      { return plateTextArea; }
    int getNumStaticRenders() const noexcept                    { return staticLayer.getNumRenders(); }

    /** Where the page's panel cards hide the editor's background. */
    juce::RectangleList<int> getOpaqueCover() const override    { return staticLayer.getOpaqueArea(); }

    static constexpr std::array<double, 4> makerPitches { 369.0, 396.0, 639.0, 963.0 };
    static inline const juce::String plateHelpText {
        "Hold a plate while something plays. Press longer, or lower on the plate, for more static, "
        "a darker filter, pulses nearer 6 a second and more echo." };

private:
    Processor& processor;

public:
    juce::OwnedArray<juce::TextButton> kindButtons;
    juce::OwnedArray<juce::TextButton> pitchButtons;
    juce::OwnedArray<juce::TextButton> shapeButtons;
    juce::OwnedArray<ChordPad> padButtons;
    juce::ComboBox noteBox;
    PlainKnob lengthKnob, brightKnob, driveKnob, tapeKnob;
    juce::TextButton makeButton { "MAKE & PLAY" }, toSamplerButton { "TO SAMPLER" }, saveWavButton { "SAVE WAV" };
    TouchPlate plate3, plate9;
    juce::OwnedArray<DeckView> decks;

    /** The SAVE WAV dialog; the native chooser unless a test replaces it. */
    WavSaveDialog saveDialog;

private:
    void paintStaticLayer (juce::Graphics&);

    SoundMakerParams params, madeParams;
    juce::AudioBuffer<float> madeSound;
    double madeRate = 48000.0;
    std::vector<float> overview;
    int soundCounter = 369;
    juce::String status;
    juce::String chordText;
    std::array<juce::Rectangle<int>, 3> panelAreas;
    juce::Rectangle<int> overviewArea, statusArea, chordImageArea, chordTextArea, plateTextArea;
    bool padSounding[3] {}, padHeld[3] {};
    bool padPressPlayed[3] {};      // the current mouse press started the chord; its click adds nothing
    int padNotes[3][maxChordNotes] {};
    int padCount[3] {}, padChannel[3] {};
    int padGeneration[3] {};        // raised by every playChord; a timed release ends only its own chord
    LayerCache staticLayer;
    std::unique_ptr<juce::FileChooser> wavChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StationTab)
};

} // namespace skerrow::ui
