/*
 * Holds the tables behind the choice parameters, builds the parameter layout from them and guards
 * values on their way into the live parameters. createParameterLayout runs while a Processor is
 * being constructed: it turns the tables into choice lists and passes each parameter through one
 * of four add helpers. A choice is kept as an index, so the order of a table is part of what
 * programs and saved states mean. setParameterPlain serves later changes by programs and
 * microphone profiles, and replaceNonFiniteParameterValues has to run over a saved tree before
 * that tree replaces the live one.
 */
#include "Parameters.h"

#include "core/MicProfiles.h"
#include "engines/SoundBank.h"

namespace skerrow
{

// 0xAB5 is 1010 1011 0101 in binary: bits 0, 2, 4, 5, 7, 9 and 11 are set, the steps of a major
// scale. Bit 0, the root, is set in every mask. The position in the table is the "scale" index, so
// a row put in the middle would shift the scales of programs and saved states.
const std::array<ScaleEntry, numScales> scaleTable {{
    { "Major",             0xAB5 },
    { "Natural Minor",     0x5AD },
    { "Harmonic Minor",    0x9AD },
    { "Melodic Minor",     0xAAD },
    { "Dorian",            0x6AD },
    { "Phrygian",          0x5AB },
    { "Lydian",            0xAD5 },
    { "Mixolydian",        0x6B5 },
    { "Locrian",           0x56B },
    { "Major Pentatonic",  0x295 },
    { "Minor Pentatonic",  0x4A9 },
    { "Blues",             0x4E9 },
    { "Whole Tone",        0x555 },
    { "Chromatic",         0xFFF },
    { "Hirajoshi",         0x18D },
    { "In Sen",            0x4A3 },
    { "Hungarian Minor",   0x9CD },
    { "Phrygian Dominant", 0x5B3 },
    { "Double Harmonic",   0x9B3 },
    { "Bebop Dominant",    0xEB5 },
}};

// The bend, synth, scale, chord, voicing and response columns are indices into the choice lists.
// P5, for example, picks bend 1 (Snap), scale 1 (Natural Minor), chord 5 (Diatonic 7th) and
// voicing 1 (Open). The columns follow the field order of ProgramRow.
const std::array<ProgramRow, numPrograms> programTable {{
    //  name                   bend snap glide synth scale oct chordOn chord voic resOn  vowelOn a4    resp
    { "P1 Forest Rain",        1,   30,  30,   1,    0,    0,  false,  4,    0,   false, false,  432, 0 },
    { "P2 Deep Sea Breath",    0,   30,  60,   3,    10,  -1,  false,  4,    0,   false, false,  432, 0 },
    { "P3 Canyon Wind",        0,   30,  25,   2,    4,    0,  false,  4,    0,   false, true,   432, 0 },
    { "P4 Morning Birdsong",   1,   25,  15,   4,    9,    1,  false,  4,    0,   false, false,  432, 1 },
    { "P5 Tidal Harmony",      1,   35,  40,   2,    1,    0,  true,   5,    1,   false, false,  432, 0 },
    { "P6 Aurora Glow",        0,   30,  45,   2,    6,    0,  true,   11,   5,   false, true,   432, 0 },
    { "P7 Triad Resonance",    2,   30,  30,   2,    13,   0,  false,  4,    0,   true,  false,  432, 0 },
}};

// The table carries no length of its own, so count must not exceed its entries; a count of zero
// gives an empty list.
juce::StringArray stringArrayFromTable (const char* const* table, int count)
{
    juce::StringArray result;

    for (int i = 0; i < count; ++i)
        result.add (table[i]);

    return result;
}

// The list is built on the first call, which C++ makes thread-safe for a local static, and the
// reference stays valid until the program ends. The other name lists work the same way. The count
// passed in has to follow the table by hand.
const juce::StringArray& noteNames()
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static const juce::StringArray list = stringArrayFromTable (names, 12);
    return list;
}

// The index is what gets stored: the "chord" default of 4 and the chord column of programTable
// both count from "Single" as 0.
const juce::StringArray& chordNames()
{
    static const char* const names[] { "Single", "Power", "Major", "Minor", "Diatonic Triad", "Diatonic 7th",
                                       "Sus2", "Sus4", "Maj7", "Min7", "Dom7", "Add9", "Lo-fi 9th", "Custom" };
    static const juce::StringArray list = stringArrayFromTable (names, 14);
    return list;
}

