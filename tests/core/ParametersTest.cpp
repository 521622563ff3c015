#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

using namespace skerrow;
using namespace skerrow::test;

namespace
{

enum class Kind { f, c, i, b };

struct ParameterRow
{
    const char* id;
    Kind kind;
    float start, end, skew, defaultValue;
    int choices;                // choice count, 0 for other kinds
    const char* defaultText;    // nullptr: not checked
};

// The whole layout, in order.
const ParameterRow layoutTable[] {
    { "mode",      Kind::c, 0, 1, 1, 0, 2, "Melody" },
    { "bend",      Kind::c, 0, 2, 1, 1, 3, "Snap" },
    { "snap",      Kind::f, 5, 100, 1, 30, 0, "30 cents" },
    { "stick",     Kind::f, 0, 50, 1, 20, 0, "20 cents" },
    { "glide",     Kind::f, 1, 300, 0.5f, 30, 0, "30 ms" },
    { "range",     Kind::c, 0, 6, 1, 1, 7, "2" },
    { "gate",      Kind::f, -75, -20, 1, -48, 0, "-48 dB" },
    { "sens",      Kind::f, 0, 100, 1, 50, 0, "50 %" },
    { "ghost",     Kind::f, 10, 150, 1, 35, 0, "35 ms" },
    { "a4",        Kind::f, 415, 466, 1, 432, 0, "432.0 Hz" },
    { "root",      Kind::c, 0, 11, 1, 0, 12, "C" },
    { "scale",     Kind::c, 0, 19, 1, 0, 20, "Major" },
    { "octave",    Kind::i, -3, 3, 1, 0, 0, nullptr },
    { "chordOn",   Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "chord",     Kind::c, 0, 13, 1, 4, 14, "Diatonic Triad" },
    { "voicing",   Kind::c, 0, 5, 1, 0, 6, "Close" },
    { "cust1",     Kind::i, -12, 24, 1, 4, 0, nullptr },
    { "cust2",     Kind::i, -12, 24, 1, 7, 0, nullptr },
    { "cust3",     Kind::i, -12, 24, 1, 11, 0, nullptr },
    { "resOn",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "res0",      Kind::f, 0, 100, 1, 0, 0, "0 %" },
    { "res1",      Kind::f, 0, 100, 1, 0, 0, nullptr },
    { "res2",      Kind::f, 0, 100, 1, 60, 0, "60 %" },
    { "res3",      Kind::f, 0, 100, 1, 30, 0, nullptr },
    { "res4",      Kind::f, 0, 100, 1, 40, 0, nullptr },
    { "vowelOn",   Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "ccX",       Kind::i, 0, 119, 1, 74, 0, nullptr },
    { "ccY",       Kind::i, 0, 119, 1, 71, 0, nullptr },
    { "ccEnv",     Kind::i, 0, 119, 1, 11, 0, nullptr },
    { "ccVowel",   Kind::i, 0, 115, 1, 20, 0, nullptr },
    { "channel",   Kind::i, 1, 15, 1, 1, 0, nullptr },
    { "synth",     Kind::c, 0, 99, 1, 1, 100, "Tovel Lead" },
    { "synthVol",  Kind::f, -60, 6, 1, -6, 0, "-6.0 dB" },
    { "voice",     Kind::f, 0, 100, 1, 0, 0, "0 %" },
    { "response",  Kind::c, 0, 1, 1, 0, 2, "Steady" },
    { "hp",        Kind::f, 20, 300, 0.5f, 80, 0, "80 Hz" },
    { "input",     Kind::c, 0, 2, 1, 0, 3, "Auto" },
    { "mic",       Kind::c, 0, 3, 1, 0, 4, "Generic" },
    { "takeQuant", Kind::c, 0, 3, 1, 0, 4, "Off" },
    { "port",      Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "source",    Kind::c, 0, 2, 1, 0, 3, "Tovel Synth" },
    { "smpAtk",    Kind::f, 0.5f, 5000, 0.3f, 5, 0, "5 ms" },
    { "smpDec",    Kind::f, 1, 5000, 0.3f, 300, 0, "300 ms" },
    { "smpSus",    Kind::f, 0, 100, 1, 80, 0, "80 %" },
    { "smpRel",    Kind::f, 1, 8000, 0.3f, 300, 0, nullptr },
    { "smpCut",    Kind::f, 30, 20000, 0.25f, 18000, 0, "18000 Hz" },
    { "smpRes",    Kind::f, 0.5f, 10, 1, 0.7f, 0, "0.70" },
    { "lfoShape",  Kind::c, 0, 3, 1, 0, 4, "Sine" },
    { "lfoRate",   Kind::f, 0.05f, 20, 0.4f, 4, 0, "4.00 Hz" },
    { "lfoDepth",  Kind::f, 0, 100, 1, 0, 0, nullptr },
    { "lfoTarget", Kind::c, 0, 3, 1, 0, 4, "Filter" },
    { "smpVol",    Kind::f, -60, 6, 1, -6, 0, "-6.0 dB" },
    { "fxOn0",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn1",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn2",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn3",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn4",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn5",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn6",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn7",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn8",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxOn9",     Kind::b, 0, 1, 1, 0, 0, nullptr },
    { "fxGain",    Kind::f, -24, 24, 1, 0, 0, "0.0 dB" },
    { "eqLow",     Kind::f, -12, 12, 1, 0, 0, nullptr },
    { "eqMid",     Kind::f, -12, 12, 1, 0, 0, nullptr },
    { "eqHigh",    Kind::f, -12, 12, 1, 0, 0, nullptr },
    { "compThr",   Kind::f, -48, 0, 1, -18, 0, "-18.0 dB" },
    { "compRatio", Kind::f, 1, 20, 0.5f, 3, 0, "3.0:1" },
    { "drive",     Kind::f, 0, 36, 1, 6, 0, "6.0 dB" },
    { "driveMix",  Kind::f, 0, 100, 1, 50, 0, nullptr },
    { "choRate",   Kind::f, 0.05f, 5, 0.5f, 0.8f, 0, "0.80 Hz" },
    { "choDepth",  Kind::f, 0, 100, 1, 40, 0, nullptr },
    { "choMix",    Kind::f, 0, 100, 1, 40, 0, nullptr },
    { "phRate",    Kind::f, 0.05f, 5, 0.5f, 0.4f, 0, "0.40 Hz" },
    { "phDepth",   Kind::f, 0, 100, 1, 60, 0, nullptr },
    { "phMix",     Kind::f, 0, 100, 1, 50, 0, nullptr },
    { "dlyTime",   Kind::f, 10, 2000, 0.5f, 330, 0, "330 ms" },
    { "dlyFb",     Kind::f, 0, 95, 1, 35, 0, "35 %" },
    { "dlyMix",    Kind::f, 0, 100, 1, 25, 0, nullptr },
    { "rvbSize",   Kind::f, 0, 100, 1, 60, 0, nullptr },
    { "rvbDamp",   Kind::f, 0, 100, 1, 40, 0, nullptr },
    { "rvbMix",    Kind::f, 0, 100, 1, 25, 0, nullptr },
    { "convMix",   Kind::f, 0, 100, 1, 30, 0, nullptr },
    { "tapeNoise", Kind::f, 0, 100, 1, 15, 0, nullptr },
    { "tapeSat",   Kind::f, 0, 100, 1, 35, 0, nullptr },
    { "tapeWow",   Kind::f, 0, 100, 1, 30, 0, nullptr },
    { "tapeLofi",  Kind::f, 1000, 20000, 0.4f, 9000, 0, "9000 Hz" },
};

Kind kindOf (juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)   return Kind::f;
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr)  return Kind::c;
    if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr)     return Kind::i;
    return Kind::b;
}

} // namespace

