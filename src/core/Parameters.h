#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace skerrow
{

/** One named scale: bit k of the mask is set when the pitch class k semitones
    above the root belongs to the scale.
*/
struct ScaleEntry
{
    const char* name;
    int mask;
};

constexpr int numScales = 20;
extern const std::array<ScaleEntry, numScales> scaleTable;

/** Semitone counts of the "range" choices. */
constexpr std::array<int, 7> bendRangeTable { 1, 2, 3, 5, 7, 12, 24 };

const juce::StringArray& noteNames();
const juce::StringArray& chordNames();
const juce::StringArray& voicingNames();
const juce::StringArray& effectNames();

/** One factory program: the thirteen values it sets, as plain values. */
struct ProgramRow
{
    const char* name;
    int bend;
    float snap;
    float glide;
    int synth;
    int scale;
    int octave;
    bool chordOn;
    int chord;
    int voicing;
    bool resOn;
    bool vowelOn;
    float a4;
    int response;
};

constexpr int numPrograms = 7;
extern const std::array<ProgramRow, numPrograms> programTable;

/** The seven program names, in program order. */
const juce::StringArray& presetNames();

juce::StringArray stringArrayFromTable (const char* const* table, int count);

void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                        const juce::String& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue,
                        const juce::String& suffix, int decimals);
void addIntParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                      const juce::String& id, const juce::String& name,
                      int minValue, int maxValue, int defaultValue);
void addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                       const juce::String& id, const juce::String& name);
void addChoiceParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                         const juce::String& id, const juce::String& name,
                         const juce::StringArray& choices, int defaultIndex);

/** The 87 parameters in layout order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Sets a parameter to a plain value on the user's behalf: through its range,
    notifying the host, without a change gesture. Unknown ids do nothing.
*/
void setParameterPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plainValue);

/** Replaces every saved parameter value of a state tree that is not a finite
    number with that parameter's default, so that a corrupt state cannot put
    NaN into a parameter (its range would let it through), and limits a finite
    one to the parameter's range while it is still a double (a value such as
    1e39 would overflow the float it becomes).
*/
void replaceNonFiniteParameterValues (juce::ValueTree& savedState, juce::AudioProcessorValueTreeState& state);

} // namespace skerrow
