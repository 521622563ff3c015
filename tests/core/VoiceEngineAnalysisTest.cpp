#include <gtest/gtest.h>

#include "core/KeyProfiles.h"
#include "core/VoiceEngine.h"
#include "support/EngineRun.h"
#include "support/SungPhrase.h"
#include "support/SyntheticVoice.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{
namespace
{

using test::SyntheticVoice;

double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 1.0e9;

    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

struct PitchCase
{
    double sampleRate;
    bool snappy;
    double hz;
    bool tone = false;          // a pure sine in place of the sung voice
    bool belowWindow = false;   // a period longer than the largest lag: no frame may be voiced
};

std::ostream& operator<< (std::ostream& os, const PitchCase& c)
{
    return os << c.sampleRate << " Hz " << (c.snappy ? "Snappy " : "Steady ") << c.hz << (c.tone ? " Hz tone" : " Hz voice")
              << (c.belowWindow ? " below the window" : "");
}

class PitchAccuracy  : public ::testing::TestWithParam<PitchCase> {};

// A steady voice in noise 25 dB down, read frame by frame: every voiced frame lands within 50 cents,
// the median within a few, in both the published frequency and note.
TEST_P (PitchAccuracy, EveryVoicedFrameIsWithinFiftyCents)
{
    const auto c = GetParam();

    VoiceEngine engine;
    engine.prepare (c.sampleRate);
    engine.response = c.snappy;

    SyntheticVoice voice (c.sampleRate);
    voice.levelDb (-20.0).noiseDb (-45.0).steady (c.hz, 0.7);
    const auto signal = c.tone ? test::renderSine (c.sampleRate, c.hz, (int) (0.7 * c.sampleRate), 0.1)
                               : voice.render();

    const auto run = test::runEngine (engine, signal, test::samplesPerFrame (c.sampleRate));
    const double trueNote = 12.0 * std::log2 (c.hz / engine.a4) + 69.0;

    std::vector<double> hzErrors, noteErrors;
    int frames = 0, voicedFrames = 0;
    double firstVoicedHz = 0.0;

    // Skip the frames whose window still reaches back before the voice began.
    const int windowFrames = c.snappy ? 4 : 8;

    for (size_t i = (size_t) windowFrames + 1; i < run.readings.size(); ++i)
    {
        const auto& r = run.readings[i];
        ++frames;

        if (! r.voiced)
            continue;

        if (voicedFrames++ == 0)
            firstVoicedHz = r.pitchHz;

        hzErrors.push_back (std::abs (centsBetween (r.pitchHz, c.hz)));
        noteErrors.push_back (std::abs (100.0 * (r.noteFloat - trueNote)));
    }

    if (c.belowWindow)
    {
        // Its period does not fit the window: a guess at the window's edge would be a wrong note.
        EXPECT_EQ (voicedFrames, 0) << "first voiced frame read " << firstVoicedHz << " Hz";
        return;
    }

    ASSERT_GE ((int) hzErrors.size(), frames * 9 / 10) << "too few voiced frames";
    EXPECT_LT (*std::max_element (hzErrors.begin(), hzErrors.end()), 50.0);
    EXPECT_LT (*std::max_element (noteErrors.begin(), noteErrors.end()), 50.0);
    EXPECT_LT (median (hzErrors), 3.0);
    EXPECT_LT (median (noteErrors), 3.0);
}

std::vector<PitchCase> pitchCases()
{
    std::vector<PitchCase> cases;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (double hz : { 60.0, 82.0, 110.0, 165.0, 247.0, 392.0, 587.0, 880.0, 1130.0, 1250.0, 1400.0, 1495.0 })
            cases.push_back ({ rate, false, hz });

        for (double hz : { 94.0, 110.0, 165.0, 247.0, 392.0, 587.0, 880.0, 1130.0, 1250.0, 1400.0, 1495.0 })
            cases.push_back ({ rate, true, hz });
    }

    // Tones just below the lowest pitch each window holds (the decimated rate over
    // the largest lag: 86.1 Hz Snappy at 44.1 kHz, 93.75 Hz Snappy at 48 kHz, 125 Hz
    // Snappy and 62.5 Hz Steady at 32 kHz; Steady at 44.1 and 48 kHz holds 50 Hz,
    // under the voicing floor) are not guessed at the window's edge; tones just
    // above it are still found.
    const bool below = true, above = false;
    const PitchCase edges[] = { { 44100.0, true, 84.0, true, below },  { 44100.0, true, 87.0, true, above },
                                { 48000.0, true, 90.0, true, below },  { 48000.0, true, 94.0, true, above },
                                { 32000.0, true, 118.0, true, below }, { 32000.0, true, 127.0, true, above },
                                { 44100.0, false, 48.0, true, below }, { 44100.0, false, 56.0, true, above },
                                { 48000.0, false, 48.0, true, below }, { 48000.0, false, 56.0, true, above },
                                { 32000.0, false, 60.0, true, below }, { 32000.0, false, 64.0, true, above } };

