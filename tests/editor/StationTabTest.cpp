/*
 * Drives the Station page on a real Processor and looks at what comes out on the processor's side:
 * chords as messages in the MIDI FIFO, made sounds in the preview player and as sampler zones, and
 * touched plates as an active flag. No audio thread runs, so the tests take its part by draining
 * the FIFO and by processing a station block themselves. Timed releases and retries arrive through
 * the message loop, so those tests run messages for a while. The last test puts the page in a
 * whole editor and writes a screenshot.
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "core/Processor.h"
#include "editor/Editor.h"
#include "editor/StationTab.h"
#include "EditorTestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/Rendering.h"
#include "support/ScopedUserHome.h"

#include <map>
#include <memory>
#include <vector>

namespace skerrow::ui
{
namespace
{

// A queued MIDI message taken apart. The low four bits of the status are the channel counted from
// 0, so 0x92 is a note-on on channel 3.
struct Sent
{
    int status, note, velocity;
    bool operator== (const Sent& o) const  { return status == o.status && note == o.note && velocity == o.velocity; }
};

/** Everything the page has queued for the audio thread, in order. */
std::vector<Sent> drain (Processor& p)
{
    // Draining empties the FIFO, so each call returns only what was queued since the one before,
    // and frees the slots for further messages.
    std::vector<Sent> out;
    p.uiMidiFifo.drain ([&out] (int32_t slot)
    {
        out.push_back ({ UiMidiFifo::statusOf (slot), UiMidiFifo::data1Of (slot), UiMidiFifo::data2Of (slot) });
    });
    return out;
}

/** Checks that every note-on is ended by a later note-off of the same note and channel. */
void expectNothingHangs (const std::vector<Sent>& sent)
{
    // Counts open notes per channel and note, so a note-off on another channel doesn't end the
    // note. Starting a note twice takes two note-offs.
    std::map<std::pair<int, int>, int> sounding;

    for (const auto& m : sent)
    {
        const auto key = std::make_pair (m.status & 0x0f, m.note);

        // Other messages, such as the 0xF8 fillers, fall through both branches, and so does a
        // note-on with velocity 0.
        if ((m.status & 0xf0) == 0x90 && m.velocity > 0)
            ++sounding[key];
        else if ((m.status & 0xf0) == 0x80)
        {
            // A key that was not seen before starts at 0, so a note-off that comes too early fails
            // here and again at the end with a count of -1.
            EXPECT_GT (sounding[key], 0) << "a note-off without its note-on: " << m.note;
            --sounding[key];
        }
    }

    for (const auto& [key, count] : sounding)
        EXPECT_EQ (count, 0) << "note " << key.second << " on channel " << key.first + 1 << " hangs";
}

// Compares the whole status byte, channel included: 0x90 finds note-ons on channel 1 only. The
// notes keep the order in which they were sent.
std::vector<int> notesWithStatus (const std::vector<Sent>& sent, int status)
{
    std::vector<int> notes;

    for (const auto& m : sent)
        if (m.status == status)
            notes.push_back (m.note);

    return notes;
}

// A single left click in the middle of the component, to be passed directly to its mouse handlers.
juce::MouseEvent mouseAt (juce::Component& c)
{
    const auto at = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, 1, false);
}

class StationTabTest  : public ::testing::Test
{
protected:
    StationTabTest()
    {
        // The rate is used throughout the tests: at 48 kHz a sound of 0.5 s has 24000 samples. A4
        // is pinned to 440 Hz because the pitch of a note is derived from it.
        processor.prepareToPlay (48000.0, 256);
        test::setPlain (processor, "a4", 440.0f);
        page->setBounds (0, 74, 1000, 646);
        page->setVisible (true);
        folder.createDirectory();
    }

    ~StationTabTest() override
    {
        // The page goes first, while the processor it works on still exists.
        page.reset();
        folder.deleteRecursively();
    }

    void chooseKind (int kind)
    {
        // The toggle is set silently and the page's own handler is called directly, so the choice
        // takes effect at once without running messages.
        page->kindButtons[kind]->setToggleState (true, juce::dontSendNotification);
        page->selectKind (kind);
    }

    void choosePitch (int i)
    {
        page->pitchButtons[i]->setToggleState (true, juce::dontSendNotification);
        page->updatePitch();
    }

