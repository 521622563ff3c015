/*
 * Drives a Processor block by block and checks what passes between the UI side and the audio side.
 * A UI message goes in through pushUiMidi; processBlock puts it into the block's MIDI and, while a
 * take is recording, into the take FIFO with a time in seconds; drainTake then appends it to the
 * test's vector. Scope samples come out through copyScope, while parameters and calibration go in
 * as snapshots. Expected times depend on the rate and chunk size given to prepareToPlay, so it is
 * called before the first block.
 */
#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

#include <thread>

using namespace skerrow;
using namespace skerrow::test;

namespace
{

// A control change on MIDI channel 16. Filtering on this exact status byte keeps the tests'
// messages apart from notes in the same block or take.
constexpr int testCc = 0xBF;

/** Pushes a marked UI message for every note-on the instruments hear, so a
    test can place take events at known offsets inside a block.
*/
struct EchoNoteOnsToUi  : public juce::MidiKeyboardState::Listener
{
    explicit EchoNoteOnsToUi (Processor& p) : processor (p)  { processor.keyboardState.addListener (this); }
    ~EchoNoteOnsToUi() override                             { processor.keyboardState.removeListener (this); }

    // Runs inside processBlock, after the current chunk has taken its UI messages, so the push
    // waits for the next chunk. The first data byte, 2, tells it from the test's own messages with
    // 1.
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override   { processor.pushUiMidi (testCc, 2, note); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    Processor& processor;
};

std::vector<TakeEvent> marked (const std::vector<TakeEvent>& events)
{
    std::vector<TakeEvent> out;

    for (const auto& e : events)
        if (e.status == testCc)
            out.push_back (e);

    return out;
}

} // namespace

//==============================================================================
TEST (UiMidiFifo, ThreeHundredMessagesDeliverTheFirst255)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);

    // The index is split into two 7-bit data bytes, so the order can be checked past 127: message
    // 200 travels as 72 and 1.
    for (int i = 0; i < 300; ++i)
        p.pushUiMidi (testCc, i & 0x7f, i >> 7);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    const auto out = withStatus (messagesOf (midi), testCc);
    ASSERT_EQ (out.size(), 255u);

    for (int i = 0; i < 255; ++i)
        ASSERT_EQ (out[(size_t) i], (Msg { 0, testCc, i & 0x7f, i >> 7 })) << i;

    // The 45 refused messages must be gone for good, not held back for a later block.
    juce::MidiBuffer next;
    p.processBlock (buffer, next);
    EXPECT_TRUE (withStatus (messagesOf (next), testCc).empty());
}

TEST (UiMidiFifo, PacksStatusAndMasksTheDataBytes)
{
    // The status fills the low byte, data 1 starts at bit 8 and data 2 at bit 16. Data bytes keep
    // their low seven bits, so 200 becomes 72 and 0x1FF becomes 0x7F, and an oversized value
    // cannot spill into the next field.
    const auto slot = UiMidiFifo::pack (0x9F, 200, 0x1FF);
    EXPECT_EQ (slot, 0x9F | (72 << 8) | (0x7F << 16));
    EXPECT_EQ (UiMidiFifo::statusOf (slot), 0x9F);
    EXPECT_EQ (UiMidiFifo::data1Of (slot), 72);
    EXPECT_EQ (UiMidiFifo::data2Of (slot), 0x7F);
}

