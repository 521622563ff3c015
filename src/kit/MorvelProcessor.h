#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ProductInfo.h"
#include "TrackAnalysis.h"

#include <atomic>
#include <vector>

namespace morvel
{

//==============================================================================
/**
    The kit's base for an effect plug-in.

    A product derives from it, describes itself with one ProductInfo and supplies its
    signal processing through the six hooks. The shell runs that processing in double
    precision in fixed-size chunks, meters input and output, keeps stereo scope rings
    for the board's screen, saves the parameter tree with the program number, applies
    the seven presets, and runs the smart scan (TWINDLE): it listens to 6 s of sound,
    measures it with analyseTrack and lets the product turn the measurements into
    parameter values.

    The audio thread runs processBlock and publishes meters, capture position and ring
    position atomically; everything else runs on the message thread.
*/
class MorvelProcessor : public juce::AudioProcessor,
                        public juce::Timer
{
public:
    static constexpr int scopeSize = 16384;
    static constexpr int numModuleMeters = 8;
    static constexpr int numNoiseFloorPoints = 128;
    static constexpr double captureSeconds = 6.0;

    /** Builds one float parameter per spec (stepped by 1 for specs with choices), each
        with the ParamSpec's own text conversions; a spec whose id an earlier spec has
        shares that spec's parameter. The descriptor must outlive the processor.
    */
    MorvelProcessor (const ProductInfo& product, const BusesProperties& buses);
    ~MorvelProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    juce::AudioProcessorEditor* createEditor() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    /** Sets up the product's processing for a sample rate and the largest chunk. */
    virtual void prepareDsp (double sampleRate, int maxChunk) = 0;

    /** Processes numSamples samples of numChannels (1 or 2) channels in place; audio thread.
        With one channel, right is a scratch channel to be ignored.
    */
    virtual void processChunk (double* left, double* right, int numChannels, int numSamples) = 0;

    /** True when the product draws a response curve on the curve screen. */
    virtual bool hasResponseCurve() = 0;

    /** The product's response in dB at a frequency in Hz. */
    virtual double responseDbAt (double frequency) = 0;

    /** The frequencies of the product's nodes or crossovers, in Hz. */
    virtual std::vector<double> markerFrequencies() = 0;

    /** The product's settings for a measured track. */
    virtual std::vector<ParamValue> settingsForTrack (const TrackAnalysis&) = 0;

    //==============================================================================
    void timerCallback() override;

    /** The TWINDLE button's action: starts listening, or stops a scan in progress. */
    void toggleTwindleListening();

    /** Applies a finished smart scan: the product's settings for it, and the report. */
    void applyTrackAnalysis (const TrackAnalysis&);

    /** Index of the first spec with that id, -1 when none. */
    int indexOfParam (const juce::String& id) const;

    /** The raw value of spec i, 0 when there is no such spec or parameter. */
    float rawValueOf (int specIndex) const;

    /** Entry i of moduleMeters, 0 outside its eight entries. */
    float moduleMeter (int index) const noexcept;

    //==============================================================================
    const juce::String getName() const override                 { return info->title; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    double getTailLengthSeconds() const override                { return 0.0; }
    int getNumPrograms() override                               { return numShellPresets; }
    int getCurrentProgram() override                            { return currentProgram; }
    void changeProgramName (int, const juce::String&) override  {}
    bool hasEditor() const override                             { return true; }
    bool supportsDoublePrecisionProcessing() const override     { return true; }
    void releaseResources() override                            {}

    /** The parameter tree's type, which saved states must carry. */
    static const juce::Identifier stateType;

    //==============================================================================
    std::atomic<float> inputPeak[2] {};
    std::atomic<float> outputPeak[2] {};
    std::atomic<float> moduleMeters[numModuleMeters] {};
    std::atomic<float> noiseFloor[numNoiseFloorPoints] {};
    std::atomic<bool> noiseFloorValid { false };
    // Relaxed atomics: the screens read the rings while the audio thread writes them
    // (free on the targets), so a frame may mix two blocks but never reads a torn value.
    std::atomic<float> scopeL[scopeSize] {};
    std::atomic<float> scopeR[scopeSize] {};
    std::atomic<int> scopeWrite { 0 };

    const ProductInfo* info = nullptr;
    juce::AudioProcessorValueTreeState parameters;
    std::vector<std::atomic<float>*> rawValues;
    juce::AudioBuffer<double> chunk;
    int currentProgram = 0;

    std::vector<float> captureL, captureR;
    std::atomic<int> capturePos { 0 };
    std::atomic<int> captureState { 0 };    // 0 idle, 1 listening, 2 analysed
    int captureCapacity = 0;
    bool twindled = false;
    juce::String status;

private:
    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>&);

    template <typename Sample>
    void capture (const juce::AudioBuffer<Sample>&, int numOutputs, int start, int& pendingEnd);

    void setSpecValue (int specIndex, float value, bool asGesture);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelProcessor)
};

} // namespace morvel