    void chooseShape (int k)
    {
        // No handler is called here, because playChord reads the chosen shape from the buttons
        // when a chord starts.
        page->shapeButtons[k]->setToggleState (true, juce::dontSendNotification);
    }

    /** What the audio thread does with the preview in one block. */
    void audioBlock()
    {
        juce::AudioBuffer<float> b (2, 256);
        b.clear();
        // Runs the station alone, not the whole processor. This is where a preview that was asked
        // to stop becomes idle.
        processor.station.process (b, 256);
    }

    // The order matters: the page is constructed on the processor and has to be destroyed before
    // it.
    Processor processor;
    std::unique_ptr<StationTab> page = std::make_unique<StationTab> (processor);
    // Each test runs in a process of its own, side by side: a folder of its own too.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("skerrow-station-test-" + juce::Uuid().toString()) };
};

//==============================================================================
TEST_F (StationTabTest, ControlsStartAsThePageDescribes)
{
    EXPECT_EQ (page->kindButtons.size(), 8);
    EXPECT_EQ (page->kindButtons[7]->getButtonText(), "Tape Hiss");
    EXPECT_EQ (page->kindButtons[3]->getTitle(), "Sound Maker: Hat");
    EXPECT_TRUE (page->kindButtons[0]->getToggleState());
    // Four buttons to a row, 72 px apart from x = 30: button 2 is at 30 + 2 * 72 = 174, and button
    // 5 is the second of the next row, at 30 + 72 = 102.
    EXPECT_EQ (page->kindButtons[2]->getBounds(), juce::Rectangle<int> (174, 48, 68, 28));
    EXPECT_EQ (page->kindButtons[5]->getBounds(), juce::Rectangle<int> (102, 80, 68, 28));

    const char* pitchTexts[] { "369", "396", "639", "963", "NOTE" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (page->pitchButtons[i]->getButtonText(), pitchTexts[i]);
        EXPECT_EQ (page->pitchButtons[i]->getBounds(), juce::Rectangle<int> (30 + 44 * i, 112, 40, 28));
    }
    EXPECT_EQ (page->pitchButtons[2]->getTitle(), "Pitch: 639 hertz");
    EXPECT_EQ (page->pitchButtons[4]->getTitle(), "Pitch: a note");

    // C1 to C5 with both ends is 4 * 12 + 1 = 49 notes. The ids are MIDI note numbers, and 60 is
    // called C3 here.
    EXPECT_EQ (page->noteBox.getNumItems(), 49);
    EXPECT_EQ (page->noteBox.getItemText (0), "C1");
    EXPECT_EQ (page->noteBox.getItemText (48), "C5");
    EXPECT_EQ (page->noteBox.getSelectedId(), 60);

    EXPECT_EQ (page->lengthKnob.getBounds(), juce::Rectangle<int> (28, 144, 72, 100));
    EXPECT_EQ (page->tapeKnob.getBounds(), juce::Rectangle<int> (244, 144, 72, 100));
    EXPECT_EQ (page->makeButton.getBounds(), juce::Rectangle<int> (30, 312, 111, 32));
    EXPECT_EQ (page->toSamplerButton.getBounds(), juce::Rectangle<int> (145, 312, 99, 32));
    EXPECT_EQ (page->saveWavButton.getBounds(), juce::Rectangle<int> (248, 312, 66, 32));

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (page->shapeButtons[k]->getBounds(), juce::Rectangle<int> (358 + 72 * k, 230, 68, 28));
    EXPECT_TRUE (page->shapeButtons[3]->getToggleState());

    for (int m = 0; m < 3; ++m)
        EXPECT_EQ (page->padButtons[m]->getBounds(), juce::Rectangle<int> (362 + 96 * m, 272, 84, 84));
    // The three pads stand for degrees 3, 6 and 9, so the pad at index 1 is named 6.
    EXPECT_EQ (page->padButtons[1]->getTitle(), "Chord pad 6: the chord on degree 6 of your key (hold to play)");

    EXPECT_EQ (page->plate3.getBounds(), juce::Rectangle<int> (684, 48, 144, 180));
    EXPECT_EQ (page->plate9.getBounds(), juce::Rectangle<int> (828, 48, 144, 180));
    ASSERT_EQ (page->decks.size(), 3);
    EXPECT_EQ (page->decks[2]->getBounds(), juce::Rectangle<int> (668, 434, 318, 206));
    EXPECT_EQ (page->getTimerInterval(), 250);
    EXPECT_NEAR (page->getParams().pitch, 369.0, 1e-9);
}

