#pragma once

#include "core/ChordShapes.h"
#include "core/MidiEvent.h"
#include "core/VoiceSettings.h"
#include "dsp/Biquad.h"
#include "dsp/Fft.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <vector>

namespace skerrow
{

/** The one velocity curve: a level in dB between the gate and 6 dB below full
    scale maps to 1..127, bent by the sensitivity (0.5 is linear, higher lifts
    quiet notes).
*/
int velocityFromLevel (double levelDb, double gateDb, double sens) noexcept;

/** velocityFromLevel() with the gate and sensitivity of the given settings. */
int velocityFromLevel (const VoiceSettings& settings, double levelDb) noexcept;

//==============================================================================
/** Turns a voice into MIDI.

    The engine filters one mono channel sample by sample, follows its level,
    detects onsets and beatbox hits, and every 128 decimated samples runs an
    analysis frame: pitch and voicing, the running key, formants and vowel
    controllers, note tracking with chords, resonance notes and glide bend, an
    envelope controller, the TASTE TEST measurements and the TWINDLE
    statistics.

    The settings (the VoiceSettings base) are written by the audio thread
    before each block. Every buffer is sized at construction, so process(),
    allNotesOff() and reset() never allocate or lock.
*/
class VoiceEngine  : public VoiceSettings
{
public:
    VoiceEngine();

    /** Sets the sample rate and resets the analysis; allocates nothing. Not while a block runs. */
    void prepare (double sampleRate) noexcept;

    /** Clears the analysis state. Notes still sounding are kept and ended at the
        start of the next process() call, so a reset never leaves one hanging.
    */
    void reset() noexcept;

    /** Analyses count samples of one mono channel and appends the generated
        events, with offsets 0..count-1, to the queue. Audio thread.
    */
    void process (const float* samples, int count, MidiEventQueue& queue) noexcept;

    /** Ends every held melody, chord and resonance note at the given offset, on
        the channels they were started on, and centres the pitch bend. A note
        whose note-off finds the queue full stays held and is ended at the start
        of the next process() call. A sounding beatbox note is not touched.
        Audio thread.
    */
    void allNotesOff (int offset, MidiEventQueue& queue) noexcept;

    /** Sends the rest value 0 on every voice controller the engine left above 0,
        on the channel it was sent on, as it does by itself when it stops driving
        one (for a bypass or a new preparation). Audio thread.
    */
    void releaseControllers (int offset, MidiEventQueue& queue) noexcept;

    /** The analysis rate: the sample rate divided by the decimation. */
    double getDecimatedRate() const noexcept    { return decimatedRate; }

    /** The voice controllers: pad X, pad Y, the envelope and the five vowels. */
    static constexpr int numVoiceControllers = 8;

    /** The most events that ending everything queues: a note-off for every held
        melody, chord and resonance note, both bends centred, every voice
        controller set back and the beatbox note's note-off. A process() call
        queues no more than this before its first sample, either.
    */
    static constexpr int maxReleaseEvents = maxChordNotes + 5 + 2 + numVoiceControllers + 1;

    /** The most events that one analysis frame queues, with the beatbox hit the
        samples before it may hold (hits lie 60 ms apart, more than a frame): a
        chord and five resonance notes started over as many held ones (a note-on
        for each, a note-off for each held note it ends or starts again), the bend
        on both channels and every voice controller; then a drum note-on and the
        note-offs of it and its predecessor.
    */
    static constexpr int maxEventsPerFrame = 2 * (maxChordNotes + 5) + 2 + numVoiceControllers + 3;

    /** The longest run of samples that one process() call analyses, at the
        prepared rate, without queueing more than the given number of events
        (at least one analysis frame's worth).
    */
    int longestRunFor (int events) const noexcept;

    /** The Pearson correlation of the chroma rotated to root with a key profile,
        0 when either side has no variance (keyProfileCorrelation).
    */
    static double pearsonCorrelation12 (const double* chroma, const std::array<double, 12>& profile, int root) noexcept;

