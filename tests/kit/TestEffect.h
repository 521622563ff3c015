#pragma once

#include "kit/MorvelProcessor.h"

#include <array>
#include <functional>

namespace morvel::test
{

/** Spec indices of the test product's parameters. */
enum TestSpec
{
    specTarget,     // "target", dB, knob (the rider's target)
    specWindow,     // "window", dB, knob (the rider's window)
    specGain,       // "gain" named "Gain", dB: a fader
    specFreq,       // "freq", Hz
    specRatio,      // "ratio", ":1"
    specMix,        // "mix", "%", no decimals
    specAmount,     // "amount", no unit, 2 decimals
    specMode,       // "mode", three choices
    specOn1,        // "on1", two choices: the rack's first module switch
    numTestSpecs
};

/** A small effect product built on the shell, only for the tests: a gain stage with
    a bell response, one parameter of every kind the shell knows, and hooks that record
    what the shell hands them.
*/
const ProductInfo& testProduct();

/** The test product with another screen kind (0..4, or 7 for none). */
const ProductInfo& testProductWithScreen (int screenKind);

class TestEffect : public MorvelProcessor
{
public:
    explicit TestEffect (const ProductInfo& product = testProduct(), bool stereoIn = true, bool stereoOut = true);

    /** Prepares as a host does: the rate and block size first, then prepareToPlay. */
    void prepareAsHost (double sampleRate, int blockSize);

    void prepareDsp (double sampleRate, int maxChunk) override;
    void processChunk (double* left, double* right, int numChannels, int numSamples) override;
    bool hasResponseCurve() override                        { return true; }
    double responseDbAt (double frequency) override;
    std::vector<double> markerFrequencies() override;
    std::vector<ParamValue> settingsForTrack (const TrackAnalysis&) override;

    // What the hooks saw.
    double preparedRate = 0.0;
    int preparedChunk = 0;
    std::array<int, 64> spans {};
    int numSpans = 0;
    int lastChannels = 0;
    double firstRightSample = 0.0;
    TrackAnalysis lastAnalysis;
    int analyses = 0;

    // What the hooks do.
    bool makeNaN = false;
    std::vector<ParamValue> scanSettings;              // returned by settingsForTrack
    std::function<void()> duringChunk;                 // runs inside processChunk (audio thread)
};

/** A stereo float buffer of a sine tone. */
juce::AudioBuffer<float> toneBlock (int numChannels, int numSamples, float amplitude, double frequency = 1000.0,
                                    double sampleRate = 48000.0, int startSample = 0);

} // namespace morvel::test
