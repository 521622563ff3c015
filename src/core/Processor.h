#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "core/Board.h"
#include "core/BlockRouting.h"
#include "core/Exchange.h"
#include "core/KeyDetector.h"
#include "core/MicProfiles.h"
#include "core/MidiEvent.h"
#include "core/RawParameterValues.h"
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

/** The one audio processor that both deliverables host. */
class Processor  : public juce::AudioProcessor,
                   public juce::Timer
{
public:
    Processor();
    ~Processor() override;

    //=======================================================================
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

    //=======================================================================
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

    /** Sets gate, high-pass, input and the calibration from a profile in memory. */
    void applyMicProfile (const MicProfile& profile);
    void setCalibration (const Calibration& values);
    std::pair<std::array<float, 5>, std::array<float, 5>> getVowelFormants() const;

    //=======================================================================
    // Sample zones (ProcessorZones.cpp)

    /** Queues the decoding of exactly this zone list into a sample map (message thread). */
    void setZones (std::vector<Zone> zones);

    /** The latest requested zone list, installed or not (any thread but the audio thread). */
    std::vector<Zone> getZones() const;

    //=======================================================================
    // Station sounds and instrument packs (ProcessorPacks.cpp); message thread.
    // Each returns the empty text on success, else a message for the page's status line.

    /** Writes the sound as a WAV file under a free name in the Station Sounds folder
        and appends a zone for it to the latest requested zone list: on the root key
        alone as a one-shot when singleKey, else as a sustained zone six keys either
        side. A buffer without samples (a deck that was not idle) is refused.
    */
    juce::String captureStationSound (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                      const juce::String& name, int note, bool singleKey);

    /** Writes the instrument as the pack folder packFolderFor (destinationFolder, name):
        a copy of every zone's sample, then pack.json. An existing pack is replaced only
        when replaceExisting is true; otherwise its text is packExistsText, so the page
        can ask and call again.
    */
    juce::String exportPack (const juce::File& destinationFolder, const juce::String& name,
                             bool replaceExisting = false);

    /** Opens a pack folder: its zones, parameters, effects order, BOARD and name.
        Only regular files whose real path lies inside the folder are read.
    */
    juce::String importPack (const juce::File& packFolder);

    /** The pack folder that exportPack writes for a name; an invalid File when the
        name has nothing legal in it.
    */
    static juce::File packFolderFor (const juce::File& destinationFolder, const juce::String& name);

    /** exportPack's answer when the pack is already there and replaceExisting is false. */
    static juce::String packExistsText (const juce::String& name);

    /** The ids whose values a pack does not carry: the singer's microphone setup. */
    static const juce::StringArray& paramsLeftOutOfPacks();

    //=======================================================================
    // Exchanges between the message thread and the audio thread

    /** Queues a short MIDI message for the next block (message thread); a full FIFO drops it. */
    void pushUiMidi (int status, int data1, int data2) noexcept;

    /** Switches take recording on or off (message thread). Switching on discards
        any events still waiting and restarts the take clock at the next block.
    */
    void setTakeRecording (bool on) noexcept;

    /** Appends every waiting take event in order (message thread); returns their number. */
    int drainTake (std::vector<TakeEvent>& destination);

    /** Copies the scope samples written since the reader's position, at most the
        newest scopeCopyMax, into the destination; moves the position to the write
        index and returns the number copied (message thread).
    */
    int copyScope (float* destination, int& position) const noexcept;

    /** Fills the engine's settings and the synth's sound, tuning and bend range (audio thread). */
    void snapshotVoiceSettings() noexcept;

    /** Fills the sampler's settings and fxSettings (audio thread, after snapshotVoiceSettings). */
    void snapshotSamplerAndFxSettings() noexcept;

    /** Writes one chunk of output: the voice echo plus the instrument mix, averaged
        on a mono output.
    */
    static void writeChunkOutput (juce::AudioBuffer<float>& buffer, int numOutputs, int start, int length,
                                  const float* voice, float voiceGain, const juce::AudioBuffer<float>& mix) noexcept;

    //=======================================================================
    // TWINDLE (ProcessorTwindle.cpp); message thread
    void startTwindleListening();
    void stopTwindleListening();
    double getTwindleHeardSeconds() const;
    juce::String twindle();

    /** The raw value of a parameter, or a fallback when the id is unknown. */
    float rawValue (const char* paramId, float fallback = 0.0f) const noexcept;

    //=======================================================================
    static constexpr int numPrograms = 7;
    static constexpr int scopeSize = 16384;
    static constexpr int takeFifoSize = 16384;
    static constexpr int scopeCopyMax = 2048;

    /** The most MIDI events one block sends out: a VST3 host takes no more from
        one block (JUCE's wrapper drops the rest), so beyond it the engine starts
        no note whose note-off could be lost.
    */
    static constexpr int maxMidiOutPerBlock = 2048;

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
    std::atomic<int> boardGeneration { 0 };     // raised whenever the BOARD tree is replaced (message thread)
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
    // Held while the pack name or the BOARD tree change, and by getStateInformation,
    // which a host may call off the message thread. The audio thread never takes it.
    juce::CriticalSection stateLock;
    std::unique_ptr<KeyDetector> keyDetector { std::make_unique<KeyDetector>() };
    std::atomic<bool> twindleListening { false };
    std::atomic<int> currentProgram { 0 };   // read by the Editor's timer and the host
    std::atomic<int> appliedMicSetup { -1 };
    std::atomic<bool> skipMicApply { false };
    AtomicCalibration calibration;
    // Relaxed atomics: the reader may meet a slot being overwritten a lap later,
    // and each sample is still whole (free on x86).
    std::array<std::atomic<float>, scopeSize> scope {};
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
    void storeRequestedZones (std::vector<Zone> zones);

    /** The state's "map": the requested zones as a one-line JSON array with full paths. */
    juce::String zonesToStateText() const;

    /** Takes a loaded state's "map" as the requested list at once and applies it
        through setZones one message-thread turn later; no array gives no zones.
    */
    void applyStateZones (const juce::String& mapText);
    void onSampleMapLoaded (std::shared_ptr<SampleMap> map, int generation);

    // The zone list of the newest setZones or state load; replaced and read through
    // atomic shared-pointer access, so a host thread saving the state never sees a
    // half-replaced list.
    std::shared_ptr<const std::vector<Zone>> requestedZones { std::make_shared<const std::vector<Zone>>() };

    // Audio thread: whether the sampler was rendered in the previous chunk.
    bool samplerHeard = false;

    /** Adds the note-offs, bend resets and controller rest values that end what the
        engine holds, and the beatbox note-off once, to the queue (audio thread, or
        while no block runs).
    */
    void collectNoteOffs (MidiEventQueue& queue) noexcept;

    /** The take clock at the start of a block, restarted first when recording was
        switched on since the last block (audio thread).
    */
    int64_t takeClockAtBlockStart() noexcept;

    /** Writes one event into the take at the given sample of the take clock, or
        drops it when the take FIFO is full (audio thread).
    */
    void recordTakeEvent (int64_t takeSample, const MidiEvent& e) noexcept;

    /** Turns the touch plate off when CC 1 turned it on (audio thread). */
    void releasePlateHeldByCc() noexcept;

    RawParameterValues raw;

    // Raised by setTakeRecording; the audio thread zeroes the take clock when it sees a new value.
    std::atomic<uint32_t> takeClockRequest { 0 };
    uint32_t takeClockSeen = 0;
    // The take's seconds before the last preparation; takeSamplePos counts on from
    // there at the current rate.
    double takeSecondsBeforePrepare = 0.0;

    // The longest chunk a block is worked in; 0 until prepared.
    int chunkLength = 0;

    // Note-offs to send out and play at the start of the next block (queued by prepareToPlay).
    MidiEventQueue pendingOutEvents;
    // Note-offs that the instruments still have to hear after a bypassed block.
    MidiEventQueue pendingInstrumentEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

} // namespace skerrow
