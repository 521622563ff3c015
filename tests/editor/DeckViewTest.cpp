#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "core/Processor.h"
#include "editor/DeckView.h"
#include "editor/WavSaveDialog.h"
#include "EditorTestSupport.h"
#include "support/Rendering.h"
#include "platform/PlatformFolders.h"
#include "support/ScopedUserHome.h"

#include <memory>

namespace skerrow::ui
{
namespace
{

constexpr double rate = 48000.0;

/** Stands in for the native save dialog: remembers what was asked, answers later. */
struct DialogStandIn
{
    void install (WavSaveDialog& dialog)
    {
        dialog = [this] (const juce::String& t, const juce::File& start, std::function<void (const juce::File&)> d)
        {
            ++opened;
            title = t;
            startFile = start;
            done = std::move (d);
        };
    }

    void answer (const juce::File& file)
    {
        ASSERT_TRUE (done != nullptr);
        // The callback is moved out and the member cleared before the call, because a moved-from
        // std::function has no defined content. A second answer without a new question then stops
        // at the assertion above, and a callback that opens the dialog again can store a new one
        // without losing it.
        auto d = std::move (done);
        done = nullptr;
        d (file);
    }

    int opened = 0;
    juce::String title;
    juce::File startFile;
    std::function<void (const juce::File&)> done;
};

// Gives the length in samples per channel, or -1 when the file cannot be opened or read as a WAV,
// so comparing with an expected length also fails for a missing file.
int wavLength (const juce::File& file)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return -1;

    juce::WavAudioFormat wav;
    // createReaderFor takes over the released stream; the true makes it delete the stream when no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    return reader != nullptr ? (int) reader->lengthInSamples : -1;
}

class DeckViewTest  : public ::testing::Test
{
protected:
    DeckViewTest()
    {
        processor.prepareToPlay (rate, 256);

        for (int i = 0; i < 3; ++i)
        {
            views.add (new DeckView (processor, i));
            // The rectangles in the layout test hold for this size. The status area, for one, ends
            // at x 304 and y 192, 14 px short of the right and bottom edges.
            views[i]->setBounds (0, 0, 318, 206);
        }

        folder.createDirectory();
    }

    ~DeckViewTest() override
    {
        folder.deleteRecursively();
    }

    TapeDeck& deck (int i)      { return processor.station.decks[(size_t) i]; }

    /** A finished take of the given length: a quiet ramp in both channels. */
    void fillTake (int i, int samples)
    {
        auto& d = deck (i);

        // The ramp repeats every 100 samples and climbs to 0.1 * 99 / 100 = 0.099. The length
        // asked for must fit the deck's recording buffer; it is not checked here.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < samples; ++s)
                d.recording.setSample (c, s, 0.1f * (float) (s % 100) / 100.0f);

        d.length = samples;
        d.shownPosition = samples;
        // Both fields matter: a waiting command makes the deck busy even while its state says
        // idle, so a take can be used only once both are reset.
        d.state = TapeDeck::stateIdle;
        d.command = TapeDeck::none;
    }