    cases.insert (cases.end(), std::begin (edges), std::end (edges));
    return cases;
}

INSTANTIATE_TEST_SUITE_P (VoicingRange, PitchAccuracy, ::testing::ValuesIn (pitchCases()));

// A vibrato and a glide are followed frame by frame: the estimate stays within
// 50 cents of the contour at the middle of the analysis window.
TEST (PitchContour, VibratoAndGlideAreFollowed)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);

    SyntheticVoice voice (rate);
    voice.levelDb (-20.0).vibrato (220.0, 60.0, 5.5, 1.0).glide (220.0, 440.0, 0.6);
    const auto signal = voice.render();
    const auto run = test::runEngine (engine, signal, test::samplesPerFrame (rate));

    const double windowCentre = 512.0 * rate / engine.getDecimatedRate();   // half the Steady window, in input samples
    int voicedFrames = 0;

    for (const auto& r : run.readings)
    {
        const double centre = (double) r.endSample - windowCentre;

        if (centre < 0.05 * rate || ! r.voiced)
            continue;

        const double t = centre / rate;
        const double expected = t < 1.0 ? 220.0 * std::pow (2.0, 0.05 * std::sin (2.0 * 3.14159265358979 * 5.5 * t))
                                        : 220.0 * std::pow (2.0, (t - 1.0) / 0.6);
        EXPECT_LT (std::abs (centsBetween (r.pitchHz, expected)), 50.0) << "at " << t << " s";
        ++voicedFrames;
    }

    EXPECT_GT (voicedFrames, (int) (1.5 * engine.getDecimatedRate() / 128.0));
}

struct FormantCase
{
    const char* name;
    test::Vowel vowel;
    double pitchHz;
};

std::ostream& operator<< (std::ostream& os, const FormantCase& c)
{
    return os << "vowel " << c.name << " at " << c.pitchHz << " Hz";
}

class Formants  : public ::testing::TestWithParam<FormantCase> {};

// The vowel capture reports the mean first and second formant over the frames
// in which both were found.
TEST_P (Formants, VowelCaptureFindsBothFormants)
{
    const auto c = GetParam();
    const double rate = 48000.0;

    VoiceEngine engine;
    engine.prepare (rate);
    engine.captureMode = 1;

    SyntheticVoice voice (rate);
    voice.vowel (c.vowel).levelDb (-20.0).noiseDb (-60.0).steady (c.pitchHz, 1.0);
    const auto run = test::runEngine (engine, voice.render(), 512);

    float f1 = 0, f2 = 0;
    int32_t count = 0;
    ASSERT_TRUE (engine.readCapture (1, f1, f2, count));
    EXPECT_GT (count, 50);
    EXPECT_NEAR (f1, c.vowel.f1, 40.0);
    EXPECT_NEAR (f2, c.vowel.f2, 40.0);
}

INSTANTIATE_TEST_SUITE_P (TwoVowels, Formants, ::testing::Values (FormantCase { "A", test::vowels::a, 120.0 },
                                                                  FormantCase { "I", test::vowels::i, 120.0 },
                                                                  FormantCase { "A high", test::vowels::a, 220.0 },
                                                                  FormantCase { "I high", test::vowels::i, 220.0 }),
                          [] (const auto& info) { std::string n = info.param.name; std::replace (n.begin(), n.end(), ' ', '_'); return n; });

struct PadCase
{
    const char* name;
    test::Vowel vowel;
    float padX, padY;   // -1: anywhere inside the pad
};

std::ostream& operator<< (std::ostream& os, const PadCase& c)
{
    return os << c.name;
}

class VowelPad  : public ::testing::TestWithParam<PadCase> {};

