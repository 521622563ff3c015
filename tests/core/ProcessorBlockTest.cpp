/*
 * Drives the audio processor a block at a time and checks what comes out: sound, MIDI, gains,
 * tempo and heap allocations. A typical test prepares a Processor, sets parameters by id with
 * setPlain, calls processBlock or processBlockBypassed, then reads the buffers and the processor's
 * own fields. The MidiBuffer works in both directions: host events go in and generated events
 * replace them, so a buffer kept for a second call brings the first call's output in as input. Two
 * tests skip the block path and call writeChunkOutput and BlockRouting::compute directly.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

using namespace skerrow;
using namespace skerrow::test;

namespace
{

// Test messages go out on MIDI channel 16, which the voice engine never uses.
constexpr int testCc = 0xBF;

/** Keeps the instruments out of the output, so a test sees the voice echo alone. */
void muteInstruments (Processor& p)
{
    // At -60 dB the gain becomes exactly zero instead of merely small, so the echo tests can
    // compare samples without allowing for instrument residue.
    setPlain (p, "synthVol", -60.0f);
    setPlain (p, "smpVol", -60.0f);
}

// The phase is computed from the sample index and starts at zero on every call, so two filled
// blocks are identical, not one continuous wave. At 0.01 cycles per sample a period lasts 100
// samples.
void fillSine (juce::AudioBuffer<float>& buffer, int channel, float amplitude, double cyclesPerSample)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * i));
}

/** On every note-on the instruments hear, pushes a marked UI message: it must
    arrive at the start of the chunk after the one that carried the note.
*/
struct EchoNoteOnsToUi  : public juce::MidiKeyboardState::Listener
{
    // Must be declared after the Processor it watches: locals are destroyed in reverse order, so
    // the listener is removed while keyboardState still exists.
    explicit EchoNoteOnsToUi (Processor& p) : processor (p)  { processor.keyboardState.addListener (this); }
    ~EchoNoteOnsToUi() override                             { processor.keyboardState.removeListener (this); }

    // Fires inside processBlock, on the thread that also empties the UI queue. The note number
    // travels as the controller value, which tells the echoes apart.
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override   { processor.pushUiMidi (testCc, 1, note); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    Processor& processor;
};

} // namespace

//==============================================================================
TEST (ProcessorBlock, BeforePrepareClearsOutputAndSwallowsMidi)
{
    // Leaving out prepareToPlay is the condition under test. The output is filled with 0.7 first,
    // so a processor that returned early without clearing would fail.
    Processor p;
    juce::AudioBuffer<float> buffer (2, 512);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.7f, 512);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);

    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (ProcessorBlock, ChunksOfThePreparedSizeGiveBlockOffsets)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    EchoNoteOnsToUi echo (p);

    // 1000 is no multiple of 256, so the block ends with a short chunk of 232 samples.
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    juce::MidiBuffer midi;

    // Each note falls in a different chunk: [0,256) [256,512) [512,768) [768,1000).
    for (int position : { 10, 300, 767, 999 })
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + position % 50, (juce::uint8) 100), position);

    // Queued before the block starts, so it leaves at sample 0 of the first chunk.
    p.pushUiMidi (testCc, 1, 5);
    p.processBlock (buffer, midi);

    // Offsets count from the start of the block, not of the chunk. The note at 10 is echoed at
    // 256, and the one at 767, the last sample of its chunk, just one sample later at 768. The
    // values come out as 50, 40 and 57.
    const std::vector<Msg> expected { { 0, testCc, 1, 5 },
                                      { 256, testCc, 1, 40 + 10 },
                                      { 512, testCc, 1, 40 + 300 % 50 },
                                      { 768, testCc, 1, 40 + 767 % 50 } };
    // Filtering by status keeps MIDI that the engine generates by itself out of the comparison.
    EXPECT_EQ (withStatus (messagesOf (midi), testCc), expected);

    // The note in the last chunk (232 samples) comes out at the next block's start.
    juce::MidiBuffer next;
    p.processBlock (buffer, next);
    EXPECT_EQ (withStatus (messagesOf (next), testCc), (std::vector<Msg> { { 0, testCc, 1, 40 + 999 % 50 } }));
}

