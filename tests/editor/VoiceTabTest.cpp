/*
 * Works the VoiceTab page as a user would, with clicks, timer ticks and short audio blocks, and
 * compares the page with the Processor behind it. MIDI messages queued by block() are recorded on
 * the audio side while a take runs; tick() or STOP then moves them into the page's take, which can
 * be saved and handed to the drag chip. Page time is a fixture value, so status messages and
 * TWINDLE limits pass by adding milliseconds. The DragChip tests use no page, and the last tests
 * paint the page and probe its pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/Processor.h"
#include "core/TakeFile.h"
#include "editor/Editor.h"
#include "editor/Palette.h"
#include "editor/TovelLook.h"
#include "editor/VoiceTab.h"
#include "editor/EditorTestSupport.h"
#include "platform/PlatformDesktop.h"
#include "platform/PlatformFolders.h"
#include "support/ProcessorHarness.h"

namespace skerrow::ui
{
namespace
{

class VoiceTabTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearTakes();
        // Only the test's own messages reach the take: no loudness controller in silence.
        for (auto* id : { "ccEnv", "ccX", "ccY", "ccVowel" })
            test::setPlain (processor, id, 0.0f);

        // At 48 kHz a block of 480 samples lasts 10 ms, the unit behind the take times below.
        processor.prepareToPlay (48000.0, 480);
        page = std::make_unique<VoiceTab> (processor);
        page->clock = [this] { return nowMs; };
        page->setLookAndFeel (&getTovelLook());
        page->setBounds (0, 0, 1000, 646);
    }

    void TearDown() override
    {
        // Detaches the shared look before the page goes. page must not be null here, so a test
        // that destroys it has to build another.
        page->setLookAndFeel (nullptr);
        page.reset();
        clearTakes();
    }

    // Runs before and after each test, because takes from one would be left for the next. The save
    // test even leaves a plain file under the folder's name.
    static void clearTakes()
    {
        const auto folder = platform::userMusicFolder().getChildFile ("Skerrow MIDI");
        folder.deleteRecursively();
        folder.deleteFile();
    }

    /** One audio block with the given UI messages at its start. */
    void block (std::initializer_list<std::array<int, 3>> messages = {})
    {
        // Each message is a status byte and two data bytes. They go in by the UI queue; the
        // MidiBuffer below stays empty, so the notes in a take can only come from here.
        for (const auto& m : messages)
            processor.pushUiMidi (m[0], m[1], m[2]);

        juce::AudioBuffer<float> buffer (2, 480);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    void click (juce::Button& b)
    {
        // triggerClick() only posts a message, so the handler has not run until the pending
        // messages are handled.
        b.triggerClick();
        test::runPendingMessages();
    }

    float synthIndex()
    {
        return processor.parameters.getRawParameterValue ("synth")->load();
    }

    Processor processor;
    std::unique_ptr<VoiceTab> page;
    double nowMs = 1000.0;
};

//==============================================================================
TEST_F (VoiceTabTest, SoundArrowsStepWithinTheBankAsOneGesture)
{
    struct Case { int from, delta, to; };
    // The arrows wrap between 1 and 99: 99 steps up to 1, and 1 steps down to 99. Sound 0 is
    // skipped when wrapping; from there, up gives 1 and down gives 99.
    const Case cases[] { { 99, 1, 1 }, { 1, -1, 99 }, { 0, 1, 1 }, { 0, -1, 99 }, { 50, 1, 51 }, { 50, -1, 49 } };
    auto* param = processor.parameters.getParameter ("synth");

    for (const auto& c : cases)
    {
        test::setPlain (processor, "synth", (float) c.from);
        // Attached after the start value is set, so it counts the click's gesture alone. One begin
        // with one end makes the step a single edit for the host.
        test::GestureCounter gestures (*param);

        click (c.delta > 0 ? page->nextSoundButton : page->previousSoundButton);

        EXPECT_EQ ((int) synthIndex(), c.to) << c.from << " " << c.delta;
        EXPECT_EQ (gestures.begins.load(), 1);
        EXPECT_EQ (gestures.ends.load(), 1);
    }
}