TEST_F (StationTabTest, PitchControlsAreEnabledOnlyForPitchedKinds)
{
    // Indexed by kind. The note box needs two things at once, a pitched kind and the NOTE button,
    // so every kind is tried with a fixed pitch and with NOTE.
    const bool pitched[] { true, false, false, false, true, true, true, false };

    for (int pitch : { 0, 4 })
    {
        choosePitch (pitch);

        for (int kind = 0; kind < 8; ++kind)
        {
            chooseKind (kind);

            for (auto* b : page->pitchButtons)
                EXPECT_EQ (b->isEnabled(), pitched[kind]) << kind;

            EXPECT_EQ (page->noteBox.isEnabled(), pitched[kind] && pitch == 4) << kind << " " << pitch;
        }
    }
}

TEST_F (StationTabTest, PitchTableAndTheSamplerNote)
{
    // The four fixed pitches, then NOTE from the note box and the tuning.
    const double pitches[] { 369.0, 396.0, 639.0, 963.0 };

    for (int i = 0; i < 4; ++i)
    {
        choosePitch (i);
        EXPECT_NEAR (page->getParams().pitch, pitches[i], 1e-9);
    }

    choosePitch (4);
    // The note box starts at 60, nine semitones below A4: 440 * 2^(-9/12) = 261.626 Hz.
    EXPECT_NEAR (page->getParams().pitch, 261.63, 0.005);

    // The combo box reports its change by message, so the queue has to run before the new pitch is
    // read.
    page->noteBox.setSelectedId (69);
    test::runPendingMessages();
    EXPECT_NEAR (page->getParams().pitch, 440.0, 1e-9) << "the note box's change is followed";

    SoundMakerParams made;
    made.kind = soundTone;
    made.pitch = 369.0;
    // The nearest note wins: 369 Hz is 3.05 semitones below A4, which gives 65.95 and so 66.
    EXPECT_EQ (page->samplerNoteFor (made), 66);
    made.pitch = 261.6256;
    EXPECT_EQ (page->samplerNoteFor (made), 60);

    // These kinds have a fixed key. The pitch left over from above would give 60, so 36, 38 and 42
    // show that it is ignored.
    const std::pair<int, int> fixed[] { { soundKick, 36 }, { soundSnare, 38 }, { soundHat, 42 }, { soundTapeHiss, 60 } };

    for (auto [kind, note] : fixed)
    {
        made.kind = kind;
        EXPECT_EQ (page->samplerNoteFor (made), note) << kind;
    }
}

TEST_F (StationTabTest, MakeSendAndTheStatusTexts)
{
    // Sending or saving before the first MAKE must only set the status text.
    page->sendSoundToSampler();
    EXPECT_EQ (page->getStatus(), "MAKE a sound first.");
    page->saveSoundAsWav();
    EXPECT_EQ (page->getStatus(), "MAKE a sound first.");
    EXPECT_TRUE (page->getOverview().empty());

    page->lengthKnob.slider.setValue (0.5);
    page->makeAndPlay();

    EXPECT_EQ (page->getStatus(), "Tone 369Hz, 0.5 s. TO SAMPLER adds it to your instrument.");
    // Each MAKE takes the next seed: 370 for the first sound, 371 for the second. Sending a sound
    // in between doesn't use one up.
    EXPECT_EQ (page->getMadeParams().seed, 370u);
    EXPECT_EQ (page->getMadeSound().getNumSamples(), 24000);
    // The overview has 120 points whatever the length. Index 60 is the middle of the sound, where
    // a steady tone must still be loud.
    ASSERT_EQ (page->getOverview().size(), 120u);
    EXPECT_GT (page->getOverview()[60], 0.3f);
    EXPECT_LE (page->getOverview()[60], 0.9f);

    // The knobs moving afterwards do not change the sound that was made.
    page->lengthKnob.slider.setValue (4.0);
    chooseKind (soundHat);

    // The kind is now Hat, but what is sent is the sound as it was made, with its own parameters:
    // 369 Hz goes to note 66, F#3.
    page->sendSoundToSampler();
    EXPECT_EQ (page->getStatus(), "Tone 369Hz is in the sampler on F#3. Shape it there, then EXPORT PACK to share your instrument.");

    page->makeAndPlay();
    EXPECT_EQ (page->getMadeParams().seed, 371u);
    page->sendSoundToSampler();
    EXPECT_EQ (page->getStatus(), "Hat is in the sampler on F#1. Shape it there, then EXPORT PACK to share your instrument.");

    chooseKind (soundTone);
    choosePitch (4);
    page->makeAndPlay();
    page->sendSoundToSampler();
    EXPECT_EQ (page->getStatus(), "Tone 261.626Hz is in the sampler on C3. Shape it there, then EXPORT PACK to share your instrument.");

    chooseKind (soundTapeHiss);
    page->makeAndPlay();
    page->sendSoundToSampler();

    // One zone for each of the four sends, in order: tone, hat, tone on note 60, hiss. The list is
    // complete at once, without waiting for a map job.
    const auto zones = processor.getZones();
    ASSERT_EQ (zones.size(), 4u);
    EXPECT_EQ (zones[0].root, 66);
    EXPECT_EQ (zones[0].lowKey, 60) << "a tone is a sustained zone around its note";
    EXPECT_EQ (zones[1].root, 42);
    EXPECT_EQ (zones[1].lowKey, 42) << "a hat sits on its key alone";
    EXPECT_EQ (zones[1].highKey, 42);
    EXPECT_EQ (zones[2].root, 60);
    EXPECT_EQ (zones[3].root, 60);
    EXPECT_NE (zones[3].lowKey, 60) << "Tape Hiss is not a one-shot";
}