TEST (ProcessorBlock, IncomingMidiIsHeardButNeverPassedThrough)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);
    setPlain (p, "ccEnv", 0.0f);   // the engine's own level controller would go out even in silence

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 300);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 301);
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 400);

    p.processBlock (buffer, midi);

    // With silent input and the level controller off, the engine has nothing to send, so an empty
    // buffer proves that the three host events were removed.
    EXPECT_TRUE (midi.isEmpty());

    // synthEvents shows what the synth was handed. The block is exactly one chunk long here, so
    // chunk and block positions agree.
    const auto heard = messagesOf (p.synthEvents);
    const std::vector<Msg> expected { { 300, 0x90, 64, 90 }, { 301, 0xB0, 7, 100 }, { 400, 0x80, 64, 0 } };
    EXPECT_EQ (heard, expected);
}

TEST (ProcessorBlock, HostMidiOfLaterChunksIsMovedToTheChunkStart)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 600);
    buffer.clear();
    juce::MidiBuffer midi;
    // 530 lies beyond the 88 samples of the last chunk. Handed on unchanged, it would place the
    // note outside the stretch being rendered.
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 80), 530);

    p.processBlock (buffer, midi);

    // The last chunk is [512, 600): the note lands at 530 - 512 inside it.
    EXPECT_EQ (messagesOf (p.synthEvents), (std::vector<Msg> { { 18, 0x90, 50, 80 } }));
}

//==============================================================================
struct ChannelCase
{
    const char* name;
    // Only the bus layout turns mono; the buffer still has two channels.
    bool monoInput;
    // 0 chooses the channel by level, 1 and 2 ask for a fixed one.
    int inputChoice;
    // Sine peaks. In the mono cases the second channel holds the louder signal as a decoy that
    // must not be picked.
    float amplitude0, amplitude1;
    // Counts from zero, unlike inputChoice.
    int expectedChannel;
};

class ProcessorInputChannel  : public ::testing::TestWithParam<ChannelCase> {};

TEST_P (ProcessorInputChannel, VoiceEchoComesFromTheChosenChannel)
{
    const auto& c = GetParam();
    Processor p;

    // The layout is changed before prepareToPlay, because a JUCE processor's buses are not meant
    // to change while it is prepared.
    if (c.monoInput)
    {
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    p.prepareToPlay (48000.0, 512);
    muteInstruments (p);
    // The parameter is a percentage: 50 gives the factor 0.5 expected below.
    setPlain (p, "voice", 50.0f);
    setPlain (p, "input", (float) c.inputChoice);

    juce::AudioBuffer<float> buffer (2, 512);
    // The two channels differ in frequency as well as level, so the wrong channel cannot pass as a
    // scaled copy of the right one.
    fillSine (buffer, 0, c.amplitude0, 0.01);
    fillSine (buffer, 1, c.amplitude1, 0.023);
    // Processing is in place, so the input has to be copied before the call overwrites it.
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    for (int out = 0; out < 2; ++out)
        for (int i = 0; i < 512; i += 7)
            ASSERT_FLOAT_EQ (buffer.getSample (out, i), 0.5f * input.getSample (c.expectedChannel, i))
                << c.name << " output " << out << " sample " << i;
}

// Automatic choice favours the first channel. A peak of 0.3 against 0.2 is 1.5 times as loud and
// wins, while 0.26 against 0.2, only 1.3 times, does not; equal peaks stay on channel 0 too. On a
// mono input, asking for input 2 falls back to channel 0.
INSTANTIATE_TEST_SUITE_P (Cases, ProcessorInputChannel, ::testing::Values (
    ChannelCase { "auto louder 1",     false, 0, 0.2f, 0.3f,  1 },
    ChannelCase { "auto equal peaks",  false, 0, 0.3f, 0.3f,  0 },
    ChannelCase { "auto 1.3 times",    false, 0, 0.2f, 0.26f, 0 },
    ChannelCase { "input 1",           false, 1, 0.1f, 0.5f,  0 },
    ChannelCase { "input 2",           false, 2, 0.5f, 0.1f,  1 },
    ChannelCase { "input 2 mono",      true,  2, 0.2f, 0.6f,  0 },
    ChannelCase { "auto mono",         true,  0, 0.2f, 0.6f,  0 }));

TEST (ProcessorBlock, MonoOutputGetsTheEchoAndInputOnlyChannelsAreCleared)
{
    Processor p;
    auto layout = p.getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 256);
    muteInstruments (p);
    setPlain (p, "voice", 100.0f);
    // Fixing the input matters here: channel 1 is more than twice as loud, and an automatic choice
    // would echo it instead.
    setPlain (p, "input", 1.0f);

    // Two channels although the output is mono, because the same buffer also carries the stereo
    // input. Channel 1 therefore arrives with signal in it and must leave silent.
    juce::AudioBuffer<float> buffer (2, 700);
    fillSine (buffer, 0, 0.4f, 0.01);
    fillSine (buffer, 1, 0.9f, 0.03);
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    // The run covers the chunk joins at 256 and 512, where a dropped or repeated sample would
    // show.
    for (int i = 0; i < 700; ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;

    EXPECT_EQ (buffer.getMagnitude (1, 0, 700), 0.0f);
}

TEST (ProcessorBlock, NonFiniteInputSamplesNeverReachTheOutput)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    muteInstruments (p);
    setPlain (p, "voice", 100.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    fillSine (buffer, 0, 0.4f, 0.01);
    fillSine (buffer, 1, 0.1f, 0.01);
    // The NaN falls in the first chunk and the infinity, at 300, in the second.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 300, std::numeric_limits<float>::infinity());
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << c << ", " << i;

    // The repair works on single samples: the bad one turns into zero and its neighbour comes
    // through unchanged, so one NaN does not mute the chunk.
    EXPECT_EQ (buffer.getSample (0, 10), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 11), input.getSample (0, 11));
}