// Formants beyond the pad's ranges (F1 250..900 Hz, F2 700..2600 Hz) pin it to its edges.
TEST_P (VowelPad, FormantsBeyondTheRangesPinTheEdges)
{
    const auto c = GetParam();
    const double rate = 48000.0;

    VoiceEngine engine;
    engine.prepare (rate);

    SyntheticVoice voice (rate);
    voice.vowel (c.vowel).levelDb (-20.0).steady (120.0, 0.8);
    test::runEngine (engine, voice.render(), 256);

    const float x = engine.padX.load(), y = engine.padY.load();

    if (c.padX >= 0.0f)
        EXPECT_EQ (x, c.padX);
    else
        EXPECT_TRUE (x > 0.05f && x < 0.95f) << x;

    if (c.padY >= 0.0f)
        EXPECT_EQ (y, c.padY);
    else
        EXPECT_TRUE (y > 0.05f && y < 0.95f) << y;

    float sum = 0.0f;

    for (auto& w : engine.vowelWeights)
        sum += w.load();

    EXPECT_NEAR (sum, 1.0f, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Edges, VowelPad,
                          ::testing::Values (PadCase { "bright and closed", { 220.0, 2800.0, 3300.0 }, 1.0f, 0.0f },
                                             PadCase { "dark", { 300.0, 680.0, 2300.0 }, 0.0f, -1.0f },
                                             PadCase { "open", { 960.0, 1400.0, 2600.0 }, -1.0f, 1.0f }));

// A sung A weighs the A vowel most; a sung I the I vowel.
TEST (VowelPad, WeightsFavourTheSungVowel)
{
    const double rate = 44100.0;

    for (auto [vowel, index] : { std::pair { test::vowels::a, 0 }, std::pair { test::vowels::i, 2 } })
    {
        VoiceEngine engine;
        engine.prepare (rate);

        SyntheticVoice voice (rate);
        voice.vowel (vowel).levelDb (-20.0).steady (150.0, 0.6);
        test::runEngine (engine, voice.render(), 441);

        int best = 0;

        for (int v = 1; v < 5; ++v)
            if (engine.vowelWeights[(size_t) v].load() > engine.vowelWeights[(size_t) best].load())
                best = v;

        EXPECT_EQ (best, index);
    }
}

// Tonic, third and fifth of D major sung over and over: the running key reads D major.
TEST (RunningKey, ArpeggioInDMajorReadsDMajor)
{
    const double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);
    EXPECT_EQ (engine.keyRoot.load(), -1);

    SyntheticVoice voice (rate);
    voice.levelDb (-18.0);

    for (int repeat = 0; repeat < 4; ++repeat)
        for (double note : { 62.0, 66.0, 69.0, 74.0, 69.0, 66.0, 62.0, 64.0, 62.0 })
            voice.steady (SyntheticVoice::noteToHz (note, engine.a4), 0.25).silence (0.05);

    test::runEngine (engine, voice.render(), 480);

    EXPECT_EQ (engine.keyRoot.load(), 2);
    EXPECT_FALSE (engine.keyMinor.load());
    EXPECT_GT (engine.keyConfidence.load(), 0.0f);
}

// The correlation is that of the rotated chroma with the profile; a flat chroma has none.
TEST (RunningKey, PearsonCorrelationOfRotatedChroma)
{
    std::array<double, 12> chroma {};

    for (int k = 0; k < 12; ++k)
        chroma[(size_t) ((k + 5) % 12)] = kkMinor[(size_t) k];

    EXPECT_NEAR (VoiceEngine::pearsonCorrelation12 (chroma.data(), kkMinor, 5), 1.0, 1.0e-12);
    EXPECT_LT (VoiceEngine::pearsonCorrelation12 (chroma.data(), kkMinor, 0), 0.9);

    chroma.fill (0.25);
    EXPECT_EQ (VoiceEngine::pearsonCorrelation12 (chroma.data(), kkMajor, 3), 0.0);
}

// The input high-pass is designed at no less than 20 Hz, and only when the
// integer part of its cutoff changes: the room-tone level shows which filter ran.
TEST (InputHighPass, DesignedAtTwentyHertzAndWholeHertzSteps)
{
    const double rate = 48000.0;
    std::vector<float> hum ((size_t) rate);

    for (size_t i = 0; i < hum.size(); ++i)
        hum[i] = (float) (0.1 * std::sin (2.0 * 3.14159265358979 * 45.0 * (double) i / rate));

    auto roomLevel = [&] (float hpBefore, float hpAfter)
    {
        VoiceEngine engine;
        engine.prepare (rate);
        engine.setCaptureMode (0);
        engine.hp = hpBefore;
        test::runEngine (engine, hum, 480, [&] (int64_t start, VoiceEngine& e) { if (start >= 24000) e.hp = hpAfter; });
        return engine.captureA.load();
    };

    EXPECT_EQ (roomLevel (5.0f, 5.0f), roomLevel (20.0f, 20.0f));
    EXPECT_EQ (roomLevel (80.2f, 80.9f), roomLevel (80.2f, 80.2f));
    EXPECT_NE (roomLevel (80.2f, 81.0f), roomLevel (80.2f, 80.2f));
    EXPECT_LT (roomLevel (120.0f, 120.0f), roomLevel (20.0f, 20.0f) - 6.0f);
}

} // namespace
} // namespace skerrow
