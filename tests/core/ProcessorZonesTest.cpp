/*
 * Drives a Processor through changes of its sample zones and checks what the message side holds,
 * what the audio side plays and what a saved state brings back. A call to setZones changes the
 * requested list at once and raises a count of pending jobs; pumping messages lets the finished
 * map be installed in the sampler, and processBlock then makes it the current one. The tests
 * therefore follow a fixed order: request, pump until settled, render a block, then inspect. Audio
 * blocks are rendered on the test's own thread, so adoption happens only where a test asks for it.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/AllocationCounter.h"
#include "support/MessageLoopPump.h"
#include "support/ProcessorHarness.h"
#include "support/TestWavFiles.h"

using namespace skerrow;
using namespace skerrow::test;

namespace
{

class ProcessorZones  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name and creates nothing on disk, so the directory
        // has to be made separately.
        folder = juce::File::createTempFile ("zones");
        folder.createDirectory();
    }

    void TearDown() override   { folder.deleteRecursively(); }

    /** A mono WAV of constant level, so the sampler's output is easy to see. */
    juce::String wav (const char* name, int frames = 48000, float level = 0.5f)
    {
        const auto f = folder.getChildFile (name);
        // EXPECT_TRUE and not ASSERT_TRUE, because a fatal assertion returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE (writeFloatWav (f, 1, 48000.0, frames, [level] (int, int) { return level; }));
        return f.getFullPathName();
    }

    static Zone zoneFor (const juce::String& file, int mode = zoneLoop)
    {
        Zone z;
        z.file = file;
        z.mode = mode;
        return z;
    }

    static bool idle (Processor& p)   { return p.pendingMapJobs.load() == 0; }

    // Gives up after 5000 ms and then returns false, so callers wrap it in ASSERT_TRUE. It looks
    // only at the job count: work that has been posted but has not yet started a job does not hold
    // it back.
    static bool settle (Processor& p)
    {
        return pumpMessagesUntil ([&p] { return idle (p); }, 5000);
    }

    static std::vector<juce::String> filesOf (const SampleMap& map)
    {
        std::vector<juce::String> files;

        for (const auto& e : map.zones)
            files.push_back (e.zone.file);

        return files;
    }

    static std::vector<juce::String> filesOf (const std::vector<Zone>& zones)
    {
        std::vector<juce::String> files;

        for (const auto& z : zones)
            files.push_back (z.file);

        return files;
    }

    juce::File folder;
};

/** A prepared processor whose output is the sampler alone. */
struct SamplerOnly
{
    // The two parameters are set before prepareToPlay, so the first block already runs with the
    // sampler heard.
    SamplerOnly()
    {
        setPlain (p, "source", 1.0f);
        setPlain (p, "smpVol", 0.0f);
        p.prepareToPlay (48000.0, 512);
    }

    // Renders 512 frames, about 10.7 ms at 48 kHz, and returns the peak of the left channel. The
    // MIDI is taken by value because processBlock needs a buffer it may modify.
    float block (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        p.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, 512);
    }

    static juce::MidiBuffer note (bool on, int note = 60)
    {
        juce::MidiBuffer midi;
        midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                          : juce::MidiMessage::noteOff (1, note), 0);
        return midi;
    }

    int activeVoices() const
    {
        int n = 0;

        for (int i = 0; i < p.sampler.getNumVoices(); ++i)
            n += p.sampler.getVoice (i)->isVoiceActive() ? 1 : 0;

        return n;
    }

    Processor p;
};