TEST (ProcessorBlock, OutputStageAddsTheMixAndAveragesItOnMono)
{
    juce::AudioBuffer<float> mix (2, 8);
    juce::FloatVectorOperations::fill (mix.getWritePointer (0), 1.0f, 8);
    juce::FloatVectorOperations::fill (mix.getWritePointer (1), 0.5f, 8);
    const std::vector<float> voice (8, 0.2f);

    // The chunk covers samples 8 to 15 of the output, while voice and mix are read from their own
    // index 0. The voice adds 0.2 * 0.5 = 0.1 to both sides, giving 1.1 on the left and 0.6 on the
    // right.
    juce::AudioBuffer<float> stereo (2, 16);
    stereo.clear();
    Processor::writeChunkOutput (stereo, 2, 8, 8, voice.data(), 0.5f, mix);
    EXPECT_FLOAT_EQ (stereo.getSample (0, 8), 0.1f + 1.0f);
    EXPECT_FLOAT_EQ (stereo.getSample (1, 15), 0.1f + 0.5f);
    EXPECT_EQ (stereo.getMagnitude (0, 0, 8), 0.0f);   // only the chunk is written

    // This buffer is not cleared first: the function has to assign the chunk, not add to what is
    // there. With the voice gain at 0, the result is the average (1.0 + 0.5) / 2.
    juce::AudioBuffer<float> mono (1, 8);
    Processor::writeChunkOutput (mono, 1, 0, 8, voice.data(), 0.0f, mix);
    EXPECT_FLOAT_EQ (mono.getSample (0, 3), 0.75f);
}

TEST (ProcessorBlock, CaptureSilencesVoiceAndInstrumentsWhileMidiStillGoesOut)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);
    setPlain (p, "voice", 100.0f);
    setPlain (p, "source", 2.0f);
    // Written straight into the engine. Voice is at full level and both instruments are selected,
    // so the silence checked below has to come from capture.
    p.engine.captureMode = 3;

    juce::AudioBuffer<float> buffer (2, 512);
    fillSine (buffer, 0, 0.5f, 0.01);
    fillSine (buffer, 1, 0.5f, 0.01);
    juce::MidiBuffer midi;
    p.pushUiMidi (testCc, 2, 3);
    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (p.sampler.gain, 0.0f);
    EXPECT_EQ (withStatus (messagesOf (midi), testCc), (std::vector<Msg> { { 0, testCc, 2, 3 } }));
}