// The player's buffer must not be replaced while the audio side may be reading it. A second sound
// therefore only requests a stop; once an audio block has acknowledged it, a retry from the
// message loop copies the new sound in and starts it.
TEST_F (StationTabTest, ThePreviewIsHandedOverAndASecondSoundWaitsForTheStop)
{
    auto& player = processor.station.preview;

    page->makeAndPlay();
    const int first = page->getMadeSound().getNumSamples();
    EXPECT_EQ (player.state.load(), PreviewPlayer::playing);
    EXPECT_EQ (player.length, first);

    chooseKind (soundKick);
    page->lengthKnob.slider.setValue (0.3);
    page->makeAndPlay();
    EXPECT_EQ (player.state.load(), PreviewPlayer::stopRequested) << "the busy player is asked to stop";

    audioBlock();   // the audio side acknowledges the stop
    // The retry runs on the message loop, so the player turns to playing only while messages are
    // run, and only after the audio block above.
    ASSERT_TRUE (test::runMessagesUntil ([&] { return player.state.load() == PreviewPlayer::playing; }));

    const auto& sound = page->getMadeSound();
    EXPECT_EQ (player.length, sound.getNumSamples());
    // One sample from each channel is compared exactly, which tells the new sound from the one
    // that was playing before.
    EXPECT_EQ (player.getBuffer().getSample (0, 100), sound.getSample (0, 100));
    EXPECT_EQ (player.getBuffer().getSample (1, 5000), sound.getSample (1, 5000));
}

TEST_F (StationTabTest, APreviewRetryAfterThePageHasGoneDoesNothing)
{
    // The second call finds the player busy and leaves a retry waiting. The page is then
    // destroyed, and the audio block frees the player, which is just the state the retry waits
    // for.
    page->makeAndPlay();
    page->makeAndPlay();
    page.reset();
    audioBlock();
    test::runMessagesFor (100);
    // If the retry still acted, the player would be playing again instead of idle.
    EXPECT_EQ (processor.station.preview.state.load(), PreviewPlayer::idle);
}

