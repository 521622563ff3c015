#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Exchange.h"
#include "editor/DragChip.h"
#include "editor/LayerCache.h"
#include "editor/VoiceDisplays.h"
#include "editor/Widgets.h"

#include <functional>
#include <vector>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The VOICE page: the live voice displays, the voice, key, chord, resonance, sound and
    level controls, TWINDLE, and the take road (REC, SAVE MIDI and the drag chip).
*/
class VoiceTab  : public juce::Component,
                  public OpaqueCover,
                  private juce::Timer
{
public:
    explicit VoiceTab (Processor& p);
    ~VoiceTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where the page's panel cards hide the editor's background. */
    juce::RectangleList<int> getOpaqueCover() const override    { return backdrop.getOpaqueArea(); }

    /** The panel cards and the captions, drawn once per layout. */
    const LayerCache& getBackdrop() const noexcept               { return backdrop; }

    //==============================================================================
    /** Steps the built-in sound by delta within 1 .. bank size - 1, wrapping round, as one gesture. */
    void stepBuiltInSound (int delta);
    void previousSoundClicked()     { stepBuiltInSound (-1); }
    void nextSoundClicked()         { stepBuiltInSound (1); }

    /** Starts TWINDLE listening, or cancels it while it listens. */
    void toggleTwindle();
    void twindleClicked()           { toggleTwindle(); }

    /** REC's onClick: starts a new take when REC is now on, else ends it and drains the rest. */
    void toggleRecording();
    void saveMidiClicked()          { saveTake(); }

    /** Cleans the take and saves it as a .mid file; the result becomes the status. */
    void saveTake();

    /** The timer period: 33 ms, or 66 ms when the desktop does not animate. */
    int getTickIntervalMs() const noexcept                      { return getTimerInterval(); }

    /** One timer tick (public so tests can step the page). */
    void tick()                     { timerCallback(); }

    /** The heard-key line for a running key estimate. */
    static juce::String heardText (int keyRoot, bool minor, float confidence);

    const juce::String& getStatus() const noexcept              { return status; }
    const std::vector<TakeEvent>& getTake() const noexcept      { return take; }
    juce::Rectangle<int> getHeardArea() const noexcept          { return heardArea; }
    juce::Rectangle<int> getStatusArea() const noexcept         { return statusArea; }

    /** How long an action's message stays before the live status returns. */
    static constexpr double actionStatusMs = 8000.0;

    /** The page's clock in milliseconds; tests replace it. */
    std::function<double()> clock { [] { return juce::Time::getMillisecondCounterHiRes(); } };

    struct SectionCaption
    {
        juce::String text;
        juce::Rectangle<int> area;
    };

    //==============================================================================
    juce::TextButton tasteTestButton { "TASTE TEST" };

private:
    void timerCallback() override;
    void paintBackdrop (juce::Graphics&);
    void refreshHeardLine();
    void setActionStatus (const juce::String& text);
    juce::Rectangle<int> addCaptioned (juce::Rectangle<int>& row, juce::Component& control,
                                       int width, const juce::String& caption);
    float raw (const char* id, float fallback = 0.0f) const;

    Processor& processor;

public:
    PitchCompass compass;
    VowelPad vowelPad;
    BounceScope scope;
    PianoStrip pianoStrip;

    Knob snapKnob, stickKnob, glideKnob, gateKnob, sensKnob, ghostKnob;
    Pills bendPills, modePills, responsePills;
    Combo rootCombo, scaleCombo, octaveCombo, chordCombo, voicingCombo, rangeCombo,
          sourceCombo, micCombo, inputCombo, takeQuantCombo;
    SoundCombo soundCombo;
    juce::TextButton previousSoundButton { "<" }, nextSoundButton { ">" };
    Toggle chordToggle, resonanceToggle, vowelToggle, portToggle;
    Fader synthVolFader, voiceFader, a4Fader, hpFader;
    juce::OwnedArray<Knob> resonanceKnobs;
    juce::TextButton recButton { "REC" }, saveMidiButton { "SAVE MIDI" };
    TwindleButton twindleButton;
    DragChip dragChip;

    const std::vector<SectionCaption>& getCaptions() const noexcept  { return captions; }

private:
    std::vector<TakeEvent> take;
    std::vector<SectionCaption> captions;
    juce::Rectangle<int> compassPanel, padPanel, feelPanel, lowerPanel;
    juce::Rectangle<int> heardArea, statusArea;
    juce::String status;
    juce::String heardLine;
    LayerCache backdrop;
    double actionStatusUntil = 0.0;
    int scopeReadPosition = 0;
    int tickCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceTab)
};

} // namespace skerrow::ui