TEST_F (VoiceTabTest, HeardLine)
{
    EXPECT_EQ (VoiceTab::heardText (-1, false, 0.9f), "Heard: keep singing");
    EXPECT_EQ (VoiceTab::heardText (9, true, 0.634f), "Heard: A minor  (63%)");
    EXPECT_EQ (VoiceTab::heardText (1, false, 1.0f), "Heard: C# major  (100%)");
    EXPECT_EQ (VoiceTab::heardText (12, false, 0.5f), "Heard:  major  (50%)");
}

TEST_F (VoiceTabTest, LayoutAnchors)
{
    EXPECT_EQ (page->getHeardArea(), juce::Rectangle<int> (784, 340, 186, 16));
    EXPECT_EQ (page->twindleButton.getBounds(), juce::Rectangle<int> (780, 352, 170, 38));
    EXPECT_EQ (page->bendPills.getBounds(), juce::Rectangle<int> (30, 357, 220, 32));
    EXPECT_EQ (page->octaveCombo.getBounds(), juce::Rectangle<int> (700, 357, 70, 32));
    EXPECT_EQ (page->resonanceToggle.getBounds(), juce::Rectangle<int> (440, 427, 80, 32));

    // The step of 58 equals the knob width, so the five knobs touch, and the last ends at 820, 8
    // px before the vowel toggle.
    const int knobX[] = { 530, 588, 646, 704, 762 };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (page->resonanceKnobs[i]->getBounds(), juce::Rectangle<int> (knobX[i], 388, 58, 78)) << i;

    EXPECT_EQ (page->vowelToggle.getBounds(), juce::Rectangle<int> (828, 427, 110, 32));
    EXPECT_EQ (page->soundCombo.getBounds(), juce::Rectangle<int> (170, 497, 126, 32));
    EXPECT_EQ (page->previousSoundButton.getBounds(), juce::Rectangle<int> (300, 501, 26, 24));
    EXPECT_EQ (page->nextSoundButton.getBounds(), juce::Rectangle<int> (328, 501, 26, 24));
    EXPECT_EQ (page->synthVolFader.getBounds(), juce::Rectangle<int> (364, 497, 130, 32));
    EXPECT_EQ (page->responsePills.getBounds(), juce::Rectangle<int> (828, 497, 120, 32));

    EXPECT_EQ (page->compass.getBounds(), juce::Rectangle<int> (28, 42, 288, 268));
    EXPECT_EQ (page->vowelPad.getBounds(), juce::Rectangle<int> (354, 40, 292, 176));
    EXPECT_EQ (page->scope.getBounds(), juce::Rectangle<int> (354, 224, 292, 88));
    EXPECT_EQ (page->ghostKnob.getBounds(), juce::Rectangle<int> (884, 180, 96, 132));
    EXPECT_EQ (page->micCombo.getBounds(), juce::Rectangle<int> (14, 571, 164, 34));
    EXPECT_EQ (page->recButton.getBounds(), juce::Rectangle<int> (514, 566, 80, 44));
    EXPECT_EQ (page->dragChip.getBounds(), juce::Rectangle<int> (778, 566, 98, 44));
    EXPECT_EQ (page->portToggle.getBounds(), juce::Rectangle<int> (876, 566, 106, 44));
    EXPECT_EQ (page->pianoStrip.getBounds(), juce::Rectangle<int> (14, 614, 972, 30));

    // Captions: text and place of a few, and one per captioned control of the three rows.
    std::map<juce::String, juce::Rectangle<int>> byText;
    // Looking up a missing text in the map yields an empty rectangle, so a lost caption fails its
    // check below and does not crash.
    for (const auto& c : page->getCaptions())
        byText[c.text] = c.area;

    // These captions start 4 px right of their control and end 1 px above it: BEND covers y 340 to
    // 356, and the pills begin at 357.
    EXPECT_EQ (byText["BEND"], juce::Rectangle<int> (34, 340, 220, 16));
    EXPECT_EQ (byText["PAD -> CC"], juce::Rectangle<int> (832, 410, 110, 16));
    EXPECT_EQ (byText["SOUND"], juce::Rectangle<int> (174, 480, 184, 16));
    EXPECT_EQ (byText["RESPONSE"], juce::Rectangle<int> (832, 480, 120, 16));

    // The status has a visible place of its own inside the page.
    const auto status = page->getStatusArea();
    EXPECT_GT (status.getWidth(), 400);
    EXPECT_GE (status.getHeight(), 16);
    EXPECT_TRUE (page->getLocalBounds().contains (status));

    // Children are painted over the page, so a child that reached into this area would cover the
    // status text.
    for (auto* c : page->getChildren())
    {
        EXPECT_FALSE (c->getBounds().intersects (status)) << c->getTitle();
    }
}

