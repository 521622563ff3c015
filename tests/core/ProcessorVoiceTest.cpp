#include <gtest/gtest.h>

#include "core/Exchange.h"
#include "core/TakeCleaner.h"
#include "engines/SoundBank.h"
#include "support/AllocationCounter.h"
#include "support/EngineRun.h"
#include "support/ProcessorHarness.h"
#include "support/SyntheticVoice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

using namespace skerrow;
using namespace skerrow::test;

namespace
{

constexpr double rate = 48000.0;

double hz (double note)
{
    return SyntheticVoice::noteToHz (note, 432.0);
}

/** Plays a signal through a real Processor block by block, as a host would: the
    MIDI that comes out is kept with positions counted from the first block, and
    output channel 0 is kept whole.
*/
struct Session
{
    Session (Processor& proc, std::vector<float> input, int voiceChannel = -1, int maxBlock = 8192)
        : p (proc), signal (std::move (input)), channel (voiceChannel), buffer (2, maxBlock)
    {
        midi.ensureSize (32768);
        nextHostMidi.ensureSize (4096);
        midiOut.reserve (16384);
        output.reserve (signal.size() + (size_t) rate * 4);
    }

    bool finished() const noexcept  { return position >= (int64_t) signal.size(); }

    /** The device moves to another rate or block size between two blocks: the
        Processor is prepared again, and the signal from here on is heard at that rate.
    */
    void prepare (double newRate, int blockSize)
    {
        rateStartSeconds = secondsAt (position);
        rateStartSample = position;
        sampleRate = newRate;
        p.prepareToPlay (newRate, blockSize);
    }

    /** The time of a sample since the first block, at the rates it was played at. */
    double secondsAt (int64_t sample) const noexcept
    {
        return rateStartSeconds + (double) (sample - rateStartSample) / sampleRate;
    }

    /** One block of the signal (silence past its end) through processBlock, or
        through processBlockBypassed, with nextHostMidi as the host's MIDI. With
        hostNotes, the block also carries a host note-on and note-off on MIDI
        channel 16, which must never come out.
    */
    void block (int size, bool bypassed = false, bool hostNotes = false)
    {
        buffer.setSize (2, size, false, false, true);

        for (int c = 0; c < 2; ++c)
        {
            auto* d = buffer.getWritePointer (c);

            for (int i = 0; i < size; ++i)
            {
                const auto n = position + i;
                d[i] = (channel < 0 || channel == c) && n < (int64_t) signal.size() ? signal[(size_t) n] : 0.0f;
            }
        }

        midi.clear();
        midi.addEvents (nextHostMidi, 0, size, 0);
        nextHostMidi.clear();

        if (hostNotes)
        {
            midi.addEvent (juce::MidiMessage::noteOn (16, 100, (juce::uint8) 90), 0);
            midi.addEvent (juce::MidiMessage::noteOff (16, 100), size - 1);
        }

        {
            AllocationCounter::Scope scope;

            if (bypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);

            if (countAllocations)
                allocations += scope.allocations();
        }

        lastBlock.clear();

        for (const auto m : midi)
        {
            const TimedEvent e { position + m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : 0,
                                 m.numBytes > 2 ? m.data[2] : 0 };
            midiOut.push_back (e);
            midiOutSeconds.push_back (secondsAt (e.sample));
            lastBlock.push_back (e);
        }

        const auto* out = buffer.getReadPointer (0);
        output.insert (output.end(), out, out + size);
        position += size;
    }

    /** Blocks whose sizes cycle through the list, until the signal is used up. */
    void playAll (const std::vector<int>& sizes, bool hostNotes = false)
    {
        for (size_t i = 0; ! finished(); ++i)
            block (sizes[i % sizes.size()], false, hostNotes);
    }

    std::vector<TimedEvent> noteOns() const
    {
        std::vector<TimedEvent> result;

        for (const auto& e : midiOut)
            if (e.isNoteOn())
                result.push_back (e);

        return result;
    }

