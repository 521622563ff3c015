/*
 * Writes five short WAV files, then keeps swapping zone lists in a running Processor while one
 * thread plays notes and another saves the state. The main thread calls setZones and pumps
 * messages, so that map work can move on between requests. After the loop it sets one last list,
 * waits until pendingMapJobs is zero, stops both threads and only then compares the installed map
 * with that list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/MessageLoopPump.h"
#include "support/ProcessorHarness.h"
#include "support/TestWavFiles.h"

using namespace skerrow;
using namespace skerrow::test;

namespace
{

std::vector<Zone> zonesFor (const std::vector<juce::String>& files, int variant)
{
    std::vector<Zone> zones;

    for (size_t i = 0; i < files.size(); ++i)
    {
        Zone z;
        z.file = files[i];
        // The variant shifts the modes between zones: with variant 1, files 0 to 4 get modes 1, 2,
        // 3, 0, 1.
        z.mode = (int) ((i + (size_t) variant) % 4);
        // Zones start 20 keys apart but span 30, so neighbours overlap: file 0 covers 0 to 30 and
        // file 1 covers 20 to 50.
        z.lowKey = (int) (i * 20);
        z.highKey = z.lowKey + 30;
        z.loopStart = 100 + variant;
        // The callers pass variants 0 to 8, so the loop ends at 3056 at the latest, inside the
        // shortest file of 6000 samples.
        z.loopEnd = 3000 + variant * 7;
        z.crossfade = 200;
        z.release = (i + (size_t) variant) % 5 == 0;
        zones.push_back (z);
    }

    return zones;
}

/** The whole road with real threads: the message thread requests, installs and
    frees maps, the pool decodes, the audio thread adopts and hands back while
    voices play, and a host thread saves the state meanwhile.
*/
TEST (SampleMapRoadStress, RequestsInstallsAndRetirementsRaceCleanly)
{
    auto folder = juce::File::createTempFile ("road");
    folder.createDirectory();
    std::vector<juce::String> files;

    for (int i = 0; i < 5; ++i)
    {
        const auto f = folder.getChildFile ("s" + juce::String (i) + ".wav");
        ASSERT_TRUE (writeFloatWav (f, 1 + i % 2, 44100.0, 6000 + i * 1000,
                                    [i] (int c, int n) { return 0.1f * (float) std::sin (0.01 * n * (i + 1) + c); }));
        files.push_back (f.getFullPathName());
    }

    {
        // The inner scope destroys the processor before the folder with its sample files is
        // deleted.
        Processor p;
        setPlain (p, "source", 2.0f);
        setPlain (p, "smpVol", 0.0f);
        p.prepareToPlay (48000.0, 256);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            midi.ensureSize (1024);
            int n = 0;

            while (running.load())
            {
                midi.clear();
                // Ten notes from 30 to 93 come up in turn. The note-off below names the next note
                // in that cycle, so a note started in block 1 is released in block 10 and several
                // overlap.
                const int note = 30 + (n * 7) % 70;
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (20 + n % 100)), n % 200);
                midi.addEvent (juce::MidiMessage::noteOff (1, 30 + ((n + 11) * 7) % 70), 201);

                if (n % 97 == 0)
                    midi.addEvent (juce::MidiMessage::allSoundOff (1), 250);

                // A capture now and then silences the sampler: it releases its
                // voices and pauses adoption.
                p.engine.captureMode = n % 53 < 3 ? 0 : -1;

                buffer.clear();
                p.processBlock (buffer, midi);
                blocks.fetch_add (1);
                ++n;
            }
        });

        std::thread host ([&]
        {
            while (running.load())
            {
                juce::MemoryBlock state;
                p.getStateInformation (state);
                EXPECT_GT (state.getSize(), 0u);
                std::this_thread::yield();
            }
        });

        const auto end = juce::Time::getMillisecondCounter() + 2500;

        for (int variant = 0; juce::Time::getMillisecondCounter() < end; ++variant)
        {
            p.setZones (zonesFor (files, variant % 9));

            // On every third pass a one-file list replaces the full one before any message is
            // pumped, so a request is overtaken at once.
            if (variant % 3 == 0)
                p.setZones (zonesFor ({ files[(size_t) variant % 5] }, variant % 9));

            // EXPECT rather than ASSERT while the threads run: an early return would destroy them
            // unjoined and end the program.
            EXPECT_FALSE (p.getZones().empty());
            pumpMessagesFor (15);
        }

        const auto last = zonesFor (files, 4);
        p.setZones (last);
        EXPECT_TRUE (pumpMessagesUntil ([&p] { return p.pendingMapJobs.load() == 0; }, 10000));

        running = false;
        audio.join();
        host.join();

        EXPECT_GT (blocks.load(), 100);
        EXPECT_EQ (p.getZones(), last);
        EXPECT_EQ (p.sampler.getInstalledMap()->zones.size(), last.size());
        EXPECT_LE (p.sampler.getNumOwnedMaps(), 4u);
    }

    folder.deleteRecursively();
}

} // namespace
