#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace skerrow;
using namespace skerrow::test;

namespace
{

juce::MemoryBlock stateOf (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

} // namespace

// A host may save on its own thread while the message thread loads states,
// changes the program and resets the board.
TEST (StateStress, AHostThreadSavesWhileTheMessageThreadLoads)
{
    Processor p;
    Processor other;
    other.packName = "Other Pack";
    setPlain (other, "snap", 90.0f);
    const auto a = stateOf (p);
    const auto b = stateOf (other);

    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 };

    std::thread host ([&]
    {
        while (! done.load())
        {
            const auto s = stateOf (p);
            EXPECT_GT (s.getSize(), 0u);
            ++saves;
        }
    });

    for (int i = 0; i < 200 || saves.load() < 20; ++i)
    {
        p.setStateInformation ((i % 2 == 0 ? b : a).getData(), (int) (i % 2 == 0 ? b : a).getSize());
        p.setCurrentProgram (i % Processor::numPrograms);

        if (i % 7 == 0)
            p.ensureDefaultBoard();
    }

    done = true;
    host.join();

    p.setStateInformation (a.getData(), (int) a.getSize());
    EXPECT_EQ (stateOf (p), a);
}

// The sustain pedal keeps learning going without ever taking the target, so a
// target the page cancels while pedal messages stream in stays cancelled.
TEST (LearnStress, APedalNeverRestoresACancelledTarget)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);

    juce::MidiBuffer pedal;
    for (int i = 0; i < 64; ++i)
        pedal.addEvent (juce::MidiMessage::controllerEvent (1, 64, i & 1 ? 127 : 0), i);

    std::atomic<bool> done { false };
    std::atomic<int> passes { 0 };

    std::thread audio ([&]
    {
        while (! done.load())
        {
            p.handleControllerMessages (pedal);
            ++passes;
        }
    });

    for (int round = 0; round < 2000; ++round)
    {
        p.setLearnTarget (round % 2 == 0 ? "glide" : "snap");
        p.setLearnTarget ({});

        // Let the audio thread run over its messages twice: a stale put-back would show now.
        const int seen = passes.load();
        while (passes.load() < seen + 2)
            std::this_thread::yield();

        ASSERT_EQ (p.learnTarget.load(), -1) << "round " << round;
    }

    done = true;
    audio.join();
    EXPECT_EQ (p.getCcForParameter ("glide"), 21) << "the pedal learned nothing";
}

namespace
{

/** Plays blocks on a thread of its own with CC 1 and CC 21 moving in every block,
    and counts the blocks after which the touch plate was on or one of the two
    controllers read as unmapped.
*/
struct ControllerPlayer
{
    ControllerPlayer (Processor& p, bool controllerOneMapped = true)
        : processor (p), watchControllerOne (controllerOneMapped)
    {
        processor.prepareToPlay (48000.0, 128);
        thread = std::thread ([this] { run(); });
    }

    ~ControllerPlayer()
    {
        done = true;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        int value = 0;

        while (! done.load())
        {
            buffer.clear();
            midi.clear();

            for (int i = 0; i < 8; ++i)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, i % 2 == 0 ? 1 : 21, 1 + value++ % 127), i * 16);

            processor.processBlock (buffer, midi);

            if (watchControllerOne && processor.station.plate.active.load() != 0.0f)
                ++latched;

            if (watchControllerOne && processor.ccMap[1].load() < 0)
                ++unmapped;

            if (processor.ccMap[21].load() < 0)
                ++unmapped;

            ++blocks;
        }
    }

    Processor& processor;
    const bool watchControllerOne;
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, latched { 0 }, unmapped { 0 };
    std::thread thread;
};

} // namespace

// A state load hands over its whole CC map: a controller learned in every state
// never reads as unmapped, so its moves are never lost and CC 1 never reaches
// the touch plate.
TEST (LearnStress, ControllersLearnedInEveryStateStayMappedWhileStatesLoad)
{
    std::vector<juce::MemoryBlock> states;

    for (const char* map : { "1:rvbSize,21:glide", "1:rvbSize,21:glide,40:snap,41:stick" })
    {
        Processor source;
        source.parseCcMap (map);
        setPlain (source, "snap", states.empty() ? 20.0f : 80.0f);
        states.push_back (stateOf (source));
    }

    Processor p;
    p.setStateInformation (states[0].getData(), (int) states[0].getSize());
    ControllerPlayer player (p);

    for (int i = 0; i < 2000 || player.blocks.load() < 2000; ++i)
    {
        const auto& s = states[(size_t) i % states.size()];
        p.setStateInformation (s.getData(), (int) s.getSize());

        if (i % 5 == 0)
            p.parseCcMap ("1:rvbSize,21:glide,22:snap");
    }

    EXPECT_EQ (player.latched.load(), 0) << "of " << player.blocks.load() << " blocks";
    EXPECT_EQ (player.unmapped.load(), 0) << "of " << player.blocks.load() << " blocks";
}

// Rebuilding the map from the board keeps CC 21 on the board's first item throughout.
TEST (LearnStress, TheBoardsControllersStayMappedWhileTheMapIsRebuilt)
{
    Processor p;
    ControllerPlayer player (p, false);

    for (int i = 0; i < 5000 || player.blocks.load() < 2000; ++i)
        p.resetCcMapFromBoard();

    EXPECT_EQ (player.unmapped.load(), 0) << "of " << player.blocks.load() << " blocks";
}