const juce::StringArray& voicingNames()
{
    static const char* const names[] { "Close", "Open", "Drop 2", "1st Inversion", "2nd Inversion", "Wide" };
    static const juce::StringArray list = stringArrayFromTable (names, 6);
    return list;
}

// Entry i names the switch "fxOn" + i, so the ten names, the loop in createParameterLayout and the
// Processor's ten switch pointers have to stay in step.
const juce::StringArray& effectNames()
{
    static const char* const names[] { "Gain", "EQ", "Compressor", "Distortion", "Chorus",
                                       "Phaser", "Delay", "Reverb", "Convolution", "Tape" };
    static const juce::StringArray list = stringArrayFromTable (names, 10);
    return list;
}

const juce::StringArray& presetNames()
{
    static const juce::StringArray list = []
    {
        juce::StringArray names;

        for (auto& row : programTable)
            names.add (row.name);

        return names;
    }();

    return list;
}

void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                        const juce::String& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue,
                        const juce::String& suffix, int decimals)
{
    // The suffix and decimals are captured by value because the parameter keeps this function long
    // after the call has returned. With one decimal and " Hz", 432 reads "432.0 Hz".
    auto toText = [suffix, decimals] (float value, int)
    {
        return juce::String (value, decimals) + suffix;
    };

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                             juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText)));
}

void addIntParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                      const juce::String& id, const juce::String& name,
                      int minValue, int maxValue, int defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minValue, maxValue, defaultValue));
}

void addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                       const juce::String& id, const juce::String& name)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false));
}

// defaultIndex counts from zero, and the plain value of the finished parameter is that same index
// as a float.
void addChoiceParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                         const juce::String& id, const juce::String& name,
                         const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex));
}

