/*
 * Drives a StationAudio block by block and checks its tape decks, its touch plate effect and its
 * preview player. Deck tests store a command, process a block, which takes the command at its
 * start, and then read back state, length and audio. Plate tests feed one mono signal to both
 * sides and look for echoes, gate depth and fades in the output, with effect state carried from
 * run to run. Preview tests load a sound and let the station add it to silent chunks. Output is
 * compared exactly where a path must leave samples untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engines/StationAudio.h"

namespace skerrow
{
namespace
{

constexpr double rate = 48000.0;

/** A deterministic stereo signal: different noise on each channel. */
juce::AudioBuffer<float> noiseBlock (int n, juce::Random& random, float level = 0.3f)
{
    juce::AudioBuffer<float> b (2, n);

    // Channel 0 takes its n values before channel 1 draws any. The generator is passed by
    // reference, so successive blocks continue one sequence and differ from each other.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, level * (random.nextFloat() * 2.0f - 1.0f));

    return b;
}

// Prepares the station on construction, so a test can give a command at once and the first block
// already acts on it.
struct DeckRig
{
    DeckRig() { station.prepare (rate); }

    /** Runs one block of the given input through the station and returns it. */
    juce::AudioBuffer<float> block (const juce::AudioBuffer<float>& input)
    {
        // Processing works in place, so a copy is taken and the caller's input stays available for
        // comparison.
        juce::AudioBuffer<float> b (input);
        station.process (b, b.getNumSamples());
        return b;
    }

    // With silence going in, whatever comes out was added by the station.
    juce::AudioBuffer<float> silentBlock (int n)
    {
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        return block (b);
    }

    TapeDeck& deck (int i) { return station.decks[(size_t) i]; }

    StationAudio station;
};

//==============================================================================
TEST (TapeDeck, RecordStopPlayTable)
{
    // Each case: commands given before numbered blocks of 480 samples, and what the deck shows after all blocks.
    struct Step { int block, command; };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int blocks;
        int expectedState;
        int expectedLength;
    };

    // A command acts from the start of its block. STOP before block 100 leaves 100 x 480 = 48000
    // samples, and a second REC at block 5 of 8 leaves 3 x 480 = 1440. Those 1440 samples last
    // three blocks when played, so PLAY at block 3 is over before block 7.
    const Case cases[] {
        { "REC then STOP a second later", { { 0, TapeDeck::rec }, { 100, TapeDeck::stop } }, 110, TapeDeck::stateIdle, 48000 },
        { "REC keeps recording",          { { 0, TapeDeck::rec } }, 10, TapeDeck::stateRecording, 4800 },
        { "REC again starts over",        { { 0, TapeDeck::rec }, { 5, TapeDeck::rec } }, 8, TapeDeck::stateRecording, 1440 },
        { "PLAY on an empty deck ends",   { { 0, TapeDeck::play } }, 1, TapeDeck::stateIdle, 0 },
        { "PLAY runs to the end",         { { 0, TapeDeck::rec }, { 3, TapeDeck::play } }, 7, TapeDeck::stateIdle, 1440 },
        { "PLAY is stopped",              { { 0, TapeDeck::rec }, { 3, TapeDeck::play }, { 4, TapeDeck::stop } }, 5, TapeDeck::stateIdle, 1440 },
        { "STOP while idle does nothing", { { 0, TapeDeck::stop } }, 3, TapeDeck::stateIdle, 0 },
        { "unknown command is dropped",   { { 0, 7 } }, 2, TapeDeck::stateIdle, 0 },
    };

    for (const auto& c : cases)
    {
        // A new rig per case keeps one case's take and state out of the next.
        DeckRig rig;
        juce::Random random (5);

        for (int b = 0; b < c.blocks; ++b)
        {
            for (const auto& s : c.steps)
                if (s.block == b)
                    rig.deck (0).command = s.command;

            rig.block (noiseBlock (480, random));
            // The slot must be empty after each block, even for the unknown command 7. Otherwise a
            // REC would restart the take block after block.
            EXPECT_EQ (rig.deck (0).command.load(), TapeDeck::none) << c.name << ": a command acts once";
        }

        EXPECT_EQ (rig.deck (0).state.load(), c.expectedState) << c.name;
        EXPECT_EQ (rig.deck (0).length.load(), c.expectedLength) << c.name;
    }
}

