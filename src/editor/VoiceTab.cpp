/*
 * Lays out the voice page, hands its controls the ids of the parameters they edit, and drives the
 * live displays from one timer. Each tick reads the engine's and processor's current values,
 * passes them to the displays and text lines, and repaints those that changed. Panels and captions
 * come from resized() and are drawn through a cached backdrop; the heard key and the status line
 * are drawn fresh over it. Button actions report through setActionStatus(), whose message holds
 * the status line for a time before the tick puts the live status back. Takes are drained from the
 * processor into this page while recording, then saved from here.
 */
#include "VoiceTab.h"

#include "core/Processor.h"
#include "core/TakeFile.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "engines/SoundBank.h"
#include "kit/KitFonts.h"
#include "platform/PlatformDesktop.h"
#include "platform/PlatformFolders.h"

namespace skerrow::ui
{

namespace
{
    constexpr double twindleHeardTarget = 6.0;     // seconds of singing
    constexpr double twindleTimeLimit = 20.0;      // seconds since the press
}

//==============================================================================
VoiceTab::VoiceTab (Processor& p)
    : processor (p),
      compass (p),
      vowelPad (p),
      pianoStrip (p),
      snapKnob (p.parameters, "snap", "Snap", Palette::yellow),
      stickKnob (p.parameters, "stick", "Stickiness", Palette::pink),
      glideKnob (p.parameters, "glide", "Glide", Palette::mint),
      gateKnob (p.parameters, "gate", "Gate", Palette::periwinkle),
      sensKnob (p.parameters, "sens", "Velocity", Palette::pink),
      ghostKnob (p.parameters, "ghost", "Ghost Filter", Palette::yellow),
      bendPills (p.parameters, "bend", { "Glide", "Snap", "Notes" }, Palette::pink),
      modePills (p.parameters, "mode", { "Melody", "Beatbox" }, Palette::mint),
      responsePills (p.parameters, "response", { "Steady", "Snappy" }, Palette::periwinkle),
      rootCombo (p.parameters, "root", "Key"),
      scaleCombo (p.parameters, "scale", "Scale"),
      octaveCombo (p.parameters, "octave", "Octave"),
      chordCombo (p.parameters, "chord", "Chord"),
      voicingCombo (p.parameters, "voicing", "Voicing"),
      rangeCombo (p.parameters, "range", "Bend range"),
      sourceCombo (p.parameters, "source", "Sound source"),
      micCombo (p.parameters, "mic", "Mic setup"),
      inputCombo (p.parameters, "input", "Input"),
      takeQuantCombo (p.parameters, "takeQuant", "Quantize saved takes"),
      soundCombo (p.parameters, "synth", "Built-in sound"),
      chordToggle (p.parameters, "chordOn", "CHORDS", Palette::periwinkle),
      resonanceToggle (p.parameters, "resOn", "3-6-9", Palette::yellow),
      vowelToggle (p.parameters, "vowelOn", "VOWEL CCs", Palette::mint),
      portToggle (p.parameters, "port", "MIDI PORT", Palette::periwinkle),
      synthVolFader (p.parameters, "synthVol", "Sound level", Palette::pink, false),
      voiceFader (p.parameters, "voice", "Voice through", Palette::periwinkle, false),
      a4Fader (p.parameters, "a4", "A4 tuning", Palette::yellow, false),
      hpFader (p.parameters, "hp", "Low cut", Palette::mint, false)
{
    // The displays are pictures without readable text, so these titles and descriptions are what a
    // screen reader can announce for them.
    compass.setTitle ("Pitch compass");
    compass.setDescription ("Shows the note you're singing, how far you bend it, and the snap zone.");
    vowelPad.setTitle ("Wavelength Pad");
    vowelPad.setDescription ("Your vowel shape as a point: front to back across, open to closed down. "
                             "A E I O U are your calibrated vowels.");
    pianoStrip.setTitle ("Notes playing");

    // The list type is spelled out because the pointers are of different classes, from which the
    // compiler could not deduce a common one. The order is also the stacking order: a later child
    // lies over an earlier one where bounds overlap.
    for (auto* c : std::initializer_list<juce::Component*> {
             &tasteTestButton, &compass, &vowelPad, &scope, &pianoStrip,
             &snapKnob, &stickKnob, &glideKnob, &gateKnob, &sensKnob, &ghostKnob,
             &bendPills, &modePills, &responsePills,
             &rootCombo, &scaleCombo, &octaveCombo, &chordCombo, &voicingCombo, &rangeCombo,
             &sourceCombo, &micCombo, &inputCombo, &takeQuantCombo, &soundCombo,
             &previousSoundButton, &nextSoundButton,
             &chordToggle, &resonanceToggle, &vowelToggle, &portToggle,
             &synthVolFader, &voiceFader, &a4Fader, &hpFader,
             &recButton, &saveMidiButton, &twindleButton, &dragChip })
        addAndMakeVisible (c);

    previousSoundButton.onClick = [this] { previousSoundClicked(); };
    nextSoundButton.onClick = [this] { nextSoundClicked(); };
    previousSoundButton.setTooltip ("Previous sound");
    nextSoundButton.setTooltip ("Next sound");
    previousSoundButton.setTitle ("Previous built-in sound");
    nextSoundButton.setTitle ("Next built-in sound");

    for (auto* b : { &previousSoundButton, &nextSoundButton })
        b->setColour (juce::TextButton::buttonColourId, Palette::periwinkle);

    static const char* const resonanceLabels[] = { "Sub 1/2", "Sub 1/3", "3rd", "6th", "9th" };

    // The ids run from res0 to res4, in step with the labels. The modulo starts the colours again
    // after four, so the fifth knob has the colour of the first.
    for (int i = 0; i < 5; ++i)
    {
        auto* k = resonanceKnobs.add (new Knob (p.parameters, "res" + juce::String (i), resonanceLabels[i],
                                                accentColours[i % 4]));
        addAndMakeVisible (k);
    }

    tasteTestButton.setColour (juce::TextButton::buttonColourId, Palette::yellow);
    tasteTestButton.setTooltip ("Calibrate Skerrow to your mic and your voice: room tone, five vowels, three beatbox sounds.");

    recButton.setColour (juce::TextButton::buttonColourId, Palette::hotPink);
    // The toggle state has already flipped when onClick runs, so toggleRecording() reads the state
    // the click asks for, not the one before it.
    recButton.setClickingTogglesState (true);
    recButton.setTooltip ("Record a take of the MIDI Skerrow makes, then SAVE it cleaned.");

    saveMidiButton.setColour (juce::TextButton::buttonColourId, Palette::mint);
    saveMidiButton.setTooltip ("Clean the take (ghost notes out, latency corrected) and save a .mid file.");

    twindleButton.setTooltip ("Press, then sing a phrase or two: VELMOTH finds your key, tunes A4 to your voice, "
                              "and TWINDLE sets velocity, gate and snap.");
    takeQuantCombo.setTooltip ("Quantize saved MIDI takes to the DAW tempo grid");

    recButton.onClick = [this] { toggleRecording(); };
    saveMidiButton.onClick = [this] { saveMidiClicked(); };
    twindleButton.onClick = [this] { twindleClicked(); };

    // The standalone program sends its MIDI to the output chosen in its settings.
    portToggle.setEnabled (false);
    portToggle.setTooltip (platform::midiPortHelpText());

    // Filled here so the first paint has a line to show; later ticks replace it only when the text
    // differs.
    heardLine = heardText (p.engine.keyRoot.load(), p.engine.keyMinor.load(), p.engine.keyConfidence.load());

    // Integer division gives 33 ms with animation enabled and 66 ms without. The timer starts
    // last, once the controls its callback touches are set up.
    startTimer (platform::isClientAreaAnimationEnabled() ? 1000 / 30 : 1000 / 15);
}

VoiceTab::~VoiceTab()
{
    // The ticks end first, so none can drain a take or finish a listening run while the page is
    // being taken down.
    stopTimer();

    // Only this page can finish or show them: a later page would start out of step.
    if (processor.twindleListening.load())
        processor.stopTwindleListening();

    if (processor.takeRecording.load())
        processor.setTakeRecording (false);
}

float VoiceTab::raw (const char* id, float fallback) const
{
    return processor.rawValue (id, fallback);
}

//==============================================================================
juce::Rectangle<int> VoiceTab::addCaptioned (juce::Rectangle<int>& row, juce::Component& control,
                                             int width, const juce::String& caption)
{
    // The column is cut from the left of the caller's row, so the order of calls is the order on
    // screen. Widths are limited to what remains, so a used-up row gives empty bounds, never
    // negative ones.
    const auto area = row.removeFromLeft (std::min (width, row.getWidth()));
    row.removeFromLeft (std::min (10, row.getWidth()));

    // In a 50 pixel row the caption takes 16, and the control starts 17 down with a height of 50 -
    // 16 - 2 = 32. The caption area is stored here and drawn later by paintBackdrop().
    const int captionHeight = std::min (row.getHeight(), 16);
    captions.push_back ({ caption, { area.getX() + 4, area.getY(), area.getWidth(), captionHeight } });
    control.setBounds (area.getX(), area.getY() + captionHeight + 1, area.getWidth(),
                       std::max (0, area.getHeight() - captionHeight - 2));
    return area;
}

void VoiceTab::resized()
{
    // addCaptioned() appends to this list, so without the clear each new layout would draw its
    // captions over those of the last one.
    captions.clear();

    // Positions are fixed pixels and take nothing from the component's own size. The panels span x
    // 14 to 986, and the piano strip at the bottom ends at y 644. Moving a panel does not move the
    // displays and knobs inside it, except for the rows of the lower panel.
    compassPanel = { 14, 6, 316, 318 };
    padPanel = { 340, 6, 320, 318 };
    feelPanel = { 670, 6, 316, 318 };
    lowerPanel = { 14, 332, 972, 226 };

    compass.setBounds (28, 42, 288, 268);
    vowelPad.setBounds (354, 40, 292, 176);
    scope.setBounds (354, 224, 292, 88);

    snapKnob.setBounds (684, 42, 96, 132);
    stickKnob.setBounds (784, 42, 96, 132);
    glideKnob.setBounds (884, 42, 96, 132);
    gateKnob.setBounds (684, 180, 96, 132);
    sensKnob.setBounds (784, 180, 96, 132);
    ghostKnob.setBounds (884, 180, 96, 132);

    // Rows are 50 high and start 70 apart, at offsets 8, 78 and 148, which leaves 20 pixels
    // between them.
    auto rowAt = [this] (int offset)
    {
        return juce::Rectangle<int> (lowerPanel.getX() + 16, lowerPanel.getY() + offset, lowerPanel.getWidth() - 32, 50);
    };

    // Row 1: tracking and key, then the heard key over TWINDLE.
    auto row1 = rowAt (8);
    addCaptioned (row1, bendPills, 220, "BEND");
    addCaptioned (row1, modePills, 170, "MODE");
    addCaptioned (row1, rootCombo, 70, "KEY");
    addCaptioned (row1, scaleCombo, 170, "SCALE");
    addCaptioned (row1, octaveCombo, 70, "OCTAVE");
    // The five columns before this use 700 pixels plus five gaps of 10, leaving 190 of the row's
    // 940. The heard line and the button share that rest, so widening a column narrows both.
    heardArea = { row1.getX() + 4, row1.getY(), std::max (0, row1.getWidth() - 4), 16 };
    // The button starts 12 below the row's top, under the last 4 pixels of the heard line's area,
    // and its height of 38 ends it level with the row's bottom.
    twindleButton.setBounds (row1.getX(), row1.getY() + 16 - 4, std::max (0, row1.getWidth() - 20),
                             row1.getHeight() + 4 - 16);

    // Row 2: chords and resonance.
    auto row2 = rowAt (78);
    addCaptioned (row2, chordToggle, 100, "CHORDS");
    addCaptioned (row2, chordCombo, 150, "SHAPE");
    addCaptioned (row2, voicingCombo, 130, "VOICING");
    addCaptioned (row2, resonanceToggle, 80, "RESONANCE");

    // Knobs are taller than the row: they start 22 above it and end 6 below. Cutting from the left
    // changes only x and width, so reading the row's y in the same expression is sound.
    for (auto* k : resonanceKnobs)
        k->setBounds (row2.removeFromLeft (std::min (58, row2.getWidth())).withY (row2.getY() - 22).withHeight (78));

    row2.removeFromLeft (std::min (8, row2.getWidth()));
    addCaptioned (row2, vowelToggle, 110, "PAD -> CC");

    // Row 3: sound and levels.
    auto row3 = rowAt (148);
    addCaptioned (row3, sourceCombo, 130, "SOURCE");
    {
        // Laid out by hand because one caption covers three controls. The buttons are cut from the
        // right first and the combo gets the rest: 184 - 26 - 2 - 26 - 4 = 126 pixels.
        auto block = row3.removeFromLeft (std::min (184, row3.getWidth()));
        row3.removeFromLeft (std::min (10, row3.getWidth()));
        const int captionHeight = std::min (block.getHeight(), 16);
        captions.push_back ({ "SOUND", { block.getX() + 4, block.getY(), block.getWidth(), captionHeight } });

        auto body = block.withTrimmedTop (captionHeight + 1).withHeight (32);
        nextSoundButton.setBounds (body.removeFromRight (26).withSizeKeepingCentre (26, 24));
        body.removeFromRight (2);
        previousSoundButton.setBounds (body.removeFromRight (26).withSizeKeepingCentre (26, 24));
        body.removeFromRight (4);
        soundCombo.setBounds (body);
    }
    // An empty caption still reserves its height, so the faders line up with the captioned
    // controls beside them.
    addCaptioned (row3, synthVolFader, 130, {});
    addCaptioned (row3, voiceFader, 110, {});
    addCaptioned (row3, a4Fader, 120, {});
    addCaptioned (row3, rangeCombo, 64, "BEND +-");
    addCaptioned (row3, responsePills, 120, "RESPONSE");

    // Bottom row.
    micCombo.setBounds (14, 571, 164, 34);
    inputCombo.setBounds (184, 571, 84, 34);
    hpFader.setBounds (274, 566, 110, 44);
    tasteTestButton.setBounds (390, 566, 124, 44);
    recButton.setBounds (514, 566, 80, 44);
    saveMidiButton.setBounds (594, 566, 108, 44);
    takeQuantCombo.setBounds (704, 571, 72, 34);
    dragChip.setBounds (778, 566, 98, 44);
    portToggle.setBounds (876, 566, 106, 44);
    pianoStrip.setBounds (14, 614, 972, 30);

    // The bottom row is full, so the status sits in the lower panel under its last row.
    statusArea = { lowerPanel.getX() + 16, lowerPanel.getY() + 198, lowerPanel.getWidth() - 32, 20 };

    // The cached picture holds the panels and captions just laid out, so it has to be drawn again.
    backdrop.invalidate();
}

void VoiceTab::paint (juce::Graphics& g)
{
    {
        // The scope paints every pixel of its area opaque on each of its frames, so the
        // cards are not blitted beneath it; one pixel in from its edges, which a scale
        // between device pixels leaves partly covered. Drawn in full, everything is.
        const juce::Graphics::ScopedSaveState state (g);

        if (LayerCache::isCachingEnabled())
            g.excludeClipRegion (scope.getBounds().reduced (1));

        // A repaint that lies wholly within the excluded area leaves nothing to draw, as when only
        // the scope has changed. The saved state restores the full clip for the texts below.
        if (! g.isClipEmpty())
            backdrop.draw (g, getLocalBounds(), [this] (juce::Graphics& lg) { paintBackdrop (lg); }, this);
    }

    // These two texts change while the page runs, so they stay out of the cached backdrop; there,
    // each change would mean redrawing every panel.
    g.setColour (Palette::cream);
    g.setFont (morvel::boldFont (13.0f));
    g.drawText (heardLine, heardArea, juce::Justification::centredLeft, true);

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (12.0f));
    g.drawFittedText (status, statusArea, juce::Justification::centredLeft, 2);
}

