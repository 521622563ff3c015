/*
 * Builds and lays out the STATION page and runs its sound maker. The controls are gathered into
 * params; MAKE copies these to madeParams, renders the sound, reduces it to a row of peak bars and
 * starts the preview. Sending to the sampler and saving a WAV work from that copy, its buffer and
 * its rate, so controls moved afterwards do not alter a sound already made. The chord pads and
 * touch plates are only wired up and released here, and a slow timer keeps the chord text in step
 * with the key. Painting puts the changing bars and texts over a cached background that each new
 * layout discards.
 */
#include "StationTab.h"

#include "core/Processor.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "engines/WavFile.h"
#include "kit/KitFonts.h"

#include <cmath>

namespace skerrow::ui
{

namespace
{
    // The three ids must differ: JUCE switches off every sibling button with the same group id,
    // and all these buttons are children of the one page.
    constexpr int kindRadioGroup = 3690;
    constexpr int pitchRadioGroup = 3691;
    constexpr int shapeRadioGroup = 3692;
    constexpr int previewRetryMs = 30;
    constexpr int maxPreviewAttempt = 20;
    constexpr int overviewSize = 120;

    const juce::Image& chordImage()
    {
        static const juce::Image image = findProductImage ("station_chord.png");
        return image;
    }

    // The kinds left out, 1, 2, 3 and 7, are the ones samplerNoteFor gives a fixed note, so a
    // change to one list needs the same change in the other.
    bool kindHasPitch (int kind) noexcept
    {
        return kind == 0 || kind == 4 || kind == 5 || kind == 6;
    }