TEST_F (VoiceTabTest, ControlsAndTexts)
{
    EXPECT_EQ (page->getNumChildComponents(), 44);
    EXPECT_FALSE (page->portToggle.isEnabled());
    EXPECT_EQ (page->portToggle.getTooltip(), platform::midiPortHelpText());
    EXPECT_EQ (page->takeQuantCombo.getTooltip(), "Quantize saved MIDI takes to the DAW tempo grid");
    EXPECT_EQ (page->twindleButton.getTitle(), "TWINDLE: listen to your singing and set key, tuning, velocity and feel");
    EXPECT_EQ (page->recButton.getButtonText(), "REC");
    EXPECT_TRUE (page->recButton.getClickingTogglesState());
    EXPECT_EQ (page->dragChip.getTitle(), "Drag the cleaned MIDI take into your DAW");
    EXPECT_EQ (page->getTickIntervalMs(), 33);

    // The interval is fixed when the page is built: slow keeps 66 ms after the override is set to
    // -1. The override is global, so it must not stay at 0 for later tests.
    platform::setClientAreaAnimationOverride (0);
    VoiceTab slow (processor);
    platform::setClientAreaAnimationOverride (-1);
    EXPECT_EQ (slow.getTickIntervalMs(), 66);
}

//==============================================================================
TEST_F (VoiceTabTest, RecAndStopCollectTheTakeFromTheAudioThread)
{
    block ({ { 0x90, 50, 100 } });     // before REC: not recorded

    click (page->recButton);
    EXPECT_EQ (page->recButton.getButtonText(), "STOP");
    EXPECT_TRUE (processor.takeRecording.load());

    block ({ { 0x90, 60, 100 } });
    block ({ { 0x80, 60, 0 } });
    page->tick();
    ASSERT_EQ (page->getTake().size(), 2u);
    EXPECT_EQ (page->getTake()[0].data1, 60);
    EXPECT_EQ (page->getTake()[0].seconds, 0.0);
    // Time counts from the first block after REC, so the second block's event lies 480 / 48000 =
    // 0.01 s in.
    EXPECT_EQ (page->getTake()[1].seconds, 480.0 / 48000.0);

    // STOP drains what the timer has not collected yet.
    block ({ { 0x90, 62, 90 } });
    click (page->recButton);
    EXPECT_EQ (page->recButton.getButtonText(), "REC");
    EXPECT_FALSE (processor.takeRecording.load());
    ASSERT_EQ (page->getTake().size(), 3u);
    EXPECT_EQ (page->getTake()[2].data1, 62);

    // Events after STOP stay out; a new REC starts empty, at time 0.
    block ({ { 0x90, 64, 90 } });
    page->tick();
    EXPECT_EQ (page->getTake().size(), 3u);

    click (page->recButton);
    EXPECT_TRUE (page->getTake().empty());
    block ({ { 0x90, 65, 90 } });
    page->tick();
    ASSERT_EQ (page->getTake().size(), 1u);
    EXPECT_EQ (page->getTake()[0].data1, 65);
    EXPECT_EQ (page->getTake()[0].seconds, 0.0);
}

TEST_F (VoiceTabTest, LiveStatusCountsRecordedEvents)
{
    click (page->recButton);

    // 21 blocks with two messages each make 42 events, all collected by the one tick().
    for (int i = 0; i < 21; ++i)
        block ({ { 0x90, 60, 100 }, { 0x80, 60, 0 } });

    page->tick();
    EXPECT_EQ (page->getStatus(), processor.portStatus + "  -  recording 42 events");
}

