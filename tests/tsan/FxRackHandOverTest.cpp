#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <thread>

#include "engines/FxRack.h"

namespace skerrow
{
namespace
{

juce::File writeImpulse (const juce::File& file, int length)
{
    juce::AudioBuffer<float> ir (2, length);
    ir.clear();
    ir.setSample (0, 0, 1.0f);
    ir.setSample (1, 0, 1.0f);
    ir.setSample (0, length - 1, 0.25f);
    ir.setSample (1, length - 1, 0.25f);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                          48000.0, 2, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (ir, 0, length);
    return file;
}

// The audio thread runs every module while the message thread reorders the chain
// and loads impulse responses; the rack settles on the last response loaded.
TEST (FxRackHandOver, ReordersAndImpulseLoadsWhileAudioRuns)
{
    juce::TemporaryFile shortFile (".wav"), longFile (".wav");
    const juce::File files[] { writeImpulse (shortFile.getFile(), 300), writeImpulse (longFile.getFile(), 2000) };

    FxRack rack;
    rack.prepare (48000.0, 64);

    FxSettings settings;

    for (auto& on : settings.fxOn)
        on = true;

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::Random random (3);

        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));

            rack.process (buffer, 64, settings);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    juce::Random random (11);

    for (int i = 0; i < 40; ++i)
    {
        FxRack::Order order { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

        for (int j = numFxKinds - 1; j > 0; --j)
            std::swap (order[(size_t) j], order[(size_t) random.nextInt (j + 1)]);

        rack.setOrder (order);
        EXPECT_EQ (rack.getOrder(), order);
        EXPECT_TRUE (rack.loadImpulseResponse (files[i % 2]));

        // Let the audio thread run a few blocks, however slow this build makes it.
        const int seen = blocks.load();

        for (int wait = 0; wait < 2000 && blocks.load() < seen + 3; ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    running = false;
    audio.join();

    // With the audio thread gone, blocks here install what the loader has built:
    // the last file, the long one.
    juce::AudioBuffer<float> buffer (2, 64);

    for (int i = 0; i < 500 && rack.getImpulseResponseSize() != 2000; ++i)
    {
        buffer.clear();
        rack.process (buffer, 64, settings);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    EXPECT_GE (blocks.load(), 120);
    EXPECT_EQ (rack.getImpulseResponseSize(), 2000);
    EXPECT_EQ (rack.getImpulseResponseFile(), files[1]);
}

// Loads back to back while the audio thread takes requests as fast as it can: each
// round ends on the response loaded last, and no request slot is written while the
// audio thread reads it.
TEST (FxRackHandOver, BackToBackLoadsEndOnTheLastOne)
{
    juce::TemporaryFile files[3] { juce::TemporaryFile (".wav"), juce::TemporaryFile (".wav"), juce::TemporaryFile (".wav") };
    const int lengths[3] { 300, 700, 1100 };

    for (int i = 0; i < 3; ++i)
        writeImpulse (files[i].getFile(), lengths[i]);

    FxRack rack;
    rack.prepare (48000.0, 64);

    FxSettings settings;
    settings.fxOn[(int) FxKind::convolution] = true;
    juce::AudioBuffer<float> buffer (2, 64);
    int settled = 0;

    for (int round = 0; round < 30; ++round)
    {
        const int last = round % 3;
        std::atomic<bool> running { true };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> block (2, 64);

            while (running.load())
            {
                block.clear();
                rack.process (block, 64, settings);
            }
        });

        // The sixth load names the round's file.
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE (rack.loadImpulseResponse (files[(last + 1 + i) % 3].getFile()));

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        running = false;
        audio.join();

        // With the audio thread gone, blocks here install what the loader has built.
        for (int i = 0; i < 500 && rack.getImpulseResponseSize() != lengths[last]; ++i)
        {
            buffer.clear();
            rack.process (buffer, 64, settings);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        settled += rack.getImpulseResponseSize() == lengths[last] ? 1 : 0;
    }

    EXPECT_EQ (settled, 30);
}

} // namespace
} // namespace skerrow