//==============================================================================
TEST (TakeFifo, TenSecondsAt48kHzGiveTimesExactToTheSample)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    EchoNoteOnsToUi echo (p);

    // Blocks of 480 exceed the prepared 256, so processBlock works in two chunks, [0, 256) and
    // [256, 480). The second event of each pair relies on that split.
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    // Time passes before REC; the take clock must not count it.
    for (int block = 0; block < 37; ++block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    // The 37 blocks above ran 17760 samples. Starting the take sets the clock back to 0; otherwise
    // the times below would be 0.37 s late.
    p.setTakeRecording (true);

    std::vector<TakeEvent> take;
    std::vector<int64_t> expectedSamples;
    const int blocks = 1000;   // 480 samples each: 10 s

    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();
        midi.clear();

        if (block % 97 == 0)
        {
            // A chord-pad message waits for the block's first sample ...
            p.pushUiMidi (testCc, 1, block % 128);
            expectedSamples.push_back ((int64_t) block * 480);

            // ... and a note in the first chunk [0, 256) brings one at the second chunk's start.
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
            expectedSamples.push_back ((int64_t) block * 480 + 256);
        }

        p.processBlock (buffer, midi);

        if (block % 50 == 0)
            p.drainTake (take);
    }

    p.drainTake (take);
    const auto events = marked (take);
    ASSERT_EQ (events.size(), expectedSamples.size());

    for (size_t i = 0; i < events.size(); ++i)
    {
        // Exact equality is meant: the time has to be one division of a whole sample count. Adding
        // up block lengths in seconds would gather rounding errors.
        EXPECT_EQ (events[i].seconds, (double) expectedSamples[i] / 48000.0) << i;
        EXPECT_EQ (std::llround (events[i].seconds * 48000.0), expectedSamples[i]) << i;
    }

    EXPECT_NEAR (events.back().seconds, 9.7 + 256.0 / 48000.0, 1.0e-12);
    EXPECT_EQ (p.takeSamplePos.load(), (int64_t) blocks * 480);
}

TEST (TakeFifo, RecStartsAFreshTakeAndStopKeepsWhatWaits)
{
    Processor p;
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    std::vector<TakeEvent> take;

    auto blockWithMessage = [&] (int value)
    {
        p.pushUiMidi (testCc, 3, value);
        buffer.clear();
        p.processBlock (buffer, midi);
    };

    // Not recording: nothing is written, but the clock still runs.
    blockWithMessage (1);
    EXPECT_EQ (p.drainTake (take), 0);
    EXPECT_EQ (p.takeSamplePos.load(), 128);

    p.setTakeRecording (true);
    blockWithMessage (2);
    blockWithMessage (3);

    // Switching off leaves the waiting events for the next drain.
    p.setTakeRecording (false);
    blockWithMessage (4);
    ASSERT_EQ (p.drainTake (take), 2);
    EXPECT_EQ (take[0].seconds, 0.0);
    EXPECT_EQ (take[1].seconds, 128.0 / 48000.0);
    EXPECT_EQ ((int) take[1].data2, 3);

    // A take runs on in seconds when the device moves to another rate ...
    take.clear();
    p.setTakeRecording (true);
    blockWithMessage (5);
    p.prepareToPlay (96000.0, 128);
    blockWithMessage (6);
    // The 128 samples before the change count at 48 kHz, so the second event stays at about 2.67
    // ms; dividing by the new rate would give 1.33 ms.
    ASSERT_EQ (p.drainTake (take), 2);
    EXPECT_EQ (take[1].seconds, 128.0 / 48000.0);

    // ... and a new take discards what the previous one left and restarts the
    // clock, the time before that move included.
    blockWithMessage (7);
    p.setTakeRecording (false);
    p.setTakeRecording (true);
    blockWithMessage (8);

    take.clear();
    ASSERT_EQ (p.drainTake (take), 1);
    EXPECT_EQ ((int) take[0].data2, 8);
    EXPECT_EQ (take[0].seconds, 0.0);
}

TEST (TakeFifo, AFullFifoDropsTheNewestEvents)
{
    Processor p;
    p.prepareToPlay (48000.0, 64);
    p.setTakeRecording (true);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // 255 messages per block, 70 blocks: more than the take FIFO holds.
    for (int block = 0; block < 70; ++block)
    {
        // The first data byte carries the block number. Nothing drains in this loop, so the 17850
        // messages pile up.
        for (int i = 0; i < 255; ++i)
            p.pushUiMidi (testCc, block & 0x7f, i & 0x7f);

        buffer.clear();
        p.processBlock (buffer, midi);
    }

    std::vector<TakeEvent> take;
    // One slot stays free, so the last stored event has index takeFifoSize - 2 counted from 0;
    // divided by 255 messages per block, that gives its block number. Finding block 0 at the front
    // shows that old events are not overwritten.
    ASSERT_EQ (p.drainTake (take), Processor::takeFifoSize - 1);
    EXPECT_EQ ((int) take.front().data1, 0);
    EXPECT_EQ ((int) take.back().data1, (Processor::takeFifoSize - 2) / 255);
}

