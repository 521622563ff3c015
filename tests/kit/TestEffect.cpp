/*
 * Implements a small gain effect on the processor base that records what it is handed and lets a
 * test inject NaN or run code in mid-block. makeProduct describes the product behind it, with
 * presets that hit the edge cases the tests check. Span sizes add up over successive blocks, while
 * the channel count and first right sample describe the latest span. toneBlock makes the sine
 * input.
 */
#include "TestEffect.h"

#include "core/Parameters.h"
#include "platform/PlatformFolders.h"

#include <cmath>

namespace morvel::test
{

namespace
{
    // Group and decimals are neighbouring ints, so swapping them would still compile.
    ParamSpec spec (const char* id, const char* name, const char* unit, float lo, float hi, float def,
                    int group, int decimals, juce::StringArray choices = {})
    {
        ParamSpec s;
        s.id = id;
        s.name = name;
        s.unit = unit;
        s.minValue = lo;
        s.maxValue = hi;
        s.defaultValue = def;
        s.group = group;
        s.decimals = decimals;
        s.choices = std::move (choices);
        return s;
    }

    ProductInfo makeProduct (int screenKind)
    {
        ProductInfo info;
        info.title = "GLINTBOX";
        info.slug = "fizzwick";
        info.tag = "test fx";
        info.tagline = "A gain stage with a bell, for the shell's tests";
        info.colours = { juce::Colour (0xFF8A4DFFu), juce::Colour (0xFF35C8FFu), juce::Colour (0xFFFF2D95u),
                         juce::Colour (0xFFFFD400u), juce::Colour (0xFFFFF6D8u), juce::Colour (0xFF20163Au) };
        info.screenKind = screenKind;
        info.groupNames = { "Tone", "Output" };
        // The order is fixed: constants such as specGain and specFreq index this list.
        info.params = {
            spec ("target", "Target", "dB", -40.0f, 0.0f, -18.0f, 0, 1),
            spec ("window", "Window", "dB", 0.0f, 12.0f, 3.0f, 0, 1),
            spec ("gain", "Gain", "dB", -24.0f, 24.0f, 0.0f, 1, 1),
            spec ("freq", "Freq", "Hz", 20.0f, 20000.0f, 1000.0f, 0, 1),
            spec ("ratio", "Ratio", ":1", 1.0f, 20.0f, 4.0f, 0, 1),
            spec ("mix", "Mix", "%", 0.0f, 100.0f, 100.0f, 1, 0),
            spec ("amount", "Amount", "", 0.0f, 1.0f, 0.5f, 0, 2),
            spec ("mode", "Mode", "", 0.0f, 2.0f, 0.0f, 0, 0, { "Soft", "Hard", "Fold" }),
            spec ("on1", "Layer", "dB", 0.0f, 1.0f, 1.0f, 1, 0, { "Off", "On" }),
        };
        // Programs without entries load plain defaults. The program tests depend on the repeated
        // gain, the unknown id and the out-of-range values here.
        info.presets[1] = { { "gain", 6.0f }, { "mode", 2.0f } };
        info.presets[2] = { { "gain", 3.0f }, { "gain", -9.0f }, { "nope", 1.0f } };
        info.presets[3] = { { "freq", 99999.0f }, { "ratio", -5.0f } };
        // The product's own program names and desktop setting, as a product hands them in.
        info.presetNames = skerrow::presetNames();
        // Hands over the function, not its result, so the setting can be asked for later.
        info.animationEnabled = skerrow::platform::isClientAreaAnimationEnabled;
        info.moduleNames = { "Drive", "Tone" };
        info.bandCount = 2;
        info.monoInputAllowed = true;
        info.colourWheel = true;
        return info;
    }
}

const ProductInfo& testProduct()
{
    return testProductWithScreen (curveScreen);
}

const ProductInfo& testProductWithScreen (int screenKind)
{
    // Built at the first call and kept until exit, so the references stay valid. Slot and kind
    // differ at the end: slot 5 holds kind 7, and arguments of 5 and above land there. Negative
    // ones get slot 0.
    static const std::array<ProductInfo, 6> products { makeProduct (0), makeProduct (1), makeProduct (2),
                                                       makeProduct (3), makeProduct (4), makeProduct (7) };
    return products[(size_t) juce::jlimit (0, 5, screenKind)];
}

TestEffect::TestEffect (const ProductInfo& product, bool stereoIn, bool stereoOut)
    : MorvelProcessor (product, BusesProperties()
                                    .withInput ("Input", stereoIn ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono(), true)
                                    .withOutput ("Output", stereoOut ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono(), true))
{
}

void TestEffect::prepareAsHost (double sampleRate, int blockSize)
{
    // Stored first, so getSampleRate and getBlockSize already answer correctly inside
    // prepareToPlay.
    setRateAndBufferSizeDetails (sampleRate, blockSize);
    prepareToPlay (sampleRate, blockSize);
}

void TestEffect::prepareDsp (double sampleRate, int maxChunk)
{
    preparedRate = sampleRate;
    preparedChunk = maxChunk;
}

void TestEffect::processChunk (double* left, double* right, int numChannels, int numSamples)
{
    // Recording stops when the array is full, but processing goes on. The count isn't reset here
    // or in prepareDsp.
    if (numSpans < (int) spans.size())
        spans[(size_t) numSpans++] = numSamples;

    lastChannels = numChannels;
    // Taken before the gain, so it shows the input as it arrived. With one channel, `right` is
    // left untouched throughout.
    firstRightSample = numChannels > 1 ? right[0] : 0.0;

    const auto gain = std::pow (10.0, rawValueOf (specGain) / 20.0);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= gain;

        if (numChannels > 1)
            right[i] *= gain;
    }

    // Follows the gain loop, so the span hands back the NaN in its first left sample.
    if (makeNaN && numSamples > 0)
        left[0] = std::numeric_limits<double>::quiet_NaN();

    moduleMeters[0] = (float) rawValueOf (specGain);

    // Comes last, when the span's samples are final but processBlock hasn't returned.
    if (duringChunk)
        duringChunk();
}

double TestEffect::responseDbAt (double frequency)
{
    // A bell over octaves: full gain at freq, and exp (-1) of it an octave away, so 6 dB falls to
    // about 2.2 dB.
    const auto octaves = std::log2 (frequency / rawValueOf (specFreq));
    return rawValueOf (specGain) * std::exp (-octaves * octaves);
}

std::vector<double> TestEffect::markerFrequencies()
{
    return { (double) rawValueOf (specFreq) };
}

std::vector<ParamValue> TestEffect::settingsForTrack (const TrackAnalysis& analysis)
{
    // Kept for the test to inspect; the analysis has no influence on the settings returned.
    lastAnalysis = analysis;
    ++analyses;
    return scanSettings;
}

// The phase follows startSample + i, so blocks with successive starts join without a step. A start
// of 0 makes the first sample 0, and the channels are identical.
juce::AudioBuffer<float> toneBlock (int numChannels, int numSamples, float amplitude, double frequency,
                                    double sampleRate, int startSample)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                  * (startSample + i) / sampleRate));

    return buffer;
}

} // namespace morvel::test