TEST_F (VoiceTabTest, SaveMidiWritesTheTakeAndHandsItToTheChip)
{
    click (page->saveMidiButton);
    EXPECT_EQ (page->getStatus(), "Record a take first (REC, sing, STOP).");
    EXPECT_FALSE (page->dragChip.hasTake());

    // The message stays readable over the next ticks, then the live status returns.
    page->tick();
    // 1 s after the click the message must still stand; adding actionStatusMs on top takes the
    // clock past its display time.
    nowMs += 1000.0;
    page->tick();
    EXPECT_EQ (page->getStatus(), "Record a take first (REC, sing, STOP).");
    nowMs += VoiceTab::actionStatusMs;
    page->tick();
    EXPECT_EQ (page->getStatus(), processor.portStatus);

    click (page->recButton);
    // Note 60 starts at block 0 and ends at block 15, note 61 at blocks 20 and 35. Both last 150
    // ms, and the save removes neither as a ghost note.
    for (int i = 0; i < 40; ++i)
        block (i % 20 == 0 ? std::initializer_list<std::array<int, 3>> { { 0x90, 60 + i / 20, 100 } }
             : i % 20 == 15 ? std::initializer_list<std::array<int, 3>> { { 0x80, 60 + i / 20, 0 } }
                            : std::initializer_list<std::array<int, 3>> {});
    click (page->recButton);

    click (page->saveMidiButton);
    EXPECT_EQ (page->getStatus(), "Saved 2 notes (0 ghost notes removed). Drag it into your DAW.");
    ASSERT_TRUE (page->dragChip.hasTake());
    const juce::File saved (page->dragChip.path);
    EXPECT_EQ (saved.getParentDirectory(), takeFolder());
    EXPECT_TRUE (saved.getFileName().startsWith ("Take "));

    // The take is kept, so it can be saved again with another grid.
    EXPECT_EQ (page->getTake().size(), 4u);
    test::setPlain (processor, "takeQuant", 2.0f);
    click (page->saveMidiButton);
    // The second save takes a new name, even directly after the first, so the earlier file is not
    // overwritten.
    EXPECT_NE (page->dragChip.path, saved.getFullPathName());
    EXPECT_TRUE (saved.existsAsFile());

    // A failed save keeps the chip's last good take.
    const auto lastGood = page->dragChip.path;
    // A text file in place of the folder makes the save fail, since no take can be written into a
    // directory of that name.
    takeFolder().deleteRecursively();
    ASSERT_TRUE (takeFolder().replaceWithText ("in the way"));
    click (page->saveMidiButton);
    EXPECT_EQ (page->getStatus(), "Couldn't save to Music/Skerrow MIDI.");
    EXPECT_EQ (page->dragChip.path, lastGood);
}

//==============================================================================
TEST_F (VoiceTabTest, TwindlePressedTwiceCancels)
{
    click (page->twindleButton);
    EXPECT_TRUE (processor.twindleListening.load());
    EXPECT_TRUE (page->twindleButton.listening);
    EXPECT_EQ (page->twindleButton.startMs, nowMs);
    EXPECT_EQ (page->getStatus(), "TWINDLE is listening: sing a phrase or two (about 6 seconds of singing).");

    // The listening text must survive a tick, where the live port status would otherwise come
    // back.
    nowMs += 500.0;
    page->tick();
    EXPECT_EQ (page->getStatus(), "TWINDLE is listening: sing a phrase or two (about 6 seconds of singing).");

    click (page->twindleButton);
    EXPECT_FALSE (processor.twindleListening.load());
    EXPECT_FALSE (page->twindleButton.listening);
    EXPECT_EQ (page->twindleButton.progress, 0.0f);
    EXPECT_EQ (page->getStatus(), "TWINDLE cancelled.");
}

TEST_F (VoiceTabTest, AClosedPageEndsItsListeningAndItsTake)
{
    click (page->twindleButton);
    click (page->recButton);
    ASSERT_TRUE (processor.twindleListening.load());
    ASSERT_TRUE (processor.takeRecording.load());

    // A new page would show neither, and its first TWINDLE press would only cancel.
    page->setLookAndFeel (nullptr);
    // Both flags live in the processor, which outlasts the page, so destroying the page has to
    // clear them.
    page.reset();
    EXPECT_FALSE (processor.twindleListening.load());
    EXPECT_FALSE (processor.takeRecording.load());

    page = std::make_unique<VoiceTab> (processor);
    page->clock = [this] { return nowMs; };
    click (page->twindleButton);
    EXPECT_TRUE (processor.twindleListening.load());
    EXPECT_TRUE (page->twindleButton.listening);
}

