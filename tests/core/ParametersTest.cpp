/*
 * Pins down the plugin's public parameter layout, its scale table and its factory programs against
 * tables written out here. The layout test walks the processor's parameters and the expected rows
 * side by side, so position counts as much as content. The program tests attach a listener while a
 * program is selected and check which parameters it reports, in which order, as well as the values
 * they end up with. Tests build their own Processor, so no values carry over from one test to
 * another.
 */
#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

using namespace skerrow;
using namespace skerrow::test;

namespace
{

// Float, choice, integer and boolean parameters.
enum class Kind { f, c, i, b };

// One expected parameter. Its place in the table is part of what is expected, because rows are
// matched to parameters by index.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    // These are plain values, not the 0 to 1 a host sees. For a choice they are indices, so end is
    // the number of entries less one: the bend range has seven entries and runs from 0 to 6, and
    // its default of 1 is the entry "2".
    float start, end, skew, defaultValue;
    const char* defaultText;    // nullptr: not checked
    const char* choices;        // the entries joined by '|'; "@bank" for the sound bank's names; nullptr for other kinds
};

// The scale table: names in choice order and pitch-class masks (bit k = k semitones above the root).
const ScaleEntry scaleRows[] {
    { "Major", 0xAB5 },             { "Natural Minor", 0x5AD },     { "Harmonic Minor", 0x9AD },
    { "Melodic Minor", 0xAAD },     { "Dorian", 0x6AD },            { "Phrygian", 0x5AB },
    { "Lydian", 0xAD5 },            { "Mixolydian", 0x6B5 },        { "Locrian", 0x56B },
    { "Major Pentatonic", 0x295 },  { "Minor Pentatonic", 0x4A9 },  { "Blues", 0x4E9 },
    { "Whole Tone", 0x555 },        { "Chromatic", 0xFFF },         { "Hirajoshi", 0x18D },
    { "In Sen", 0x4A3 },            { "Hungarian Minor", 0x9CD },   { "Phrygian Dominant", 0x5B3 },
    { "Double Harmonic", 0x9B3 },   { "Bebop Dominant", 0xEB5 },
};