    Processor& p;
    std::vector<float> signal;
    int channel;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::MidiBuffer nextHostMidi;  // host MIDI for the next block only
    int64_t position = 0;
    std::vector<TimedEvent> midiOut, lastBlock;
    std::vector<double> midiOutSeconds;     // the time of each midiOut event
    std::vector<float> output;
    bool countAllocations = false;
    long allocations = 0;
    double sampleRate = rate, rateStartSeconds = 0.0;
    int64_t rateStartSample = 0;
};

double rms (const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;

    for (size_t i = from; i < to; ++i)
        sum += (double) v[i] * v[i];

    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

float peak (const std::vector<float>& v, size_t from, size_t to)
{
    float m = 0.0f;

    for (size_t i = from; i < to; ++i)
        m = std::max (m, std::abs (v[i]));

    return m;
}

bool synthIsSilent (const SynthEngine& synth)
{
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        if (synth.getVoice (i).envState != 0)
            return false;

    return true;
}

using Place = std::pair<int, int>;     // channel index, controller number

/** The last value of every controller at the MIDI output. */
struct ControllerLedger
{
    std::map<Place, int> values;

    void add (const std::vector<TimedEvent>& events)
    {
        for (const auto& e : events)
            if (e.type() == 0xB0)
                values[{ e.channel(), e.data1 }] = e.data2;
    }

    /** The places left above 0. */
    std::set<Place> raised() const
    {
        std::set<Place> result;

        for (const auto& [place, value] : values)
            if (value > 0)
                result.insert (place);

        return result;
    }
};

/** Where the voice engine drives controllers with the Processor's parameters as they stand. */
std::set<Place> drivenControllers (Processor& p)
{
    const int channel = (int) plainOf (p, "channel") - 1;
    auto number = [&p] (const char* id) { return (int) plainOf (p, id); };   // 0: off
    std::set<Place> result;

    if (number ("ccEnv") > 0)
        result.insert ({ channel, number ("ccEnv") });

    if (plainOf (p, "vowelOn") > 0.5f)
    {
        for (const char* id : { "ccX", "ccY" })
            if (number (id) > 0)
                result.insert ({ channel, number (id) });

        if (number ("ccVowel") > 0)
            for (int v = 0; v < 5; ++v)
                result.insert ({ channel, std::min (number ("ccVowel") + v, 127) });
    }

    return result;
}

bool includes (const std::set<Place>& outer, const std::set<Place>& inner)
{
    return std::includes (outer.begin(), outer.end(), inner.begin(), inner.end());
}

std::string describe (const std::set<Place>& places)
{
    std::string text;

    for (const auto& [channel, number] : places)
        text += " CC " + std::to_string (number) + " on channel index " + std::to_string (channel);

    return text.empty() ? " none" : text;
}

constexpr double ticksPerSecond = 120.0 / 60.0 * 960.0;   // of a take saved at 120 BPM

struct SavedTake
{
    std::vector<std::pair<double, double>> notes;   // the start and end tick of each note
    std::map<Place, int> controllers;               // the value each controller ends at
    std::map<Place, int> rests;                     // how often each controller is sent 0
};

/** Drains the take the session recorded, checks that it is the MIDI output event
    for event at the same times, and saves it without latency or grid. Every note
    in the file must have its note-off.
*/
SavedTake saveTake (Processor& p, const Session& session)
{
    std::vector<TakeEvent> take;
    p.drainTake (take);
    EXPECT_EQ (take.size(), session.midiOut.size());

    for (size_t i = 0; i < std::min (take.size(), session.midiOut.size()); ++i)
    {
        const auto& e = session.midiOut[i];
        EXPECT_TRUE (take[i].status == e.status && take[i].data1 == e.data1 && take[i].data2 == e.data2) << i;
        EXPECT_DOUBLE_EQ (take[i].seconds, session.midiOutSeconds[i]) << i;
    }

    int kept = 0, ghosts = 0;
    const auto file = cleanTake (take, 0.0, 0.06, 120.0, 0, kept, ghosts);
    EXPECT_EQ (ghosts, 0);

    const auto& track = *file.getTrack (0);
    SavedTake saved;

    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto* event = track.getEventPointer (i);
        const auto& m = event->message;

        if (m.isNoteOn())
        {
            EXPECT_NE (event->noteOffObject, nullptr);

            if (event->noteOffObject != nullptr)
                saved.notes.push_back ({ m.getTimeStamp(), event->noteOffObject->message.getTimeStamp() });
        }
        else if (m.isController())
        {
            const Place place { m.getChannel() - 1, m.getControllerNumber() };
            saved.controllers[place] = m.getControllerValue();
            saved.rests[place] += m.getControllerValue() == 0;
        }
    }

    EXPECT_EQ ((int) saved.notes.size(), kept);
    return saved;
}

/** E minor, sung a little off the notes, with one note between two scale notes. */
std::vector<float> eMinorPhrase()
{
    SyntheticVoice voice (rate);
    voice.levelDb (-18.0)
         .silence (0.2)
         .steady (hz (64.1), 0.4)       // E
         .steady (hz (60.6), 0.35)      // legato to C# (out of the key), snapped down to C
         .silence (0.3)
         .vibrato (hz (71.2), 30.0, 5.5, 0.4)   // B
         .silence (0.3);
    return voice.render();
}

/** E natural minor, an octave up, on MIDI channel 5: the phrase gives 76, 72 and 83. */
void setEMinor (Processor& p)
{
    setPlain (p, "root", 4.0f);
    setPlain (p, "scale", 1.0f);        // Natural Minor
    setPlain (p, "octave", 1.0f);
    setPlain (p, "channel", 5.0f);
}

} // namespace

//==============================================================================
struct ChunkCase
{
    const char* name;
    int prepared;
    std::vector<int> blocks;
};

std::ostream& operator<< (std::ostream& os, const ChunkCase& c)
{
    return os << c.name;
}

class ProcessorVoiceChunks  : public ::testing::TestWithParam<ChunkCase> {};

// The sung phrase comes out as the key's notes on the chosen channel; at any
// block size, chunked or not, the output is the engine's own event stream at
// block offsets, and the host's notes never pass through.
TEST_P (ProcessorVoiceChunks, SungPhraseComesOutAsTheEnginesNotesAtBlockOffsets)
{
    const auto& c = GetParam();
    Processor p;
    p.prepareToPlay (rate, c.prepared);
    setEMinor (p);
    setPlain (p, "input", 0.0f);

    // The voice is on input 2 only: "Auto" must pick it.
    Session session (p, eMinorPhrase(), 1);
    session.playAll (c.blocks, true);

    const auto ons = session.noteOns();
    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[0].data1, 76);
    EXPECT_EQ (ons[1].data1, 72);
    EXPECT_EQ (ons[2].data1, 83);

    for (const auto& e : session.midiOut)
    {
        EXPECT_NE (e.channel(), 15) << "host MIDI passed through at " << e.sample;

        if (e.isNoteOn() || e.isNoteOff())
        {
            EXPECT_EQ (e.channel(), 4) << e.sample;
        }
    }

    // The same engine settings on a bare engine, in blocks unrelated to the chunks.
    p.snapshotVoiceSettings();
    VoiceEngine reference;
    reference.prepare (rate);
    static_cast<VoiceSettings&> (reference) = static_cast<const VoiceSettings&> (p.engine);
    const auto expected = runEngine (reference, session.signal, 97);

    // The last block may run on past the phrase, into silence the reference never heard.
    std::vector<TimedEvent> got;

    for (const auto& e : session.midiOut)
        if (e.sample < (int64_t) session.signal.size())
            got.push_back (e);

    ASSERT_EQ (got.size(), expected.events.size());

    for (size_t i = 0; i < expected.events.size(); ++i)
    {
        const auto& a = got[i];
        const auto& b = expected.events[i];
        ASSERT_TRUE (a.sample == b.sample && a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2)
            << "event " << i << ": got " << a.sample << " " << a.status << " " << a.data1 << " " << a.data2
            << ", expected " << b.sample << " " << b.status << " " << b.data1 << " " << b.data2;
    }
}