void VoiceTab::paintBackdrop (juce::Graphics& g)
{
    // Whatever is drawn here is kept until the backdrop is invalidated. It may therefore depend
    // only on what resized() sets, not on live values.
    drawTovelPanel (g, compassPanel.toFloat(), "PITCH COMPASS", Palette::pink);
    drawTovelPanel (g, padPanel.toFloat(), "WAVELENGTH PAD", Palette::mint);
    drawTovelPanel (g, feelPanel.toFloat(), "FEEL", Palette::yellow);
    drawTovelPanel (g, lowerPanel.toFloat(), {}, Palette::periwinkle);

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::blackFont (12.0f));

    for (const auto& c : captions)
        g.drawText (c.text, c.area, juce::Justification::bottomLeft, true);
}

void VoiceTab::refreshHeardLine()
{
    const auto& engine = processor.engine;
    // The finished texts are compared rather than the values, so a confidence that moves within
    // the same whole percent causes no repaint.
    auto line = heardText (engine.keyRoot.load(), engine.keyMinor.load(), engine.keyConfidence.load());

    if (line == heardLine)
        return;

    heardLine = std::move (line);
    repaint (heardArea);
}

juce::String VoiceTab::heardText (int keyRoot, bool minor, float confidence)
{
    // A negative root means no key has been found yet.
    if (keyRoot < 0)
        return "Heard: keep singing";

    // A root past the end of the name table gives an empty name instead of reading outside it.
    const auto name = keyRoot < editorNoteNames.size() ? editorNoteNames[keyRoot] : juce::String();
    // A NaN or infinite confidence has no meaningful integer value, so it counts as zero before
    // rounding. A confidence of 0.734 shows as 73%.
    const float c = std::isfinite (confidence) ? confidence : 0.0f;
    return "Heard: " + name + (minor ? " minor" : " major") + "  (" + juce::String (juce::roundToInt (c * 100.0f)) + "%)";
}