//==============================================================================
struct RoutingCase
{
    bool capturing;
    // voice is a percentage, source selects synth (0), sampler (1) or both (2), and the two
    // volumes are in decibels.
    float voice, source, synthVol, smpVol;
    // Expected linear factors; 0 stands for exact silence.
    float voiceGain, synthGain, samplerGain;
};

TEST (BlockRouting, GainsFollowSourceLevelsAndCapture)
{
    // Decibels become a factor by 10^(dB / 20), so -6 dB is 10^-0.3, about 0.501.
    const float minus6 = std::pow (10.0f, -0.3f);
    const RoutingCase cases[] {
        { false, 0,   0, -6,  -6,  0.0f, minus6, 0.0f },      // Tovel Synth: sampler silent
        { false, 40,  1, -6,  -6,  0.4f, 0.0f,   minus6 },    // Sampler: synth runs unheard
        { false, 100, 2, 0,   6,   1.0f, 1.0f,   std::pow (10.0f, 0.3f) },
        { false, 0,   2, -60, -60, 0.0f, 0.0f,   0.0f },      // -60 dB is exactly silent
        { false, 0,   2, -59.9f, -75, 0.0f, std::pow (10.0f, -59.9f / 20.0f), 0.0f },
        { true,  100, 2, 0,   0,   0.0f, 0.0f,   0.0f },      // TASTE TEST capture
    };

    for (const auto& c : cases)
    {
        // The last two arguments are the input choice and the number of input channels; they
        // matter only for fixedChannel, which is checked separately below.
        const auto r = BlockRouting::compute (c.capturing, c.voice, c.source, c.synthVol, c.smpVol, 0.0f, 2);
        EXPECT_FLOAT_EQ (r.voiceGain, c.voiceGain);
        EXPECT_FLOAT_EQ (r.synthGain, c.synthGain);
        EXPECT_FLOAT_EQ (r.samplerGain, c.samplerGain);
    }

    EXPECT_EQ (dbToGain (-60.0f), 0.0f);
    EXPECT_EQ (dbToGain (-80.0f), 0.0f);
    // fixedChannel counts from zero. Choice 2 gives index 1 with two input channels, but index 0
    // when there is only one.
    EXPECT_EQ (BlockRouting::compute (false, 0, 0, 0, 0, 2.0f, 2).fixedChannel, 1);
    EXPECT_EQ (BlockRouting::compute (false, 0, 0, 0, 0, 2.0f, 1).fixedChannel, 0);
    EXPECT_EQ (BlockRouting::compute (false, 0, 0, 0, 0, 1.0f, 2).fixedChannel, 0);
}

TEST (ProcessorBlock, SamplerGainIsSetEveryBlock)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    struct Case { float source, smpVol, gain; };
    // One processor runs the four cases in turn, so a gain left over from the previous block would
    // be noticed: 0, 1, 0, then 0.1 for -20 dB. The first zero comes from the source, the second
    // from the volume floor.
    for (const auto& c : { Case { 0, -6, 0.0f }, Case { 1, 0, 1.0f }, Case { 2, -60, 0.0f }, Case { 2, -20, 0.1f } })
    {
        setPlain (p, "source", c.source);
        setPlain (p, "smpVol", c.smpVol);
        buffer.clear();
        p.processBlock (buffer, midi);
        EXPECT_NEAR (p.sampler.gain, c.gain, 1.0e-6f) << c.source << " " << c.smpVol;
    }
}

