#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engines/TapeColour.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace skerrow
{

/** The touch plate's controls, written by the STATION page or CC 1 (active last),
    read once per block by the plate effect.
*/
struct TouchPlateParams
{
    std::atomic<float> active { 0.0f };         // 0.5 or more: the plate is held
    std::atomic<float> staticAmount { 0.0f };   // white noise, 0..1
    std::atomic<float> cutoff { 8000.0f };      // Hz
    std::atomic<float> rate { 3.0f };           // pulses per second
    std::atomic<float> feedback { 0.3f };
};

//==============================================================================
/** The touch plate: a pulsing echo of half a pulse period, a low-pass and a
    little static that fade in over 15 ms while the plate is held, under a
    tremolo gate whose depth rises with the fade. Once released and faded out it
    leaves the signal untouched.
*/
class TouchPlateFx
{
public:
    TouchPlateFx() noexcept = default;

    /** Sizes the echo rings for 0.4 s and clears the effect; the noise generator keeps its state. */
    void prepare (double newSampleRate);

    /** Processes the two channels in place. Does nothing before prepare. */
    void process (float* left, float* right, int numSamples, const TouchPlateParams& params) noexcept;

    float getFade() const noexcept          { return fade; }
    int getRingSize() const noexcept        { return size; }

    static constexpr uint32_t seed = 0x8b2dfc99u;
    static constexpr float maxFeedback = 0.84f;

private:
    double sampleRate = 48000.0;
    std::vector<float> ring;    // left ring of size samples, then the right one
    int32_t size = 1;
    int32_t writePos = 0;
    float fade = 0.0f;
    float pulsePhase = 0.0f;
    float lowL = 0.0f, lowR = 0.0f;
    uint32_t rng = seed;
};

//==============================================================================
/** Plays one sound made on the STATION page, once, into the mix.

    The message thread fills the buffer only while the state reads idle and
    hands it over with the store of playing; the audio thread owns buffer,
    length and position while the state is playing or stopRequested.

    Each prepare uses 10 seconds at its rate. A buffer only ever grows, and a
    smaller one it replaces stays allocated until the player is destroyed, so a
    prepare on a host thread never frees memory that the message thread may be
    copying a sound into.
*/
class PreviewPlayer
{
public:
    enum State : int32_t { idle = 0, playing = 1, stopRequested = 2 };

    /** Makes room for 10 seconds at the rate (outside the audio thread) and goes idle. */
    void prepare (double sampleRate);

    /** Message thread: copies up to the buffer's size of the sound into both channels
        (a mono sound into both) and starts it. Returns false while the player is busy.
    */
    bool load (const juce::AudioBuffer<float>& sound);

    /** Message thread: asks a playing sound to stop; false when it was not playing
        (idle, or a stop is already waiting), so the page tries again later.
    */
    bool requestStop() noexcept;

    /** Audio thread: acknowledges a stop, or adds the next samples of the sound. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** The samples a sound may use: 10 seconds, or 0 before prepare. */
    int getCapacity() const noexcept    { return capacity.load(); }

    /** The sound as loaded; an empty buffer before prepare. Read it only while idle or playing. */
    const juce::AudioBuffer<float>& getBuffer() const noexcept
    {
        static const juce::AudioBuffer<float> none;
        const auto* b = buffer.load();
        return b != nullptr ? *b : none;
    }

    /** The longest preview: 10 seconds at 768 kHz, the fastest rate it sizes for. */
    static constexpr int maxSamples = 7680000;

    std::atomic<int32_t> capacity { 0 };
    std::atomic<int32_t> state { idle };
    int32_t length = 0;
    int32_t position = 0;

private:
    // prepare alone touches the list; the others reach the newest buffer through
    // the atomic pointer, published before the capacity that fits it.
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> buffers;
    std::atomic<juce::AudioBuffer<float>*> buffer { nullptr };
};

//==============================================================================
/** One of the station's three tape decks: records the instrument output for up
    to 20 seconds and plays it back once, clean (deck 0) or through its own tape
    model (decks 1 and 2).

    The message thread stores commands; the audio thread takes each once and
    publishes state, length and shownPosition.
*/
class TapeDeck
{
public:
    enum State : int32_t { stateIdle = 0, stateRecording = 1, statePlaying = 2 };
    enum Command : int32_t { none = 0, rec = 1, play = 2, stop = 3 };

    /** Sizes the recording for 20 seconds; a recording survives a prepare at the same rate. */
    void prepare (double newSampleRate);

    /** Takes a waiting command, then plays into or records from the two channels in place. */
    void process (float* const* channels, int numSamples) noexcept;

    int getCapacity() const noexcept    { return recording.getNumSamples(); }

    /** Message thread: the recording rendered through the deck's tape model into a
        new stereo buffer, the model starting fresh from its seed (deck 0 gives a
        clean copy). A deck that is recording, playing, empty or has a command
        waiting gives a buffer of no samples, which callers refuse.
    */
    juce::AudioBuffer<float> bounceRecording() const;

    struct TapePreset { float noise, saturation, wow, cutoff; };

    /** Tape settings of decks 1 and 2; deck 0 plays a clean copy. */
    static constexpr TapePreset presets[3] { { 0.0f, 0.0f, 0.0f, 0.0f },
                                             { 0.05f, 0.55f, 0.15f, 14000.0f },
                                             { 0.35f, 0.25f, 0.45f, 3200.0f } };
    static constexpr int chunkSize = 256;

    double sampleRate = 48000.0;
    int32_t index = 0;
    int32_t head = 0;
    juce::AudioBuffer<float> recording;
    std::atomic<int32_t> state { stateIdle };
    std::atomic<int32_t> command { none };
    std::atomic<int32_t> length { 0 };
    std::atomic<int32_t> shownPosition { 0 };
    TapeColour tape;
    float scratch[2][chunkSize] {};
};

//==============================================================================
/** The real-time half of the STATION page: touch plate, preview player and three
    tape decks, run on the instrument mix after the effects rack.
*/
class StationAudio
{
public:
    StationAudio() noexcept;

    /** Message thread, with the audio stopped. */
    void prepare (double sampleRate);

    /** Audio thread: the plate, then the preview, then the decks that were playing
        and then the others, each group in deck order, so a recording deck captures
        everything before it in the same block.
    */
    void process (juce::AudioBuffer<float>& mix, int numSamples) noexcept;

    static constexpr int numDecks = 3;
    static const char* deckName (int deckIndex) noexcept;   // "Silver", "Angled", "Flat"

    TouchPlateParams plate;
    TouchPlateFx plateFx;
    PreviewPlayer preview;
    std::array<TapeDeck, numDecks> decks;
};

} // namespace skerrow