// The id strings are the contract here: saved states, programs and the Processor's lookups find
// parameters by them, so a renamed id loses its saved value.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    using Range = juce::NormalisableRange<float>;
    auto linear = [] (float lo, float hi)             { return Range (lo, hi); };
    // An interval of 0 means no stepping, and a skew below 1 gives low values more of the
    // control's travel. For "glide" (1 to 300, skew 0.5), 30 ms lies at the square root of 29/299,
    // about 0.31, where a linear range would put it at 0.10.
    auto skewed = [] (float lo, float hi, float skew) { return Range (lo, hi, 0.0f, skew); };

    juce::StringArray scaleNames;
    for (auto& s : scaleTable)
        scaleNames.add (s.name);

    // The choice holds an index, not semitones: the default of 1 means 2 semitones.
    // snapshotVoiceSettings looks the index up in the same table.
    juce::StringArray rangeNames;
    for (auto r : bendRangeTable)
        rangeNames.add (juce::String (r));

    // Programs refer to positions 1 to 4 of this list, and the index goes to the synth unchanged.
    juce::StringArray soundNames;
    for (auto* n : getSoundNames())
        soundNames.add (n);

    addChoiceParameter (layout, "mode", "Mode", { "Melody", "Beatbox" }, 0);
    addChoiceParameter (layout, "bend", "Bend Mode", { "Glide", "Snap", "Notes" }, 1);
    addFloatParameter (layout, "snap", "Snap Threshold", linear (5, 100), 30, " cents", 0);
    addFloatParameter (layout, "stick", "Stickiness", linear (0, 50), 20, " cents", 0);
    addFloatParameter (layout, "glide", "Glide", skewed (1, 300, 0.5f), 30, " ms", 0);
    addChoiceParameter (layout, "range", "Bend Range", rangeNames, 1);
    addFloatParameter (layout, "gate", "Gate", linear (-75, -20), -48, " dB", 0);
    addFloatParameter (layout, "sens", "Velocity Sensitivity", linear (0, 100), 50, " %", 0);
    addFloatParameter (layout, "ghost", "Ghost Filter", linear (10, 150), 35, " ms", 0);
    addFloatParameter (layout, "a4", "Tuning A4", linear (415, 466), 432, " Hz", 1);
    addChoiceParameter (layout, "root", "Key", noteNames(), 0);
    addChoiceParameter (layout, "scale", "Scale", scaleNames, 0);
    addIntParameter (layout, "octave", "Octave", -3, 3, 0);
    addBoolParameter (layout, "chordOn", "Chords");
    addChoiceParameter (layout, "chord", "Chord", chordNames(), 4);
    addChoiceParameter (layout, "voicing", "Voicing", voicingNames(), 0);
    addIntParameter (layout, "cust1", "Custom Interval 1", -12, 24, 4);
    addIntParameter (layout, "cust2", "Custom Interval 2", -12, 24, 7);
    addIntParameter (layout, "cust3", "Custom Interval 3", -12, 24, 11);
    addBoolParameter (layout, "resOn", "3-6-9 Resonance");

    static const char* const resNames[] { "Sub 1/2", "Sub 1/3", "3rd", "6th", "9th" };
    static const float resDefaults[] { 0, 0, 60, 30, 40 };

    // Creates "res0" to "res4". The values are percentages, which snapshotVoiceSettings scales to
    // shares: the default of 60 becomes 0.6.
    for (int i = 0; i < 5; ++i)
        addFloatParameter (layout, "res" + juce::String (i), juce::String ("Resonance ") + resNames[i],
                           linear (0, 100), resDefaults[i], " %", 0);

    addBoolParameter (layout, "vowelOn", "Vowel CCs");
    // Controller 0 serves as "off": snapshotVoiceSettings turns it into -1. The top of 119 keeps
    // clear of 120 to 127, which MIDI reserves for channel mode messages.
    addIntParameter (layout, "ccX", "Pad X CC", 0, 119, 74);
    addIntParameter (layout, "ccY", "Pad Y CC", 0, 119, 71);
    addIntParameter (layout, "ccEnv", "Envelope CC", 0, 119, 11);
    addIntParameter (layout, "ccVowel", "Vowel CC Base", 0, 115, 20);
    // Counted from 1 for the user and from 0 in the engine, so 1 to 15 become 0 to 14.
    addIntParameter (layout, "channel", "MIDI Channel", 1, 15, 1);
    addChoiceParameter (layout, "synth", "Built-in Sound", soundNames, 1);
    addFloatParameter (layout, "synthVol", "Synth Level", linear (-60, 6), -6, " dB", 1);
    addFloatParameter (layout, "voice", "Voice Level", linear (0, 100), 0, " %", 0);
    addChoiceParameter (layout, "response", "Response", { "Steady", "Snappy" }, 0);
    addFloatParameter (layout, "hp", "Low Cut", skewed (20, 300, 0.5f), 80, " Hz", 0);
    addChoiceParameter (layout, "input", "Input", { "Auto", "Input 1", "Input 2" }, 0);
    addChoiceParameter (layout, "mic", "Mic Setup", micSetupNames(), 0);
    addChoiceParameter (layout, "takeQuant", "Take Quantize", { "Off", "1/8", "1/16", "1/32" }, 0);
    addBoolParameter (layout, "port", "Virtual MIDI Port");
    addChoiceParameter (layout, "source", "Sound Source", { "Tovel Synth", "Sampler", "Both" }, 0);

    addFloatParameter (layout, "smpAtk", "Attack", skewed (0.5f, 5000, 0.3f), 5, " ms", 0);
    addFloatParameter (layout, "smpDec", "Decay", skewed (1, 5000, 0.3f), 300, " ms", 0);
    addFloatParameter (layout, "smpSus", "Sustain", linear (0, 100), 80, " %", 0);
    addFloatParameter (layout, "smpRel", "Release", skewed (1, 8000, 0.3f), 300, " ms", 0);
    addFloatParameter (layout, "smpCut", "Filter", skewed (30, 20000, 0.25f), 18000, " Hz", 0);
    addFloatParameter (layout, "smpRes", "Resonance", linear (0.5f, 10), 0.7f, "", 2);
    addChoiceParameter (layout, "lfoShape", "LFO Shape", { "Sine", "Triangle", "Square", "Random" }, 0);
    addFloatParameter (layout, "lfoRate", "LFO Rate", skewed (0.05f, 20, 0.4f), 4, " Hz", 2);
    addFloatParameter (layout, "lfoDepth", "LFO Depth", linear (0, 100), 0, " %", 0);
    addChoiceParameter (layout, "lfoTarget", "LFO Target", { "Filter", "Pitch", "Amp", "Pan" }, 0);
    addFloatParameter (layout, "smpVol", "Sampler", linear (-60, 6), -6, " dB", 1);

    for (int i = 0; i < 10; ++i)
        addBoolParameter (layout, "fxOn" + juce::String (i), effectNames()[i] + " On");

    addFloatParameter (layout, "fxGain", "Gain", linear (-24, 24), 0, " dB", 1);
    addFloatParameter (layout, "eqLow", "EQ Low", linear (-12, 12), 0, " dB", 1);
    addFloatParameter (layout, "eqMid", "EQ Mid", linear (-12, 12), 0, " dB", 1);
    addFloatParameter (layout, "eqHigh", "EQ High", linear (-12, 12), 0, " dB", 1);
    addFloatParameter (layout, "compThr", "Comp Threshold", linear (-48, 0), -18, " dB", 1);
    addFloatParameter (layout, "compRatio", "Comp Ratio", skewed (1, 20, 0.5f), 3, ":1", 1);
    addFloatParameter (layout, "drive", "Drive", linear (0, 36), 6, " dB", 1);
    addFloatParameter (layout, "driveMix", "Drive Mix", linear (0, 100), 50, " %", 0);
    addFloatParameter (layout, "choRate", "Chorus Rate", skewed (0.05f, 5, 0.5f), 0.8f, " Hz", 2);
    addFloatParameter (layout, "choDepth", "Chorus Depth", linear (0, 100), 40, " %", 0);
    addFloatParameter (layout, "choMix", "Chorus Mix", linear (0, 100), 40, " %", 0);
    addFloatParameter (layout, "phRate", "Phaser Rate", skewed (0.05f, 5, 0.5f), 0.4f, " Hz", 2);
    addFloatParameter (layout, "phDepth", "Phaser Depth", linear (0, 100), 60, " %", 0);
    addFloatParameter (layout, "phMix", "Phaser Mix", linear (0, 100), 50, " %", 0);
    addFloatParameter (layout, "dlyTime", "Delay Time", skewed (10, 2000, 0.5f), 330, " ms", 0);
    // Ends at 95, so the gain handed to the effects stays at 0.95 or below and repeats can die
    // away.
    addFloatParameter (layout, "dlyFb", "Delay Feedback", linear (0, 95), 35, " %", 0);
    addFloatParameter (layout, "dlyMix", "Delay Mix", linear (0, 100), 25, " %", 0);
    addFloatParameter (layout, "rvbSize", "Reverb Size", linear (0, 100), 60, " %", 0);
    addFloatParameter (layout, "rvbDamp", "Reverb Damping", linear (0, 100), 40, " %", 0);
    addFloatParameter (layout, "rvbMix", "Reverb Mix", linear (0, 100), 25, " %", 0);
    addFloatParameter (layout, "convMix", "Convolution Mix", linear (0, 100), 30, " %", 0);
    addFloatParameter (layout, "tapeNoise", "Tape Static", linear (0, 100), 15, " %", 0);
    addFloatParameter (layout, "tapeSat", "Tape Saturation", linear (0, 100), 35, " %", 0);
    addFloatParameter (layout, "tapeWow", "Tape Wow & Flutter", linear (0, 100), 30, " %", 0);
    addFloatParameter (layout, "tapeLofi", "Tape Lo-fi", skewed (1000, 20000, 0.4f), 9000, " Hz", 0);

    return layout;
}

void setParameterPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plainValue)
{
    // The host interface works in 0 to 1, so the plain value is converted first: an "octave" of -1
    // in -3 to 3 becomes 2/6, about 0.33.
    if (auto* p = state.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

void replaceNonFiniteParameterValues (juce::ValueTree& savedState, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");

    // The parameter tree binds any direct child with a matching id, not only PARAM children.
    for (auto child : savedState)
    {
        // Without this test a missing value would read as 0 and be limited into the range: an "a4"
        // child with no value would gain one of 415.
        if (! child.hasProperty (idKey) || ! child.hasProperty (valueKey))
            continue;

        // Children that have both properties but whose id is not a parameter's are left as they
        // are.
        auto* p = state.getParameter (child[idKey].toString());

        if (p == nullptr)
            continue;

        const auto value = (double) child[valueKey];

        if (! std::isfinite (value))
        {
            // getDefaultValue gives a normalised 0 to 1 number while the tree stores plain values,
            // hence the conversion. The null means no undo step is recorded.
            child.setProperty (valueKey, p->convertFrom0to1 (p->getDefaultValue()), nullptr);
            continue;
        }

        const auto& range = p->getNormalisableRange();
        const auto limited = juce::jlimit ((double) range.start, (double) range.end, value);

        // Written back only when the limit changed something, so a value in range keeps its stored
        // form.
        if (limited != value)
            child.setProperty (valueKey, limited, nullptr);
    }
}

} // namespace skerrow