//==============================================================================
TEST_F (ProcessorZones, ThreeQuickRequestsInstallOnlyTheLast)
{
    Processor p;
    const std::vector<Zone> lists[] = { { zoneFor (wav ("a.wav")) },
                                        { zoneFor (wav ("b.wav")), zoneFor (wav ("c.wav")) },
                                        { zoneFor (wav ("d.wav")), zoneFor (wav ("e.wav")) } };

    // Kept so that the polling below can tell a newly installed map from the one present before
    // any request.
    const auto initial = p.sampler.getInstalledMap();

    for (const auto& list : lists)
        p.setZones (list);

    // Requested at once, before any decode has finished.
    EXPECT_EQ (filesOf (p.getZones()), filesOf (lists[2]));
    // Superseded requests still count until they are done, so three calls give 3 and not 1.
    EXPECT_EQ (p.pendingMapJobs.load(), 3);

    std::set<const SampleMap*> installed;
    auto changes = 0;
    // A ChangeBroadcaster may merge several change messages into one callback, so a count of one
    // does not prove a single install. The set of map pointers seen while pumping is checked as
    // well.
    struct Counter  : public juce::ChangeListener
    {
        int& n;
        explicit Counter (int& count) : n (count) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++n; }
    } counter (changes);
    p.sampleMapChanged.addChangeListener (&counter);

    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        auto m = p.sampler.getInstalledMap();
        if (m != initial)
            installed.insert (m.get());
        return idle (p) && changes > 0;
    }, 5000));

    // The listener is destroyed before the processor, being declared later, so it must be detached
    // or the broadcaster would keep a dangling pointer.
    p.sampleMapChanged.removeChangeListener (&counter);

    EXPECT_EQ (installed.size(), 1u);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (p.pendingMapJobs.load(), 0);
    EXPECT_EQ (filesOf (*p.sampler.getInstalledMap()), filesOf (lists[2]));
    EXPECT_EQ (filesOf (p.getZones()), filesOf (lists[2]));

    // The audio thread adopts it with its next sampler block.
    SamplerOnly rig;
    rig.p.setZones (lists[2]);
    ASSERT_TRUE (settle (rig.p));
    rig.block();
    // The installed map is what the message side has handed over; the current map is what
    // rendering uses, and it catches up only inside processBlock.
    ASSERT_NE (rig.p.sampler.getCurrentMap(), nullptr);
    EXPECT_EQ (filesOf (*rig.p.sampler.getCurrentMap()), filesOf (lists[2]));
}

TEST_F (ProcessorZones, ASaveDuringADecodeKeepsTheRequestedZones)
{
    Processor p;
    p.setZones ({ zoneFor (wav ("a.wav")), zoneFor (folder.getChildFile ("gone.wav").getFullPathName()) });

    juce::MemoryBlock state;
    // No messages have been pumped since setZones, so the saved list has to come from the request
    // and not from the installed map. The zone whose file was never written must be saved too.
    p.getStateInformation (state);   // before the job has been installed

    Processor q;
    q.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (filesOf (q.getZones()), filesOf (p.getZones()));
    ASSERT_TRUE (settle (p));
}

TEST_F (ProcessorZones, EditingInstalledZonesRereadsNoFile)
{
    const auto file = juce::File (wav ("a.wav", 20000));
    Zone z = zoneFor (file.getFullPathName());

    Processor p;
    p.setZones ({ z, z });
    ASSERT_TRUE (settle (p));
    // Holding this map keeps its buffer alive, so an equal address later means the buffer was
    // reused and not that a new one landed in the same place.
    const auto first = p.sampler.getInstalledMap();
    EXPECT_EQ (first->zones[0].buffer, first->zones[1].buffer);

    // The file is gone, but a new loop on the same file reuses the installed audio.
    file.deleteFile();
    z.loopStart = 1000;
    z.loopEnd = 5000;
    p.setZones ({ z });
    ASSERT_TRUE (settle (p));

    const auto second = p.sampler.getInstalledMap();
    EXPECT_EQ (second->zones[0].buffer, first->zones[0].buffer);
    EXPECT_EQ (second->zones[0].zone.loopStart, 1000);
}