//==============================================================================
void VoiceTab::stepBuiltInSound (int delta)
{
    auto* param = processor.parameters.getParameter ("synth");

    if (param == nullptr)
        return;

    // The parameter holds a normalised 0..1 value, so it is turned into a plain one, snapped and
    // rounded to a whole index before the step is added.
    const int n = (int) getSoundBank().size();
    const float plain = param->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, param->getValue()));
    int index = juce::roundToInt (param->getNormalisableRange().snapToLegalValue (plain)) + delta;

    // Stepping wraps round and passes over index 0. With 8 sounds, 7 + 1 goes to 1 and 1 - 1 goes
    // to 7; from 0 itself, a step back also lands on 7.
    if (index < 1)
        index = n - 1;
    else if (index >= n)
        index = 1;

    // The gesture pair tells the host that this is one complete user edit, which it needs for
    // recording automation. The value goes back in normalised form.
    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 ((float) index));
    param->endChangeGesture();
}

void VoiceTab::toggleTwindle()
{
    // The processor's flag decides the direction, while the button's own flag is what makes
    // timerCallback() follow the run; both have to change together.
    if (processor.twindleListening.load())
    {
        processor.stopTwindleListening();
        twindleButton.listening = false;
        twindleButton.progress = 0.0f;
        setActionStatus ("TWINDLE cancelled.");
    }
    else
    {
        processor.startTwindleListening();
        // The time limit is measured from this moment. Progress needs no reset here, because both
        // ways of ending a run set it back to zero.
        twindleButton.startMs = clock();
        twindleButton.listening = true;
        setActionStatus ("TWINDLE is listening: sing a phrase or two (about 6 seconds of singing).");
    }

    repaint();
}

