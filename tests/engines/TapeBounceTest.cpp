/*
 * Compares the offline bounce of a deck's recording with live playback and with the tape model run
 * by hand. RecordedStation does the groundwork by driving a whole station: a test writes a deck's
 * command, and the next processed block acts on it. The tests then call bounceRecording() in
 * different deck states, expecting a full take from an idle deck and zero samples otherwise.
 */
#include <gtest/gtest.h>

#include "engines/StationAudio.h"
#include "support/BufferCompare.h"

using namespace skerrow;
using skerrow::test::identical;

namespace
{

constexpr double rate = 44100.0;
constexpr int recorded = 3000;

struct RecordedStation
{
    explicit RecordedStation (int deckIndex) : index (deckIndex)
    {
        station.prepare (rate);
        // The fixed seed gives each rig the same noise, within -0.4 to 0.4.
        juce::Random random (5);
        input.setSize (2, recorded);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < recorded; ++i)
                input.setSample (c, i, 0.4f * (random.nextFloat() * 2.0f - 1.0f));

        deck().command = TapeDeck::rec;
        run (input);
        // Writing the command changes nothing until a block is processed, so a short silent block
        // follows to bring the deck to idle. Without it the stop would still be waiting and a
        // bounce would come back empty.
        deck().command = TapeDeck::stop;
        run (silence (64));
    }

    TapeDeck& deck()    { return station.decks[(size_t) index]; }

    static juce::AudioBuffer<float> silence (int n)
    {
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        return b;
    }

    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& in)
    {
        // process() works in place, so it gets a copy and the caller's buffer, such as input,
        // stays intact for later comparison.
        juce::AudioBuffer<float> b (in);
        station.process (b, b.getNumSamples());
        return b;
    }

    /** One whole playback into silence, as the mix hears it. */
    juce::AudioBuffer<float> play()
    {
        deck().command = TapeDeck::play;
        return run (silence (recorded));
    }

    int index;
    StationAudio station;
    juce::AudioBuffer<float> input;
};

} // namespace

TEST (TapeBounce, SoundsLikeTheDecksPlaybackAndRestartsFromTheSeed)
{
    for (int index : { 1, 2 })
    {
        SCOPED_TRACE (index);
        RecordedStation rig (index);
        // The take holds exactly the 3000 samples fed in; the 64 samples of the stop block are not
        // added.
        ASSERT_EQ (rig.deck().length.load(), recorded);

        const auto bounce = rig.deck().bounceRecording();
        ASSERT_EQ (bounce.getNumChannels(), 2);
        ASSERT_EQ (bounce.getNumSamples(), recorded);

        // The deck's preset through a fresh model at the deck's rate.
        juce::AudioBuffer<float> expected (rig.input);
        TapeColour tape;
        tape.prepare (rate);
        const auto& p = TapeDeck::presets[index];
        tape.process (expected.getArrayOfWritePointers(), 2, recorded, p.noise, p.saturation, p.wow, p.cutoff);
        EXPECT_TRUE (identical (bounce, expected));

        // The first playback's model has not drawn a random value yet, so it matches;
        // later playbacks continue the deck's generator while a bounce starts afresh.
        const auto firstPlay = rig.play();
        EXPECT_TRUE (identical (firstPlay, bounce));
        EXPECT_TRUE (identical (rig.deck().bounceRecording(), bounce));
        // A second playback has to differ, which shows that the preset's random part is audible
        // and that the matches around it mean something.
        EXPECT_FALSE (identical (rig.play(), firstPlay));
        EXPECT_TRUE (identical (rig.deck().bounceRecording(), bounce));
    }
}

TEST (TapeBounce, DeckZeroGivesTheCleanRecording)
{
    RecordedStation rig (0);
    EXPECT_TRUE (identical (rig.deck().bounceRecording(), rig.input));
}

TEST (TapeBounce, ADeckThatIsNotIdleOrEmptyGivesNoSamples)
{
    StationAudio empty;
    empty.prepare (rate);
    EXPECT_EQ (empty.decks[1].bounceRecording().getNumSamples(), 0);

    RecordedStation recording (1);
    recording.deck().command = TapeDeck::rec;
    recording.run (RecordedStation::silence (256));
    // Confirms that the block took the command, so the empty bounce below comes from the recording
    // state and not from a waiting command.
    ASSERT_EQ (recording.deck().state.load(), TapeDeck::stateRecording);
    EXPECT_EQ (recording.deck().bounceRecording().getNumSamples(), 0);

    // A command the audio thread has not taken yet: its next block may start writing.
    for (const auto waiting : { TapeDeck::rec, TapeDeck::play, TapeDeck::stop })
    {
        RecordedStation pending (0);
        // The same rig bounces in full just before the command is written, so the waiting command
        // alone accounts for the zero. Even stop counts, though the deck is already idle.
        ASSERT_EQ (pending.deck().bounceRecording().getNumSamples(), recorded);
        pending.deck().command = waiting;
        EXPECT_EQ (pending.deck().bounceRecording().getNumSamples(), 0) << (int) waiting;
    }

    RecordedStation playing (2);
    playing.deck().command = TapeDeck::play;
    playing.run (RecordedStation::silence (256));
    ASSERT_EQ (playing.deck().state.load(), TapeDeck::statePlaying);
    EXPECT_EQ (playing.deck().bounceRecording().getNumSamples(), 0);
    EXPECT_EQ (playing.deck().bounceRecording().getNumChannels(), 2);
}