// The whole layout, in order.
const ParameterRow layoutTable[] {
    { "mode",      "Mode",                    Kind::c, 0, 1, 1, 0, "Melody", "Melody|Beatbox" },
    { "bend",      "Bend Mode",               Kind::c, 0, 2, 1, 1, "Snap", "Glide|Snap|Notes" },
    { "snap",      "Snap Threshold",          Kind::f, 5, 100, 1, 30, "30 cents", nullptr },
    { "stick",     "Stickiness",              Kind::f, 0, 50, 1, 20, "20 cents", nullptr },
    { "glide",     "Glide",                   Kind::f, 1, 300, 0.5f, 30, "30 ms", nullptr },
    { "range",     "Bend Range",              Kind::c, 0, 6, 1, 1, "2", "1|2|3|5|7|12|24" },
    { "gate",      "Gate",                    Kind::f, -75, -20, 1, -48, "-48 dB", nullptr },
    { "sens",      "Velocity Sensitivity",    Kind::f, 0, 100, 1, 50, "50 %", nullptr },
    { "ghost",     "Ghost Filter",            Kind::f, 10, 150, 1, 35, "35 ms", nullptr },
    { "a4",        "Tuning A4",               Kind::f, 415, 466, 1, 432, "432.0 Hz", nullptr },
    { "root",      "Key",                     Kind::c, 0, 11, 1, 0, "C", "C|C#|D|D#|E|F|F#|G|G#|A|A#|B" },
    { "scale",     "Scale",                   Kind::c, 0, 19, 1, 0, "Major", "Major|Natural Minor|Harmonic Minor|Melodic Minor|Dorian|Phrygian|Lydian|Mixolydian|Locrian|Major Pentatonic|Minor Pentatonic|Blues|Whole Tone|Chromatic|Hirajoshi|In Sen|Hungarian Minor|Phrygian Dominant|Double Harmonic|Bebop Dominant" },
    { "octave",    "Octave",                  Kind::i, -3, 3, 1, 0, nullptr, nullptr },
    { "chordOn",   "Chords",                  Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "chord",     "Chord",                   Kind::c, 0, 13, 1, 4, "Diatonic Triad", "Single|Power|Major|Minor|Diatonic Triad|Diatonic 7th|Sus2|Sus4|Maj7|Min7|Dom7|Add9|Lo-fi 9th|Custom" },
    { "voicing",   "Voicing",                 Kind::c, 0, 5, 1, 0, "Close", "Close|Open|Drop 2|1st Inversion|2nd Inversion|Wide" },
    { "cust1",     "Custom Interval 1",       Kind::i, -12, 24, 1, 4, nullptr, nullptr },
    { "cust2",     "Custom Interval 2",       Kind::i, -12, 24, 1, 7, nullptr, nullptr },
    { "cust3",     "Custom Interval 3",       Kind::i, -12, 24, 1, 11, nullptr, nullptr },
    { "resOn",     "3-6-9 Resonance",         Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "res0",      "Resonance Sub 1/2",       Kind::f, 0, 100, 1, 0, "0 %", nullptr },
    { "res1",      "Resonance Sub 1/3",       Kind::f, 0, 100, 1, 0, nullptr, nullptr },
    { "res2",      "Resonance 3rd",           Kind::f, 0, 100, 1, 60, "60 %", nullptr },
    { "res3",      "Resonance 6th",           Kind::f, 0, 100, 1, 30, nullptr, nullptr },
    { "res4",      "Resonance 9th",           Kind::f, 0, 100, 1, 40, nullptr, nullptr },
    { "vowelOn",   "Vowel CCs",               Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "ccX",       "Pad X CC",                Kind::i, 0, 119, 1, 74, nullptr, nullptr },
    { "ccY",       "Pad Y CC",                Kind::i, 0, 119, 1, 71, nullptr, nullptr },
    { "ccEnv",     "Envelope CC",             Kind::i, 0, 119, 1, 11, nullptr, nullptr },
    { "ccVowel",   "Vowel CC Base",           Kind::i, 0, 115, 1, 20, nullptr, nullptr },
    { "channel",   "MIDI Channel",            Kind::i, 1, 15, 1, 1, nullptr, nullptr },
    { "synth",     "Built-in Sound",          Kind::c, 0, 99, 1, 1, "Tovel Lead", "@bank" },
    { "synthVol",  "Synth Level",             Kind::f, -60, 6, 1, -6, "-6.0 dB", nullptr },
    { "voice",     "Voice Level",             Kind::f, 0, 100, 1, 0, "0 %", nullptr },
    { "response",  "Response",                Kind::c, 0, 1, 1, 0, "Steady", "Steady|Snappy" },
    { "hp",        "Low Cut",                 Kind::f, 20, 300, 0.5f, 80, "80 Hz", nullptr },
    { "input",     "Input",                   Kind::c, 0, 2, 1, 0, "Auto", "Auto|Input 1|Input 2" },
    { "mic",       "Mic Setup",               Kind::c, 0, 3, 1, 0, "Generic", "Generic|M-Audio AIR series|Focusrite Scarlett|My Taste Test" },
    { "takeQuant", "Take Quantize",           Kind::c, 0, 3, 1, 0, "Off", "Off|1/8|1/16|1/32" },
    { "port",      "Virtual MIDI Port",       Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "source",    "Sound Source",            Kind::c, 0, 2, 1, 0, "Tovel Synth", "Tovel Synth|Sampler|Both" },
    { "smpAtk",    "Attack",                  Kind::f, 0.5f, 5000, 0.3f, 5, "5 ms", nullptr },
    { "smpDec",    "Decay",                   Kind::f, 1, 5000, 0.3f, 300, "300 ms", nullptr },
    { "smpSus",    "Sustain",                 Kind::f, 0, 100, 1, 80, "80 %", nullptr },
    { "smpRel",    "Release",                 Kind::f, 1, 8000, 0.3f, 300, nullptr, nullptr },
    { "smpCut",    "Filter",                  Kind::f, 30, 20000, 0.25f, 18000, "18000 Hz", nullptr },
    { "smpRes",    "Resonance",               Kind::f, 0.5f, 10, 1, 0.7f, "0.70", nullptr },
    { "lfoShape",  "LFO Shape",               Kind::c, 0, 3, 1, 0, "Sine", "Sine|Triangle|Square|Random" },
    { "lfoRate",   "LFO Rate",                Kind::f, 0.05f, 20, 0.4f, 4, "4.00 Hz", nullptr },
    { "lfoDepth",  "LFO Depth",               Kind::f, 0, 100, 1, 0, nullptr, nullptr },
    { "lfoTarget", "LFO Target",              Kind::c, 0, 3, 1, 0, "Filter", "Filter|Pitch|Amp|Pan" },
    { "smpVol",    "Sampler",                 Kind::f, -60, 6, 1, -6, "-6.0 dB", nullptr },
    { "fxOn0",     "Gain On",                 Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn1",     "EQ On",                   Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn2",     "Compressor On",           Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn3",     "Distortion On",           Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn4",     "Chorus On",               Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn5",     "Phaser On",               Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn6",     "Delay On",                Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn7",     "Reverb On",               Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn8",     "Convolution On",          Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxOn9",     "Tape On",                 Kind::b, 0, 1, 1, 0, nullptr, nullptr },
    { "fxGain",    "Gain",                    Kind::f, -24, 24, 1, 0, "0.0 dB", nullptr },
    { "eqLow",     "EQ Low",                  Kind::f, -12, 12, 1, 0, nullptr, nullptr },
    { "eqMid",     "EQ Mid",                  Kind::f, -12, 12, 1, 0, nullptr, nullptr },
    { "eqHigh",    "EQ High",                 Kind::f, -12, 12, 1, 0, nullptr, nullptr },
    { "compThr",   "Comp Threshold",          Kind::f, -48, 0, 1, -18, "-18.0 dB", nullptr },
    { "compRatio", "Comp Ratio",              Kind::f, 1, 20, 0.5f, 3, "3.0:1", nullptr },
    { "drive",     "Drive",                   Kind::f, 0, 36, 1, 6, "6.0 dB", nullptr },
    { "driveMix",  "Drive Mix",               Kind::f, 0, 100, 1, 50, nullptr, nullptr },
    { "choRate",   "Chorus Rate",             Kind::f, 0.05f, 5, 0.5f, 0.8f, "0.80 Hz", nullptr },
    { "choDepth",  "Chorus Depth",            Kind::f, 0, 100, 1, 40, nullptr, nullptr },
    { "choMix",    "Chorus Mix",              Kind::f, 0, 100, 1, 40, nullptr, nullptr },
    { "phRate",    "Phaser Rate",             Kind::f, 0.05f, 5, 0.5f, 0.4f, "0.40 Hz", nullptr },
    { "phDepth",   "Phaser Depth",            Kind::f, 0, 100, 1, 60, nullptr, nullptr },
    { "phMix",     "Phaser Mix",              Kind::f, 0, 100, 1, 50, nullptr, nullptr },
    { "dlyTime",   "Delay Time",              Kind::f, 10, 2000, 0.5f, 330, "330 ms", nullptr },
    { "dlyFb",     "Delay Feedback",          Kind::f, 0, 95, 1, 35, "35 %", nullptr },
    { "dlyMix",    "Delay Mix",               Kind::f, 0, 100, 1, 25, nullptr, nullptr },
    { "rvbSize",   "Reverb Size",             Kind::f, 0, 100, 1, 60, nullptr, nullptr },
    { "rvbDamp",   "Reverb Damping",          Kind::f, 0, 100, 1, 40, nullptr, nullptr },
    { "rvbMix",    "Reverb Mix",              Kind::f, 0, 100, 1, 25, nullptr, nullptr },
    { "convMix",   "Convolution Mix",         Kind::f, 0, 100, 1, 30, nullptr, nullptr },
    { "tapeNoise", "Tape Static",             Kind::f, 0, 100, 1, 15, nullptr, nullptr },
    { "tapeSat",   "Tape Saturation",         Kind::f, 0, 100, 1, 35, nullptr, nullptr },
    { "tapeWow",   "Tape Wow & Flutter",      Kind::f, 0, 100, 1, 30, nullptr, nullptr },
    { "tapeLofi",  "Tape Lo-fi",              Kind::f, 1000, 20000, 0.4f, 9000, "9000 Hz", nullptr },
};

// Tells the kind from the parameter's class. The three classes tested for are unrelated to each
// other, so the order of the casts makes no difference.
Kind kindOf (juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)   return Kind::f;
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr)  return Kind::c;
    if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr)     return Kind::i;
    // There is no cast for a boolean: whatever is none of the other three is reported as b.
    return Kind::b;
}

} // namespace

