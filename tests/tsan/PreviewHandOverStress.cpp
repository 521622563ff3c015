#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engines/StationAudio.h"

namespace skerrow
{
namespace
{

// A host may prepare the plug-in on its own thread while the STATION page hands
// a sound to the preview player: the copy must never land in freed memory.
TEST (PreviewHandOver, PreparesWhileThePageLoadsSounds)
{
    PreviewPlayer player;
    player.prepare (48000.0);

    juce::AudioBuffer<float> sound (2, 200000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (sound.getWritePointer (c), 0.5f, sound.getNumSamples());

    std::atomic<bool> running { true };

    std::thread host ([&]
    {
        const double rates[] { 44100.0, 96000.0, 8000.0, 192000.0 };

        for (int i = 0; running.load(); ++i)
            player.prepare (rates[i % 4]);
    });

    int loads = 0;

    for (int i = 0; i < 2000; ++i)
        if (player.load (sound))
            ++loads;

    running = false;
    host.join();

    EXPECT_GT (loads, 0);
    EXPECT_LE (player.length, sound.getNumSamples());
}

} // namespace
} // namespace skerrow