    // Declared before the views, so it is built first and destroyed last; the views work on it for
    // their whole life.
    Processor processor;
    juce::OwnedArray<DeckView> views;
    // Each test runs in a process of its own, side by side: a folder of its own too.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("skerrow-deck-test-" + juce::Uuid().toString()) };
};

TEST (DeckTime, MinutesAndSecondsWithOneDecimal)
{
    // 125.05 s is two minutes and 5.05 s and must read 2:05.0: the hundredths do not round up to
    // the next tenth. 3.4 shows the seconds padded to two digits.
    const std::pair<double, const char*> cases[] { { 0.0, "0:00.0" }, { 65.3, "1:05.3" }, { 20.0, "0:20.0" },
                                                   { 3.4, "0:03.4" }, { 12.0, "0:12.0" }, { 125.05, "2:05.0" } };

    for (auto [seconds, text] : cases)
        EXPECT_EQ (formatDeckTime (seconds), text) << seconds;
}

TEST_F (DeckViewTest, LayoutTitlesAndCard)
{
    auto& v = *views[0];
    EXPECT_EQ (v.getImageArea(), juce::Rectangle<int> (14, 40, 112, 118));
    EXPECT_EQ (v.getTimeArea(), juce::Rectangle<int> (134, 40, 170, 20));
    EXPECT_EQ (v.recButton.getBounds(), juce::Rectangle<int> (136, 74, 52, 28));
    EXPECT_EQ (v.playButton.getBounds(), juce::Rectangle<int> (192, 74, 52, 28));
    EXPECT_EQ (v.stopButton.getBounds(), juce::Rectangle<int> (248, 74, 54, 28));
    EXPECT_EQ (v.toSamplerButton.getBounds(), juce::Rectangle<int> (136, 110, 98, 28));
    EXPECT_EQ (v.saveWavButton.getBounds(), juce::Rectangle<int> (238, 110, 64, 28));
    EXPECT_EQ (v.getStatusArea(), juce::Rectangle<int> (134, 144, 170, 48));

    EXPECT_EQ (v.recButton.getTitle(), "Silver deck: record");
    EXPECT_EQ (views[1]->toSamplerButton.getTitle(), "Angled deck: send the recording to the sampler");
    EXPECT_EQ (views[2]->saveWavButton.getTitle(), "Flat deck: save the recording as a WAV");
    EXPECT_EQ (v.getTimerInterval(), 100);
}

TEST_F (DeckViewTest, TimeLineAndBarFollowTheDeck)
{
    auto& v = *views[0];

    // An idle deck shows the length of its take. 3.4 s of a 20 s tape is 0.17 of the 170 px row,
    // 28.9 px, rounded to 29.
    deck (0).length = (int) (3.4 * rate);
    auto shown = v.readDeck();
    EXPECT_EQ (shown.timeText, "0:03.4 / 0:20.0");
    EXPECT_EQ (shown.barWidth, juce::roundToInt (170 * 0.17));

    deck (0).state = TapeDeck::stateRecording;
    // While recording, the position counts instead of the length: 12 / 20 of 170 px is 102 px.
    deck (0).shownPosition = (int) (12.0 * rate);
    shown = v.readDeck();
    EXPECT_EQ (shown.timeText, "REC  0:12.0 / 0:20.0");
    EXPECT_EQ (shown.barWidth, 102);

    // The filled bar is drawn in the recording red up to 60 % of the row.
    const auto image = v.createComponentSnapshot (v.getLocalBounds(), true, 1.0f);
    const auto bar = v.getBarArea();
    // The fill ends 102 px into the bar, so 95 lies inside it and 110 beyond it, both far enough
    // from the edge to miss a blended pixel.
    const auto inside = image.getPixelAt (bar.getX() + 95, bar.getCentreY());
    const auto beyond = image.getPixelAt (bar.getX() + 110, bar.getCentreY());
    EXPECT_EQ (inside, juce::Colour (0xFFFF5A6E));
    EXPECT_NE (beyond, juce::Colour (0xFFFF5A6E));

    deck (0).state = TapeDeck::statePlaying;
    // The length is still 3.4 s here, so 0:01.0 can come only from the position.
    deck (0).shownPosition = (int) (1.0 * rate);
    EXPECT_EQ (v.readDeck().timeText, "PLAY  0:01.0 / 0:20.0");
}

TEST_F (DeckViewTest, TheTimerRepaintsOnlyWhatChanged)
{
    auto& v = *views[0];
    // This first tick and take use up what the view noted while it was set up. Taking empties the
    // list, so each later take holds just the areas noted since the one before.
    v.timerCallback();
    v.takeTimedRepaints();

    v.timerCallback();
    EXPECT_TRUE (v.takeTimedRepaints().isEmpty()) << "an unchanged deck paints nothing";

    deck (0).state = TapeDeck::stateRecording;
    deck (0).shownPosition = 4800;
    v.timerCallback();
    auto areas = v.takeTimedRepaints();
    EXPECT_TRUE (areas.containsRectangle (v.getLampArea()));
    EXPECT_TRUE (areas.containsRectangle (v.getTimeArea().getUnion (v.getBarArea())));
    // The state was set directly on the deck, not through recordClicked, so no status text was
    // stored that could change.
    EXPECT_FALSE (areas.intersects (v.getStatusArea()));
    EXPECT_FALSE (areas.intersects (v.recButton.getBounds()));

    // A few samples more that change neither the tenths nor a bar pixel: nothing.
    deck (0).shownPosition = 4900;
    // 4800 and 4900 samples are 0.1 s and about 0.102 s: both read 0:00.1, and bars of 0.85 and
    // 0.87 px both round to 1.
    v.timerCallback();
    EXPECT_TRUE (v.takeTimedRepaints().isEmpty());

    // One full second changes the text to 0:01.0 and lengthens the bar, while the state, and with
    // it the lamp, stays at recording.
    deck (0).shownPosition = 48000;
    v.timerCallback();
    areas = v.takeTimedRepaints();
    EXPECT_FALSE (areas.intersects (v.getLampArea())) << "the lamp did not change";
    EXPECT_TRUE (areas.containsRectangle (v.getTimeArea()));
}

TEST_F (DeckViewTest, ButtonsStoreCommands)
{
    auto& v = *views[1];

    v.playClicked();
    EXPECT_EQ (deck (1).command.load(), TapeDeck::none) << "PLAY on an empty deck sends nothing";

    // Nothing takes commands out of the deck in this test, so each click's command can be read
    // back and the next click overwrites it.
    v.recordClicked();
    EXPECT_EQ (deck (1).command.load(), TapeDeck::rec);
    EXPECT_EQ (v.getStatus(), "Recording the station's sound...");

    v.stopClicked();
    EXPECT_EQ (deck (1).command.load(), TapeDeck::stop);
    EXPECT_TRUE (v.getStatus().isEmpty());

    deck (1).length = 1000;
    v.playClicked();
    EXPECT_EQ (deck (1).command.load(), TapeDeck::play);
}

TEST_F (DeckViewTest, TheRecordingTextShowsOnlyWhileTheDeckRecords)
{
    auto& v = *views[2];
    auto& d = deck (2);
    v.timerCallback();
    v.takeTimedRepaints();

    // REC without running audio: the command waits, nothing records, no text.
    v.recordClicked();
    // The view keeps the stored status apart from the shown one: the recording text is stored at
    // the click, but stays hidden until the deck's state is recording.
    EXPECT_EQ (v.getStatus(), DeckView::recordingText);
    EXPECT_EQ (v.getShownStatus(), "");

    // The audio takes the command: now it records, and says so.
    juce::AudioBuffer<float> block (2, TapeDeck::chunkSize);
    const auto runFor = [&] (double seconds)
    {
        // Whole chunks only: the division drops a remainder shorter than one chunk.
        for (int i = 0; i < (int) (seconds * rate) / TapeDeck::chunkSize; ++i)
        {
            // process gets writable pointers and may leave its output in the block, so the block
            // is silenced before each chunk.
            block.clear();
            d.process (block.getArrayOfWritePointers(), block.getNumSamples());
        }
    };

    // Taken after the click but before audio runs, so it shows the status area with the recording
    // text stored yet hidden.
    const auto blank = test::snapshot (v).getClippedImage (v.getStatusArea()).createCopy();
    runFor (0.1);
    ASSERT_EQ (d.state.load(), TapeDeck::stateRecording);
    EXPECT_EQ (v.getShownStatus(), DeckView::recordingText);
    v.timerCallback();
    EXPECT_TRUE (v.takeTimedRepaints().containsRectangle (v.getStatusArea()));
    const auto recording = test::snapshot (v).getClippedImage (v.getStatusArea()).createCopy();
    EXPECT_FALSE (test::samePixels (blank, recording));

    // The tape is full after 20 s and the deck stops by itself: the text goes.
    runFor (20.5);
    // The extra half second covers the dropped remainder and the 0.1 s already recorded only
    // helps, so the end of the tape is surely reached.
    ASSERT_EQ (d.state.load(), TapeDeck::stateIdle);
    EXPECT_EQ (v.getShownStatus(), "");
    v.timerCallback();
    EXPECT_TRUE (v.takeTimedRepaints().containsRectangle (v.getStatusArea()));
    EXPECT_TRUE (test::samePixels (blank, test::snapshot (v).getClippedImage (v.getStatusArea()).createCopy()));

    // Other texts stay as they were.
    v.sendTapeToSampler();
    // Whichever text the send leaves, it must be shown unchanged, since only the recording text
    // depends on the deck's state.
    EXPECT_EQ (v.getShownStatus(), v.getStatus());
}

TEST_F (DeckViewTest, ToSamplerNeedsAnIdleDeckWithATake)
{
    auto& v = *views[1];

    v.sendTapeToSampler();
    EXPECT_EQ (v.getStatus(), DeckView::notReadyText) << "nothing recorded";

    fillTake (1, 24000);
    deck (1).command = TapeDeck::rec;       // pressed, not yet taken by the audio thread
    EXPECT_FALSE (v.isDeckIdle());
    v.sendTapeToSampler();
    EXPECT_EQ (v.getStatus(), DeckView::notReadyText);

    // With the command cleared, the playing state alone has to block the send.
    deck (1).command = TapeDeck::none;
    deck (1).state = TapeDeck::statePlaying;
    v.sendTapeToSampler();
    EXPECT_EQ (v.getStatus(), DeckView::notReadyText);
    // The three refusals must leave no zone behind, or the count of one below would not prove a
    // single send.
    EXPECT_TRUE (processor.getZones().empty());

    deck (1).state = TapeDeck::stateIdle;
    v.sendTapeToSampler();
    EXPECT_EQ (v.getStatus(), "In the sampler on C3 (see the SAMPLER tab).");

    const auto zones = processor.getZones();
    ASSERT_EQ (zones.size(), 1u);
    const juce::File file (zones[0].file);
    EXPECT_TRUE (file.getFileName().startsWith ("Tape Angled")) << file.getFileName();
    EXPECT_EQ (file.getFileExtension(), ".wav");
    // C3 is note 60 here, and the zone reaches six semitones to either side: 60 - 6 = 54 and 60 +
    // 6 = 66.
    EXPECT_EQ (zones[0].root, 60);
    EXPECT_EQ (zones[0].lowKey, 54);
    EXPECT_EQ (zones[0].highKey, 66);
    EXPECT_EQ (wavLength (file), 24000);
}

TEST_F (DeckViewTest, SaveWavAsksThenRendersWhenTheDialogCloses)
{
    auto& v = *views[0];
    DialogStandIn dialog;
    dialog.install (v.saveDialog);

    v.saveTapeAsWav();
    EXPECT_EQ (dialog.opened, 0) << "nothing recorded: no dialog";
    EXPECT_EQ (v.getStatus(), DeckView::notReadyText);

    fillTake (0, 4800);
    v.saveTapeAsWav();
    ASSERT_EQ (dialog.opened, 1);
    EXPECT_EQ (dialog.title, "Save the tape as a WAV");
    EXPECT_EQ (dialog.startFile.getFileName(), "Tape Silver.wav");
    EXPECT_EQ (dialog.startFile.getParentDirectory(), platform::userMusicFolder());

    // A new take is made while the dialog is open: the new one is saved.
    fillTake (0, 9600);
    const auto chosen = folder.getChildFile ("take.wav");
    dialog.answer (chosen);
    EXPECT_EQ (v.getStatus(), "Saved take.wav");
    // 9600 and not 4800 proves that the tape is read when the answer comes, not when the dialog
    // opens.
    EXPECT_EQ (wavLength (chosen), 9600);
}

TEST_F (DeckViewTest, OnAFreshHomeTheSaveDialogStartsInAMusicFolderMadeForIt)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "My Music is the shell's; only other systems make the music folder";
   #else
    // Must exist before the save is asked for, so that the music folder is looked up under this
    // home.
    test::ScopedUserHome user;
    DialogStandIn dialog;
    dialog.install (views[1]->saveDialog);
    fillTake (1, 4800);