TEST_F (VoiceTabTest, TwindleEndsAfterTwentySecondsWithWhateverWasHeard)
{
    click (page->twindleButton);

    // The limit is checked as more than 20 s: at exactly 20000 ms TWINDLE still listens, and 34 ms
    // later it stops.
    nowMs += 20000.0;
    page->tick();
    EXPECT_TRUE (page->twindleButton.listening);     // exactly 20 s: still listening

    nowMs += 34.0;
    page->tick();
    EXPECT_FALSE (page->twindleButton.listening);
    EXPECT_FALSE (processor.twindleListening.load());
    EXPECT_EQ (page->twindleButton.progress, 0.0f);
    EXPECT_NE (page->getStatus(), "TWINDLE is listening: sing a phrase or two (about 6 seconds of singing).");
}

TEST_F (VoiceTabTest, TwindleEndsAtSixSecondsOfSinging)
{
    click (page->twindleButton);
    const double hop = processor.engine.hopSeconds.load();

    // Sung time is voicedFrames times hopSeconds. Rounding down keeps this at or just under 3 s,
    // half of the 6 s needed; rounding up below makes sure that 6 s is reached. The clock stays at
    // about 9 s, well under the 20 s limit, so only the singing can end it.
    processor.engine.voicedFrames = (int32_t) std::floor (3.0 / hop);
    nowMs += 9000.0;
    page->tick();
    EXPECT_TRUE (page->twindleButton.listening);
    EXPECT_NEAR (page->twindleButton.progress, 0.5f, 0.01f);

    processor.engine.voicedFrames = (int32_t) std::ceil (6.0 / hop);
    nowMs += 33.0;
    page->tick();
    EXPECT_FALSE (page->twindleButton.listening);
    EXPECT_EQ (page->twindleButton.progress, 0.0f);
    EXPECT_FALSE (processor.twindleListening.load());

    // No audio thread answers here, so TWINDLE reports its error text, which stays readable.
    const auto report = page->getStatus();
    EXPECT_TRUE (report.isNotEmpty());
    EXPECT_NE (report, "TWINDLE is listening: sing a phrase or two (about 6 seconds of singing).");
    nowMs += 2000.0;
    page->tick();
    EXPECT_EQ (page->getStatus(), report);
}

//==============================================================================
TEST (DragChip, DragsOnlyAnExistingTakeAndFollowsTheDragCall)
{
    juce::TemporaryFile tmp ("take with spaces.mid");
    const auto file = tmp.getFile();
    ASSERT_TRUE (file.replaceWithText ("MThd"));

    auto chip = std::make_unique<DragChip>();
    int calls = 0;
    bool result = false;
    juce::StringArray lastItems;
    std::function<void()> pending;
    // Replaces the system's drag call. It keeps done only when it reports a started drag, so the
    // test decides when that drag ends.
    chip->performDrag = [&] (const juce::StringArray& items, juce::Component*, std::function<void()> done)
    {
        ++calls;
        lastItems = items;
        if (result)
            pending = std::move (done);
        return result;
    };

    EXPECT_FALSE (chip->startDrag());        // no take yet
    EXPECT_EQ (calls, 0);

    chip->path = file.getFullPathName();

    // A drag call that fails without ever calling back leaves the chip ready.
    EXPECT_FALSE (chip->startDrag());
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (chip->dragging);

    result = true;
    EXPECT_TRUE (chip->startDrag());
    EXPECT_TRUE (chip->dragging);
    EXPECT_EQ (lastItems, platform::externalDragItems (file));

    // Returns true because a drag is running, but calls stays at 2: performDrag is not entered
    // again.
    EXPECT_TRUE (chip->startDrag());         // a second drag while one is under way does nothing
    EXPECT_EQ (calls, 2);

    pending();
    EXPECT_FALSE (chip->dragging);

    // A completion that arrives after the chip is gone does nothing.
    EXPECT_TRUE (chip->startDrag());
    chip.reset();
    // The destroyed chip handed out this callback, so the callback must notice that the chip is
    // gone before touching it.
    pending();

    // A deleted file is not dragged.
    DragChip other;
    other.performDrag = [&] (const juce::StringArray&, juce::Component*, std::function<void()>) { ++calls; return true; };
    other.path = file.getFullPathName();
    file.deleteFile();
    EXPECT_FALSE (other.startDrag());
    EXPECT_FALSE (other.hasTake());
    // One refused and two started drags make 3; a drag from other would have raised it to 4.
    EXPECT_EQ (calls, 3);
}