TEST_F (ProcessorZones, StateRoundTripKeepsAMissingFilesPositions)
{
    Zone present = zoneFor (wav ("present.wav", 20000));
    present.lowKey = 36; present.highKey = 59; present.loopStart = 300; present.loopEnd = 9000;
    present.crossfade = 200; present.mode = zoneCrossfadeLoop; present.gain = -3.5f; present.pan = 0.25f;

    // Brackets and an escaped quote in the name do not count as nesting.
    Zone missing = zoneFor (folder.getChildFile ("missing [[[[[[[[[[ {{{{{ \\\" take.wav").getFullPathName(), zoneOneShot);
    // These positions contradict each other, with start 777777 beyond end 5, and there is no file
    // length to limit them against. They must come back untouched.
    missing.start = 777777; missing.end = 5; missing.loopStart = 9; missing.loopEnd = 12; missing.crossfade = 3;
    missing.root = 70; missing.lowVel = 64; missing.release = true; missing.tune = -25.0f;

    Processor p;
    p.setZones ({ present, missing });
    ASSERT_TRUE (settle (p));

    juce::MemoryBlock state;
    p.getStateInformation (state);

    Processor q;
    q.setStateInformation (state.getData(), (int) state.getSize());

    // Set at once; applied one message-thread turn later through the road.
    EXPECT_EQ (q.getZones(), (std::vector<Zone> { present, missing }));
    // Being idle is not enough here, since the count is also zero before the posted apply has run.
    // Waiting for two zones as well rules that out.
    ASSERT_TRUE (pumpMessagesUntil ([&q] { return q.sampler.getInstalledMap()->zones.size() == 2 && idle (q); }, 5000));

    const auto map = q.sampler.getInstalledMap();
    EXPECT_NE (map->zones[0].buffer, nullptr);
    // Only the installed map carries the resolved end: 0 becomes 20000, the frame count of the
    // file. The requested list keeps 0, so saving again writes what was asked for.
    Zone limited = present;
    limited.end = 20000;       // end 0: the file's end
    EXPECT_EQ (map->zones[0].zone, limited);
    EXPECT_EQ (map->zones[1].buffer, nullptr);
    EXPECT_EQ (map->zones[1].zone, missing);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ (q.getZones(), (std::vector<Zone> { present, missing }));

    // Written again, the text is the same.
    juce::MemoryBlock again;
    q.getStateInformation (again);
    auto mapText = [] (const juce::MemoryBlock& b)
    {
        return juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize())->getStringAttribute ("map");
    };
    EXPECT_EQ (mapText (again), mapText (state));
    EXPECT_FALSE (mapText (state).containsChar ('\n'));
}

TEST_F (ProcessorZones, AStateWithoutAMapEmptiesTheSampler)
{
    Processor p;
    p.setZones ({ zoneFor (wav ("a.wav")) });
    ASSERT_TRUE (settle (p));

    juce::MemoryBlock state;
    p.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    // Covers a missing attribute, text that is not JSON, and valid JSON that is a lone object and
    // yields no zones.
    for (const char* text : { "", "not json", "{\"file\": \"/x.wav\"}" })
    {
        if (*text == 0)
            xml->removeAttribute ("map");
        else
            xml->setAttribute ("map", text);

        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);
        p.setStateInformation (edited.getData(), (int) edited.getSize());
        EXPECT_TRUE (p.getZones().empty()) << text;

        ASSERT_TRUE (pumpMessagesUntil ([&p] { return p.sampler.getInstalledMap()->zones.empty() && idle (p); }, 5000)) << text;
        // Refills the sampler so that the next pass again starts from a loaded map; otherwise its
        // check for an empty one would pass without anything having been cleared.
        p.setZones ({ zoneFor (wav ("a.wav")) });
        ASSERT_TRUE (settle (p));
    }
}

TEST_F (ProcessorZones, ADeeplyNestedMapLoadsAsNoZones)
{
    // A corrupt or hostile state: the map text is a long run of open brackets.
    Processor p;
    juce::MemoryBlock state;
    p.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // A parser that recursed once per bracket would need a million stack frames, so reaching the
    // checks below is itself part of the test.
    xml->setAttribute ("map", juce::String::repeatedString ("[", 1000000));
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (p.getZones().empty());
    ASSERT_TRUE (settle (p));
}

TEST_F (ProcessorZones, ADeferredApplyAfterTheProcessorIsGoneDoesNothing)
{
    juce::MemoryBlock state;
    {
        Processor p;
        p.setZones ({ zoneFor (wav ("a.wav")) });
        ASSERT_TRUE (settle (p));
        p.getStateInformation (state);
    }

    {
        Processor q;
        q.setStateInformation (state.getData(), (int) state.getSize());
        // The restored state's apply and this request are both outstanding when q is destroyed,
        // because no messages are pumped inside the block.
        q.setZones ({ zoneFor (wav ("b.wav")) });
    }

    pumpMessagesFor (100);   // the posted apply and continuation find the flag down
}