    // These values match the knobs' defaults and the first pitch button, so the page and its
    // parameters agree before anything is touched.
    SoundMakerParams initialParams()
    {
        SoundMakerParams p;
        p.kind = 0;
        p.pitch = 369.0;
        p.length = 2.0;
        p.bright = 0.5f;
        p.drive = 0.2f;
        p.tape = 0.0f;
        p.seed = 369;
        return p;
    }
}

//==============================================================================
StationTab::StationTab (Processor& p)
    : processor (p),
      lengthKnob ("Length", 0.1, 8.0, 2.0, " s", Palette::pink, 1.5),
      brightKnob ("Bright", 0.0, 1.0, 0.5, "%", Palette::yellow, 0.0),
      driveKnob ("Drive", 0.0, 1.0, 0.2, "%", Palette::periwinkle, 0.0),
      tapeKnob ("Tape", 0.0, 1.0, 0.0, "%", Palette::mint, 0.0),
      plate3 (p, 3),
      plate9 (p, 9),
      params (initialParams()),
      madeParams (initialParams())
{
    // The index is the kind number itself: it picks the name and is what selectKind stores, so the
    // order of the buttons cannot be changed alone.
    for (int i = 0; i < 8; ++i)
    {
        const auto name = soundMakerKindName (i);
        auto* b = kindButtons.add (new juce::TextButton (name));
        b->setColour (juce::TextButton::buttonColourId, accentColours[i % 4]);
        b->setClickingTogglesState (true);
        b->setRadioGroupId (kindRadioGroup);
        b->setTitle ("Sound Maker: " + name);
        b->onClick = [this, i] { selectKind (i); };
        addAndMakeVisible (b);
    }

    kindButtons[0]->setToggleState (true, juce::dontSendNotification);

    // Buttons 0 to 3 line up with makerPitches and button 4 means the note box; updatePitch relies
    // on these positions.
    for (int i = 0; i < 5; ++i)
    {
        const auto hertz = i < 4 ? juce::String (juce::roundToInt (makerPitches[(size_t) i])) : juce::String();
        auto* b = pitchButtons.add (new juce::TextButton (i < 4 ? hertz : juce::String ("NOTE")));
        b->setColour (juce::TextButton::buttonColourId, Palette::yellow);
        b->setClickingTogglesState (true);
        b->setRadioGroupId (pitchRadioGroup);
        b->setTitle (i < 4 ? "Pitch: " + hertz + " hertz" : juce::String ("Pitch: a note"));
        b->onClick = [this] { updatePitch(); };
        addAndMakeVisible (b);
    }

    pitchButtons[0]->setToggleState (true, juce::dontSendNotification);

    // The item id is the MIDI note number, so getSelectedId gives the note directly. JUCE reserves
    // id 0 for no selection, which this range never reaches.
    for (int note = 36; note <= 84; ++note)
        noteBox.addItem (midiNoteName (note), note);

    noteBox.setSelectedId (60, juce::dontSendNotification);
    noteBox.setTitle ("Sound Maker note");
    noteBox.onChange = [this] { updatePitch(); };
    addAndMakeVisible (noteBox);

    for (auto* knob : { &lengthKnob, &brightKnob, &driveKnob, &tapeKnob })
        addAndMakeVisible (knob);

    makeButton.setColour (juce::TextButton::buttonColourId, Palette::hotPink);
    toSamplerButton.setColour (juce::TextButton::buttonColourId, Palette::mint);
    saveWavButton.setColour (juce::TextButton::buttonColourId, Palette::periwinkle);

    for (auto* b : { &makeButton, &toSamplerButton, &saveWavButton })
        addAndMakeVisible (b);

    makeButton.onClick = [this] { makeAndPlay(); };
    toSamplerButton.onClick = [this] { sendSoundToSampler(); };
    saveWavButton.onClick = [this] { saveSoundAsWav(); };

    // The chord machine.
    static const char* const shapes[] { "MAJ", "MIN", "7th", "AUTO" };

    // The first three positions must match the codes in chosenShapeCode; the last, AUTO, is its
    // fallback.
    for (int k = 0; k < 4; ++k)
    {
        auto* b = shapeButtons.add (new juce::TextButton (shapes[k]));
        b->setColour (juce::TextButton::buttonColourId, accentColours[(k + 1) % 4]);
        b->setClickingTogglesState (true);
        b->setRadioGroupId (shapeRadioGroup);
        b->setTitle ("Chord shape: " + juce::String (shapes[k]));
        addAndMakeVisible (b);
    }

    shapeButtons[3]->setToggleState (true, juce::dontSendNotification);

    for (int m = 0; m < 3; ++m)
    {
        const juce::String degree (3 * (m + 1));
        auto* b = padButtons.add (new ChordPad (degree));
        b->setColour (juce::TextButton::buttonColourId, accentColours[m]);
        b->setTitle ("Chord pad " + degree + ": the chord on degree " + degree + " of your key (hold to play)");
        // Both callbacks are needed: the state change starts and ends a held chord, while the
        // click serves keyboard and accessibility use, which has no press to hold.
        b->onStateChange = [this, m] { padStateChanged (m); };
        b->onClick = [this, m] { padClicked (m); };
        addAndMakeVisible (b);
    }

    for (auto* plate : { &plate3, &plate9 })
    {
        plate->onChange = [this] { plateChanged(); };
        addAndMakeVisible (plate);
    }

    for (int i = 0; i < StationAudio::numDecks; ++i)
        addAndMakeVisible (decks.add (new DeckView (processor, i)));

    saveDialog = [this] (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> done)
    {
        launchWavChooser (wavChooser, title, start, std::move (done));
    };

    // Comes after all the buttons and the note box are set up, because it reads their choices.
    // With the first pitch chosen it also leaves the note box disabled.
    updatePitch();
    startTimer (250);
}

// A timed release does nothing once the page is gone, so a chord still sounding from a click has
// to be ended here.
StationTab::~StationTab()
{
    for (int pad = 0; pad < 3; ++pad)
        releaseChord (pad);
}

//==============================================================================
void StationTab::visibilityChanged()
{
    // A hidden page can receive no release: nothing it plays may go on sounding.
    if (isVisible())
        return;

    for (auto* plate : { &plate3, &plate9 })
        if (plate->isHeld())
            plate->release();

    // The held mark is cleared as well as the chord, because padStateChanged ignores a press on a
    // pad that is still marked as held.
    for (int pad = 0; pad < 3; ++pad)
    {
        padHeld[pad] = false;
        releaseChord (pad);
    }
}

void StationTab::timerCallback()
{
    // The key and scale are polled rather than listened to, so the text follows a change within
    // about 250 ms and is repainted only when it differs.
    const auto text = chordHelpText();

    if (text != chordText)
    {
        chordText = text;
        repaint (chordTextArea);
    }
}

void StationTab::plateChanged()
{
    repaint (plateTextArea);
}

//==============================================================================
void StationTab::selectKind (int kind)
{
    params.kind = kind;
    updatePitch();
}

void StationTab::updatePitch()
{
    int chosen = 0;

    for (int i = 0; i < pitchButtons.size(); ++i)
        if (pitchButtons[i]->getToggleState())
            chosen = i;

    if (chosen < 4)
    {
        params.pitch = makerPitches[(size_t) chosen];
    }
    else
    {
        const double a4 = processor.rawValue ("a4", 440.0f);
        // Equal temperament around note 69: with A4 at 440, note 60 gives 440 * 2^(-9/12), about
        // 261.6 Hz.
        params.pitch = a4 * std::pow (2.0, (noteBox.getSelectedId() - 69) / 12.0);
    }

    // For an unpitched kind the choice is only disabled, not cleared, so it is still there when a
    // pitched kind is selected again.
    const bool pitched = kindHasPitch (params.kind);

    for (auto* b : pitchButtons)
        b->setEnabled (pitched);

    noteBox.setEnabled (pitched && chosen == 4);
}

void StationTab::makeAndPlay()
{
    // Reads the pitch again because the A4 tuning may have changed since a pitch button or the
    // note box was last used.
    updatePitch();

    params.length = lengthKnob.getValue();
    params.bright = (float) brightKnob.getValue();
    params.drive = (float) driveKnob.getValue();
    params.tape = (float) tapeKnob.getValue();
    // The counter starts at 369 and is raised first, so the first sound gets seed 370 and repeated
    // presses with the same settings pass different seeds.
    params.seed = (juce::uint32) ++soundCounter;
    madeParams = params;

    // The processor can report a rate of 0 before it has been prepared, hence the fallback. The
    // rate is kept with the sound because the processor's own may change before the sound is sent
    // or saved.
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    madeSound = makeSound (madeParams, rate);
    madeRate = rate;

    // Filled with zeros even when the sound turns out empty, so after the first MAKE the page
    // shows flat bars instead of the prompt.
    overview.assign ((size_t) overviewSize, 0.0f);
    const int n = madeSound.getNumSamples();

    if (n > 0 && madeSound.getNumChannels() > 0 && ! madeSound.hasBeenCleared())
    {
        // For 96100 samples the step is 800: the bars cover the first 96000 and the last 100 are
        // not drawn. With fewer than 120 samples the step is 1 and the surplus bars repeat the
        // last sample, because their start is held at n - 1.
        const int step = juce::jmax (1, n / overviewSize);

        for (int i = 0; i < overviewSize; ++i)
        {
            const int start = juce::jmin (n - 1, step * i);
            const auto range = juce::FloatVectorOperations::findMinAndMax (madeSound.getReadPointer (0, start),
                                                                          juce::jmin (step, n - start));
            // The peak is the larger distance from zero on either side: a range of -0.8 to 0.3
            // gives 0.8.
            overview[(size_t) i] = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
        }
    }

    status = soundDisplayName (madeParams) + ", " + juce::String (madeParams.length, 1)
           + " s. TO SAMPLER adds it to your instrument.";

    previewSound (0);
    repaint();
}

void StationTab::previewSound (int attempt)
{
    auto& player = processor.station.preview;

    if (player.load (madeSound))
        return;

    player.requestStop();

    // Attempts 0 to 20 each schedule another, so attempt 21, roughly 630 ms after the first, is
    // the last. Giving up leaves the status text alone, and the sound can still be sent or saved.
    if (attempt > maxPreviewAttempt)
        return;

    juce::Component::SafePointer<StationTab> page (this);

    // Waiting by timer keeps the message thread free while the player stops; the safe pointer
    // covers a page deleted in the meantime.
    juce::Timer::callAfterDelay (previewRetryMs, [page, attempt]
    {
        if (page != nullptr)
            page->previewSound (attempt + 1);
    });
}

int StationTab::samplerNoteFor (const SoundMakerParams& made) const
{
    switch (made.kind)
    {
        case 1:  return 36;
        case 2:  return 38;
        case 3:  return 42;
        case 7:  return 60;
        default: break;
    }

    const double a4 = processor.rawValue ("a4", 440.0f);
    // The reverse of the sum in updatePitch, rounded to the nearest note: 369 Hz with A4 at 440
    // comes to 65.95, so note 66. It uses the present tuning, not the one in force when the sound
    // was made.
    return juce::jlimit (0, 127, juce::roundToInt (12.0 * std::log2 (made.pitch / a4) + 69.0));
}

void StationTab::sendSoundToSampler()
{
    // Also catches the case where nothing has been made yet, since the buffer starts out empty.
    if (madeSound.getNumSamples() <= 1)
    {
        status = "MAKE a sound first.";
        repaint (statusArea);
        return;
    }

    const int note = samplerNoteFor (madeParams);
    // Kind 7 has a fixed note like these three but is not sent as a one-shot.
    const bool oneShot = madeParams.kind >= 1 && madeParams.kind <= 3;
    const auto name = soundDisplayName (madeParams);
    const auto error = processor.captureStationSound (madeSound, madeRate, name, note, oneShot);

    status = error.isNotEmpty() ? error
                                : name + " is in the sampler on " + midiNoteName (note)
                                      + ". Shape it there, then EXPORT PACK to share your instrument.";
    repaint (statusArea);
}

void StationTab::saveSoundAsWav()
{
    if (madeSound.getNumSamples() <= 1)
    {
        status = "MAKE a sound first.";
        repaint (statusArea);
        return;
    }

    // The dialog may answer long after this method has returned, so the callback must not assume
    // that the page still exists.
    juce::Component::SafePointer<StationTab> page (this);
    saveDialog ("Save the sound as a WAV", wavStartFile (soundDisplayName (madeParams)),
                [page] (const juce::File& chosen)
                {
                    if (page != nullptr)
                        page->writeSoundWav (chosen);
                });
}

void StationTab::writeSoundWav (const juce::File& chosen)
{
    // An empty File is what a JUCE chooser returns when it is cancelled; the status then stays as
    // it was.
    if (chosen == juce::File())
        return;

    const auto target = wavTargetFor (chosen);
    const auto error = writeWavFile (target, madeSound, madeRate);
    // Names the target, not the chosen file, because wavTargetFor decides where the sound is
    // really written.
    status = error.isNotEmpty() ? error : "Saved " + target.getFileName();
    repaint (statusArea);
}

//==============================================================================
void StationTab::resized()
{
    // The layout is in fixed pixels and ignores the component's size. The panels are 316 px wide
    // with 12 px gaps, so the last one ends at x = 986.
    panelAreas = { juce::Rectangle<int> (14, 6, 316, 420), { 342, 6, 316, 420 }, { 670, 6, 316, 420 } };

    // Sound maker rows: 42 px under the panel top, 28 px rows with 4 px gaps,
    // each button inset 2 px in its cell.
    const auto& maker = panelAreas[0];
    const int rowY = maker.getY() + 42;

    // Button 5 is in column 1 of row 1: its cell starts at (100, 78) and the inset button at (102,
    // 80), 68 by 28 px.
    for (int i = 0; i < 8; ++i)
        kindButtons[i]->setBounds (juce::Rectangle<int> (28 + 72 * (i % 4), rowY + 32 * (i / 4) - 2, 72, 32).reduced (2));

    // The inset puts these buttons at y = 112 with a height of 28, level with the note box.
    for (int i = 0; i < 5; ++i)
        pitchButtons[i]->setBounds (juce::Rectangle<int> (28 + 44 * i, rowY + 62, 44, 32).reduced (2));

    noteBox.setBounds (254, 112, 60, 28);

    int knobX = 28;

    for (auto* knob : { &lengthKnob, &brightKnob, &driveKnob, &tapeKnob })
    {
        knob->setBounds (knobX, 144, 72, 100);
        knobX += 72;
    }

    overviewArea = { 28, 248, 288, 56 };
    makeButton.setBounds (30, 312, 111, 32);
    toSamplerButton.setBounds (145, 312, 99, 32);
    saveWavButton.setBounds (248, 312, 66, 32);
    statusArea = { 28, 348, 288, 64 };

    // Chord machine: the picture is the panel less 14 px a side, 40 px from its top.
    const auto& chords = panelAreas[1];
    chordImageArea = chords.reduced (14, 0).withTrimmedTop (40).withHeight (178);

    for (int k = 0; k < 4; ++k)
        shapeButtons[k]->setBounds (358 + 72 * k, 230, 68, 28);

    // Pads centred in thirds of the 288 px width.
    for (int m = 0; m < 3; ++m)
        padButtons[m]->setBounds (juce::Rectangle<int> (84, 84).withCentre ({ 356 + 96 * m + 48, 314 }));

    chordTextArea = { 356, 364, 288, 48 };

    plate3.setBounds (684, 48, 144, 180);
    plate9.setBounds (828, 48, 144, 180);
    plateTextArea = { 684, 238, 288, 174 };

    // The decks are 318 px wide with 9 px gaps; the third ends at x = 986, in line with the right
    // edge of the panels.
    for (int i = 0; i < decks.size(); ++i)
        decks[i]->setBounds (14 + 327 * i, 434, 318, 206);

    // The cached layer was drawn from the old rectangles, so it must be redrawn. Other data that
    // paintStaticLayer comes to depend on would need the same call when it changes.
    staticLayer.invalidate();
}

void StationTab::paintStaticLayer (juce::Graphics& g)
{
    drawTovelPanel (g, panelAreas[0].toFloat(), "SOUND MAKER", Palette::pink);
    drawTovelPanel (g, panelAreas[1].toFloat(), "TOVEL CHORDMACHINE 369", Palette::mint);
    drawTovelPanel (g, panelAreas[2].toFloat(), "GOLD TOUCH PLATES", Palette::yellow);

    if (chordImage().isValid())
    {
        // In JUCE the current opacity also applies to images, so it is reset after the panel
        // drawing, which may have left another value.
        g.setOpacity (1.0f);
        g.drawImage (chordImage(), chordImageArea.toFloat(), juce::RectanglePlacement::centred);
    }

    g.setColour (Palette::slate.withAlpha ((juce::uint8) 0xE6));
    g.fillRoundedRectangle (overviewArea.toFloat(), 8.0f);
}

void StationTab::paint (juce::Graphics& g)
{
    // The whole page: the panel cards' lower edges reach into the decks' row.
    staticLayer.draw (g, getLocalBounds(), [this] (juce::Graphics& lg) { paintStaticLayer (lg); }, this);

    const auto area = overviewArea.toFloat();

    if (overview.empty())
    {
        g.setColour (Palette::lavenderGrey);
        g.setFont (morvel::boldFont (12.0f));
        g.drawText ("Pick a sound, then MAKE", overviewArea, juce::Justification::centred, true);
    }
    else
    {
        g.setColour (Palette::pink);
        // With 120 bars in 288 px each gets 2.4 px, of which 1.9 is filled to leave a thin gap.
        const float barWidth = area.getWidth() / (float) overview.size();

        for (size_t i = 0; i < overview.size(); ++i)
        {
            // A peak of 1.0 fills 90 percent of the 56 px well, 50.4 px, and silence still draws a
            // 1 px line.
            const float h = juce::jmax (0.9f * area.getHeight() * overview[i], 1.0f);
            g.fillRect (area.getX() + (float) i * barWidth, area.getCentreY() - 0.5f * h,
                        juce::jmax (barWidth - 0.5f, 1.0f), h);
        }
    }

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (11.5f));
    g.drawFittedText (status, statusArea, juce::Justification::centredLeft, 2);

    g.setColour (Palette::cream);
    g.setFont (morvel::boldFont (12.5f));
    g.drawFittedText (chordText, chordTextArea, juce::Justification::centred, 2);

    // When both plates have a readout, plate 3's is the one shown; the help text appears only when
    // both are empty.
    const auto& plateText = plate3.readout.isNotEmpty() ? plate3.readout
                          : plate9.readout.isNotEmpty() ? plate9.readout
                                                        : plateHelpText;
    g.drawFittedText (plateText, plateTextArea, juce::Justification::centred, 3);
}

} // namespace skerrow::ui