TEST (DragChip, FilesGoOutAsFileUrls)
{
    const juce::File f ("/tmp/My Takes/Take 2026-03-03 21-05-09.mid");
    const auto items = platform::externalDragItems (f);
    ASSERT_EQ (items.size(), 1);
   #if JUCE_WINDOWS
    EXPECT_EQ (items[0], f.getFullPathName());
   #else
    EXPECT_EQ (items[0], "file:///tmp/My%20Takes/Take%202026-03-03%2021-05-09.mid");
    EXPECT_EQ (juce::URL (items[0]).getLocalFile(), f);
   #endif
}

//==============================================================================
TEST_F (VoiceTabTest, Screenshot)
{
    Editor editor (processor);
    auto& voice = dynamic_cast<VoiceTab&> (editor.getPage (0));
    voice.clock = [this] { return nowMs; };

    // A take being recorded and saved so far: STOP, a lit chip and the save message.
    click (voice.recButton);
    block ({ { 0x90, 62, 100 } });
    for (int i = 0; i < 20; ++i)
        block();
    // Twenty empty blocks came in between, so the D lasts 21 blocks, or 210 ms.
    block ({ { 0x80, 62, 0 } });
    voice.tick();
    // Saves while REC is still on; the tick before it moved the events into the take.
    click (voice.saveMidiButton);

    // A sung D a little sharp, in D major.
    processor.engine.currentNote = 62;
    processor.engine.voiced = true;
    processor.engine.noteFloat = 62.2f;
    processor.engine.pitchHz = 297.0f;
    processor.engine.bendSemitones = 0.2f;
    processor.engine.keyRoot = 2;
    processor.engine.keyConfidence = 0.71f;
    // Note 62 is bit 30 of word 1, and note 66 is bit 2 of word 2.
    processor.engine.heldNotes[1] = 1u << (62 - 32);
    processor.engine.heldNotes[2] = 1u << (66 - 64);
    processor.engine.vowelWeights[1] = 0.8f;
    test::setPlain (processor, "root", 2.0f);

    // Twelve voiced ticks move the point from 0.30, 0.40 to 0.52, 0.51, which leaves a trail on
    // the vowel pad. The engine values are set after the last block(), so no audio processing
    // overwrites them.
    for (int i = 0; i < 12; ++i)
    {
        processor.engine.padX = 0.3f + 0.02f * (float) i;
        processor.engine.padY = 0.4f + 0.01f * (float) i;
        voice.tick();
    }

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), false, 1.0f);
    const auto dir = juce::File (SKERROW_TEST_ARTEFACTS);
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile ("voice-page.png");
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

    EXPECT_EQ (image.getWidth(), 1000);
    EXPECT_EQ (image.getHeight(), 720);
    EXPECT_EQ (voice.recButton.getButtonText(), "STOP");
    EXPECT_TRUE (voice.dragChip.hasTake());
}


//==============================================================================
// What the singer sees of the page's edge cases, probed on its rendered pixels.

juce::Colour pixelOf (juce::Component& page, juce::Component& child, juce::Point<float> inChild)
{
    // Paints the whole page on each call, so the pixel shows the current state, with what lies
    // under and over the child. The child's point is converted to page coordinates for that.
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    const auto p = page.getLocalPoint (&child, inChild).roundToInt();
    return image.getPixelAt (p.x, p.y);
}