TEST_F (StationTabTest, SaveWavWritesTheLastMadeSound)
{
    // Keeps what the page passed to the dialog, so the test can answer it later, and more than
    // once, as a user would.
    struct
    {
        juce::String title;
        juce::File start;
        std::function<void (const juce::File&)> done;
    } asked;

    // Replaces the file dialog, so no window opens and the test decides when and with which file
    // the page is called back.
    page->saveDialog = [&asked] (const juce::String& t, const juce::File& s, std::function<void (const juce::File&)> d)
    {
        asked = { t, s, std::move (d) };
    };

    page->lengthKnob.slider.setValue (0.5);
    page->makeAndPlay();
    page->saveSoundAsWav();
    ASSERT_TRUE (asked.done != nullptr);
    EXPECT_EQ (asked.title, "Save the sound as a WAV");
    EXPECT_EQ (asked.start.getFileName(), "Tone 369Hz.wav");

    // An empty File stands for a cancelled dialog.
    asked.done (juce::File());
    EXPECT_EQ (page->getStatus(), "Tone 369Hz, 0.5 s. TO SAMPLER adds it to your instrument.") << "cancelled: nothing changes";

    // The chosen name has no extension, so it becomes bell.wav. That file exists, and the sound
    // goes to bell(2).wav instead of overwriting it.
    const auto existing = folder.getChildFile ("bell.wav");
    ASSERT_TRUE (existing.replaceWithText ("mine"));
    asked.done (folder.getChildFile ("bell"));
    EXPECT_EQ (existing.loadFileAsString(), "mine");
    EXPECT_EQ (page->getStatus(), "Saved bell(2).wav");

    juce::WavAudioFormat wav;
    // The reader takes over the stream, hence the release; the true has the stream deleted if no
    // reader can be made for it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (folder.getChildFile ("bell(2).wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 24000);
    EXPECT_EQ (reader->numChannels, 2u);

    asked.done (folder.getChildFile ("plain.wav"));
    EXPECT_EQ (page->getStatus(), "Saved plain.wav");
}

TEST_F (StationTabTest, OnAFreshHomeTheSaveDialogStartsInAMusicFolderMadeForIt)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "My Music is the shell's; only other systems make the music folder";
   #else
    // The other home folder lasts as long as this object, so it must exist before the page works
    // out where the dialog starts.
    test::ScopedUserHome user;
    juce::File start;
    page->saveDialog = [&start] (const juce::String&, const juce::File& s, std::function<void (const juce::File&)>)
    {
        start = s;
    };

    page->makeAndPlay();
    page->saveSoundAsWav();
    EXPECT_EQ (start, user.home().getChildFile ("Music").getChildFile ("Tone 369Hz.wav"));
    EXPECT_TRUE (start.getParentDirectory().isDirectory());
   #endif
}

//==============================================================================
// Chord machine

TEST_F (StationTabTest, PadsPlayTheDegreesOfTheKey)
{
    struct Case { int shape, pad; std::vector<int> notes; };
    // The key is C major, so with shape 3 the pads start on E (64), A (69) and, for degree 9, the
    // D above the octave (60 + 14 = 74). The other shapes keep the root and fix the intervals:
    // shape 0 adds 4 and 7 semitones, shape 1 adds 3 and 7, shape 2 adds 3, 7 and 10.
    const Case cases[] {
        { 3, 0, { 64, 67, 71 } }, { 3, 1, { 69, 72, 76 } }, { 3, 2, { 74, 77, 81 } },
        { 0, 0, { 64, 68, 71 } }, { 1, 0, { 64, 67, 71 } }, { 2, 0, { 64, 67, 71, 74 } },
    };

    for (const auto& c : cases)
    {
        // The pad is released before the FIFO is drained, so one drain has the complete chord: the
        // same notes on and then off.
        chooseShape (c.shape);
        page->playChord (c.pad);
        page->releaseChord (c.pad);

        const auto sent = drain (processor);
        EXPECT_EQ (notesWithStatus (sent, 0x90), c.notes) << c.shape << " " << c.pad;
        EXPECT_EQ (notesWithStatus (sent, 0x80), c.notes);

        for (const auto& m : sent)
        {
            if (m.status == 0x90)
            {
                EXPECT_EQ (m.velocity, 100);
            }
        }
    }

    chooseShape (3);
    // The chord text is brought up to date by the page's timer. Calling it directly avoids waiting
    // for the 250 ms interval.
    page->timerCallback();
    EXPECT_EQ (page->getChordText(), "In C Major:  3 = E,  6 = A,  9 = D\n"
                                     "Hold a pad to play its chord (it plays the sounds and sends MIDI).");

    // Root 2 is two semitones above C, which is D; the scale's name is read from the table by the
    // same index as the parameter.
    test::setPlain (processor, "root", 2.0f);
    test::setPlain (processor, "scale", 1.0f);
    page->timerCallback();
    EXPECT_TRUE (page->getChordText().startsWith ("In D " + juce::String (scaleTable[1].name) + ":  3 = ")) << page->getChordText();
}