    //==============================================================================
    // Published values, written by the audio thread and polled by the editor.
    std::atomic<float> pitchHz { 0.0f }, noteFloat { 0.0f }, bendSemitones { 0.0f };
    std::atomic<float> padX { 0.5f }, padY { 0.5f };
    std::atomic<int32_t> currentNote { -1 }, keyRoot { -1 };
    std::atomic<bool> voiced { false }, keyMinor { false };
    std::atomic<float> keyConfidence { 0.0f };
    std::array<std::atomic<float>, 5> vowelWeights {};
    std::array<std::atomic<uint32_t>, 4> heldNotes {};   // bit n & 31 of word n >> 5: note n sounds

    //==============================================================================
    // Capture exchange with the TASTE TEST: -1 none, 0 room tone, 1..5 vowels A E I O U,
    // 6..8 kick, snare, hi-hat.
    std::atomic<int32_t> captureMode { -1 };
    std::atomic<float> captureA { 0.0f }, captureB { 0.0f };
    std::atomic<int32_t> captureCount { 0 };

    /** The capture mode that captureA, captureB and captureCount belong to; the
        audio thread writes it after the values.
    */
    std::atomic<int32_t> captureValuesMode { -1 };

    /** Raised by setCaptureMode for every new capture, so that measuring the same mode
        again starts from nothing even when no block saw the capture end in between;
        captureValuesRequest is the request that the values belong to.
    */
    std::atomic<uint32_t> captureRequest { 0 }, captureValuesRequest { 0 };

    /** Message thread: starts measuring the given capture mode (-1 ends a capture). */
    void setCaptureMode (int32_t newMode) noexcept;

    /** Message thread: reads the measured values of the given capture mode.
        Returns false, leaving the outputs untouched, while the values still
        belong to another mode or an earlier capture (the audio thread has not
        yet seen the change).
    */
    bool readCapture (int32_t forMode, float& a, float& b, int32_t& count) const noexcept;

    //==============================================================================
    // TWINDLE statistics: 0 off, 1 collecting, 2 freeze requested, 3 frozen.
    // Only the audio thread writes the plain counters, zeroing them itself on
    // request, so a frame it is still counting can neither leak into a new
    // session nor undo its reset; the message thread reads them only after it
    // has seen 3.
    std::atomic<int32_t> statsState { 0 };

    /** Message thread: asks the audio thread to zero the counters before it
        counts its next frame (and zeroes voicedFrames now, for the display).
    */
    void requestStatisticsReset() noexcept;

    std::array<int32_t, 100> voicedLevels {};       // 1 dB bins from -100 dB
    std::array<int32_t, 100> unvoicedLevels {};
    std::array<int32_t, 60> pitchDeviations {};     // 2-cent bins of the voice around the held note
    int32_t noteChanges = 0;
    std::atomic<int32_t> voicedFrames { 0 };
    std::atomic<double> hopSeconds { 0.0058 };
    std::atomic<int32_t> statsResetRequest { 0 };

    /** The sounding beatbox note, -1 for none. Audio thread only. */
    int32_t beatboxNote = -1;

private:
    //==============================================================================
    static constexpr int ringSize = 4096;
    static constexpr int hopLength = 128;
    static constexpr int formantOrder = 22;
    static constexpr int formantFrameLength = 512;
    static constexpr int maxScanPoints = 163;
    static constexpr int maxPeaks = 64;

    void classifyHit (int offset, MidiEventQueue& queue, int capture) noexcept;
    void analyseFrame (int offset, MidiEventQueue& queue, bool beatboxActive, int capture) noexcept;
    double estimatePitch (double& confidence) noexcept;
    bool analyseFormants (double& f1Out, double& f2Out) noexcept;
    void updateVowelControllers (int offset, MidiEventQueue& queue) noexcept;
    void updateRunningKey() noexcept;
    void trackNote (int offset, MidiEventQueue& queue, bool isVoiced, double note, double levelDb, double hop) noexcept;
    bool startNote (int offset, MidiEventQueue& queue, int note, int velocity) noexcept;
    int controllerNumber (int controller) const noexcept;
    void releaseMovedControllers (int offset, MidiEventQueue& queue) noexcept;
    bool releaseController (int controller, int offset, MidiEventQueue& queue) noexcept;
    void sendController (int controller, int offset, MidiEventQueue& queue, int value) noexcept;
    void publishCapture (double a, double b, int count, int forMode) noexcept;
    void takeStatisticsReset() noexcept;

