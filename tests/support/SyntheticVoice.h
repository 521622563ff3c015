#pragma once

#include <cstdint>
#include <vector>

namespace skerrow::test
{

/** The first three formants of a vowel, Hz. */
struct Vowel
{
    double f1, f2, f3;
};

namespace vowels
{
    constexpr Vowel a { 750.0, 1250.0, 2600.0 };
    constexpr Vowel e { 480.0, 2000.0, 2700.0 };
    constexpr Vowel i { 300.0, 2300.0, 3000.0 };
    constexpr Vowel o { 480.0, 900.0, 2500.0 };
    constexpr Vowel u { 330.0, 800.0, 2300.0 };
}

enum class Drum
{
    kick,
    snare,
    hat
};

/** Renders a synthetic singer: a harmonic glottal source (1/k harmonics up to
    5 kHz) through three formant resonators, following a contour of steady,
    vibrato, glide and leap segments, with onsets after silences, beatbox
    bursts and optional white noise. Everything repeats exactly for one seed.

    Levels are RMS in dBFS. Voiced segments that follow a silence or a burst
    start with a 5 ms attack and end with a 10 ms release when one follows them;
    consecutive voiced segments join legato.
*/
class SyntheticVoice
{
public:
    explicit SyntheticVoice (double sampleRate, uint32_t seed = 0x5eed1234u);

    SyntheticVoice& vowel (Vowel v);
    SyntheticVoice& levelDb (double rmsDb);

    /** White noise over the whole take, at this RMS level. */
    SyntheticVoice& noiseDb (double rmsDb);

    SyntheticVoice& steady (double hz, double seconds);
    SyntheticVoice& vibrato (double hz, double depthCents, double rateHz, double seconds);
    SyntheticVoice& glide (double fromHz, double toHz, double seconds);

    /** Two steady notes joined legato, each lasting the given time. */
    SyntheticVoice& leap (double fromHz, double toHz, double secondsEach);

    SyntheticVoice& silence (double seconds);

    /** A drum burst at the start of a stretch of the given length. */
    SyntheticVoice& hit (Drum drum, double seconds);

    /** Samples rendered so far: the start of the next segment. */
    int64_t length() const noexcept     { return total; }

    double getSampleRate() const noexcept   { return rate; }

    std::vector<float> render() const;

    /** The frequency of a fractional MIDI note for a reference pitch of A4. */
    static double noteToHz (double note, double a4);

private:
    enum class Kind { voiced, silent, drum };

    struct Segment
    {
        Kind kind;
        int64_t start, length;
        double fromHz, toHz, vibratoCents, vibratoRate;
        Vowel vowel;
        double levelDb;
        Drum drum;
    };

    SyntheticVoice& add (Segment s, double seconds);

    double rate;
    uint32_t seed;
    Vowel currentVowel = vowels::a;
    double currentLevel = -20.0, noiseLevel = -200.0;
    int64_t total = 0;
    std::vector<Segment> segments;
};

} // namespace skerrow::test