TEST (TapeDeck, PlaybackAddsTheRecordingOnceAndDeckZeroIsClean)
{
    DeckRig rig;
    juce::Random random (11);

    std::vector<juce::AudioBuffer<float>> recorded;
    rig.deck (0).command = TapeDeck::rec;

    for (int b = 0; b < 4; ++b)
    {
        recorded.push_back (noiseBlock (300, random));
        const auto out = rig.block (recorded.back());

        // Recording leaves the signal as it is.
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (out.getReadPointer (c), recorded.back().getReadPointer (c), 300 * sizeof (float)), 0);
    }

    // The block that carries STOP is not recorded, so the take stays at 4 x 300 = 1200 samples.
    rig.deck (0).command = TapeDeck::stop;
    rig.silentBlock (300);
    ASSERT_EQ (rig.deck (0).length.load(), 1200);

    // Blocks of 512 against a take of 1200: the end falls inside the third block.
    rig.deck (0).command = TapeDeck::play;
    // Four blocks give 2048 samples. The take ends 176 samples into the third, so the rest of that
    // block and the whole fourth must be silent.
    std::vector<float> heard[2];

    for (int b = 0; b < 4; ++b)
    {
        const auto out = rig.silentBlock (512);

        for (int c = 0; c < 2; ++c)
            heard[c].insert (heard[c].end(), out.getReadPointer (c), out.getReadPointer (c) + 512);
    }

    EXPECT_EQ (rig.deck (0).state.load(), TapeDeck::stateIdle);
    EXPECT_EQ (rig.deck (0).shownPosition.load(), 1200);

    for (int c = 0; c < 2; ++c)
    {
        // Maps a playback index back to its recorded block: index 700 is sample 100 of block 2.
        // Exact equality holds because deck 0 adds its take to silence without colouring it.
        for (int i = 0; i < 1200; ++i)
            ASSERT_EQ (heard[c][(size_t) i], recorded[(size_t) i / 300].getSample (c, i % 300)) << c << " " << i;

        for (size_t i = 1200; i < heard[c].size(); ++i)
            ASSERT_EQ (heard[c][i], 0.0f) << "played only once";
    }
}

TEST (TapeDeck, RecordingStopsByItselfAtTwentySeconds)
{
    DeckRig rig;
    const int capacity = rig.deck (1).getCapacity();
    ASSERT_EQ (capacity, 20 * 48000);

    rig.deck (1).command = TapeDeck::rec;
    juce::AudioBuffer<float> b (2, 4800);
    b.clear();

    // The take is full after 200 of these blocks. The other 50 must neither extend it nor start it
    // again.
    for (int i = 0; i < 250; ++i)   // 25 s
        rig.station.process (b, 4800);

    EXPECT_EQ (rig.deck (1).state.load(), TapeDeck::stateIdle);
    EXPECT_EQ (rig.deck (1).length.load(), capacity);
}

TEST (TapeDeck, ARecordingDeckCapturesAnotherDecksPlayback)
{
    DeckRig rig;
    juce::Random random (3);

    // Deck 2 plays and deck 0 records: deck 0 hears deck 2 only because playing decks run first.
    const auto take = noiseBlock (960, random);
    rig.deck (2).command = TapeDeck::rec;
    rig.block (take);
    rig.deck (2).command = TapeDeck::stop;
    // This short block exists to let the deck take the STOP before PLAY overwrites the single
    // command slot.
    rig.silentBlock (16);

    rig.deck (2).command = TapeDeck::play;
    rig.silentBlock (0);   // an empty block takes no command
    ASSERT_EQ (rig.deck (2).command.load(), TapeDeck::play);

    const auto live = noiseBlock (480, random);
    // Uses up half of the 960-sample take, so deck 2 still has 480 samples to play while deck 0
    // records the next block.
    const auto first = rig.block (live);         // deck 2 starts playing here
    rig.deck (0).command = TapeDeck::rec;
    const auto second = rig.block (live);

    ASSERT_EQ (rig.deck (0).length.load(), 480);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (rig.deck (0).recording.getSample (c, i), second.getSample (c, i)) << "what was heard is what was recorded";

    // And what was heard carries the taped playback.
    double difference = 0.0;

    // Guards the comparison above, which would also hold if deck 2 were silent and both sides were
    // just the live input.
    for (int i = 0; i < 480; ++i)
        difference += std::abs (second.getSample (0, i) - live.getSample (0, i));

    EXPECT_GT (difference, 1.0);
}