INSTANTIATE_TEST_SUITE_P (Blocks, ProcessorVoiceChunks, ::testing::Values (
    ChunkCase { "as_prepared",         256, { 256 } },
    ChunkCase { "smaller_uneven",      512, { 64, 100, 33, 480 } },
    ChunkCase { "larger_chunked",      256, { 1000, 777, 2048 } },
    ChunkCase { "one_sample_and_huge", 128, { 1, 5000, 129, 127 } },
    ChunkCase { "prepared_huge",       65536, { 65536, 40000 } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A held sung note is ended by the bypassed block, on its channel; a second
// bypassed block has nothing left to end; and once processing resumes the
// synth, which heard those note-offs, falls silent instead of ringing on.
TEST (ProcessorVoiceBypass, EndsAHeldSungNoteAndTheSynthDoesNotRingOn)
{
    Processor p;
    p.prepareToPlay (rate, 512);
    setPlain (p, "channel", 3.0f);
    setPlain (p, "synthVol", 0.0f);
    setPlain (p, "chordOn", 1.0f);
    setPlain (p, "chord", 2.0f);       // Major: three notes held at once

    SyntheticVoice voice (rate);
    voice.levelDb (-18.0).silence (0.1).steady (hz (67.0), 2.0);
    Session session (p, voice.render());

    while (session.position < (int64_t) (0.6 * rate))
        session.block (512);

    NoteLedger ledger;
    ledger.add (session.midiOut);
    ASSERT_EQ (ledger.sounding, (std::set<std::pair<int, int>> { { 2, 67 }, { 2, 71 }, { 2, 74 } }));
    ASSERT_GT (rms (session.output, session.output.size() - 512, session.output.size()), 0.01) << "the synth is not sounding";

    session.block (512, true);
    ledger.add (session.lastBlock);
    EXPECT_TRUE (ledger.sounding.empty());
    EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.front();

    for (const auto& e : session.lastBlock)
        EXPECT_EQ (e.sample, session.position - 512);

    EXPECT_TRUE (noNoteHeld (p.engine));
    EXPECT_EQ (p.engine.currentNote.load(), -1);

    session.block (512, true);
    EXPECT_TRUE (session.lastBlock.empty());

    // From here the input is silent: the synth's release (0.12 s) ends well inside a second.
    session.signal.resize ((size_t) session.position);

    for (int i = 0; i < 100; ++i)
    {
        session.block (480);
        ledger.add (session.lastBlock);
    }

    EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.front();
    EXPECT_TRUE (ledger.sounding.empty());
    EXPECT_TRUE (synthIsSilent (p.synth));
    EXPECT_EQ (peak (session.output, session.output.size() - 24000, session.output.size()), 0.0f);
}

// A host note whose note-off arrives while the plug-in is bypassed must not
// leave the synth sounding it once processing resumes.
TEST (ProcessorVoiceBypass, AHostNoteEndedDuringTheBypassDoesNotRingOn)
{
    Processor p;
    p.prepareToPlay (rate, 256);
    setPlain (p, "synthVol", 0.0f);

    Session session (p, {});

    for (int i = 0; i < 20; ++i)
    {
        if (i == 0)
            session.nextHostMidi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

        session.block (256);
    }

    ASSERT_GT (rms (session.output, session.output.size() - 256, session.output.size()), 0.01) << "the host note is not sounding";

    // The host sends the note-off into the bypassed block.
    session.nextHostMidi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
    session.block (256, true);
    EXPECT_TRUE (session.lastBlock.empty());

    for (int i = 0; i < 100; ++i)
        session.block (480);

    EXPECT_TRUE (synthIsSilent (p.synth));
    EXPECT_EQ (peak (session.output, session.output.size() - 24000, session.output.size()), 0.0f);
}

// A take recording through a bypass gets the note-offs the bypassed block sends,
// at the time they go out, and its clock runs on through the bypass: the saved
// chord ends at the bypass and the note sung after it starts where it was sung.
TEST (ProcessorVoiceBypass, ATakeGetsTheNoteOffsAndTheTimeOfTheBypass)
{
    Processor p;
    p.prepareToPlay (rate, 512);
    setPlain (p, "chordOn", 1.0f);
    setPlain (p, "chord", 2.0f);       // Major: three notes held at once
    p.setTakeRecording (true);

    SyntheticVoice voice (rate);
    voice.levelDb (-18.0).silence (0.1).steady (hz (67.0), 0.8).silence (0.3).steady (hz (60.0), 0.5).silence (0.3);
    Session session (p, voice.render());

    while (session.position < (int64_t) (0.6 * rate))
        session.block (512);

    const auto bypassAt = session.position;

    // Past the end of the first note: the engine does not start it again.
    for (int i = 0; i < 40; ++i)
        session.block (512, true);

    while (! session.finished())
        session.block (512);

    const auto ons = session.noteOns();
    ASSERT_EQ (ons.size(), 6u);
    const auto spans = saveTake (p, session).notes;
    ASSERT_EQ (spans.size(), 6u);

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (spans[i].first, (double) ons[i].sample / rate * ticksPerSecond, 1.0) << i;

        if (i < 3)
        {
            EXPECT_NEAR (spans[i].second, (double) bypassAt / rate * ticksPerSecond, 1.0) << i;
        }
    }
}

// A beatbox hit's channel-10 note-off goes out on the first bypassed block and
// never again: not on a second bypassed block and not when processing resumes.
TEST (ProcessorVoiceBypass, EndsASoundingBeatboxNoteOnce)
{
    Processor p;
    p.prepareToPlay (rate, 64);
    setPlain (p, "mode", 1.0f);

    SyntheticVoice voice (rate);
    voice.levelDb (-12.0).silence (0.05).hit (Drum::kick, 0.4);
    Session session (p, voice.render());

    while (! session.finished() && p.engine.beatboxNote < 0)
        session.block (64);

    ASSERT_GE (p.engine.beatboxNote, 0) << "no drum note";
    const int drum = p.engine.beatboxNote;
    ASSERT_EQ (session.noteOns().size(), 1u);
    EXPECT_EQ (session.noteOns()[0].status, 0x99);

    session.block (64, true);
    EXPECT_EQ (withStatus (messagesOf (session.midi), 0x89), (std::vector<Msg> { { 0, 0x89, drum, 0 } }));
    EXPECT_EQ (p.engine.beatboxNote, -1);
    EXPECT_TRUE (noNoteHeld (p.engine));

    // In Beatbox mode the tracker holds nothing, so allNotesOff adds nothing either.
    session.block (64, true);
    EXPECT_TRUE (session.lastBlock.empty());

    session.signal.resize ((size_t) session.position);

    for (int i = 0; i < 100; ++i)
        session.block (64);

    int drumOffs = 0;

    for (const auto& e : session.midiOut)
        if (e.status == 0x89)
            ++drumOffs;

    EXPECT_EQ (drumOffs, 1);
}

//==============================================================================
class ProcessorVoiceTakeRate  : public ::testing::TestWithParam<double> {};

// A note sung from 2 s with the envelope on the sustain pedal, still held when
// the device moves to another rate at 3 s, then a second of silence at that
// rate. The take's time runs on in seconds across the move: the saved take is
// the MIDI output at the same times, keeps the note from its start to the move,
// and leaves every controller where the output left it, the pedal at 0.
TEST_P (ProcessorVoiceTakeRate, KeepsItsTimeInSecondsAcrossTheMove)
{
    const double newRate = GetParam();
    Processor p;
    p.prepareToPlay (rate, 480);
    setPlain (p, "channel", 1.0f);
    setPlain (p, "ccEnv", 64.0f);
    p.setTakeRecording (true);

    SyntheticVoice voice (rate);
    voice.levelDb (-16.0).silence (2.0).steady (hz (64.0), 1.0);
    Session session (p, voice.render());
    session.playAll ({ 480 });

    ControllerLedger live;
    live.add (session.midiOut);
    const Place pedal { 0, 64 };
    ASSERT_GT (live.values[pedal], 0) << "the pedal is not raised";
    ASSERT_EQ (session.noteOns().size(), 1u);
    ASSERT_EQ (session.position, (int64_t) (3.0 * rate));

    session.prepare (newRate, 480);
    session.signal.resize (session.signal.size() + (size_t) newRate);
    session.playAll ({ 480 });

    live = {};
    live.add (session.midiOut);
    EXPECT_EQ (live.values[pedal], 0);

    double noteOnSeconds = -1.0;

    for (size_t i = 0; i < session.midiOut.size() && noteOnSeconds < 0.0; ++i)
        if (session.midiOut[i].isNoteOn())
            noteOnSeconds = session.midiOutSeconds[i];

    const auto saved = saveTake (p, session);
    ASSERT_EQ (saved.notes.size(), 1u);
    EXPECT_NEAR (saved.notes[0].first, noteOnSeconds * ticksPerSecond, 1.0);
    EXPECT_NEAR (saved.notes[0].second, 3.0 * ticksPerSecond, 1.0);
    EXPECT_EQ (saved.controllers, live.values);
}

INSTANTIATE_TEST_SUITE_P (Rates, ProcessorVoiceTakeRate, ::testing::Values (96000.0, 44100.0),
                          [] (const auto& info) { return "to_" + std::to_string ((int) info.param); });

// Sung notes at 32 kHz, where the engine sends a controller every 8 ms, with
// the envelope on the sustain pedal: every time the output takes the pedal back
// to 0 as a note fades, the saved take does too, and it ends where the output did.
TEST (ProcessorVoiceTake, KeepsEveryRestOfAFadingController)
{
    constexpr double lowRate = 32000.0;
    Processor p;
    setPlain (p, "ccEnv", 64.0f);
    p.setTakeRecording (true);

    SyntheticVoice voice (lowRate, 7);
    voice.silence (0.1);

    const double scaleNotes[] { 60.0, 62.0, 64.0, 65.0, 67.0, 69.0, 71.0 };

    for (int i = 0; i < 24; ++i)
        voice.levelDb (-18.0 - (i % 3) * 3.0).steady (hz (scaleNotes[(i * 3) % 7]), 0.3 + 0.03 * (i % 4)).silence (0.4);

    Session session (p, voice.render());
    session.prepare (lowRate, 256);     // the session's clock at this rate, too
    session.playAll ({ 256 });

    ControllerLedger live;
    live.add (session.midiOut);
    int liveRests = 0;

    for (const auto& e : session.midiOut)
        liveRests += e.type() == 0xB0 && e.data1 == 64 && e.data2 == 0;

    ASSERT_GE (liveRests, 20);
    const auto saved = saveTake (p, session);
    EXPECT_EQ (saved.rests.at ({ 0, 64 }), liveRests);
    EXPECT_EQ (saved.controllers, live.values);
}

class ProcessorVoiceTakePrepare  : public ::testing::TestWithParam<int> {};

// A voice held through a new preparation at the same rate: the engine forgets
// its note, which ends at the next block's first sample, and finds it again in
// that block (at large blocks) or a later one. The saved take keeps both notes,
// the first ending at the preparation and the second starting where it was
// heard again.
TEST_P (ProcessorVoiceTakePrepare, KeepsBothNotesOfAVoiceHeldThroughIt)
{
    const int blockSize = GetParam();
    Processor p;
    p.prepareToPlay (rate, blockSize);
    p.setTakeRecording (true);

    SyntheticVoice voice (rate);
    voice.levelDb (-16.0).silence (0.1).steady (hz (64.0), 2.0).silence (0.3);
    Session session (p, voice.render());

    while (session.position < (int64_t) rate)
        session.block (blockSize);

    ASSERT_EQ (session.noteOns().size(), 1u);
    const auto preparedAt = session.position;
    session.prepare (rate, blockSize);
    session.playAll ({ blockSize });

    const auto ons = session.noteOns();
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[1].data1, ons[0].data1);

    const auto spans = saveTake (p, session).notes;
    ASSERT_EQ (spans.size(), 2u);
    EXPECT_NEAR (spans[0].second, (double) preparedAt / rate * ticksPerSecond, 1.0);
    EXPECT_NEAR (spans[1].first, (double) ons[1].sample / rate * ticksPerSecond, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Blocks, ProcessorVoiceTakePrepare, ::testing::Values (256, 1024, 8192));

// A chord pad held on the key the voice is about to sing, let go in the block
// in which the voice's note starts: the pad's note-off lies at the block's first
// sample, ahead of the sung note-on. The take is written in that order, as the
// output is, so the saved take keeps both notes.
TEST (ProcessorVoiceTake, KeepsASungNoteStartedInTheBlockThatLetsAPadGoOnItsKey)
{
    constexpr int blockSize = 2048;
    SyntheticVoice voice (rate);
    voice.levelDb (-16.0).silence (0.3).steady (hz (64.0), 0.6).silence (0.4);
    const auto signal = voice.render();

    // Where the voice's note starts, heard once without the pad.
    int64_t sungAt = -1;
    int sungKey = -1;
    {
        Processor p;
        p.prepareToPlay (rate, blockSize);
        setPlain (p, "channel", 1.0f);
        Session session (p, signal);
        session.playAll ({ blockSize });
        ASSERT_EQ (session.noteOns().size(), 1u);
        sungAt = session.noteOns()[0].sample;
        sungKey = session.noteOns()[0].data1;
    }

    ASSERT_GT (sungAt % blockSize, 0) << "the note must start after the block's first sample";
    const int64_t letGoBlock = sungAt / blockSize;

    Processor p;
    p.prepareToPlay (rate, blockSize);
    setPlain (p, "channel", 1.0f);
    p.setTakeRecording (true);
    Session session (p, signal);
    p.pushUiMidi (0x90, sungKey, 100);

    for (int64_t b = 0; ! session.finished(); ++b)
    {
        if (b == letGoBlock)
            p.pushUiMidi (0x80, sungKey, 0);

        session.block (blockSize);
    }

    ASSERT_EQ (session.noteOns().size(), 2u);
    const auto notes = saveTake (p, session).notes;
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_NEAR (notes[0].second, (double) (letGoBlock * blockSize) / rate * ticksPerSecond, 1.0);
    EXPECT_NEAR (notes[1].first, (double) sungAt / rate * ticksPerSecond, 1.0);
}

// The engine ends a held note at a block's first sample (its channel moved) as a
// pad starts the same key there: the engine's note-off stays ahead of the pad's
// note-on, at the output and in the take, which keeps all three notes.
TEST (ProcessorVoiceTake, KeepsAnEngineNoteOffAheadOfAPadNoteOnAtTheSameSample)
{
    constexpr int blockSize = 1024;
    Processor p;
    p.prepareToPlay (rate, blockSize);
    setPlain (p, "channel", 1.0f);
    p.setTakeRecording (true);

    SyntheticVoice voice (rate);
    voice.levelDb (-16.0).silence (0.1).steady (hz (64.0), 1.0).silence (0.4);
    Session session (p, voice.render());

    while (session.position < (int64_t) (0.5 * rate))
        session.block (blockSize);

    ASSERT_EQ (session.noteOns().size(), 1u);
    const int key = session.noteOns()[0].data1;
    const auto movedAt = session.position;

    setPlain (p, "channel", 2.0f);
    p.pushUiMidi (0x90, key, 100);
    session.block (blockSize);

    std::vector<Msg> notesAtStart;

    for (const auto& m : messagesOf (session.midi))
        if (m.position == 0 && (m.status & 0xe0) == 0x80)
            notesAtStart.push_back (m);

    EXPECT_EQ (notesAtStart, (std::vector<Msg> { { 0, 0x80, key, 0 }, { 0, 0x90, key, 100 } }));

    for (int i = 0; i < 5; ++i)
        session.block (blockSize);

    p.pushUiMidi (0x80, key, 0);
    session.playAll ({ blockSize });

    NoteLedger ledger;
    ledger.add (session.midiOut);
    EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.front();

    const auto notes = saveTake (p, session).notes;
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_NEAR (notes[0].second, (double) movedAt / rate * ticksPerSecond, 1.0);
    EXPECT_NEAR (notes[1].first, (double) movedAt / rate * ticksPerSecond, 1.0);
}

//==============================================================================
struct ControllerCase
{
    const char* name;
    std::function<void (Processor&)> change;
    bool bypassed;
    std::set<Place> setBack;    // the places that must go back to 0
};

std::ostream& operator<< (std::ostream& os, const ControllerCase& c)
{
    return os << c.name;
}

class ProcessorVoiceControllers  : public ::testing::TestWithParam<ControllerCase> {};

// The envelope controller on the sustain pedal and the vowel pad on CC 66 and
// 67, on channel index 2, all above 0 while the voice sings. When the engine
// stops driving one of them there, it is set back to 0 at the first sample of
// the next block, on the channel it was sent on; nothing is sent where the
// engine never sent anything; and from then on a controller stands above 0
// only where the engine drives it.
TEST_P (ProcessorVoiceControllers, OneTheEngineStopsDrivingGoesBackToRest)
{
    const auto& c = GetParam();
    Processor p;
    p.prepareToPlay (rate, 256);
    setPlain (p, "channel", 3.0f);
    setPlain (p, "ccEnv", 64.0f);
    setPlain (p, "vowelOn", 1.0f);
    setPlain (p, "ccX", 66.0f);
    setPlain (p, "ccY", 67.0f);
    setPlain (p, "ccVowel", 0.0f);

    SyntheticVoice voice (rate);
    voice.levelDb (-16.0).silence (0.1).vowel (vowels::a).steady (hz (64.0), 1.0).silence (0.4);
    Session session (p, voice.render());
    ControllerLedger controllers;

    while (session.position < (int64_t) (0.6 * rate))
    {
        session.block (256);
        controllers.add (session.lastBlock);
    }

    const auto before = controllers.raised();
    ASSERT_EQ (before, (std::set<Place> { { 2, 64 }, { 2, 66 }, { 2, 67 } })) << describe (before);

    c.change (p);
    session.block (256, c.bypassed);
    controllers.add (session.lastBlock);

    std::set<Place> zeroed;

    for (const auto& e : session.lastBlock)
    {
        if (e.type() == 0xB0 && e.data2 == 0)
        {
            EXPECT_EQ (e.sample, session.position - 256);
            zeroed.insert ({ e.channel(), e.data1 });
        }
    }

    EXPECT_EQ (zeroed, c.setBack) << describe (zeroed);

    // The voice goes on: the engine drives its controllers where they are now.
    while (! session.finished())
    {
        session.block (256, c.bypassed);
        controllers.add (session.lastBlock);
        const auto driven = c.bypassed ? std::set<Place> {} : drivenControllers (p);
        ASSERT_TRUE (includes (driven, controllers.raised())) << describe (controllers.raised());
    }

    if (! c.bypassed && plainOf (p, "ccEnv") > 0.0f)
    {
        const Place envelope { (int) plainOf (p, "channel") - 1, (int) plainOf (p, "ccEnv") };
        EXPECT_EQ (controllers.values[envelope], 0) << "the envelope controller follows the voice into silence";
    }
}

INSTANTIATE_TEST_SUITE_P (Changes, ProcessorVoiceControllers, ::testing::Values (
    ControllerCase { "channel",      [] (Processor& p) { setPlain (p, "channel", 6.0f); },   false, { { 2, 64 }, { 2, 66 }, { 2, 67 } } },
    ControllerCase { "env_number",   [] (Processor& p) { setPlain (p, "ccEnv", 11.0f); },    false, { { 2, 64 } } },
    ControllerCase { "env_off",      [] (Processor& p) { setPlain (p, "ccEnv", 0.0f); },     false, { { 2, 64 } } },
    ControllerCase { "pad_x_number", [] (Processor& p) { setPlain (p, "ccX", 69.0f); },      false, { { 2, 66 } } },
    ControllerCase { "vowel_off",    [] (Processor& p) { setPlain (p, "vowelOn", 0.0f); },   false, { { 2, 66 }, { 2, 67 } } },
    ControllerCase { "bypass",       [] (Processor&) {},                                     true,  { { 2, 64 }, { 2, 66 }, { 2, 67 } } },
    ControllerCase { "pad_y_onto_the_envelope",
                     [] (Processor& p) { setPlain (p, "ccY", 64.0f); },                      false, { { 2, 67 } } }),
    [] (const auto& info) { return std::string (info.param.name); });

// The five vowel controllers moved two numbers up, onto the sustain pedal: the
// vowel A's weight, high on CC 62, goes back to 0 there; afterwards no place
// outside 64 to 68 stands above 0 and the new ones follow the voice.
TEST (ProcessorVoiceControllers, VowelControllersMovedOntoThePedalsLeaveNoneRaised)
{
    Processor p;
    p.prepareToPlay (rate, 256);
    setPlain (p, "ccEnv", 0.0f);
    setPlain (p, "vowelOn", 1.0f);
    setPlain (p, "ccX", 0.0f);
    setPlain (p, "ccY", 0.0f);
    setPlain (p, "ccVowel", 62.0f);

    SyntheticVoice voice (rate);
    voice.levelDb (-16.0).silence (0.1).vowel (vowels::a).steady (hz (64.0), 0.6).vowel (vowels::o).steady (hz (64.0), 0.6);
    Session session (p, voice.render());
    ControllerLedger controllers;

    while (session.position < (int64_t) (0.5 * rate))
    {
        session.block (256);
        controllers.add (session.lastBlock);
    }

    ASSERT_EQ (controllers.raised().count ({ 0, 62 }), 1u);
    setPlain (p, "ccVowel", 64.0f);

    while (! session.finished())
    {
        session.block (256);
        controllers.add (session.lastBlock);
        ASSERT_TRUE (includes (drivenControllers (p), controllers.raised())) << describe (controllers.raised());
    }

    EXPECT_EQ (controllers.values[Place (0, 62)], 0);
    EXPECT_FALSE (controllers.raised().empty());
}

//==============================================================================
struct RetriggerCase
{
    const char* name;
    bool mono;
};

std::ostream& operator<< (std::ostream& os, const RetriggerCase& c)
{
    return os << c.name;
}

class ProcessorVoiceRetrigger  : public ::testing::TestWithParam<RetriggerCase> {};

// A loud onset on the held note, with a take recording: the MIDI output and
// the take both end the held note right before its new note-on, at the same
// sample, and the saved take keeps two notes, the first ending where the
// second starts. The synth, poly or mono, starts the note again: one voice of
// it sounds afterwards, started at the retrigger with its louder velocity.
TEST_P (ProcessorVoiceRetrigger, EndsTheHeldNoteRightBeforeStartingItAgain)
{
    const auto& c = GetParam();
    const auto& bank = getSoundBank();
    int sound = 1;

    if (c.mono)
        while (! (bank[(size_t) sound].mono && bank[(size_t) sound].engine == engineAnalog))
            ++sound;

    Processor p;
    p.prepareToPlay (rate, 256);
    setPlain (p, "synth", (float) sound);
    setPlain (p, "synthVol", 0.0f);
    setPlain (p, "voice", 0.0f);
    p.setTakeRecording (true);

    SyntheticVoice voice (rate);
    voice.levelDb (-23.0).silence (0.1).steady (hz (64.0), 0.3).levelDb (-10.0).steady (hz (64.0), 0.3).silence (0.2);
    Session session (p, voice.render());
    int64_t retriggerBlock = -1;
    uint32_t firstStart = 0;

    while (! session.finished())
    {
        session.block (256);

        for (int i = 0; i < SynthEngine::numVoices; ++i)
            if (const auto& v = p.synth.getVoice (i); v.note == 64 && v.envState != 0 && firstStart == 0)
                firstStart = v.startOrder;

        if (retriggerBlock < 0 && session.noteOns().size() == 2)
        {
            retriggerBlock = session.position;
            int sounding = 0;

            for (int i = 0; i < SynthEngine::numVoices; ++i)
            {
                const auto& v = p.synth.getVoice (i);

                if (v.note == 64 && v.envState >= 1 && v.envState <= 3)
                {
                    ++sounding;
                    EXPECT_GT (v.startOrder, firstStart) << "the held voice was not started again";
                    EXPECT_FLOAT_EQ (v.velocity, (float) session.noteOns()[1].data2 / 127.0f);
                }
            }

            EXPECT_EQ (sounding, 1);
        }
    }

    ASSERT_GT (retriggerBlock, 0) << "no retrigger";

    std::vector<TimedEvent> notes;

    for (const auto& e : session.midiOut)
        if (e.isNoteOn() || e.isNoteOff())
            notes.push_back (e);

    ASSERT_EQ (notes.size(), 4u);
    EXPECT_TRUE (notes[0].isNoteOn() && notes[1].isNoteOff() && notes[2].isNoteOn() && notes[3].isNoteOff());
    EXPECT_EQ (notes[1].sample, notes[2].sample);
    EXPECT_GT (notes[2].data2, notes[0].data2);

    for (const auto& e : notes)
        EXPECT_EQ (e.data1, 64);

    const auto spans = saveTake (p, session).notes;
    ASSERT_EQ (spans.size(), 2u);
    EXPECT_NEAR (spans[0].second, spans[1].first, 1.0);
    EXPECT_NEAR (spans[1].first, (double) notes[2].sample / rate * ticksPerSecond, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Synths, ProcessorVoiceRetrigger, ::testing::Values (
    RetriggerCase { "poly", false },
    RetriggerCase { "mono", true }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Random voiced and unvoiced phrases with the settings changed at random block
// boundaries, even mid-note, random block sizes, bypassed blocks and new
// preparations: every note-on at the MIDI output has exactly one note-off on
// its own channel (a retrigger included), and at the end nothing is held,
// neither by the engine nor by the synth. The voice controllers are set to the
// pedal numbers and moved about: after every block a controller stands above 0
// only where the engine still drives it, and after a bypass nowhere.
TEST (ProcessorVoiceNoteSafety, RandomPhrasesWithParameterChangesLeaveNothingHeld)
{
    // Channel 10 is the drums' own: melody there, or resonance notes from
    // channel 9, share note numbers with a drum note still sounding after a
    // change out of Beatbox mode.
    constexpr int channels[] { 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15 };
    int retriggers = 0, releases = 0;

    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        std::mt19937 random (seed);
        auto uniform = [&] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); };
        auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

        // Mostly the pedals 64 to 69 and their neighbours, sometimes off.
        auto controller = [&] { return (float) (pick (0, 5) == 0 ? 0 : pick (62, 71)); };

        SyntheticVoice voice (rate, seed);
        voice.noiseDb (-75.0);

        for (int segment = 0; segment < 36; ++segment)
        {
            voice.levelDb (uniform (-36.0, -10.0)).vowel (pick (0, 1) ? vowels::a : vowels::i);
            const double f = hz (uniform (48.0, 78.0));

            switch (pick (0, 5))
            {
                case 0:  voice.silence (uniform (0.02, 0.3)); break;
                case 1:  voice.glide (f, f * uniform (0.7, 1.4), uniform (0.05, 0.4)); break;
                case 2:  voice.vibrato (f, uniform (20.0, 100.0), uniform (4.0, 7.0), uniform (0.1, 0.5)); break;
                case 3:  voice.hit ((Drum) pick (0, 2), uniform (0.07, 0.2)); break;
                default: voice.steady (f, uniform (0.05, 0.5)); break;
            }
        }

        Processor p;
        int prepared = 64 << pick (0, 3);
        p.prepareToPlay (rate, prepared);
        setPlain (p, "resOn", 1.0f);
        setPlain (p, "res0", 50.0f);
        setPlain (p, "ccEnv", 64.0f);
        setPlain (p, "vowelOn", 1.0f);
        setPlain (p, "ccX", 66.0f);
        setPlain (p, "ccY", 67.0f);
        setPlain (p, "ccVowel", 62.0f);

        Session session (p, voice.render());
        ControllerLedger controllers;
        std::set<Place> raisedBefore;
        int changes = 0;

        auto play = [&] (int size, bool bypassed)
        {
            session.block (size, bypassed);
            controllers.add (session.lastBlock);
            const auto raised = controllers.raised();
            const auto driven = bypassed ? std::set<Place> {} : drivenControllers (p);

            for (const auto& place : raisedBefore)
                releases += raised.count (place) == 0 && driven.count (place) == 0;

            EXPECT_TRUE (includes (driven, raised))
                << "at sample " << session.position << (bypassed ? " (bypassed)" : "") << " above 0:" << describe (raised)
                << "; driven:" << describe (driven);
            raisedBefore = raised;
        };

        while (! session.finished())
        {
            if (pick (0, 4) == 0)
            {
                ++changes;

                switch (pick (0, 9))
                {
                    case 0:  setPlain (p, "channel", (float) channels[(size_t) pick (0, 12)]); break;
                    case 1:  setPlain (p, "mode", pick (0, 3) == 0 ? 1.0f : 0.0f); break;
                    case 2:  setPlain (p, "chordOn", plainOf (p, "chordOn") > 0.5f ? 0.0f : 1.0f);
                             setPlain (p, "chord", (float) pick (0, 13)); break;
                    case 3:
                    {
                        const auto level = "res" + std::to_string (pick (0, 4));
                        setPlain (p, "resOn", plainOf (p, "resOn") > 0.5f ? 0.0f : 1.0f);
                        setPlain (p, level.c_str(), (float) uniform (0.0, 100.0));
                        break;
                    }
                    case 4:  setPlain (p, "octave", (float) pick (-3, 3)); break;
                    case 5:  prepared = 64 << pick (0, 3); p.prepareToPlay (pick (0, 1) == 0 ? 44100.0 : rate, prepared); break;
                    case 6:  setPlain (p, "ccEnv", controller()); break;
                    case 7:  setPlain (p, pick (0, 1) == 0 ? "ccX" : "ccY", controller()); break;
                    case 8:  if (pick (0, 1) == 0)
                                 setPlain (p, "vowelOn", plainOf (p, "vowelOn") > 0.5f ? 0.0f : 1.0f);
                             else
                                 setPlain (p, "ccVowel", controller());
                             break;
                    default: play (pick (16, 600), true); break;
                }
            }

            play (pick (1, 3) == 1 ? pick (prepared, 3 * prepared) : pick (16, prepared), false);
        }

        // Half the runs end on a bypassed block, half on silence long enough for
        // the tracker's own release and the drum note's end.
        if (seed % 2 == 0)
        {
            play (256, true);
        }
        else
        {
            for (int i = 0; i < 30; ++i)
                play (256, false);
        }

        NoteLedger ledger;
        ledger.add (session.midiOut);

        for (size_t i = 1; i < session.midiOut.size(); ++i)
        {
            const auto& off = session.midiOut[i - 1];
            const auto& on = session.midiOut[i];
            retriggers += off.isNoteOff() && on.isNoteOn() && off.sample == on.sample
                            && off.channel() == on.channel() && off.data1 == on.data1;
        }

        // The synth heard the same endings: after its longest release it is silent.
        for (int i = 0; i < 60; ++i)
            session.block (480);

        EXPECT_TRUE (synthIsSilent (p.synth));
        EXPECT_GT (changes, 10);
        EXPECT_FALSE (session.noteOns().empty());
        EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.size() << " problems, the first: " << ledger.problems.front();
        EXPECT_TRUE (ledger.sounding.empty()) << ledger.sounding.size() << " notes left sounding";
        EXPECT_TRUE (noNoteHeld (p.engine));
        EXPECT_EQ (p.engine.beatboxNote, -1);
    }

    // The runs did retrigger notes and did set controllers back.
    EXPECT_GT (retriggers, 0);
    EXPECT_GT (releases, 0);
}

class ProcessorVoiceHugeBlocks  : public ::testing::TestWithParam<int> {};

// Blocks as large as a host may prepare for, at 32 kHz, where no decimation puts
// an analysis frame every 128 samples: a voice leaping between two notes every
// 40 ms with five-note chords, five resonance notes and the vowel controllers
// on, then silence and a bypass. No block sends more than a VST3 host takes, no
// note starts twice, every note-off ends a sounding note and nothing is left held.
TEST_P (ProcessorVoiceHugeBlocks, LoseNoNoteOffAndLeaveNoNoteHeld)
{
    constexpr double lowRate = 32000.0;
    const int blockSize = GetParam();

    Processor p;
    setPlain (p, "chordOn", 1.0f);
    setPlain (p, "chord", 12.0f);       // five scale steps
    setPlain (p, "resOn", 1.0f);

    for (const char* id : { "res0", "res1", "res2", "res3", "res4" })
        setPlain (p, id, 60.0f);

    setPlain (p, "vowelOn", 1.0f);
    setPlain (p, "response", 1.0f);
    setPlain (p, "ghost", 10.0f);

    SyntheticVoice voice (lowRate);
    voice.levelDb (-16.0).silence (0.1).steady (hz (60.0), 0.2);

    for (int i = 0; i < 120; ++i)
        voice.vowel (i % 2 == 0 ? vowels::a : vowels::i).leap (hz (60.0), hz (67.0), 0.04);

    Session session (p, voice.render(), -1, blockSize);
    session.prepare (lowRate, blockSize);

    // Silence long enough for the tracker's own release, then the host's bypass.
    session.signal.resize (session.signal.size() + 65536);
    size_t busiest = 0;

    while (! session.finished())
    {
        session.block (blockSize);
        busiest = std::max (busiest, session.lastBlock.size());
    }

    session.block (256, true);

    NoteLedger ledger;
    ledger.add (session.midiOut);

    EXPECT_GT (busiest, (size_t) MidiEventQueue::capacity);
    EXPECT_LE (busiest, (size_t) Processor::maxMidiOutPerBlock);
    EXPECT_GT (session.noteOns().size(), 500u);
    EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.size() << " problems, the first: " << ledger.problems.front();
    EXPECT_TRUE (ledger.sounding.empty()) << ledger.sounding.size() << " notes left sounding";
    EXPECT_TRUE (noNoteHeld (p.engine));
}

INSTANTIATE_TEST_SUITE_P (Blocks, ProcessorVoiceHugeBlocks, ::testing::Values (65536, 131072));

//==============================================================================
struct SourceCase
{
    const char* name;
    float source, synthVol;
    bool heard;
};

std::ostream& operator<< (std::ostream& os, const SourceCase& c)
{
    return os << c.name;
}

class ProcessorVoiceSynth  : public ::testing::TestWithParam<SourceCase> {};

// With the voice echo at 0 the output is the instrument mix alone: the synth
// playing the sung notes when its source is chosen and its level above -60 dB,
// exact silence otherwise. Either way the synth plays the engine's notes.
TEST_P (ProcessorVoiceSynth, SungNotesAreHeardOnlyThroughTheChosenSource)
{
    const auto& c = GetParam();
    Processor p;
    p.prepareToPlay (rate, 256);
    setEMinor (p);
    setPlain (p, "voice", 0.0f);
    setPlain (p, "source", c.source);
    setPlain (p, "synthVol", c.synthVol);

    Session session (p, eMinorPhrase());
    std::set<int> synthNotes;

    while (! session.finished())
    {
        session.block (300);

        for (int i = 0; i < SynthEngine::numVoices; ++i)
            if (p.synth.getVoice (i).envState != 0)
                synthNotes.insert (p.synth.getVoice (i).note);
    }

    EXPECT_EQ (synthNotes, (std::set<int> { 72, 76, 83 }));

    // The first held note, E at 76, from 0.3 s to 0.55 s.
    const double level = rms (session.output, (size_t) (0.3 * rate), (size_t) (0.55 * rate));

    if (c.heard)
        EXPECT_GT (level, 0.02);
    else
        EXPECT_EQ (peak (session.output, 0, session.output.size()), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Sources, ProcessorVoiceSynth, ::testing::Values (
    SourceCase { "synth",              0.0f, -6.0f,  true },
    SourceCase { "both",               2.0f, -6.0f,  true },
    SourceCase { "synth_at_minus_60",  0.0f, -60.0f, false },
    SourceCase { "sampler",            1.0f, 0.0f,   false }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// While the TASTE TEST captures, the output is silent although the voice echo,
// the synth and the sampler are all up; the sung notes still go out as MIDI.
// Ending the capture brings the sound back.
TEST (ProcessorVoiceCapture, SilencesEverySoundWhileTheNotesStillGoOut)
{
    for (int mode : { 0, 1, 7 })       // room tone, vowel A, snare
    {
        SCOPED_TRACE ("capture mode " + std::to_string (mode));
        Processor p;
        p.prepareToPlay (rate, 256);
        setEMinor (p);
        setPlain (p, "voice", 100.0f);
        setPlain (p, "source", 2.0f);
        setPlain (p, "synthVol", 0.0f);
        setPlain (p, "smpVol", 0.0f);
        p.engine.setCaptureMode (mode);

        Session session (p, eMinorPhrase());
        session.playAll ({ 256 });

        EXPECT_EQ (peak (session.output, 0, session.output.size()), 0.0f);
        EXPECT_EQ (session.noteOns().size(), 3u);
        EXPECT_GT (p.engine.captureCount.load(), 0);

        p.engine.setCaptureMode (-1);
        Session again (p, eMinorPhrase());
        again.playAll ({ 256 });

        EXPECT_GT (rms (again.output, (size_t) (0.3 * rate), (size_t) (0.55 * rate)), 0.05);
        EXPECT_EQ (again.noteOns().size(), 3u);
    }
}

//==============================================================================
// The real engines at work, with chords, resonance notes, vowel controllers,
// the synth sounding, host notes and blocks both below and above the prepared
// size: after the first block, neither processBlock nor processBlockBypassed
// allocates.
TEST (ProcessorVoiceRealtime, ASungPhraseWithTheSynthAllocatesNothingAfterTheFirstBlock)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    Processor p;
    p.prepareToPlay (rate, 512);
    setEMinor (p);
    setPlain (p, "synthVol", 0.0f);
    setPlain (p, "chordOn", 1.0f);
    setPlain (p, "chord", 5.0f);
    setPlain (p, "resOn", 1.0f);
    setPlain (p, "vowelOn", 1.0f);

    SyntheticVoice voice (rate);
    voice.levelDb (-16.0).silence (0.1).steady (hz (60.0), 0.5).vowel (vowels::i).glide (hz (60.0), hz (67.0), 0.4)
         .silence (0.2).vibrato (hz (64.0), 60.0, 5.0, 0.6).silence (0.3);

    Session session (p, voice.render());
    session.block (512);
    session.countAllocations = true;
    const int sizes[] { 512, 100, 1500, 64 };

    int bypasses = 0;
    bool heldAtBypass = false;

    for (int i = 0; ! session.finished(); ++i)
    {
        // Two bypassed blocks in the middle of the first note end it and its chord.
        const bool bypassed = session.position > (int64_t) (0.4 * rate) && bypasses < 2;

        if (bypassed && bypasses++ == 0)
            heldAtBypass = ! noNoteHeld (p.engine);

        session.block (sizes[i % 4], bypassed, true);
    }

    EXPECT_EQ (session.allocations, 0);
    EXPECT_TRUE (heldAtBypass);
    EXPECT_GE (session.noteOns().size(), 3u);
    EXPECT_GT (peak (session.output, 0, session.output.size()), 0.05f);
}
