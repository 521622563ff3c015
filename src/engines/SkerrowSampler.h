#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "engines/SampleMap.h"

#include <array>
#include <atomic>
#include <bitset>
#include <memory>
#include <vector>

namespace skerrow
{

class SkerrowSampler;

/** The sampler's settings record, overwritten by the Processor every block. */
struct SamplerSettings
{
    juce::ADSR::Parameters envelope { 0.005f, 0.3f, 0.8f, 0.3f };
    float cutoff = 18000.0f;
    float resonance = 0.7f;
    int32_t lfoShape = 0;       // 0 Sine, 1 Triangle, 2 Square, 3 Random
    int32_t lfoTarget = 0;      // 0 Filter, 1 Pitch, 2 Amp, 3 Pan
    float lfoRate = 4.0f;
    float lfoDepth = 0.0f;
    float bendRange = 2.0f;
};

//==============================================================================
/** The one sound of the sampler: every note on every channel; the voices choose the zone. */
struct MapSound  : public juce::SynthesiserSound
{
    bool appliesToNote (int) override      { return true; }
    bool appliesToChannel (int) override   { return true; }
};

//==============================================================================
/** Plays one zone of a sample map: cubic resampling to the note, the zone's loop
    (crossfaded in zoneCrossfadeLoop), an ADSR, a low-pass on the mid signal, the
    shared LFO and an equal-power pan.
*/
class ZoneVoice  : public juce::SynthesiserVoice
{
public:
    explicit ZoneVoice (SkerrowSampler& ownerToUse) noexcept;
    ~ZoneVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Sets the output rate of the envelope and the filter and clears their state. */
    void prepare (double newOutputRate);

    /** The map this voice started on (read by the sampler's hand-back test). */
    const SampleMap* getMap() const noexcept           { return map; }
    const LoadedZone* getZone() const noexcept         { return zone; }
    double getIncrement() const noexcept               { return increment; }
    bool isReleaseTrigger() const noexcept             { return releaseTrigger; }

private:
    void endNote() noexcept;

    SkerrowSampler& owner;
    const LoadedZone* zone = nullptr;
    const SampleMap* map = nullptr;
    double position = 0.0;
    double increment = 1.0;
    double bend = 0.0;
    double level = 1.0;
    double outputRate = 44100.0;
    int note = 60;
    juce::ADSR envelope;
    juce::dsp::StateVariableTPTFilter<float> filter;
    int refreshCounter = 0;
    // Started by a note-off: it plays its zone through once, without looping, so it always ends.
    bool releaseTrigger = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoneVoice)
};

//==============================================================================
/** The sample player: 24 zone voices on juce::Synthesiser, fed sample maps over a
    lock-free road.

    Maps are built elsewhere and installed on the message thread; the audio thread
    adopts the newest at the start of a block once no older map is retiring, keeps
    the replaced map while a voice still plays it, then hands it back for the
    message thread's timer to free. The audio thread never allocates, frees or
    waits for a map.
*/
class SkerrowSampler  : public juce::Synthesiser
{
public:
    static constexpr int numVoices = 24;

    SkerrowSampler();
    ~SkerrowSampler() override;

    /** Sets the rates and sizes the LFO buffer; stops every voice. Not on the audio thread. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Stops every voice at once and restarts the LFO. */
    void reset() noexcept;

    /** Adopts a pending map, fills the LFO and adds the voices over [0, numSamples) (audio thread). */
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numSamples);

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;

    //==============================================================================
    // The sample-map road

    /** Makes the map the newest one; a map still pending is freed (message thread). */
    void installSampleMap (std::unique_ptr<SampleMap> map);

    /** Takes the pending map once no older map is retiring (audio thread). */
    void adoptPendingMap() noexcept;

    /** Frees a map that the audio thread handed back (message thread). */
    void freeRetiredMaps();

    /** A copy of the newest installed map, safe to call from any thread except the audio thread. */
    std::shared_ptr<const SampleMap> getInstalledMap() const;

    /** The number of maps the sampler owns (current, retiring, pending, handed back). */
    size_t getNumOwnedMaps() const noexcept             { return ownedMaps.size(); }

    const SampleMap* getCurrentMap() const noexcept     { return currentMap; }
    const ZoneVoice& getZoneVoice (int index) const     { return *static_cast<const ZoneVoice*> (voices.getUnchecked (index)); }
    const std::vector<float>& getLfoBuffer() const noexcept  { return lfoBuffer; }

    //==============================================================================
    SamplerSettings settings;
    /** Linear gain of all voices; the Processor sets it every block. */
    float gain = 1.0f;
    /** True only while noteOff starts a release-trigger voice. */
    bool releasePhase = false;

    static constexpr juce::int64 lfoSeed = 0x5a3c9e1;

protected:
    void handleMidiEvent (const juce::MidiMessage&) override;

    /** The framework's stealing order, without the framework's allocation of its
        candidate list on every steal.
    */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber) const override;

private:
    void fillLfo (int numSamples) noexcept;

    SampleMap* currentMap = nullptr;
    SampleMap* retiringMap = nullptr;
    std::atomic<SampleMap*> pendingMap { nullptr };
    std::atomic<SampleMap*> handedBackMap { nullptr };
    std::shared_ptr<SampleMap> installedMap;
    std::vector<std::unique_ptr<SampleMap>> ownedMaps;

    std::vector<float> lfoBuffer;
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;
    float lfoHeld = 0.0f;
    juce::Random random { lfoSeed };

    // Keys held per MIDI channel (index 0 unused), so that a note-off without its
    // note-on fires no release sample.
    std::array<std::bitset<128>, 17> keysDown;

    mutable std::array<juce::SynthesiserVoice*, numVoices> stealCandidates {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkerrowSampler)
};

} // namespace skerrow