void VoiceTab::toggleRecording()
{
    if (recButton.getToggleState())
    {
        // The old take is emptied before recording is switched on, so the new one starts without
        // its events.
        take.clear();
        processor.setTakeRecording (true);
        recButton.setButtonText ("STOP");
    }
    else
    {
        // Recording is switched off before the last drain, which then collects what arrived since
        // the latest tick. Draining first could leave behind events that came in between the two
        // calls.
        processor.setTakeRecording (false);
        processor.drainTake (take);
        recButton.setButtonText ("REC");
    }
}

void VoiceTab::saveTake()
{
    // The take is not cleared after saving, so it can be saved again with another quantize setting
    // until a new recording starts.
    const int divisions = takeGridDivisions (juce::roundToInt (raw ("takeQuant")));
    // The response choice arrives as a float, so anything above 0.5 counts as the second option,
    // Snappy. Response, decimated rate and ghost setting together determine the latency to be
    // corrected.
    const double latency = takeLatencySeconds (raw ("response") > 0.5f, processor.engine.getDecimatedRate(),
                                               raw ("ghost", 35.0f));
    const auto result = saveTakeFile (take, latency, processor.hostBpm.load(), divisions,
                                      juce::Time::getCurrentTime());

    // When the result carries no file, the chip keeps the path of the last saved take. The status
    // text is shown either way.
    if (result.file != juce::File())
    {
        dragChip.path = result.file.getFullPathName();
        dragChip.repaint();
    }

    setActionStatus (result.status);
    repaint();
}