TEST_F (StationTabTest, AHeldPadKeepsItsChannel)
{
    // Channel 3 is sent as 2 in the status byte, so the chord starts with 0x92 and must end with
    // 0x82, although the parameter says 7 by the time the pad is released.
    test::setPlain (processor, "channel", 3.0f);
    auto& pad = *page->padButtons[0];

    pad.mouseDown (mouseAt (pad));
    ASSERT_TRUE (page->isPadSounding (0));
    test::setPlain (processor, "channel", 7.0f);
    pad.mouseUp (mouseAt (pad));
    EXPECT_FALSE (page->isPadSounding (0));

    const auto sent = drain (processor);
    // Three notes on and three off. The mouse-up also makes the button report a click, and that
    // click must not play the chord a second time.
    ASSERT_EQ (sent.size(), 6u) << "one chord, once on, once off";

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (sent[i].status, 0x92);

    for (size_t i = 3; i < 6; ++i)
        EXPECT_EQ (sent[i].status, 0x82) << "the note-offs go where the note-ons went";

    test::runMessagesFor (150);     // the click's down-flash ends
    EXPECT_TRUE (drain (processor).empty());
}

TEST_F (StationTabTest, NoChordHangsAfterAMouseClickAKeyboardClickOrAFastTap)
{
    auto& pad = *page->padButtons[1];

    // A fast tap: press and release at once.
    pad.mouseDown (mouseAt (pad));
    pad.mouseUp (mouseAt (pad));
    test::runMessagesFor (150);
    auto sent = drain (processor);
    EXPECT_EQ (notesWithStatus (sent, 0x90).size(), 3u) << "the tap plays the chord once";
    expectNothingHangs (sent);

    // A keyboard or accessibility click: a timed chord.
    pad.triggerClick();
    test::runPendingMessages();
    EXPECT_TRUE (page->isPadSounding (1));
    ASSERT_TRUE (test::runMessagesUntil ([&] { return ! page->isPadSounding (1); }, 2000));
    sent = drain (processor);
    EXPECT_EQ (notesWithStatus (sent, 0x90).size(), 3u);
    expectNothingHangs (sent);

    // Return on a focused pad is the same click.
    EXPECT_TRUE (static_cast<juce::Component&> (pad).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    test::runPendingMessages();
    ASSERT_TRUE (test::runMessagesUntil ([&] { return ! page->isPadSounding (1); }, 2000));
    expectNothingHangs (drain (processor));
}

TEST_F (StationTabTest, ALateReleaseEndsOnlyItsOwnChord)
{
    auto& pad = *page->padButtons[2];

    pad.triggerClick();
    test::runPendingMessages();
    ASSERT_TRUE (page->isPadSounding (2));
    // The chord must still sound after these 400 ms, so that the press below meets a timed chord
    // that is waiting for its release.
    test::runMessagesFor (400);

    // Pressed again while the timed chord sounds: the press adds nothing, its click
    // plays the chord again, and that chord gets its own full time.
    pad.mouseDown (mouseAt (pad));
    EXPECT_EQ (notesWithStatus (drain (processor), 0x90).size(), 3u) << "only the first chord so far";
    pad.mouseUp (mouseAt (pad));
    // The click ends the first chord and starts the second, so the drain has three notes of each
    // sort.
    auto sent = drain (processor);
    EXPECT_EQ (notesWithStatus (sent, 0x80).size(), 3u);
    EXPECT_EQ (notesWithStatus (sent, 0x90).size(), 3u);

    // Now about 750 ms after the first click but only 350 ms after the second, so a release that
    // didn't check which chord it belongs to would show as an early end.
    test::runMessagesFor (350);     // past the first click's deadline
    EXPECT_TRUE (page->isPadSounding (2)) << "the first click's release must not cut the second chord";

    ASSERT_TRUE (test::runMessagesUntil ([&] { return ! page->isPadSounding (2); }, 2000));
    sent = drain (processor);
    EXPECT_EQ (notesWithStatus (sent, 0x80).size(), 3u);
}

TEST_F (StationTabTest, NoteOnsWaitForRoomForTheirNoteOffs)
{
    // Fill the FIFO until only five slots are free: a triad needs six.
    while (processor.uiMidiFifo.fifo.getFreeSpace() > 5)
        processor.pushUiMidi (0xF8, 0, 0);

    // Three note-ons and three note-offs don't fit in five slots, so the chord is refused as a
    // whole: no note-on is queued and the pad doesn't count as sounding.
    page->playChord (0);
    EXPECT_FALSE (page->isPadSounding (0));
    EXPECT_TRUE (notesWithStatus (drain (processor), 0x90).empty());

    // With a held chord owing three note-offs, a second chord needs nine free slots.
    page->playChord (0);
    ASSERT_TRUE (page->isPadSounding (0));

    while (processor.uiMidiFifo.fifo.getFreeSpace() > 8)
        processor.pushUiMidi (0xF8, 0, 0);

    // Eight slots are one short: three note-ons, their three note-offs and the three still owed to
    // the first chord. After the refusal those three have room, so releasing pad 0 leaves nothing
    // hanging.
    page->playChord (1);
    EXPECT_FALSE (page->isPadSounding (1));
    page->releaseChord (0);
    expectNothingHangs (drain (processor));
}

TEST_F (StationTabTest, HidingOrClosingThePageEndsChordsAndPlates)
{
    auto& pad = *page->padButtons[0];
    pad.mouseDown (mouseAt (pad));
    // A key press holds the plate until something releases it. No key-up is sent here, so hiding
    // the page has to do it.
    page->plate9.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_EQ (processor.station.plate.active.load(), 1.0f);

    page->setVisible (false);
    EXPECT_FALSE (page->isPadSounding (0));
    EXPECT_FALSE (page->plate9.isHeld());
    EXPECT_EQ (processor.station.plate.active.load(), 0.0f);
    expectNothingHangs (drain (processor));

    page->setVisible (true);
    page->padButtons[2]->triggerClick();
    test::runPendingMessages();
    page->plate3.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (page->isPadSounding (2));

    // Destroying the page must do the same as hiding it, here with a timed chord and a held plate.
    // The FIFO and the plate's state belong to the processor, so they can still be checked
    // afterwards.
    page.reset();
    EXPECT_EQ (processor.station.plate.active.load(), 0.0f);
    expectNothingHangs (drain (processor));
    test::runMessagesFor (700);     // the timed release finds the page gone
    EXPECT_TRUE (drain (processor).empty());
}

TEST_F (StationTabTest, TheStaticLayerIsPaintedOnce)
{
    test::snapshot (*page);
    // Later counts are compared with this one, so the test asks for no extra render after the
    // first snapshot, whatever the number was then.
    const int renders = page->getNumStaticRenders();
    page->makeAndPlay();
    page->timerCallback();
    test::snapshot (*page);
    EXPECT_EQ (page->getNumStaticRenders(), renders);

    // Only the height changes, from 646 to 640, and that is enough to make the stored layer out of
    // date.
    page->setSize (1000, 640);
    test::snapshot (*page);
    EXPECT_EQ (page->getNumStaticRenders(), renders + 1) << "a resize paints it again";
}

//==============================================================================
TEST (StationScreenshot, TheStationPageInTheEditor)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    Editor editor (processor);
    editor.setTab (4);

    // The cast is to a reference, so a page of another type at index 4 throws and fails the test.
    auto& page = dynamic_cast<StationTab&> (editor.getPage (4));
    ASSERT_TRUE (page.isVisible());
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 74, 1000, 646));

    page.kindButtons[soundBell]->setToggleState (true, juce::dontSendNotification);
    page.selectKind (soundBell);
    page.makeAndPlay();
    page.timerCallback();

    // The decks are put into their states by hand, without audio: one holds 3.4 s, the other shows
    // a recording at 12 s, which is 576000 samples at 48 kHz.
    auto& silver = processor.station.decks[0];
    silver.length = (int) (3.4 * 48000.0);
    auto& angled = processor.station.decks[1];
    angled.state = TapeDeck::stateRecording;
    angled.shownPosition = 12 * 48000;

    page.plate9.press ({ 72.0f, 120.0f });

    // The deck views take over the states set above in their timer callbacks, so these run before
    // the picture is taken.
    for (auto* deck : page.decks)
        deck->timerCallback();

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const auto file = test::writeArtefact (image, "station-page.png");
    EXPECT_GT (file.getSize(), 0);

    // The plate is let go and the deck returned to idle before the editor and the processor are
    // destroyed at the end of the test.
    page.plate9.release();
    angled.state = TapeDeck::stateIdle;
}

} // namespace
} // namespace skerrow::ui