TEST (Parameters, LayoutMatchesTheTableInOrder)
{
    Processor p;
    const auto& params = p.getParameters();
    // This has to stop the test on a mismatch, because the loop below uses the parameter's index
    // to read the table and would run past its end if there were more parameters than rows. A new
    // parameter therefore needs a new row at the same position.
    ASSERT_EQ (params.size(), (int) std::size (layoutTable));

    for (int index = 0; index < params.size(); ++index)
    {
        const auto& row = layoutTable[index];
        // The range and the conversion to plain values belong to RangedAudioParameter, not to the
        // base class that getParameters returns, so a parameter of another class ends the test
        // here.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (param, nullptr);
        // Adds the row's id to failures in the rest of this pass, which otherwise would show only
        // the differing values.
        SCOPED_TRACE (row.id);

        EXPECT_EQ (param->getParameterID(), row.id);
        // The argument is a maximum length. It is far above the longest name, so nothing is cut
        // off.
        EXPECT_EQ (param->getName (1024), juce::String (row.name));
        // JUCE takes the version hint into account when it orders Audio Unit parameters, so a
        // changed hint can move parameters about in existing sessions.
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_TRUE (kindOf (param) == row.kind);

        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // The skew bends the way from 0 to 1 onto the plain range: the position is raised to 1 /
        // skew. With 0.5 the glide time of 1 to 300 ms reads 1 + 299 x 0.25 = 75.75 at the middle,
        // which leaves more travel for short times.
        EXPECT_FLOAT_EQ (range.skew, row.skew);

        if (row.kind == Kind::f)
        {
            // An interval of 0 means no snapping, so float parameters are continuous. The other
            // kinds move in whole steps and are left out of this check.
            EXPECT_EQ (range.interval, 0.0f);
        }

        // Skewed ranges round-trip the default with a relative error only.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), row.defaultValue,
                     1.0e-5f * juce::jmax (1.0f, std::abs (row.defaultValue)));

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
        {
            // A choice row without its list would otherwise go on to build a string from a null
            // pointer.
            ASSERT_NE (row.choices, nullptr);
            juce::StringArray expected;

            // The bank's names are taken from the bank instead of being repeated in the table. The
            // row still fixes their number through its end value, 99 for a hundred sounds, and the
            // name at index 1 through its default text.
            if (juce::String (row.choices) == "@bank")
                for (auto* name : getSoundNames())
                    expected.add (name);
            else
                expected.addTokens (row.choices, "|", {});

            // Compares entries and order. The order matters because a choice's plain value is an
            // index, so swapping two entries would change what that value selects.
            EXPECT_EQ (choice->choices, expected);
        }
        else
        {
            // Keeps the table itself honest: a list given for a parameter that is not a choice is
            // a mistake in the row.
            EXPECT_EQ (row.choices, nullptr);
        }

        if (row.defaultText != nullptr)
        {
            // The text is made from the normalised default, so this covers the conversion as well
            // as the unit and the number of decimals, which differ between parameters: "-48 dB"
            // for the gate but "-6.0 dB" for the synth level.
            EXPECT_EQ (param->getText (param->getDefaultValue(), 1024), juce::String (row.defaultText));
        }
    }
}

