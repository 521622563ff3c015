#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "engines/TapeColour.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace skerrow
{

/** The ten effect kinds: the index of a module, of its "fxOn" parameter, and its
    place in the default order.
*/
enum class FxKind : int
{
    gain,
    eq,
    compressor,
    distortion,
    chorus,
    phaser,
    delay,
    reverb,
    convolution,
    tape
};

constexpr int numFxKinds = 10;

/** Per-block effect settings, filled from the parameters' raw values. */
struct FxSettings
{
    bool fxOn[numFxKinds] {};
    float fxGain = 0.0f;
    float eqLow = 0.0f, eqMid = 0.0f, eqHigh = 0.0f;
    float compThr = -18.0f;
    float compRatio = 3.0f;
    float drive = 6.0f;
    float driveMix = 0.5f;
    float choRate = 0.8f;
    float choDepth = 0.4f, choMix = 0.4f;
    float phRate = 0.4f;
    float phDepth = 0.6f, phMix = 0.5f;
    float dlyTime = 330.0f;
    float dlyFb = 0.35f, dlyMix = 0.25f;
    float rvbSize = 0.6f, rvbDamp = 0.4f, rvbMix = 0.25f;
    float convMix = 0.3f;
    float tapeNoise = 0.15f, tapeSat = 0.35f, tapeWow = 0.3f;
    float tapeLofi = 9000.0f;
};

//==============================================================================
/** The chain of ten effect modules that the instrument mix runs through, in an
    order the user sets.

    A plain class owned by value: prepare and the impulse-response loads on the
    message thread, process on the audio thread, which never allocates. The order
    is one atomic word of ten 4-bit kinds, read once per process call, so a call
    always runs every switched-on module exactly once, whatever a reorder on the
    message thread does meanwhile.
*/
class FxRack
{
public:
    using Order = std::array<int, numFxKinds>;

    FxRack();
    ~FxRack();

    /** Prepares every module for the rate and the largest block, and loads the
        impulse response: the one the user last loaded, else the built-in room.
    */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Clears the state of every module; the gain keeps its current value. */
    void reset() noexcept;

    /** Runs the switched-on modules, in order, over the first numSamples samples
        of at most two channels, in place.
    */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const FxSettings& settings) noexcept;

    //==============================================================================
    /** The kind at each position of the chain. */
    Order getOrder() const noexcept;

    /** Publishes a new chain; the order must hold every kind exactly once. */
    void setOrder (const Order& newOrder) noexcept;

    /** True when the order holds each of the ten kinds once. */
    static bool isValidOrder (const Order& order) noexcept;

    //==============================================================================
    /** Loads an impulse-response file into the convolution and remembers it for
        later prepares (message thread). The next block hands it to JUCE's
        background loader, and the response swaps in once it is built. A file
        longer than maxImpulseResponseSeconds plays cut to that length. A missing
        file, a folder or a file no audio format reads is refused and changes
        nothing; returns whether the file was taken.
    */
    bool loadImpulseResponse (const juce::File& file);

    /** The impulse-response file the user loaded, or a default File for the room. */
    juce::File getImpulseResponseFile() const    { return userImpulseResponse; }

    /** True when the last file taken is longer than maxImpulseResponseSeconds and
        plays cut to that length.
    */
    bool isImpulseResponseCut() const noexcept   { return impulseResponseCut; }

    /** The longest response loaded: a longer one would cost the audio thread more
        than a block's time, and every room and hall fits.
    */
    static constexpr double maxImpulseResponseSeconds = 10.0;

    /** Length in samples of the impulse response the convolution runs now. Call it
        while no block runs: the convolution swaps responses on the audio thread.
    */
    int getImpulseResponseSize() const           { return convolution.getCurrentIRSize(); }

    /** The convolution's head size; the tail runs in partitions of this size. */
    static const int convolutionHeadSize;

    /** The built-in room: 1.8 s of decaying noise from juce::Random (369). */
    static juce::AudioBuffer<float> makeRoomImpulse (double sampleRate);

private:
    static constexpr uint64_t packOrder (const Order& order) noexcept
    {
        uint64_t word = 0;

        for (size_t i = 0; i < order.size(); ++i)
            word |= (uint64_t) (order[i] & 15) << (4 * i);

        return word;
    }

    void takeImpulseResponseRequest() noexcept;
    void processModule (FxKind kind, juce::dsp::AudioBlock<float>& block, const FxSettings& settings) noexcept;
    void processDelay (juce::dsp::AudioBlock<float>& block, const FxSettings& settings) noexcept;
    void processConvolution (juce::dsp::AudioBlock<float>& block, float mix) noexcept;

    double sampleRate = 48000.0;
    std::atomic<uint64_t> order { packOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }) };

    juce::dsp::Gain<float> gain;
    using Band = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    Band eqLow, eqMid, eqHigh;
    juce::dsp::Compressor<float> compressor;
    juce::AudioBuffer<float> dryBuffer;
    juce::dsp::Chorus<float> chorus;
    juce::dsp::Phaser<float> phaser;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine { 192000 };
    juce::dsp::Reverb reverb;
    juce::dsp::Convolution convolution;
    TapeColour tape;

    int maxBlock = 1;
    bool gainPrimed = false;

    // The user's impulse response (message thread), and its way to the audio
    // thread: three request slots, one the message thread writes, one the audio
    // thread read last, and the shared one named by the atomic word, whose flag
    // marks a request not yet taken. Each side swaps its own slot for the shared
    // one in a single exchange, so the newest request always arrives, nothing is
    // freed on the audio thread, and no slot is written while it is read.
    struct ImpulseResponseRequest
    {
        juce::File file;
        size_t frames = 0;
    };

    static constexpr int slotMask = 3, newRequest = 4;

    juce::File userImpulseResponse;
    size_t userImpulseResponseFrames = 0;
    bool impulseResponseCut = false;
    std::array<ImpulseResponseRequest, 3> impulseResponseRequests;
    int writerSlot = 0, readerSlot = 1;
    std::atomic<int> impulseResponseSlots { 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxRack)
};

//==============================================================================
/** Sets the rack's order from an "fxOrder" text: the first valid occurrences of
    the kinds 0..9 in their order, then every missing kind ascending. Each entry's
    value is its leading decimal integer (0 when it has no digits); empty entries,
    repeats and values outside 0..9 are ignored.
*/
void parseFxOrder (FxRack& rack, const juce::String& text);

/** The rack's order as its "fxOrder" text: ten kinds joined by ",". */
juce::String formatFxOrder (const FxRack& rack);

/** The order that parseFxOrder makes of a text. */
FxRack::Order fxOrderFromText (const juce::String& text);

} // namespace skerrow
