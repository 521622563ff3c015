/*
 * Runs whole blocks through Processor::processBlock and checks the preview, tape decks and plate
 * of its station sample by sample. A deck obeys its command field when a block is processed, so
 * each command written needs a block before its effect can be read. State stays in the processor
 * between calls, so later steps build on earlier ones.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

using namespace skerrow;
using namespace skerrow::test;

namespace
{

// The channels use different curves, so swapped or merged channels would not match.
juce::AudioBuffer<float> rampSound (int n)
{
    juce::AudioBuffer<float> sound (2, n);

    for (int i = 0; i < n; ++i)
    {
        sound.setSample (0, i, 0.5f * (float) std::sin (0.01 * i));
        sound.setSample (1, i, 0.5f * (float) std::cos (0.013 * i));
    }

    return sound;
}

// The buffer is cleared each time because processBlock writes its output there. Returns one
// channel with the blocks joined end to end.
std::vector<float> runSilence (Processor& p, int blocks, int blockSize, int channel)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize);
    }

    return out;
}

} // namespace

TEST (ProcessorStation, ThePreviewIsHeardAndADeckRecordsAndPlaysIt)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    const auto sound = rampSound (1500);

    ASSERT_TRUE (p.station.preview.load (sound));
    // Set before the first block, so the recording and the preview start on the same sample.
    p.station.decks[0].command = TapeDeck::rec;

    // Blocks of 600 are worked in chunks of 256, 256 and 88.
    const auto heard = runSilence (p, 3, 600, 1);

    for (int i = 0; i < 1800; ++i)
        ASSERT_EQ (heard[(size_t) i], i < 1500 ? sound.getSample (1, i) : 0.0f) << i;

    p.station.decks[0].command = TapeDeck::stop;
    // The stop is taken up in this block, and the length stays at 3 x 600 = 1800.
    runSilence (p, 1, 600, 0);
    ASSERT_EQ (p.station.decks[0].length.load(), 1800);

    p.station.decks[0].command = TapeDeck::play;
    const auto played = runSilence (p, 4, 600, 1);

    // The take gives 1500 samples of sound and 300 of recorded silence; the last 600 lie past its
    // end and show that it doesn't loop.
    for (int i = 0; i < 2400; ++i)
        ASSERT_EQ (played[(size_t) i], i < 1500 ? sound.getSample (1, i) : 0.0f) << i;
}

TEST (ProcessorStation, ControllerOneHoldsThePlateOnTheMix)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (p.station.preview.load (rampSound (48000)));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int b = 0; b < 10; ++b)
    {
        buffer.clear();
        midi.clear();

        if (b == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);

        p.processBlock (buffer, midi);
    }

    // The controller was sent only in the first of ten blocks, so the plate holds without repeats.
    EXPECT_EQ (p.station.plateFx.getFade(), 1.0f);

    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), 0);
    buffer.clear();
    p.processBlock (buffer, midi);
    runSilence (p, 2, 512, 0);
    EXPECT_EQ (p.station.plateFx.getFade(), 0.0f);
}

TEST (ProcessorStation, TheWholeStationAllocatesNothingInTheBlock)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off under the sanitizers";

    Processor p;
    p.prepareToPlay (48000.0, 256);
    setPlain (p, "source", 2.0f);

    auto& station = p.station;
    station.plate.active = 1.0f;
    station.plate.staticAmount = 0.5f;
    ASSERT_TRUE (station.preview.load (rampSound (3000)));

    // Decks 1 and 2 hold a take to play; deck 0 records.
    for (int d : { 1, 2 })
        station.decks[(size_t) d].command = TapeDeck::rec;

    // Four blocks record 1024 of the preview's 3000 samples, so some remains for deck 0.
    runSilence (p, 4, 256, 0);

    for (int d : { 1, 2 })
        station.decks[(size_t) d].command = TapeDeck::play;

    station.decks[0].command = TapeDeck::rec;

    juce::AudioBuffer<float> buffer (2, 1000);
    juce::MidiBuffer midi;
    // Space is reserved before counting starts, and clear() keeps it, so adding notes doesn't
    // allocate.
    midi.ensureSize (4096);
    long allocations = 0;

    {
        AllocationCounter::Scope scope;

        for (int b = 0; b < 20; ++b)
        {
            buffer.clear();
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + b % 12, (juce::uint8) 100), 3);
            p.processBlock (buffer, midi);
        }

        allocations = scope.allocations();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (station.decks[0].state.load(), TapeDeck::stateRecording);
}