TEST (Parameters, ScaleTableHoldsEveryNameAndMask)
{
    // Checked first because the loop indexes both tables with the same i.
    ASSERT_EQ (scaleTable.size(), std::size (scaleRows));

    for (size_t i = 0; i < std::size (scaleRows); ++i)
    {
        EXPECT_STREQ (scaleTable[i].name, scaleRows[i].name) << i;
        // Read from the lowest bit up, 0xAB5 has bits 0, 2, 4, 5, 7, 9 and 11 set, which are the
        // steps of the major scale. Bit 0 is set in all the rows, as the root belongs to its
        // scale.
        EXPECT_EQ (scaleTable[i].mask, scaleRows[i].mask) << scaleRows[i].name;
    }
}

TEST (Parameters, LearnableListHoldsTheFloatParametersInOrder)
{
    Processor p;
    // 49 is the number of Kind::f rows in the layout table, and the first and last of those are
    // "snap" and "tapeLofi". Adding or removing a float parameter changes this count too.
    ASSERT_EQ (p.learnable.size(), 49);
    EXPECT_EQ (p.learnable.getFirst()->getParameterID(), "snap");
    EXPECT_EQ (p.learnable.getLast()->getParameterID(), "tapeLofi");
}

//==============================================================================
namespace
{

// Notes what a processor tells its listeners. It keeps the ids of changed parameters in the order
// they arrive, repeats included, and counts the program changes separately.
struct ChangeRecorder  : public juce::AudioProcessorListener
{
    // The callback names the parameter only by index, so the id is looked up. The new value is
    // ignored, as the tests read values from the processor afterwards.
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float) override
    {
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor->getParameters()[index]))
            ids.add (p->getParameterID());
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The same callback also reports other kinds of change, such as latency, and those are not
        // counted.
        if (details.programChanged)
            ++programChanges;
    }

    juce::StringArray ids;
    int programChanges = 0;
};