//==============================================================================
TEST (Scope, CopiesOnlyTheNewestSamplesBehindTheReader)
{
    Processor p;
    p.prepareToPlay (48000.0, 1000);
    setPlain (p, "input", 1.0f);

    int written = 0;
    // Feeds whole blocks of 1000 and keeps counting across calls, so a sample's value is its
    // position since the start. The input level of 1 keeps the ramp unscaled.
    auto feedRamp = [&] (int samples)
    {
        juce::AudioBuffer<float> buffer (2, 1000);
        juce::MidiBuffer midi;

        for (int done = 0; done < samples; done += 1000)
        {
            for (int i = 0; i < 1000; ++i)
            {
                buffer.setSample (0, i, (float) (written + i));
                buffer.setSample (1, i, 0.0f);
            }

            p.processBlock (buffer, midi);
            written += 1000;
        }
    };

    std::vector<float> dest (Processor::scopeCopyMax, -1.0f);

    // 5000 samples behind: the newest 2048 come back.
    feedRamp (5000);
    int position = 0;
    // The reader is 5000 samples behind but one copy gives at most 2048, so samples 0 to 2951 are
    // skipped and the position jumps to the write index.
    ASSERT_EQ (p.copyScope (dest.data(), position), 2048);
    EXPECT_EQ (position, 5000);
    EXPECT_EQ (dest.front(), 5000.0f - 2048.0f);
    EXPECT_EQ (dest.back(), 4999.0f);

    // At the write index: nothing.
    EXPECT_EQ (p.copyScope (dest.data(), position), 0);

    // Across the end of the ring.
    feedRamp (12000);   // write index 17000 mod 16384 = 616
    // From 15000 there are 1384 samples to the end of the ring and 616 after the wrap: 2000 in
    // all, under the copy limit, so none is skipped. The join lies between dest[1383] and
    // dest[1384].
    position = 15000;
    ASSERT_EQ (p.copyScope (dest.data(), position), 2000);
    EXPECT_EQ (position, 616);
    EXPECT_EQ (dest[0], 15000.0f);
    EXPECT_EQ (dest[1383], 16383.0f);
    EXPECT_EQ (dest[1384], 16384.0f);
    EXPECT_EQ (dest[1999], 16999.0f);
}

//==============================================================================
TEST (Snapshots, VoiceSettingsFollowTheParameters)
{
    Processor p;

    struct Case { const char* id; float plain; std::function<double (const Processor&)> field; double expected; };
    // The channel counts from 1 in the parameter and from 0 in the engine, so 15 gives 14.
    // Controller 0 means none and becomes -1. The range is a step index: 5 gives 12 semitones and
    // 6 gives 24. Levels are divided by 100, and sampler times by 1000, so 1500 gives 1.5.
    const Case cases[] {
        { "channel", 1,    [] (const Processor& q) { return q.engine.channel; }, 0 },
        { "channel", 15,   [] (const Processor& q) { return q.engine.channel; }, 14 },
        { "ccX",     0,    [] (const Processor& q) { return q.engine.ccX; }, -1 },
        { "ccX",     74,   [] (const Processor& q) { return q.engine.ccX; }, 74 },
        { "ccVowel", 0,    [] (const Processor& q) { return q.engine.ccVowel; }, -1 },
        { "ccEnv",   1,    [] (const Processor& q) { return q.engine.ccEnv; }, 1 },
        { "range",   5,    [] (const Processor& q) { return q.engine.range; }, 12 },
        { "range",   5,    [] (const Processor& q) { return q.synth.bendRange; }, 12 },
        { "range",   5,    [] (const Processor& q) { return q.sampler.settings.bendRange; }, 12 },
        { "range",   6,    [] (const Processor& q) { return q.engine.range; }, 24 },
        { "range",   0,    [] (const Processor& q) { return q.sampler.settings.bendRange; }, 1 },
        { "sens",    80,   [] (const Processor& q) { return q.engine.sens; }, 0.8f },
        { "res3",    30,   [] (const Processor& q) { return q.engine.res[3]; }, 0.3f },
        { "hp",      120,  [] (const Processor& q) { return q.engine.hp; }, 120 },
        { "octave",  -2,   [] (const Processor& q) { return q.engine.octave; }, -2 },
        { "response", 1,   [] (const Processor& q) { return q.engine.response ? 1 : 0; }, 1 },
        { "chordOn", 1,    [] (const Processor& q) { return q.engine.chordOn ? 1 : 0; }, 1 },
        { "a4",      440,  [] (const Processor& q) { return q.engine.a4; }, 440 },
        { "a4",      440,  [] (const Processor& q) { return q.synth.a4; }, 440 },
        { "synth",   57,   [] (const Processor& q) { return q.synth.soundIndex; }, 57 },
        { "smpAtk",  5,    [] (const Processor& q) { return q.sampler.settings.envelope.attack; }, 0.005f },
        { "smpSus",  25,   [] (const Processor& q) { return q.sampler.settings.envelope.sustain; }, 0.25f },
        { "smpDec",  1500, [] (const Processor& q) { return q.sampler.settings.envelope.decay; }, 1.5f },
        { "smpRel",  1200, [] (const Processor& q) { return q.sampler.settings.envelope.release; }, 1.2f },
        { "lfoDepth", 40,  [] (const Processor& q) { return q.sampler.settings.lfoDepth; }, 0.4f },
        { "lfoTarget", 3,  [] (const Processor& q) { return q.sampler.settings.lfoTarget; }, 3 },
        { "fxOn3",   1,    [] (const Processor& q) { return q.fxSettings.fxOn[3] ? 1 : 0; }, 1 },
        { "dlyFb",   50,   [] (const Processor& q) { return q.fxSettings.dlyFb; }, 0.5f },
        { "tapeLofi", 4000, [] (const Processor& q) { return q.fxSettings.tapeLofi; }, 4000 },
        { "compRatio", 8,  [] (const Processor& q) { return q.fxSettings.compRatio; }, 8 },
    };

    for (const auto& c : cases)
    {
        // Values set by earlier rows remain, so a row must set the parameter it checks. Both
        // snapshots run because the table mixes fields filled by either.
        setPlain (p, c.id, c.plain);
        p.snapshotVoiceSettings();
        p.snapshotSamplerAndFxSettings();
        EXPECT_NEAR (c.field (p), c.expected, 1.0e-4) << c.id << " = " << c.plain;
    }
}