    views[1]->saveTapeAsWav();
    ASSERT_EQ (dialog.opened, 1);
    EXPECT_EQ (dialog.startFile, user.home().getChildFile ("Music").getChildFile ("Tape Angled.wav"));
    // No answer has been given yet, so the folder must be made before the dialog opens.
    EXPECT_TRUE (dialog.startFile.getParentDirectory().isDirectory());
   #endif
}

TEST_F (DeckViewTest, SaveWavRefusesADeckStartedWhileTheDialogWasOpen)
{
    auto& v = *views[2];
    DialogStandIn dialog;
    dialog.install (v.saveDialog);
    fillTake (2, 4800);

    v.saveTapeAsWav();
    v.recordClicked();
    dialog.answer (folder.getChildFile ("busy.wav"));

    // The record command is still waiting in the deck, so the check repeated at the answer must
    // refuse and write no file.
    EXPECT_EQ (v.getStatus(), DeckView::notReadyText);
    EXPECT_FALSE (folder.getChildFile ("busy.wav").exists());

    // Cancelled: nothing changes.
    deck (2).command = TapeDeck::none;
    // With the command cleared the deck is idle again and still holds its take, so the dialog
    // opens a second time; otherwise answer would find no callback.
    v.saveTapeAsWav();
    dialog.answer (juce::File());
    EXPECT_EQ (v.getStatus(), DeckView::notReadyText);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (DeckViewTest, ANameWithoutWavNeverReplacesAFileUnasked)
{
    auto& v = *views[0];
    DialogStandIn dialog;
    dialog.install (v.saveDialog);
    fillTake (0, 4800);

    const auto existing = folder.getChildFile ("song.wav");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));

    v.saveTapeAsWav();
    dialog.answer (folder.getChildFile ("song"));   // typed without the extension

    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    // The dialog was given "song", which does not exist, so nobody agreed to replace "song.wav".
    // Adding the extension hits that file, and the save moves on to "song(2).wav".
    EXPECT_EQ (v.getStatus(), "Saved " + folder.getChildFile ("song(2).wav").getFileName());
    EXPECT_EQ (wavLength (folder.getChildFile ("song(2).wav")), 4800);

    // A fresh name gets ".wav", and the status names that file.
    v.saveTapeAsWav();
    dialog.answer (folder.getChildFile ("fresh"));
    EXPECT_EQ (v.getStatus(), "Saved fresh.wav");
    EXPECT_TRUE (folder.getChildFile ("fresh.wav").existsAsFile());
}

TEST_F (DeckViewTest, AnAnswerAfterTheViewHasGoneDoesNothing)
{
    DialogStandIn dialog;
    dialog.install (views[0]->saveDialog);
    fillTake (0, 4800);

    views[0]->saveTapeAsWav();
    views.remove (0);
    dialog.answer (folder.getChildFile ("late.wav"));
    EXPECT_FALSE (folder.getChildFile ("late.wav").exists());
}

} // namespace
} // namespace skerrow::ui