// The parameters a program sets, in the order their changes are reported. The columns of the
// program table below follow the same order, so a change to this list has to be made there as
// well.
const char* const programIds[] { "bend", "snap", "glide", "synth", "scale", "octave", "chordOn",
                                 "chord", "voicing", "resOn", "vowelOn", "a4", "response" };

} // namespace

TEST (Programs, EachProgramSetsItsThirteenValuesInOrder)
{
    // The values are plain ones in the order of programIds. In P4 the 9 in the fifth place is the
    // scale Major Pentatonic, the 1 after it is one octave up, and the last 1 is the "Snappy"
    // response.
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

    // One processor goes through all the programs in turn, so each is applied on top of the one
    // before. A value that a program failed to set would still show its predecessor's: P4 leaves
    // the response at 1, and P5 has to bring it back to 0.
    Processor p;
    ASSERT_EQ (p.getNumPrograms(), 7);

    for (int program = 0; program < 7; ++program)
    {
        SCOPED_TRACE (program);
        // A new recorder for each program, so its list starts empty and holds this selection only.
        ChangeRecorder recorder;
        p.addListener (&recorder);
        p.setCurrentProgram (program);
        // The recorder is destroyed at the end of the pass while the processor lives on, so it
        // must be taken off the listener list before then.
        p.removeListener (&recorder);

        EXPECT_EQ (p.getCurrentProgram(), program);
        EXPECT_EQ (p.getProgramName (program), rows[program].name);
        // Exactly these thirteen ids, once each and with no others. A value that stays the same is
        // reported too: P1 holds the defaults of all thirteen parameters, and selecting it on a
        // new processor still gives the full list.
        EXPECT_EQ (recorder.ids, juce::StringArray (programIds, 13));
        // The host hears of one program change for the whole set, not one for each parameter.
        EXPECT_EQ (recorder.programChanges, 1);

        for (int k = 0; k < 13; ++k)
            EXPECT_NEAR (plainOf (p, programIds[k]), rows[program].values[k], 1.0e-3f) << programIds[k];
    }
}

TEST (Programs, IndicesOutsideTheRangeChangeNothing)
{
    Processor p;
    p.setCurrentProgram (3);
    // Moves the snap threshold away from the 25 that program 3 sets. If a bad index led to the
    // current program being applied again, the 77 would be lost.
    setPlain (p, "snap", 77.0f);

    // With seven programs the valid indices are 0 to 6, so 7 is the first one past the end.
    for (int index : { 7, -1, 100 })
    {
        ChangeRecorder recorder;
        p.addListener (&recorder);
        p.setCurrentProgram (index);
        p.removeListener (&recorder);

        EXPECT_EQ (p.getCurrentProgram(), 3);
        // An ignored index must also be silent. A notification without a change would still reach
        // the host.
        EXPECT_TRUE (recorder.ids.isEmpty());
        EXPECT_NEAR (plainOf (p, "snap"), 77.0f, 1.0e-3f);
        EXPECT_TRUE (p.getProgramName (index).isEmpty());
    }
}

TEST (Programs, DeepSeaBreathSetsOctaveAndScaleButNotTheKey)
{
    Processor p;
    // 7 is G. The default is C, so a program that reset the key would be noticed.
    setPlain (p, "root", 7.0f);
    p.setCurrentProgram (1);

    EXPECT_EQ (plainOf (p, "octave"), -1.0f);
    // Checks the text and not the index, which ties the program's scale value of 10 to the name at
    // that place in the scale list.
    EXPECT_EQ (p.parameters.getParameter ("scale")->getCurrentValueAsText(), "Minor Pentatonic");
    EXPECT_EQ (plainOf (p, "root"), 7.0f);
}