TEST (Parameters, LayoutMatchesTheTableInOrder)
{
    Processor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), (int) std::size (layoutTable));

    for (int index = 0; index < params.size(); ++index)
    {
        const auto& row = layoutTable[index];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (row.id);

        EXPECT_EQ (param->getParameterID(), row.id);
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_TRUE (kindOf (param) == row.kind);

        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.skew, row.skew);

        if (row.kind == Kind::f)
        {
            EXPECT_EQ (range.interval, 0.0f);
        }

        // Skewed ranges round-trip the default with a relative error only.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), row.defaultValue,
                     1.0e-5f * juce::jmax (1.0f, std::abs (row.defaultValue)));

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
        {
            EXPECT_EQ (choice->choices.size(), row.choices);
        }

        if (row.defaultText != nullptr)
        {
            EXPECT_EQ (param->getText (param->getDefaultValue(), 1024), juce::String (row.defaultText));
        }
    }
}

TEST (Parameters, LearnableListHoldsTheFloatParametersInOrder)
{
    Processor p;
    ASSERT_EQ (p.learnable.size(), 49);
    EXPECT_EQ (p.learnable.getFirst()->getParameterID(), "snap");
    EXPECT_EQ (p.learnable.getLast()->getParameterID(), "tapeLofi");
}

