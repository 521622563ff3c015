#pragma once

#include "core/Processor.h"

#include <atomic>
#include <thread>
#include <vector>

namespace skerrow::test
{

/** Runs the Processor's blocks on a thread of its own, as a device would, with one
    of several signals prepared beforehand, looped on both input channels. The
    blocks run as fast as they can; tests count them to know how much audio has
    been heard. Pausing stops the blocks, as a stopped device or host does.
*/
class AudioThreadFeeder
{
public:
    AudioThreadFeeder (Processor& p, std::vector<std::vector<float>> inputs, double rate = 48000.0, int block = 128)
        : processor (p), signals (std::move (inputs)), sampleRate (rate), blockSize (block)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThreadFeeder()
    {
        running = false;
        thread.join();
    }

    /** Plays signal index from its start at the next block. */
    void play (int index)       { selected = index; }

    void pause (bool shouldPause)
    {
        paused = shouldPause;

        // Once this returns, no block is running or will start.
        while (shouldPause && inBlock.load())
            std::this_thread::yield();
    }

    /** Blocks run so far. */
    int64_t blocks() const noexcept     { return blockCount.load(); }

    /** Waits until the given seconds of audio have been processed after now, or the
        wall-clock limit has passed; false on the limit.
    */
    bool hear (double seconds, int limitMs = 20000) const
    {
        const auto target = blocks() + (int64_t) std::ceil (seconds * sampleRate / blockSize);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (limitMs);

        while (blocks() < target)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int playing = -1;
        size_t pos = 0;

        while (running)
        {
            inBlock = true;

            if (paused.load())
            {
                inBlock = false;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
                continue;
            }

            const int wanted = selected.load();

            if (wanted != playing)
            {
                playing = wanted;
                pos = 0;
            }

            const auto& signal = signals[(size_t) juce::jlimit (0, (int) signals.size() - 1, playing)];

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, signal[(pos + (size_t) i) % signal.size()]);

            pos = (pos + (size_t) blockSize) % signal.size();
            processor.processBlock (buffer, midi);
            midi.clear();
            ++blockCount;
            inBlock = false;

            // Leaves the other threads of a busy machine some room.
            if (blockCount.load() % 64 == 0)
                std::this_thread::yield();
        }
    }

    Processor& processor;
    const std::vector<std::vector<float>> signals;
    const double sampleRate;
    const int blockSize;
    std::atomic<int> selected { 0 };
    std::atomic<bool> paused { false }, running { true }, inBlock { false };
    std::atomic<int64_t> blockCount { 0 };
    std::thread thread;
};

} // namespace skerrow::test
