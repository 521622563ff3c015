/*
 * Builds a small two-parameter product and runs its processor from two threads at once. One thread
 * pushes tones through processBlock without pause, while the test's own thread makes the calls of
 * a user and a host for about 1.5 seconds. Both work on the same StressShell, and two atomics tie
 * the loops together: running ends the audio loop and blocks counts its passes. The audio thread
 * is joined before the final checks read the results.
 */
#include <gtest/gtest.h>

#include "kit/BoardScreens.h"
#include "kit/MorvelProcessor.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

const morvel::ProductInfo& stressProduct()
{
    // Built once on first use and kept until exit, so the returned reference, and the pointer to
    // its colours given to the displays, stay valid for the whole test.
    static const morvel::ProductInfo info = []
    {
        morvel::ProductInfo p;
        p.title = "STRESS";
        p.moduleNames = { "One", "Two" };
        p.bandCount = 2;

        morvel::ParamSpec gain;
        gain.id = "gain";
        gain.name = "Gain";
        gain.unit = "dB";
        gain.minValue = -24.0f;
        gain.maxValue = 24.0f;

        morvel::ParamSpec mode;
        mode.id = "mode";
        mode.name = "Mode";
        mode.maxValue = 2.0f;
        mode.choices = { "A", "B", "C" };

        // This order fixes the indices used below: rawValueOf (0) is the gain and rawValueOf (1)
        // the mode.
        p.params = { gain, mode };
        p.presets[1] = { { "gain", 6.0f } };
        return p;
    }();

    return info;
}

class StressShell : public morvel::MorvelProcessor
{
public:
    StressShell()
        : MorvelProcessor (stressProduct(), BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {}

    void prepareDsp (double, int) override {}

    void processChunk (double* left, double* right, int numChannels, int numSamples) override
    {
        // Decibels become a linear factor: 6 dB gives 10^0.3, about 2, and 0 dB gives 1. It is
        // read once per chunk, so a whole chunk shares one gain.
        const auto g = std::pow (10.0, rawValueOf (0) / 20.0);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= g;

            if (numChannels > 1)
                right[i] *= g;
        }

        moduleMeters[0] = (float) g;
        moduleMeters[1] = rawValueOf (1);
    }

    bool hasResponseCurve() override                    { return true; }
    double responseDbAt (double) override               { return rawValueOf (0); }
    std::vector<double> markerFrequencies() override    { return { 500.0 }; }

    std::vector<morvel::ParamValue> settingsForTrack (const morvel::TrackAnalysis& a) override
    {
        // A level of -10 asks for -8 dB of gain; a level of -50 would ask for 32 and is held at
        // 24, the top of the gain's range.
        return { { "gain", (float) juce::jlimit (-24.0, 24.0, -18.0 - a.level) }, { "mode", 1.0f } };
    }
};

// The audio thread plays blocks while the message thread presses TWINDLE, polls the
// scan, changes programs and state, and refreshes and paints the screens.
TEST (KitShellStress, AudioThreadAgainstTheMessageThread)
{
    StressShell shell;
    shell.setRateAndBufferSizeDetails (4000.0, 256);
    shell.prepareToPlay (4000.0, 256);   // a short capture: 24000 samples

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> floats (2, 256);
        juce::AudioBuffer<double> doubles (2, 256);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running.load())
        {
            for (int i = 0; i < 256; ++i, phase += 0.3)
            {
                floats.setSample (0, i, (float) (0.3 * std::sin (phase)));
                floats.setSample (1, i, (float) (0.2 * std::sin (phase * 1.01)));
                doubles.setSample (0, i, 0.3 * std::sin (phase));
                doubles.setSample (1, i, 0.2 * std::cos (phase));
            }

            // Every third block takes the double overload, so both sample formats run against the
            // message thread.
            if (blocks.load() % 3 == 0)
                shell.processBlock (doubles, midi);
            else
                shell.processBlock (floats, midi);

            ++blocks;
        }
    });

    morvel::CurveDisplay curve (shell, &stressProduct().colours);
    morvel::ScopeDisplay scope (shell, &stressProduct().colours);
    // With the timers stopped, the displays refresh and paint only where the loop below calls
    // them, on this thread.
    curve.stopTimer();
    scope.stopTimer();
    curve.setSize (400, 200);
    scope.setSize (400, 200);
    juce::Image image (juce::Image::ARGB, 400, 200, true);

    int scans = 0;
    const auto end = juce::Time::getMillisecondCounter() + 1500;

    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        if (step % 7 == 0)
        {
            shell.toggleTwindleListening();

            if (step % 14 == 0)
                shell.toggleTwindleListening();   // stop and restart at once
        }

        shell.timerCallback();

        if (shell.captureState.load() == 2)
        {
            ++scans;
            shell.toggleTwindleListening();
        }

        // Multiples of 5 taken modulo 7 run 0, 5, 3, 1, 6, 4, 2, so programs 0 to 6 each come up
        // within 35 steps.
        if (step % 5 == 0)
            shell.setCurrentProgram (step % 7);

        if (step % 11 == 0)
        {
            juce::MemoryBlock state;
            shell.getStateInformation (state);
            shell.setStateInformation (state.getData(), (int) state.getSize());
        }

        curve.update();
        juce::Graphics g (image);
        curve.paintEntireComponent (g, false);
        scope.paintEntireComponent (g, false);

        juce::ignoreUnused (shell.inputPeak[0].load(), shell.outputPeak[1].load(), shell.capturePos.load());
        juce::Thread::sleep (1);
    }

    // Stop and join come before the checks: a failed ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the whole program.
    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GE (scans, 0);

    for (int i = 0; i < morvel::MorvelProcessor::scopeSize; i += 97)
        ASSERT_TRUE (std::isfinite (shell.scopeL[i].load()));
}

} // namespace
