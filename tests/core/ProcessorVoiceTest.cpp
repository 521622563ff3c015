#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/EngineRun.h"
#include "support/ProcessorHarness.h"
#include "support/SyntheticVoice.h"

#include <cmath>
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
    std::vector<float> output;
    bool countAllocations = false;
    long allocations = 0;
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

bool noNoteHeld (const VoiceEngine& engine)
{
    for (auto& word : engine.heldNotes)
        if (word.load() != 0)
            return false;

    return true;
}

bool synthIsSilent (const SynthEngine& synth)
{
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        if (synth.getVoice (i).envState != 0)
            return false;

    return true;
}

/** Which (channel, note) pairs sound at the MIDI output; flags note-offs for notes that don't. */
struct NoteLedger
{
    std::set<std::pair<int, int>> sounding;
    std::vector<std::string> problems;

    void add (const TimedEvent& e)
    {
        const auto key = std::make_pair (e.channel(), e.data1);

        if (e.isNoteOn())
            sounding.insert (key);
        else if (e.isNoteOff() && sounding.erase (key) == 0)
            problems.push_back ("note-off for " + std::to_string (e.data1) + " on channel index "
                                + std::to_string (e.channel()) + " that was not sounding, at sample " + std::to_string (e.sample));
    }

    void add (const std::vector<TimedEvent>& events)
    {
        for (const auto& e : events)
            add (e);
    }
};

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
    ChunkCase { "one_sample_and_huge", 128, { 1, 5000, 129, 127 } }),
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
// Random voiced and unvoiced phrases with the settings changed at random block
// boundaries, even mid-note, random block sizes, bypassed blocks and new
// preparations: every note-on at the MIDI output is ended on its own channel,
// no note-off finds its note silent, and at the end nothing is held, neither
// by the engine nor by the synth.
TEST (ProcessorVoiceNoteSafety, RandomPhrasesWithParameterChangesLeaveNothingHeld)
{
    // Channel 10 is the drums' own: melody there, or resonance notes from
    // channel 9, share note numbers with a drum note still sounding after a
    // change out of Beatbox mode.
    constexpr int channels[] { 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15 };

    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        std::mt19937 random (seed);
        auto uniform = [&] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); };
        auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

        SyntheticVoice voice (rate, seed);
        voice.noiseDb (-75.0);

        for (int segment = 0; segment < 36; ++segment)
        {
            voice.levelDb (uniform (-36.0, -10.0));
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

        Session session (p, voice.render());
        int changes = 0;

        while (! session.finished())
        {
            if (pick (0, 5) == 0)
            {
                ++changes;

                switch (pick (0, 6))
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
                    default: session.block (pick (16, 600), true); break;
                }
            }

            session.block (pick (1, 3) == 1 ? pick (prepared, 3 * prepared) : pick (16, prepared));
        }

        // Half the runs end on a bypassed block, half on silence long enough for
        // the tracker's own release and the drum note's end.
        if (seed % 2 == 0)
        {
            session.block (256, true);
        }
        else
        {
            for (int i = 0; i < 30; ++i)
                session.block (256);
        }

        NoteLedger ledger;
        ledger.add (session.midiOut);

        // The synth heard the same endings: after its longest release it is silent.
        for (int i = 0; i < 60; ++i)
            session.block (480);

        EXPECT_TRUE (synthIsSilent (p.synth));
        EXPECT_GT (changes, 10);
        EXPECT_FALSE (session.noteOns().empty());
        EXPECT_TRUE (ledger.problems.empty()) << ledger.problems.front();
        EXPECT_TRUE (ledger.sounding.empty()) << ledger.sounding.size() << " notes left sounding";
        EXPECT_TRUE (noNoteHeld (p.engine));
        EXPECT_EQ (p.engine.beatboxNote, -1);
    }
}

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
