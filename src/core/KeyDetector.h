#pragma once

#include "dsp/Biquad.h"
#include "dsp/Fft.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>

namespace skerrow
{

/** One of the 24 keys with its profile score and its softmax probability. */
struct KeyCandidate
{
    int32_t root = 0;       // 0 = C .. 11 = B
    bool minor = false;
    double score = 0.0;
    double probability = 0.0;
};

/** One spectral peak of an analysis frame. */
struct SpectralPeak
{
    double frequency = 0.0;     // Hz
    double amplitude = 0.0;     // square root of the magnitude relative to the frame's largest
};

//==============================================================================
/**
    A high-resolution chroma analyser for TWINDLE.

    While TWINDLE listens, the audio thread feeds the chosen input through
    feed(); every 2048 decimated samples an 8192-point frame is transformed,
    its peaks are found, harmonics that would fake other pitch classes are
    damped and the peaks are added to two pitch-class accumulators of 10 bins
    per semitone. Afterwards the message thread reads the tuning, the chroma
    and the ranked keys from those accumulators.

    Everything the audio thread touches is sized at construction; feed()
    and analyseFrame() never allocate.
*/
class KeyDetector
{
public:
    static constexpr int fftOrder = 13;
    static constexpr int frameSize = 1 << fftOrder;    // 8192
    static constexpr int hopSize = 2048;
    static constexpr int minimumFill = 4096;
    static constexpr int numPitchBins = 120;          // 10 per semitone
    static constexpr int maxPeaks = 2048;

    using PitchBins = std::array<std::atomic<double>, numPitchBins>;
    using Chroma = std::array<double, 12>;
    using Profile = std::array<double, 12>;

    KeyDetector();
    KeyDetector (const KeyDetector&) = delete;
    KeyDetector& operator= (const KeyDetector&) = delete;

    //==============================================================================
    /** Designs the anti-alias filters for a device rate and clears everything.
        Call while no audio thread is feeding.
    */
    void prepare (double sampleRate) noexcept;

    /** Zeroes both accumulators, element by element with atomic stores. */
    void reset() noexcept;

    /** Sets the low-register weight and the analysed band (Hz). */
    void setListening (double lowRegisterWeight, double bandLowHz, double bandHighHz) noexcept;

    /** Message thread: asks the audio thread to start a new session before it next feeds. */
    void requestReset() noexcept                { resetRequest.store (1); }

    /** Audio thread: feeds one chunk of the chosen input channel.

        A pending reset request is taken first; it starts the session clean
        (accumulators, ring, write index, hop and fill counters, filter states).
    */
    void feed (const float* samples, int numSamples) noexcept;

    /** Audio thread: analyses the ring's newest 8192 samples into the accumulators. */
    void analyseFrame() noexcept;

    //==============================================================================
    /** The tuning offset from equal temperament at A4 = 440 Hz, in cents, -50..50. */
    double tuningOffsetCents() const noexcept;

    /** 12 pitch-class weights from C, summing to 1 (or all 0 before any analysis). */
    Chroma chroma() const noexcept;

    /** The 24 keys sorted by score, highest first; equal scores keep the order
        C major .. B major, C minor .. B minor.
    */
    std::array<KeyCandidate, 24> rankKeys() const noexcept;

    //==============================================================================
    /** Pearson correlation of the chroma rotated to a root with a profile; 0 when either has no variance. */
    static double profileCorrelation (const Chroma& chroma, const Profile& profile, int root) noexcept;

    /** Folds 10-per-semitone bins into 12 pitch classes, shifted by an offset in semitones. */
    static void foldPitchBins (const PitchBins& accumulators, double offsetSemitones, Chroma& out) noexcept;

    /** Divides a chroma by its sum when that is above 0. */
    static void normaliseChroma (Chroma& chroma) noexcept;

    /** Finds the log-parabolic peaks of magnitudes |X[k]| for k in kLow..kHigh
        (the array must be valid for kLow - 2 .. kHigh + 2) at a bin spacing of
        rate / 8192. Returns the number written to peaks (at most capacity),
        0 when the band is all zero.
    */
    static int findPeaks (const double* magnitudes, int kLow, int kHigh, double rate,
                          SpectralPeak* peaks, int capacity) noexcept;

    /** Damps peaks that sit at 3, 5 or 6 times a strong enough lower peak of the
        ascending list, which would otherwise count as a fifth or a third.
    */
    static void suppressHarmonics (SpectralPeak* peaks, int numPeaks) noexcept;

    /** The pitch bin (0..119, 10 per semitone above C) of a frequency. */
    static int pitchBinOf (double frequencyHz) noexcept;

    double getDecimatedRate() const noexcept    { return decimatedRate; }
    int getDecimationFactor() const noexcept    { return decimation; }

private:
    void startSession() noexcept;

    double decimatedRate = 12000.0;
    int32_t decimation = 4;
    int32_t decimationPhase = 0;
    int32_t writeIndex = 0;
    int32_t hopCounter = 0;
    int32_t filled = 0;

    std::atomic<double> lowRegisterWeight { 0.1 };
    std::atomic<double> bandLow { 80.0 }, bandHigh { 2100.0 };

    Biquad antiAlias1, antiAlias2;
    Fft fft { fftOrder };

    std::array<double, frameSize> ring {};
    std::array<double, frameSize> window {};
    std::array<double, frameSize> magnitudes {};
    std::array<std::complex<double>, frameSize> transform {};

    PitchBins allPeaks {}, lowPeaks {};
    std::atomic<int32_t> resetRequest { 0 };

    std::array<SpectralPeak, maxPeaks> peakList {};
};

//==============================================================================
/** The value below which a fraction of a histogram's counts lie: the centre of
    the first bin where the running count reaches total x fraction; base for an
    empty histogram, base + n width when no bin reaches it.
*/
double histogramPercentile (const int32_t* counts, int n, double fraction, double base, double width) noexcept;

} // namespace skerrow
