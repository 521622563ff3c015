#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

#include <atomic>
#include <thread>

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