//==============================================================================
TEST_F (ProcessorZones, SilencingTheSamplerMidNoteLeavesNothingSounding)
{
    // Each entry is one way to silence the sampler and undo it: two through parameters, one by
    // writing the engine's capture mode directly.
    struct Silencer { const char* name; std::function<void (Processor&, bool)> set; };

    const Silencer ways[] = {
        { "source", [] (Processor& p, bool silent) { setPlain (p, "source", silent ? 0.0f : 1.0f); } },
        { "level",  [] (Processor& p, bool silent) { setPlain (p, "smpVol", silent ? -60.0f : 0.0f); } },
        { "capture", [] (Processor& p, bool silent) { p.engine.captureMode = silent ? 0 : -1; } },
    };

    const auto file = wav ("loop.wav");

    for (const auto& way : ways)
    {
        SamplerOnly rig;
        rig.p.setZones ({ zoneFor (file) });
        ASSERT_TRUE (settle (rig.p));

        EXPECT_GT (rig.block (SamplerOnly::note (true)), 0.1f) << way.name;
        rig.block();
        EXPECT_EQ (rig.activeVoices(), 1) << way.name;

        // Silenced with the key still down; its note-off arrives while silent.
        way.set (rig.p, true);
        rig.block();
        // One silent block must end the voice outright. If it were only paused, the note-off sent
        // during the silence could be missed and the note would sound on once the sampler is heard
        // again.
        EXPECT_EQ (rig.activeVoices(), 0) << way.name;
        rig.block (SamplerOnly::note (false));

        way.set (rig.p, false);
        rig.block();
        // Compared with exactly zero, since no voice is left to add anything.
        EXPECT_EQ (rig.block(), 0.0f) << way.name;
        EXPECT_EQ (rig.activeVoices(), 0) << way.name;
    }
}

TEST_F (ProcessorZones, ASilentSamplerAdoptsNoMapUntilHeardAgain)
{
    SamplerOnly rig;
    rig.p.setZones ({ zoneFor (wav ("a.wav")) });
    ASSERT_TRUE (settle (rig.p));
    rig.block();
    const auto* first = rig.p.sampler.getCurrentMap();
    ASSERT_EQ (first->zones.size(), 1u);

    setPlain (rig.p, "source", 0.0f);
    rig.p.setZones ({ zoneFor (wav ("b.wav")), zoneFor (wav ("c.wav")) });
    ASSERT_TRUE (settle (rig.p));
    rig.block();
    // The two-zone map is installed by now, yet rendering still holds the old one because the
    // sampler is silent.
    EXPECT_EQ (rig.p.sampler.getCurrentMap(), first);

    setPlain (rig.p, "source", 2.0f);
    rig.block();
    rig.block();
    EXPECT_EQ (rig.p.sampler.getCurrentMap()->zones.size(), 2u);

    // The replaced maps are handed back one per timer tick and freed.
    EXPECT_TRUE (pumpMessagesUntil ([&rig] { rig.block(); return rig.p.sampler.getNumOwnedMaps() == 1; }, 2000));
}

TEST_F (ProcessorZones, ProcessingWithTheSamplerAllocatesNothing)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    SamplerOnly rig;
    rig.p.setZones ({ zoneFor (wav ("a.wav")) });
    ASSERT_TRUE (settle (rig.p));
    // Adopts the map before counting starts, so the loop measures steady playing.
    rig.block();

    juce::AudioBuffer<float> buffer (2, 512);
    long allocations = 0;

    for (int i = 0; i < 40; ++i)
    {
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        // Each note-off releases the key pressed ten blocks earlier: block 10 starts note 50 and
        // ends note 40. The first ten, for notes 30 to 39, match no held key.
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 90), 7);
        midi.addEvent (juce::MidiMessage::noteOff (1, 30 + i), 100);

        // Blocks 20 to 24 run silent and block 25 is heard again, so both transitions fall under
        // the count.
        if (i == 20)
            setPlain (rig.p, "source", 0.0f);
        if (i == 25)
            setPlain (rig.p, "source", 2.0f);

        buffer.clear();
        // Opened after the MIDI buffer is filled and the parameters are set, so only allocations
        // made during processBlock are added up.
        AllocationCounter::Scope counting;
        rig.p.processBlock (buffer, midi);
        allocations += counting.allocations();
    }

    EXPECT_EQ (allocations, 0);
}

} // namespace