void VoiceTab::setActionStatus (const juce::String& text)
{
    status = text;
    // The deadline is in milliseconds of clock(). A newer message replaces the current one at once
    // and starts its own full period.
    actionStatusUntil = clock() + actionStatusMs;
    repaint (statusArea);
}

//==============================================================================
void VoiceTab::timerCallback()
{
    const auto& engine = processor.engine;

    // Each display repaints only when what it shows has changed.
    compass.refresh();

    // The point is pushed before the refresh, so this tick's position is part of what the pad
    // compares and paints.
    vowelPad.pushHistory (engine.voiced.load(), engine.padX.load(), engine.padY.load());
    vowelPad.refresh();

    pianoStrip.refresh();

    float samples[Processor::scopeCopyMax];
    const int copied = processor.copyScope (samples, scopeReadPosition);

    if (copied > 0)
        scope.pushSamples (samples, copied);

    const bool recording = processor.takeRecording.load();

    // Draining on each tick keeps the event count in the status line current; toggleRecording()
    // collects the remainder on stop.
    if (recording)
        processor.drainTake (take);

    // A message from an action stays readable for a while before the live status returns.
    const double now = clock();

    if (now >= actionStatusUntil)
    {
        auto live = processor.portStatus;

        if (recording)
            live << "  -  recording " << (int) take.size() << " events";

        // Comparing with the text on screen also brings the live status back once an action's
        // message has run out, and spares a repaint while nothing differs.
        if (live != status)
        {
            status = live;
            repaint (statusArea);
        }
    }

    // Every tenth tick is enough for these two: about three times a second at the 33 ms interval,
    // and half that at 66 ms.
    if (++tickCount % 10 == 0)
    {
        refreshHeardLine();
        dragChip.refresh();
    }

    if (twindleButton.listening)
    {
        const double heard = processor.getTwindleHeardSeconds();
        // Progress follows the seconds of singing heard, not the time passed: 3 heard seconds fill
        // half the bar, and silence leaves it where it is.
        twindleButton.progress = (float) juce::jlimit (0.0, 1.0, heard / twindleHeardTarget);
        const double elapsed = (now - twindleButton.startMs) / 1000.0;
        twindleButton.repaint();

        // Either limit ends the run, so with only 4 seconds heard the analysis still goes ahead
        // once 20 seconds have passed since the press.
        if (heard >= twindleHeardTarget || elapsed > twindleTimeLimit)
        {
            // The flag is cleared so the next tick does not run the analysis a second time.
            twindleButton.listening = false;
            twindleButton.progress = 0.0f;
            setActionStatus (processor.twindle());
            // Called directly so that a newly found key shows together with the result message,
            // without waiting for the next tenth tick.
            refreshHeardLine();
            repaint();
        }
    }
}

} // namespace skerrow::ui