//==============================================================================
TEST (ProcessorBlock, TempoFromThePlayHead)
{
    Processor p;
    p.prepareToPlay (48000.0, 128);
    FakePlayHead head;
    p.setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;

    struct Case { bool hasPosition; juce::Optional<double> bpm; double expected; };
    // The order of the rows matters, because the last two expect the 20 set just before them.
    // Values too low or not finite fall back to 120 and are not clamped: 10 becomes 120, not 20. A
    // value too high is capped, so 1500 becomes 999.
    const Case cases[] {
        { true,  90.0,   90.0 },
        { true,  10.0,   120.0 },
        { true,  std::numeric_limits<double>::infinity(), 120.0 },
        { true,  std::numeric_limits<double>::quiet_NaN(), 120.0 },
        { true,  1500.0, 999.0 },
        { true,  20.0,   20.0 },
        { true,  {},     20.0 },     // no tempo: the previous one stays
        { false, 77.0,   20.0 },     // no position at all
    };

    for (const auto& c : cases)
    {
        head.hasPosition = c.hasPosition;
        head.bpm = c.bpm;
        buffer.clear();
        p.processBlock (buffer, midi);
        EXPECT_DOUBLE_EQ (p.hostBpm.load(), c.expected);
    }

    // Without a play head the stored tempo must stay. 133 appears in no row above, so a reset or a
    // stale value would stand out.
    p.setPlayHead (nullptr);
    p.hostBpm = 133.0;
    p.processBlock (buffer, midi);
    EXPECT_DOUBLE_EQ (p.hostBpm.load(), 133.0);
}

//==============================================================================
TEST (ProcessorBypass, EndsTheBeatboxNoteOnceAndTheInstrumentsHearIt)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    // Puts the engine in the state it would have with a beatbox note sounding, without having to
    // feed it audio.
    p.engine.beatboxNote = 38;
    // Held notes are kept as bits, 32 to a word, so note 38 is bit 6 of word 1.
    p.engine.heldNotes[1].fetch_or (1u << (38 - 32));

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 5);

    p.processBlockBypassed (buffer, midi);

    // 0x89 is a note-off on MIDI channel 10. It is the sole message left, so the host's note 70
    // was swallowed.
    EXPECT_EQ (messagesOf (midi), (std::vector<Msg> { { 0, 0x89, 38, 0 } }));
    EXPECT_EQ (p.engine.beatboxNote, -1);
    EXPECT_EQ (p.engine.heldNotes[1].load() & (1u << 6), 0u);

    // beatboxNote is already -1, so a second bypassed block has nothing left to end.
    juce::MidiBuffer second;
    p.processBlockBypassed (buffer, second);
    EXPECT_TRUE (withStatus (messagesOf (second), 0x89).empty());

    // Un-bypassed: the synth (and the sampler, through the same MIDI) hear the
    // note-off at the first sample; the MIDI output does not repeat it.
    juce::MidiBuffer after;
    p.processBlock (buffer, after);
    EXPECT_EQ (withStatus (messagesOf (p.synthEvents), 0x89), (std::vector<Msg> { { 0, 0x89, 38, 0 } }));
    EXPECT_EQ (withStatus (messagesOf (p.instrumentMidi), 0x89), (std::vector<Msg> { { 0, 0x89, 38, 0 } }));
    EXPECT_TRUE (withStatus (messagesOf (after), 0x89).empty());

    // The note-off owed to the instruments is used up by one block and must not come again.
    juce::MidiBuffer later;
    p.processBlock (buffer, later);
    EXPECT_TRUE (withStatus (messagesOf (p.synthEvents), 0x89).empty());
}

TEST (ProcessorBypass, ClearsOutputChannelsWithoutInputAndLeavesTheRest)
{
    Processor p;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    // Channel 1 has no input behind it, so its 0.75 stands for stale data that bypass must clear,
    // while channel 0 passes at its own level.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.25f, 64);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.75f, 64);
    juce::MidiBuffer midi;
    p.processBlockBypassed (buffer, midi);

    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 0.25f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

TEST (ProcessorPrepare, NotesHeldBeforeARepreparationEndAtTheNextBlockStart)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    p.engine.beatboxNote = 36;

    p.prepareToPlay (44100.0, 512);
    // The note is forgotten at once, but prepareToPlay has no MidiBuffer to write to, so its
    // note-off waits for the next block.
    EXPECT_EQ (p.engine.beatboxNote, -1);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    const std::vector<Msg> off { { 0, 0x89, 36, 0 } };
    EXPECT_EQ (withStatus (messagesOf (midi), 0x89), off);
    EXPECT_EQ (withStatus (messagesOf (p.synthEvents), 0x89), off);

    juce::MidiBuffer next;
    p.processBlock (buffer, next);
    EXPECT_TRUE (withStatus (messagesOf (next), 0x89).empty());
}