//==============================================================================
namespace
{

struct ChangeRecorder  : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float) override
    {
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor->getParameters()[index]))
            ids.add (p->getParameterID());
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programChanges;
    }

    juce::StringArray ids;
    int programChanges = 0;
};

const char* const programIds[] { "bend", "snap", "glide", "synth", "scale", "octave", "chordOn",
                                 "chord", "voicing", "resOn", "vowelOn", "a4", "response" };

} // namespace

TEST (Programs, EachProgramSetsItsThirteenValuesInOrder)
{
    struct Row { const char* name; float values[13]; };
    const Row rows[] {
        { "P1 Forest Rain",      { 1, 30, 30, 1, 0, 0, 0, 4, 0, 0, 0, 432, 0 } },
        { "P2 Deep Sea Breath",  { 0, 30, 60, 3, 10, -1, 0, 4, 0, 0, 0, 432, 0 } },
        { "P3 Canyon Wind",      { 0, 30, 25, 2, 4, 0, 0, 4, 0, 0, 1, 432, 0 } },
        { "P4 Morning Birdsong", { 1, 25, 15, 4, 9, 1, 0, 4, 0, 0, 0, 432, 1 } },
        { "P5 Tidal Harmony",    { 1, 35, 40, 2, 1, 0, 1, 5, 1, 0, 0, 432, 0 } },
        { "P6 Aurora Glow",      { 0, 30, 45, 2, 6, 0, 1, 11, 5, 0, 1, 432, 0 } },
        { "P7 Triad Resonance",  { 2, 30, 30, 2, 13, 0, 0, 4, 0, 1, 0, 432, 0 } },
    };

    Processor p;
    ASSERT_EQ (p.getNumPrograms(), 7);

    for (int program = 0; program < 7; ++program)
    {
        SCOPED_TRACE (program);
        ChangeRecorder recorder;
        p.addListener (&recorder);
        p.setCurrentProgram (program);
        p.removeListener (&recorder);

        EXPECT_EQ (p.getCurrentProgram(), program);
        EXPECT_EQ (p.getProgramName (program), rows[program].name);
        EXPECT_EQ (recorder.ids, juce::StringArray (programIds, 13));
        EXPECT_EQ (recorder.programChanges, 1);

        for (int k = 0; k < 13; ++k)
            EXPECT_NEAR (plainOf (p, programIds[k]), rows[program].values[k], 1.0e-3f) << programIds[k];
    }
}

TEST (Programs, IndicesOutsideTheRangeChangeNothing)
{
    Processor p;
    p.setCurrentProgram (3);
    setPlain (p, "snap", 77.0f);

    for (int index : { 7, -1, 100 })
    {
        ChangeRecorder recorder;
        p.addListener (&recorder);
        p.setCurrentProgram (index);
        p.removeListener (&recorder);

        EXPECT_EQ (p.getCurrentProgram(), 3);
        EXPECT_TRUE (recorder.ids.isEmpty());
        EXPECT_NEAR (plainOf (p, "snap"), 77.0f, 1.0e-3f);
        EXPECT_TRUE (p.getProgramName (index).isEmpty());
    }
}

TEST (Programs, DeepSeaBreathSetsOctaveAndScaleButNotTheKey)
{
    Processor p;
    setPlain (p, "root", 7.0f);
    p.setCurrentProgram (1);

    EXPECT_EQ (plainOf (p, "octave"), -1.0f);
    EXPECT_EQ (p.parameters.getParameter ("scale")->getCurrentValueAsText(), "Minor Pentatonic");
    EXPECT_EQ (plainOf (p, "root"), 7.0f);
}
