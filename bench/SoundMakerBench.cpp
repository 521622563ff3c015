#include <benchmark/benchmark.h>

#include "engines/SoundMaker.h"
#include "engines/StationAudio.h"

namespace
{

// The longest sound the page can make, per kind, with drive and tape on: the
// render runs inside a button click on the message thread.
void BM_MakeSoundEightSeconds (benchmark::State& state)
{
    skerrow::SoundMakerParams p;
    p.kind = (int32_t) state.range (0);
    p.pitch = 220.0;
    p.length = 8.0;
    p.bright = 0.6f;
    p.drive = 0.3f;
    p.tape = 0.5f;

    for (auto _ : state)
    {
        auto sound = skerrow::makeSound (p, 48000.0);
        benchmark::DoNotOptimize (sound.getReadPointer (0));
    }

    state.SetLabel (skerrow::soundMakerKindName (p.kind).toStdString());
}

BENCHMARK (BM_MakeSoundEightSeconds)->DenseRange (0, skerrow::numSoundMakerKinds - 1)->Unit (benchmark::kMillisecond);

// A full 20 s take of the taped deck bounced for TO SAMPLER or SAVE WAV.
void BM_BounceFullTake (benchmark::State& state)
{
    skerrow::StationAudio station;
    station.prepare (48000.0);
    auto& deck = station.decks[2];
    juce::Random random (4);
    juce::AudioBuffer<float> block (2, 512);

    deck.command = skerrow::TapeDeck::rec;

    while (deck.command.load() != skerrow::TapeDeck::none || deck.state.load() == skerrow::TapeDeck::stateRecording)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                block.setSample (c, i, 0.3f * (random.nextFloat() - 0.5f));

        station.process (block, 512);
    }

    for (auto _ : state)
    {
        auto bounce = deck.bounceRecording();
        benchmark::DoNotOptimize (bounce.getReadPointer (0));
    }
}

BENCHMARK (BM_BounceFullTake)->Unit (benchmark::kMillisecond);

} // namespace