TEST (ProcessorPrepare, SizesTheWorkBuffersToAtLeast64)
{
    struct Case { int block, expected; };

    for (const auto& c : { Case { 32, 64 }, Case { 64, 64 }, Case { 480, 480 } })
    {
        // A new processor for each size keeps buffers from an earlier case out of the measurement.
        Processor p;
        p.prepareToPlay (96000.0, c.block);
        EXPECT_EQ ((int) p.analysisBuffer.size(), c.expected);
        EXPECT_EQ ((int) p.synthBuffer.size(), c.expected);
        // The mix stays stereo for any block size; folding to mono happens later, in the output
        // stage.
        EXPECT_EQ (p.mixBuffer.getNumChannels(), 2);
        EXPECT_EQ (p.mixBuffer.getNumSamples(), c.expected);
        EXPECT_DOUBLE_EQ (p.sampleRate, 96000.0);
    }

    // A host that sends more than it announced is served in chunks.
    Processor p;
    p.prepareToPlay (48000.0, 32);
    muteInstruments (p);
    setPlain (p, "voice", 100.0f);
    juce::AudioBuffer<float> buffer (2, 300);
    // Both channels get the same signal, so the comparison holds whichever one is echoed.
    fillSine (buffer, 0, 0.3f, 0.02);
    fillSine (buffer, 1, 0.3f, 0.02);
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    for (int i = 0; i < 300; ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (1, i), input.getSample (0, i)) << i;
}

//==============================================================================
TEST (ProcessorBlock, AllocatesNothingAfterTheFirstBlock)
{
    // Without a working counter the total would be 0 and the test would pass while proving
    // nothing.
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    Processor p;
    p.prepareToPlay (48000.0, 256);
    // Both instruments, the voice echo, take recording, listening and the effects are switched on,
    // so an allocation in any of those paths is counted.
    setPlain (p, "source", 2.0f);
    setPlain (p, "voice", 30.0f);
    p.setTakeRecording (true);
    p.twindleListening = true;

    for (int i = 0; i < numFxKinds; ++i)
        setPlain (p, ("fxOn" + juce::String (i)).toRawUTF8(), 1.0f);

    juce::AudioBuffer<float> buffer (2, 1000);
    juce::MidiBuffer midi;
    // Room is reserved beforehand, so that adding the test's own events does not allocate inside
    // the measured stretch.
    midi.ensureSize (4096);

    auto runBlock = [&] (int block)
    {
        fillSine (buffer, 0, 0.3f, 0.01);
        fillSine (buffer, 1, 0.1f, 0.01);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 100), 100);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block % 12), 700);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 2 == 0 ? 100 : 0), 200);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, block % 128), 300);
        p.pushUiMidi (0x9F, 60, 100);
        p.pushUiMidi (0x8F, 60, 0);
        p.processBlock (buffer, midi);
    };

    // The first block stays outside the count, which leaves room for one-time setup.
    runBlock (0);

    std::vector<TakeEvent> take;
    take.reserve (4096);

    // The count is copied out and checked after the scope has closed, so allocations made by the
    // test framework are not included.
    long allocations = 0;
    {
        AllocationCounter::Scope scope;

        for (int block = 1; block < 40; ++block)
            runBlock (block);

        allocations = scope.allocations();
    }

    EXPECT_EQ (allocations, 0);

    // The sine is sung too, so the take also holds the engine's own notes; the
    // pad notes on channel 16 are the ones whose count is known.
    p.drainTake (take);
    const auto padEvents = std::count_if (take.begin(), take.end(),
                                          [] (const TakeEvent& e) { return e.status == 0x9F || e.status == 0x8F; });
    // Blocks 0 to 39 pushed two pad messages apiece, including the uncounted first block, and
    // nothing was drained in between: 40 * 2 = 80.
    EXPECT_EQ (padEvents, 80);
}
