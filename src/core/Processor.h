#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "core/Board.h"
#include "core/KeyDetector.h"
#include "core/MicProfiles.h"
#include "core/MidiEvent.h"
#include "core/VoiceEngine.h"
#include "engines/FxRack.h"
#include "engines/SkerrowSampler.h"
#include "engines/StationAudio.h"
#include "engines/SynthEngine.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace skerrow
{

/** One recorded MIDI message: seconds since REC and three bytes. */
struct TakeEvent
{
    double seconds = 0.0;
    uint8_t status = 0, data1 = 0, data2 = 0;
};

/** Short MIDI messages from the Editor to the audio thread, packed in 32 bits. */
struct UiMidiFifo
{
    static constexpr int capacity = 256;

    juce::AbstractFifo fifo { capacity };
    std::array<int32_t, capacity> slots {};
};

/** The one audio processor that both deliverables host. */
class Processor  : public juce::AudioProcessor,
                   public juce::Timer
{
public:
    Processor();
    ~Processor() override;

    //==============================================================================
    const juce::String getName() const override        { return "Skerrow MIDI"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override       { return 0.5; }
    bool acceptsMidi() const override                  { return true; }
    bool producesMidi() const override                 { return true; }
    bool supportsMPE() const override                  { return false; }
    bool isMidiEffect() const override                 { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                    { return true; }
    int getNumPrograms() override                      { return numPrograms; }
    int getCurrentProgram() override                   { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback() override;

    //==============================================================================
    // BOARD and MIDI learn
    void ensureDefaultBoard();
    juce::ValueTree getBoard() const;
    int indexOfLearnable (const juce::String& paramId) const;
    juce::String getLearnTargetId() const;
    void setLearnTarget (const juce::String& paramId);
    int getCcForParameter (const juce::String& paramId) const;
    juce::String ccMapToText() const;
    void parseCcMap (const juce::String& text);
    void resetCcMapFromBoard();
    void handleControllerMessages (const juce::MidiBuffer& midi) noexcept;

    // Microphone setups and calibration
    void applyMicSetup (int setupIndex);
    void setCalibration (const Calibration& values);
    std::pair<std::array<float, 5>, std::array<float, 5>> getVowelFormants() const;

    // TWINDLE (ProcessorTwindle.cpp); message thread
    void startTwindleListening();
    void stopTwindleListening();
    double getTwindleHeardSeconds() const;
    juce::String twindle();

    /** The raw value of a parameter, or a fallback when the id is unknown. */
    float rawValue (const char* paramId, float fallback = 0.0f) const noexcept;

    //==============================================================================
    static constexpr int numPrograms = 7;
    static constexpr int scopeSize = 16384;
    static constexpr int takeFifoSize = 16384;

    juce::AudioProcessorValueTreeState parameters;
    VoiceEngine engine;
    SkerrowSampler sampler;
    FxRack fxRack;
    juce::MidiKeyboardState keyboardState;
    juce::AudioFormatManager formatManager;
    juce::ChangeBroadcaster sampleMapChanged;
    StationAudio station;
    juce::Array<juce::AudioParameterFloat*> learnable;
    std::atomic<int> lastCc { -1 };
    std::atomic<int> lastCcValue { 0 };
    std::atomic<bool> ccMapChanged { false };
    CcMap ccMap;
    std::atomic<int> learnTarget { -1 };
    bool plateHeldByCc = false;
    SynthEngine synth;
    MidiEventQueue engineEvents;
    MidiEventQueue synthEvents;
    std::vector<float> analysisBuffer;
    std::vector<float> synthBuffer;
    juce::AudioBuffer<float> mixBuffer;
    juce::MidiBuffer hostMidi;
    juce::MidiBuffer instrumentMidi;
    FxSettings fxSettings;
    std::atomic<int> pendingMapJobs { 0 };
    std::shared_ptr<std::atomic<bool>> alive { std::make_shared<std::atomic<bool>> (true) };
    std::atomic<int> mapGeneration { 0 };
    juce::ThreadPool pool { 1 };
    juce::String packName;
    std::unique_ptr<KeyDetector> keyDetector { std::make_unique<KeyDetector>() };
    std::atomic<bool> twindleListening { false };
    int currentProgram = 0;
    std::atomic<int> appliedMicSetup { -1 };
    std::atomic<bool> skipMicApply { false };
    AtomicCalibration calibration;
    std::array<float, scopeSize> scope {};
    std::atomic<int> scopeWriteIndex { 0 };
    std::atomic<bool> takeRecording { false };
    std::atomic<int64_t> takeSamplePos { 0 };
    juce::AbstractFifo takeFifo { takeFifoSize };
    std::vector<TakeEvent> takeEvents = std::vector<TakeEvent> ((size_t) takeFifoSize);
    std::atomic<double> hostBpm { 120.0 };
    double sampleRate = 48000.0;
    juce::String portStatus;
    UiMidiFifo uiMidiFifo;
    std::array<std::atomic<float>*, 10> fxOnValues {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

} // namespace skerrow