TEST (Snapshots, CalibrationReachesTheEngineEveryBlock)
{
    Processor p;
    p.prepareToPlay (48000.0, 64);

    Calibration c;
    c.f1[2] = 321.0f;
    c.high[0] = 0.07f;
    p.setCalibration (c);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    EXPECT_EQ (p.engine.f1[2], 321.0f);
    EXPECT_EQ (p.engine.high[0], 0.07f);
    EXPECT_EQ (p.engine.f2, Calibration().f2);
}

//==============================================================================
TEST (Exchanges, MessagesCrossBothFifosBetweenRealThreadsInOrder)
{
    Processor p;
    p.prepareToPlay (48000.0, 64);
    p.setTakeRecording (true);

    constexpr int total = 10000;   // fewer than the take FIFO holds
    std::atomic<bool> stop { false };

    // While this thread runs, it alone calls processBlock and the test thread just pushes and
    // drains, so each FIFO has one writer and one reader.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            buffer.clear();
            midi.clear();
            p.processBlock (buffer, midi);
        }
    });

    std::vector<TakeEvent> take;
    // Both loops below share this deadline, so a stalled exchange ends in a failed size check
    // instead of a hang.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    for (int i = 0; i < total && juce::Time::getMillisecondCounter() < deadline;)
    {
        // A push returns false when the UI FIFO is full; i then stays, so the same number is tried
        // again after a drain and no gap arises.
        if (p.uiMidiFifo.push (testCc, i & 0x7f, i >> 7))
            ++i;
        else
            p.drainTake (take);
    }

    while (marked (take).size() < (size_t) total && juce::Time::getMillisecondCounter() < deadline)
        p.drainTake (take);

    // The thread must be joined before the first ASSERT, since a failed one returns at once and
    // destroying a joinable std::thread ends the program. The last drain follows the join, when no
    // more events can arrive.
    stop = true;
    audio.join();
    p.drainTake (take);

    const auto events = marked (take);
    ASSERT_EQ (events.size(), (size_t) total);

    for (int i = 0; i < total; ++i)
    {
        // Rebuilds the number from its two bytes: 9999 was sent as 15 and 78, and 15 + 78 * 128 =
        // 9999.
        ASSERT_EQ ((int) events[(size_t) i].data1 | ((int) events[(size_t) i].data2 << 7), i);

        if (i > 0)
        {
            ASSERT_GE (events[(size_t) i].seconds, events[(size_t) i - 1].seconds);
        }
    }
}