    bool holdsNotes() const noexcept;
    bool isHeldElsewhere (int note) const noexcept;
    void setHeldBit (int note) noexcept;
    void clearHeldBit (int note) noexcept;

    double calibratedFormant (bool second, int vowel) const noexcept;
    double calibratedShare (bool highBand, int sound) const noexcept;

    //==============================================================================
    double rate = 48000.0, decimatedRate = 24000.0;
    int32_t decimation = 2, decimationPhase = 0, hopPhase = 0, ringWrite = 0, frameCounter = 0;

    Biquad antiAlias1, antiAlias2, inputHighPass, lowBand, highBand;
    int32_t designedHighPass = -1;

    // Envelope coefficients: level 4 / 80 ms, fast 0.5 / 15 ms, slow 30 / 150 ms.
    double cLevelUp = 0.0, cLevelDown = 0.0, cFastUp = 0.0, cFastDown = 0.0, cSlowUp = 0.0, cSlowDown = 0.0;
    double levelEnv = 0.0, fastEnv = 0.0, slowEnv = 0.0;
    bool onset = false;
    int32_t holdOff = 0, hitWindow = -1, noteOffCountdown = 0;
    double hitLow = 0.0, hitHigh = 0.0, hitTotal = 0.0, hitPeak = 0.0;

    std::vector<float> ring;
    std::vector<double> pitchFrame, nsdf, formantFrame, hann, scanCos, scanSin;
    std::vector<std::complex<double>> transform, splitTwiddles1024, splitTwiddles2048;
    int32_t numScanPoints = 0;
    Fft fft512 { 9 }, fft1024 { 10 };

    // Pitch and note history.
    double lastVoicedNote = -1.0;
    std::array<double, 3> noteHistory { -1.0, -1.0, -1.0 };
    double silenceTime = 1.0;
    std::array<double, 12> chroma {};
    double smoothedF1 = 0.0, smoothedF2 = 0.0;

    // The voice controllers: pad X, pad Y, envelope, then the five vowels. Each
    // remembers where it was last sent, so that one the engine stops driving
    // there (a new channel or number, switched off, a bypass) can be set back
    // to 0 instead of holding a pedal or a filter where it was.
    enum { padXController, padYController, envController, firstVowelController, numControllers = firstVowelController + 5 };
    static_assert (numControllers == numVoiceControllers);

    struct SentController
    {
        int32_t channel = 0, number = -1;   // where it is sent; number -1 while off
        int32_t value = -1;                 // the last value sent, -1 to send the next whatever it is
        bool raised = false;                // a value above 0 stands there
    };

    std::array<SentController, numControllers> sentControllers {};

    // Note tracker. The held notes remember the channel they were started on.
    int32_t pendingNote = -1;
    double pendingTime = 0.0, pendingPeak = -180.0;
    int32_t trackedNote = -1;
    std::array<int32_t, maxChordNotes> melodyNotes {};
    std::array<int32_t, 5> resonanceNotes {};
    int32_t melodyCount = 0, resonanceCount = 0;
    int32_t noteChannel = 0;
    double smoothedBend = 0.0;
    bool snapOn = false;
    int32_t lastBendMelody = -1, lastBendResonance = -1;
    bool releasePending = false, wasBeatboxActive = false;

    // Capture.
    int32_t lastCaptureMode = -2, captureCounter = 0;
    uint32_t lastCaptureRequest = 0;
    double captureSumA = 0.0, captureSumB = 0.0;
};

} // namespace skerrow