TEST (TapeDeck, TapedDecksColourThePlaybackAtTheRealRate)
{
    for (int index : { 1, 2 })
    {
        StationAudio station;
        station.prepare (44100.0);
        auto& deck = station.decks[(size_t) index];
        EXPECT_EQ (deck.tape.getSampleRate(), 44100.0);
        EXPECT_EQ (deck.tape.getRingSize(), 2048);   // 40 ms at 44.1 kHz: 1764 samples

        juce::AudioBuffer<float> tone (2, 4410);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));

        // PLAY follows REC without a STOP between them, so PLAY itself has to end the recording
        // and start from its beginning.
        deck.command = TapeDeck::rec;
        // Recording is fed a copy, so `tone` stays the untouched reference for the comparison
        // below.
        juce::AudioBuffer<float> copy (tone);
        station.process (copy, copy.getNumSamples());
        deck.command = TapeDeck::play;

        juce::AudioBuffer<float> out (2, 4410);
        out.clear();
        station.process (out, out.getNumSamples());

        // Both sums are needed. A silent output would give a difference of about 1400 by itself,
        // since the tone's mean magnitude is near 0.32, so the energy check rules silence out.
        double diff = 0.0, energy = 0.0;

        for (int i = 0; i < 4410; ++i)
        {
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
            diff += std::abs (out.getSample (0, i) - tone.getSample (0, i));
            energy += std::abs (out.getSample (0, i));
        }

        EXPECT_GT (diff, 10.0) << "deck " << index << " plays through its tape";
        EXPECT_GT (energy, 100.0) << "deck " << index << " is heard";
    }
}

TEST (TapeDeck, BeforePrepareRecordStopsAtOnce)
{
    // Built without prepare on purpose. REC must fall back to idle within the same block and leave
    // an empty take.
    StationAudio station;
    station.decks[0].command = TapeDeck::rec;
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    station.process (b, 64);
    EXPECT_EQ (station.decks[0].state.load(), TapeDeck::stateIdle);
    EXPECT_EQ (station.decks[0].length.load(), 0);
}

TEST (TapeDeck, ARecordingSurvivesAPrepareAtTheSameRate)
{
    DeckRig rig;
    juce::Random random (8);
    rig.deck (0).command = TapeDeck::rec;
    rig.block (noiseBlock (100, random));
    rig.deck (0).command = TapeDeck::stop;
    rig.silentBlock (10);

    // Preparing again at the same rate must keep the take. Changing the rate drops it, as the
    // length of 0 below shows.
    rig.station.prepare (rate);
    EXPECT_EQ (rig.deck (0).length.load(), 100);
    rig.station.prepare (44100.0);
    EXPECT_EQ (rig.deck (0).length.load(), 0);
}

//==============================================================================
struct PlateRig
{
    // Static and feedback start at zero, so a test switches on just what it measures. `active` is
    // left alone, and tests that want the effect heard set it to 1.
    PlateRig()
    {
        fx.prepare (rate);
        params.staticAmount = 0.0f;
        params.cutoff = 18000.0f;
        params.rate = 3.0f;
        params.feedback = 0.0f;
    }

    // Takes the signal by value and returns the processed left side; the right is processed but
    // not returned. The effect keeps its fade and echo between calls, so a first run can serve as
    // a warm-up.
    std::vector<float> run (std::vector<float> x)
    {
        std::vector<float> right (x);
        for (size_t pos = 0; pos < x.size(); pos += 256)
        {
            // The last block may be short: 5000 samples make 19 blocks of 256 and one of 136.
            const int n = (int) std::min<size_t> (256, x.size() - pos);
            fx.process (x.data() + pos, right.data() + pos, n, params);
        }
        return x;
    }

    TouchPlateFx fx;
    TouchPlateParams params;
};

// Searches [from, to) by magnitude and returns the earliest index on a tie. `from` must be a valid
// index, as it is read as the first candidate.
size_t peakIndex (const std::vector<float>& y, size_t from, size_t to)
{
    size_t best = from;

    for (size_t i = from; i < to; ++i)
        if (std::abs (y[i]) > std::abs (y[best]))
            best = i;

    return best;
}

TEST (TouchPlate, NeverHeldPassesTheSignalBitExact)
{
    // Static and feedback are turned up while the plate stays untouched, so a leak from either
    // would break the exact match.
    PlateRig rig;
    rig.params.staticAmount = 1.0f;
    rig.params.feedback = 0.8f;
    juce::Random random (1);
    std::vector<float> x (5000);

    for (auto& v : x)
        v = random.nextFloat() - 0.5f;

    EXPECT_EQ (rig.run (x), x);
}