bool nearColour (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is left out: the page's pixels are compared after blending.
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

TEST_F (VoiceTabTest, TheNeedleShowsOnlyWhileVoicedEvenWithANoteSounding)
{
    processor.engine.currentNote = 62;
    processor.engine.noteFloat = 62.0f;
    processor.engine.pitchHz = 293.7f;

    // Half way out along the needle at D (a sixth of a turn), between the hub and the snap arc.
    auto& compass = page->compass;
    // At 288 x 268 the radius is 126 and the centre 144, 134. D lies at 60 degrees, so half the
    // radius out gives about x 198.6, y 102.5.
    const float r = (float) (std::min (compass.getWidth(), compass.getHeight()) - 16) / 2.0f;
    const float cx = (float) (compass.getWidth() - 16) / 2.0f + 8.0f, cy = (float) (compass.getHeight() - 16) / 2.0f + 8.0f;
    const float angle = 2.0f / 12.0f * juce::MathConstants<float>::twoPi;
    const juce::Point<float> onNeedle { cx + std::sin (angle) * 0.5f * r, cy - std::cos (angle) * 0.5f * r };

    processor.engine.voiced = true;
    page->tick();
    EXPECT_TRUE (nearColour (pixelOf (*page, compass, onNeedle), Palette::mint, 24));

    // The note goes on sounding; only voiced changes. The wide tolerance of 60 means the pixel
    // must be clearly away from mint.
    processor.engine.voiced = false;
    page->tick();
    EXPECT_FALSE (nearColour (pixelOf (*page, compass, onNeedle), Palette::mint, 60));
}

TEST_F (VoiceTabTest, AFocusedComboIsOutlinedInYellow)
{
    SKERROW_SKIP_WITHOUT_DISPLAY();
    test::tolerateXErrors();
    page->setVisible (true);
    // Keyboard focus needs a component in a real window, hence the desktop and the skip above when
    // there is no display.
    page->addToDesktop (0);

    auto focus = [] (juce::Component& c)
    {
        // Asks again on each round, since the window system can grant the focus late.
        return test::runMessagesUntil ([&c] { c.grabKeyboardFocus(); return c.hasKeyboardFocus (true); });
    };

    // The outline's top edge, in the middle of the box.
    auto& combo = page->scaleCombo;
    const juce::Point<float> edge { combo.getWidth() / 2.0f, 1.0f };
    auto yellowish = [] (juce::Colour c) { return c.getRed() > 180 && c.getGreen() > 160 && c.getBlue() < 150; };

    // Focusing another combo first shows that the yellow comes with the focus and is not always
    // there.
    ASSERT_TRUE (focus (page->rootCombo));
    EXPECT_FALSE (yellowish (pixelOf (*page, combo, edge)));

    ASSERT_TRUE (focus (combo));
    EXPECT_TRUE (yellowish (pixelOf (*page, combo, edge)));

    page->removeFromDesktop();
}

TEST_F (VoiceTabTest, TheChipOffersDragMidOnlyAfterASave)
{
    // The lit chip is a mint pill; without a saved take it is a slate capsule.
    auto mintShare = [this]
    {
        auto& chip = page->dragChip;
        const auto image = page->createComponentSnapshot (chip.getBounds().reduced (3, 4), true, 1.0f);
        int mint = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Mint here means a green above 200 that exceeds the red by more than 40, with a
                // hue within 0.06 of the palette's mint. Label pixels and blended edges can miss
                // this, so a lit chip is only asked for a share above 0.3.
                mint += (c.getGreen() > 200 && c.getGreen() > c.getRed() + 40 && std::abs (c.getHue() - Palette::mint.getHue()) < 0.06f) ? 1 : 0;
            }

        return (double) mint / (image.getWidth() * image.getHeight());
    };

    EXPECT_EQ (mintShare(), 0.0);
    click (page->saveMidiButton);   // nothing recorded: nothing saved
    EXPECT_EQ (mintShare(), 0.0);

    click (page->recButton);
    block ({ { 0x90, 60, 100 } });
    block ({ { 0x80, 60, 0 } });
    click (page->recButton);
    click (page->saveMidiButton);
    ASSERT_TRUE (page->dragChip.hasTake());
    EXPECT_GT (mintShare(), 0.3);

    // A take deleted since shows "no take yet" again.
    juce::File (page->dragChip.path).deleteFile();
    // No tick or refresh comes between the deletion and this picture, so the chip has to look for
    // the file when it paints.
    EXPECT_EQ (mintShare(), 0.0);
}

} // namespace
} // namespace skerrow::ui
