#include <benchmark/benchmark.h>

#include "core/KeyDetector.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr double budgetMicroseconds = 1.0e6 * blockSize / sampleRate;     // 2667 us

/** Six-partial tones on A3, C4 and E4 at once, or white noise (the most peaks). */
std::vector<float> makeInput (bool noise)
{
    std::vector<float> out ((size_t) sampleRate * 4);
    juce::Random random (99);

    for (size_t i = 0; i < out.size(); ++i)
    {
        if (noise)
        {
            out[i] = 0.5f * (random.nextFloat() - 0.5f);
            continue;
        }

        const double t = (double) i / sampleRate;
        double x = 0.0;

        for (double f0 : { 220.0, 261.63, 329.63 })
            for (int h = 1; h <= 6; ++h)
                x += std::sin (2.0 * 3.14159265358979323846 * h * f0 * t) / h;

        out[i] = (float) (0.1 * x);
    }

    return out;
}

/** A detector prepared at the benchmark's rate and listening from a clean start. */
std::unique_ptr<skerrow::KeyDetector> makeListeningDetector()
{
    auto detector = std::make_unique<skerrow::KeyDetector>();
    detector->prepare (sampleRate);
    detector->setListening (0.1, 80.0, 2100.0);
    detector->requestReset();
    return detector;
}

/** The callback that completes a hop and so runs the 8192-point frame: at 48 kHz
    the detector decimates by 4, so 128 samples bring 32 decimated samples and a
    frame falls on every 64th block once 4096 are in.
*/
void BM_KeyDetectorFrameCallback (benchmark::State& state)
{
    const auto input = makeInput (state.range (0) != 0);
    auto detector = makeListeningDetector();

    const int blocksPerFrame = skerrow::KeyDetector::hopSize / (blockSize / detector->getDecimationFactor());
    const int numBlocks = (int) input.size() / blockSize;
    int block = 0;
    std::vector<double> times;
    times.reserve (1 << 16);

    auto runBlock = [&]
    {
        detector->feed (input.data() + (size_t) (block % numBlocks) * blockSize, blockSize);
        ++block;
    };

    // Up to the first frame.
    while (block < 2 * blocksPerFrame - 1)
        runBlock();

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        runBlock();
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        times.push_back (seconds * 1.0e6);

        // The plain callbacks up to the next frame, untimed.
        for (int i = 1; i < blocksPerFrame; ++i)
            runBlock();
    }

    // The 99th percentile is the figure to hold against the budget; the maximum
    // of a few thousand callbacks on a shared, non-realtime machine also holds
    // the scheduler's preemptions.
    std::sort (times.begin(), times.end());

    if (! times.empty())
    {
        state.counters["p99_us"] = times[(size_t) (0.99 * (double) (times.size() - 1))];
        state.counters["max_us"] = times.back();
    }

    state.counters["budget_us"] = budgetMicroseconds;
    state.SetLabel (state.range (0) != 0 ? "white noise" : "three harmonic tones");
}

BENCHMARK (BM_KeyDetectorFrameCallback)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMicrosecond);

/** The ordinary callbacks between frames: filters and decimation only. */
void BM_KeyDetectorPlainCallback (benchmark::State& state)
{
    const auto input = makeInput (false);
    auto detector = makeListeningDetector();

    const int blocksPerFrame = skerrow::KeyDetector::hopSize / (blockSize / detector->getDecimationFactor());
    const int numBlocks = (int) input.size() / blockSize;
    int block = 0;

    auto runBlock = [&]
    {
        detector->feed (input.data() + (size_t) (block % numBlocks) * blockSize, blockSize);
        ++block;
    };

    while (block < 2 * blocksPerFrame)      // past the first frame
        runBlock();

    double total = 0.0;

    for (auto _ : state)
    {
        // The 63 blocks after a frame; the frame's own block runs untimed.
        const auto start = std::chrono::steady_clock::now();

        for (int i = 1; i < blocksPerFrame; ++i)
            runBlock();

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        total += seconds;
        runBlock();
    }

    // Each iteration is the 63 plain callbacks of one hop.
    state.counters["per_callback_us"] = 1.0e6 * total / ((double) state.iterations() * (blocksPerFrame - 1));
    state.counters["budget_us"] = budgetMicroseconds;
}

BENCHMARK (BM_KeyDetectorPlainCallback)->UseManualTime()->Unit (benchmark::kMicrosecond);

} // namespace