TEST (TouchPlate, EchoesHalfAPulsePeriodLater)
{
    PlateRig rig;
    rig.params.active = 1.0f;
    rig.run (std::vector<float> (2000, 0.0f));   // fully faded in
    ASSERT_EQ (rig.fx.getFade(), 1.0f);

    std::vector<float> x (30000, 0.0f);
    // The click at 100 passes straight through as well, which is why the peak search starts at
    // 1000.
    x[100] = 1.0f;
    const auto y = rig.run (x);

    // Rate 3: half of 1/3 s is 8000 samples.
    EXPECT_NEAR ((double) peakIndex (y, 1000, 30000), 100.0 + 8000.0, 2.0);
}

TEST (TouchPlate, TheGateDipsToOneFifthWhenFadedIn)
{
    PlateRig rig;
    rig.params.active = 1.0f;
    rig.run (std::vector<float> (2000, 0.0f));

    // A steady 1 with its echo makes 1.4, which the tremolo gate scales by 0.2 .. 1.
    const auto y = rig.run (std::vector<float> (48000, 1.0f));
    // The first 16000 samples are skipped: the echo needs 8000 to arrive. The remaining 32000
    // cover two full gate periods, so both extremes are seen.
    const auto [low, high] = std::minmax_element (y.begin() + 16000, y.end());
    EXPECT_NEAR (*high, 1.4f, 0.01f);
    EXPECT_NEAR (*low / *high, 0.2f, 0.005f);
}

TEST (TouchPlate, FeedbackIsHeldTo084WhateverIsStored)
{
    // Finite values above the limit are cut to 0.84, while infinity falls back to a feedback of
    // 0.3 instead.
    for (float stored : { 0.84f, 5.0f, 1.0e9f, std::numeric_limits<float>::infinity() })
    {
        PlateRig rig;
        rig.params.active = 1.0f;
        rig.params.feedback = stored;
        rig.run (std::vector<float> (2000, 0.0f));

        std::vector<float> x (40000, 0.0f);
        x[100] = 1.0f;
        const auto y = rig.run (x);

        // Echoes two apart meet the tremolo at the same phase: their ratio is feedback squared.
        const auto first = std::abs (y[peakIndex (y, 8000, 8200)]);
        // The click returns at 8100, 16100 and 24100. The first and third are 16000 samples apart,
        // one whole pulse period at rate 3.
        const auto third = std::abs (y[peakIndex (y, 24000, 24200)]);
        // Two more passes through the loop multiply the echo by the feedback twice, giving 0.7056
        // for 0.84 and 0.09 for 0.3.
        const float expected = std::isfinite (stored) ? 0.84f * 0.84f : 0.3f * 0.3f;
        EXPECT_NEAR (third / first, expected, 0.01f) << stored;
    }
}

TEST (TouchPlate, FadesInAndOutIn15msThenPassesUnchanged)
{
    PlateRig rig;
    rig.params.active = 1.0f;
    // 15 ms is 720 samples at 48 kHz, so 360 of them bring the fade halfway.
    rig.run (std::vector<float> (360, 0.0f));
    EXPECT_NEAR (rig.fx.getFade(), 0.5f, 0.01f);
    rig.run (std::vector<float> (360, 0.0f));
    EXPECT_NEAR (rig.fx.getFade(), 1.0f, 0.01f);

    juce::Random random (2);
    std::vector<float> x (48000);
    for (auto& v : x)
        v = random.nextFloat() - 0.5f;

    rig.run (x);
    rig.params.active = 0.0f;
    // Slightly more than the 720 samples of a full fade, so the fade must land exactly on 0. Any
    // remainder would break the bit-exact pass below.
    rig.run (std::vector<float> (740, 0.0f));
    EXPECT_EQ (rig.fx.getFade(), 0.0f);

    // The echo ring still holds the noise; a faded-out plate must not let it through.
    EXPECT_EQ (rig.run (x), x);
}

//==============================================================================
TEST (PreviewPlayer, PlaysALoadedSoundAcrossChunksOnce)
{
    StationAudio station;
    station.prepare (rate);
    auto& preview = station.preview;

    juce::AudioBuffer<float> sound (1, 1000);   // mono: heard on both channels
    for (int i = 0; i < 1000; ++i)
        sound.setSample (0, i, (float) i / 1000.0f);

    // Loading also starts playback, so the second call meets a busy player and must be refused
    // without disturbing the first sound.
    ASSERT_TRUE (preview.load (sound));
    EXPECT_FALSE (preview.load (sound)) << "busy while playing";

    std::vector<float> heard[2];

    for (int chunk = 0; chunk < 5; ++chunk)
    {
        juce::AudioBuffer<float> b (2, 256);
        b.clear();
        station.process (b, 256);

        for (int c = 0; c < 2; ++c)
            heard[c].insert (heard[c].end(), b.getReadPointer (c), b.getReadPointer (c) + 256);

        // 1000 samples fill three chunks of 256 and 232 samples of the fourth, so the player is
        // idle again after chunk 3.
        EXPECT_EQ (preview.state.load(), chunk < 3 ? PreviewPlayer::playing : PreviewPlayer::idle) << chunk;
    }

    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < heard[c].size(); ++i)
            ASSERT_EQ (heard[c][i], i < 1000 ? (float) i / 1000.0f : 0.0f) << c << " " << i;
}

TEST (PreviewPlayer, AStopRequestSilencesTheNextChunk)
{
    StationAudio station;
    station.prepare (rate);
    auto& preview = station.preview;

    juce::AudioBuffer<float> sound (2, 4000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (sound.getWritePointer (c), 0.25f, 4000);

    EXPECT_FALSE (preview.requestStop()) << "nothing plays yet";
    ASSERT_TRUE (preview.load (sound));

    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    station.process (b, 256);
    EXPECT_EQ (b.getSample (0, 255), 0.25f);

    ASSERT_TRUE (preview.requestStop());
    EXPECT_FALSE (preview.requestStop()) << "one request is enough";

    b.clear();
    station.process (b, 256);
    // The whole chunk after the request is silent, with no tail, and the player is then free to
    // load again.
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (preview.state.load(), PreviewPlayer::idle);
    EXPECT_TRUE (preview.load (sound));
}

TEST (PreviewPlayer, HoldsTenSecondsAtEveryRate)
{
    StationAudio station;
    auto& preview = station.preview;

    // The rates go up and down on one station, so the capacity must follow each prepare rather
    // than keep the largest size seen.
    for (const double deviceRate : { 44100.0, 192000.0, 48000.0, 384000.0 })
    {
        station.prepare (deviceRate);
        const int tenSeconds = (int) (10.0 * deviceRate);
        ASSERT_EQ (preview.getCapacity(), tenSeconds) << deviceRate;

        // A 12 s sound plays its first 10 s, to the last sample.
        juce::AudioBuffer<float> sound (2, tenSeconds + tenSeconds / 5);
        juce::FloatVectorOperations::fill (sound.getWritePointer (0), 0.25f, sound.getNumSamples());
        juce::FloatVectorOperations::fill (sound.getWritePointer (1), -0.25f, sound.getNumSamples());
        ASSERT_TRUE (preview.load (sound));
        EXPECT_EQ (preview.length, tenSeconds);

        // The state goes to idle before the position changes and to playing last, so the fields
        // are set while nothing plays. Jumping to 100 samples before the end saves rendering ten
        // seconds.
        preview.state = PreviewPlayer::idle;
        preview.position = tenSeconds - 100;
        preview.state = PreviewPlayer::playing;

        juce::AudioBuffer<float> b (2, 256);
        b.clear();
        station.process (b, 256);
        // With 100 samples left, index 99 holds the last one and index 100 must already be silent.
        EXPECT_EQ (b.getSample (0, 99), 0.25f) << deviceRate;
        EXPECT_EQ (b.getSample (1, 99), -0.25f) << deviceRate;
        EXPECT_EQ (b.getSample (0, 100), 0.0f) << deviceRate;
        EXPECT_EQ (preview.state.load(), PreviewPlayer::idle);
    }
}

TEST (PreviewPlayer, LengthIsHeldToTheBuffer)
{
    StationAudio station;
    station.prepare (8000.0);
    auto& preview = station.preview;
    ASSERT_EQ (preview.getCapacity(), 80000);

    // A sound longer than 10 s is cut.
    juce::AudioBuffer<float> longSound (2, 100000);
    longSound.clear();
    ASSERT_TRUE (preview.load (longSound));
    EXPECT_EQ (preview.length, 80000);

    // A length beyond the buffer (written wrongly on the message thread) never reads past it.
    preview.state = PreviewPlayer::idle;
    // The length now claims far more than the 80000 samples held, and playback starts 10 samples
    // before the real end. It must stop at the capacity, not at the stored length.
    preview.length = 1 << 30;
    preview.position = 79990;
    preview.state = PreviewPlayer::playing;

    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    station.process (b, 256);
    EXPECT_EQ (preview.position, 80000);
    EXPECT_EQ (preview.state.load(), PreviewPlayer::idle);
}

} // namespace
} // namespace skerrow
