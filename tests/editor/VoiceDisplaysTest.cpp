/*
 * Tests the voice displays in two ways: helper functions are called with notes, formants and key
 * bits, and components are painted into images whose pixels are probed. The painting tests write
 * engine fields and parameters straight into a Processor that runs no audio here, so the values
 * stay as set. PitchCompass paints what its last refresh() read, so a change needs a refresh
 * before the next render.
 */
#include <gtest/gtest.h>

#include "core/Parameters.h"
#include "core/Processor.h"
#include "editor/Palette.h"
#include "editor/VoiceDisplays.h"

#include <cmath>
#include <limits>
#include <vector>

namespace skerrow::ui
{
namespace
{

juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
{
    // Alpha counts too, so a translucent tint does not pass for a solid one. The channels widen to
    // int before the subtraction, so a difference can be negative and needs abs.
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance
        && std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

TEST (VoiceDisplays, CompassSegmentTints)
{
    struct Case { int root, scale, note; const char* tints; };   // c current, s in scale, - outside
    // Character k of tints is pitch class k, from C at 0. Note 62 lights class 62 % 12 = 2. For
    // root 11 and k 1 the step is 1 - 11 = -10, which wraps to 2, a step of the major scale.
    const Case cases[] {
        { 2, 0, -1, "-ss-s-ss-s-s" },   // D major, no note: D E F# G A B C#
        { 2, 0, 62, "-sc-s-ss-s-s" },
        { 11, 0, -1, "-s-ss-s-s-ss" },  // B major: the root above k wraps to a positive class
        { 9, 1, 69, "s-s-ss-s-c-s" },   // A natural minor, A playing
        { 0, 99, -1, "" },              // scale index beyond the table is clamped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + " " + juce::String (c.scale) + " " + juce::String (c.note));
        juce::String got;

        for (int k = 0; k < 12; ++k)
        {
            const auto t = compassSegmentTint (k, c.note, c.root, c.scale);
            got << (t == SegmentTint::currentNote ? "c" : t == SegmentTint::inScale ? "s" : "-");
        }

        if (c.scale >= numScales)
        {
            juce::String last;
            for (int k = 0; k < 12; ++k)
                last << (compassSegmentTint (k, -1, c.root, numScales - 1) == SegmentTint::inScale ? "s" : "-");
            EXPECT_EQ (got, last);
        }
        else
        {
            EXPECT_EQ (got, juce::String (c.tints));
        }
    }

    // In C++ -11 % 12 is -11, which would be a bad index; the helper returns 1.
    EXPECT_EQ (positiveModulo (-11, 12), 1);
    EXPECT_EQ (positiveModulo (-12, 12), 0);
    EXPECT_EQ (positiveModulo (13, 12), 1);
}

TEST (VoiceDisplays, CentsLine)
{
    // The cents are the sung note minus the target, times 100: 60.3 against 60 is +30. With an
    // octave shift of 1, a sung 48.0 counts as 60.0 and reads +0.
    EXPECT_TRUE (compassReadout (true, 60, 0, 60.3f, 269.0f).startsWith ("+30 cents  269"));
    EXPECT_TRUE (compassReadout (true, 60, 0, 59.7f, 254.0f).startsWith ("-30 cents  254"));
    EXPECT_TRUE (compassReadout (true, 60, 0, 60.3f, 269.0f).endsWith (" Hz"));
    EXPECT_TRUE (compassReadout (true, 60, 1, 48.0f, 130.8f).startsWith ("+0 cents  "));   // octave shift counts
    EXPECT_EQ (compassReadout (false, 60, 0, 60.3f, 269.0f), "sing or hum");
    EXPECT_EQ (compassReadout (true, -1, 0, 60.3f, 269.0f), "sing or hum");
}

TEST (VoiceDisplays, VowelPlacesAtThePadEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float f1, f2, x, y; };
    // The first formant moves y and the second moves x backwards, both on a log scale: sqrt (250 *
    // 900) = 474.34 and sqrt (700 * 2600) = 1349.07 land in the middle. Values outside 250 to 900
    // and 700 to 2600 stick to the edges, and NaN counts as the low end.
    const Case cases[] {
        { 250.0f, 2600.0f, 0.0f, 0.0f },    // closed front: top left
        { 200.0f, 3000.0f, 0.0f, 0.0f },
        { 900.0f, 700.0f, 1.0f, 1.0f },     // open back: bottom right
        { 1200.0f, 500.0f, 1.0f, 1.0f },
        { 0.0f, -5.0f, 1.0f, 0.0f },        // missing formants sit at the low ends
        { nan, nan, 1.0f, 0.0f },
        { inf, inf, 0.0f, 1.0f },
        { 474.34f, 1349.07f, 0.5f, 0.5f },  // geometric middles
    };

    for (const auto& c : cases)
    {
        const auto p = vowelPadPlace (c.f1, c.f2);
        EXPECT_NEAR (p.x, c.x, 1.0e-3) << c.f1 << " " << c.f2;
        EXPECT_NEAR (p.y, c.y, 1.0e-3) << c.f1 << " " << c.f2;
    }
}

TEST (VoiceDisplays, VowelHistoryGrowsToTwentyFourAndFadesOnePointPerTick)
{
    Processor p;
    VowelPad pad (p);

    for (int i = 0; i < 30; ++i)
        pad.pushHistory (true, (float) i / 30.0f, 0.5f);

    EXPECT_EQ (pad.getHistoryCount(), 24);
    // Index 0 is the newest point. Of pushes 0 to 29 the last 24 remain, so index 23 holds push 6.
    EXPECT_FLOAT_EQ (pad.getHistoryPoint (0).x, 29.0f / 30.0f);
    EXPECT_FLOAT_EQ (pad.getHistoryPoint (23).x, 6.0f / 30.0f);

    // An unvoiced push adds nothing and drops one point, so a full trail takes 24 ticks to vanish;
    // on an empty one it changes nothing.
    for (int i = 23; i >= 0; --i)
    {
        pad.pushHistory (false, 0.0f, 0.0f);
        EXPECT_EQ (pad.getHistoryCount(), i);
    }

    pad.pushHistory (false, 0.0f, 0.0f);
    EXPECT_EQ (pad.getHistoryCount(), 0);
}

TEST (VoiceDisplays, PianoKeysLightFromTheBitmap)
{
    std::array<uint32_t, 4> bits {};
    // Note n is bit n % 32 of word n / 32, so 61 is bit 29 of word 1. Notes 30 and 100 are set but
    // lie outside the strip's 36 to 96, so they must read as unlit.
    for (int n : { 30, 36, 61, 96, 100 })
        bits[(size_t) (n / 32)] |= 1u << (n % 32);

    EXPECT_FALSE (pianoStripKeyLit (bits, 30));
    EXPECT_TRUE (pianoStripKeyLit (bits, 36));
    EXPECT_FALSE (pianoStripKeyLit (bits, 60));
    EXPECT_TRUE (pianoStripKeyLit (bits, 61));
    EXPECT_TRUE (pianoStripKeyLit (bits, 96));
    EXPECT_FALSE (pianoStripKeyLit (bits, 100));

    // Rendered: C3 (white key 14) pink while held; C#3 hot pink; D3 cream.
    Processor p;
    p.engine.heldNotes[1].store ((1u << (60 - 32)) | (1u << (61 - 32)));
    PianoStrip strip (p);
    strip.setBounds (0, 0, 972, 30);
    const auto image = render (strip);
    // 972 px over 36 white keys gives 27 px each. White key 14 starts at x 378, and C#3 straddles
    // its border with key 15 at x 405. The black key is probed at y 8, the white keys at y 25,
    // below the black ones.
    const float d = 972.0f / 36.0f;

    EXPECT_TRUE (near (image.getPixelAt ((int) (14.5f * d), 25), Palette::pink));
    EXPECT_TRUE (near (image.getPixelAt ((int) (15.0f * d), 8), Palette::hotPink));
    EXPECT_TRUE (near (image.getPixelAt ((int) (15.7f * d), 25), Palette::cream));
    EXPECT_TRUE (near (image.getPixelAt ((int) (13.5f * d), 25), Palette::cream));
}

TEST (VoiceDisplays, CompassLightsOnlyTheCurrentNote)
{
    Processor p;
    PitchCompass compass (p);
    compass.setBounds (0, 0, 288, 268);   // it shows what its last refresh read

    // Segment k's middle: angle k/12 of a turn, radius between 0.68 r and r.
    const float r = (268.0f - 16.0f) / 2.0f, cx = (288.0f - 16.0f) / 2.0f + 8.0f, cy = r + 8.0f;
    auto segmentColour = [&] (const juce::Image& image, int k)
    {
        // Angle 0 is at the top and grows clockwise. The probe lies 0.12 rad past the segment's
        // middle, inside its half width of 0.26 rad.
        const float a = (float) k / 12.0f * juce::MathConstants<float>::twoPi + 0.12f;
        return image.getPixelAt ((int) (cx + std::sin (a) * 0.76f * r), (int) (cy - std::cos (a) * 0.76f * r));
    };

    p.engine.currentNote = -1;
    // The comma runs refresh() first and yields the rendered image.
    auto idle = (compass.refresh(), render (compass));
    for (int k = 0; k < 12; ++k)
        EXPECT_FALSE (near (segmentColour (idle, k), Palette::pink, 8)) << k;

    p.engine.currentNote = 62;
    auto playing = (compass.refresh(), render (compass));
    EXPECT_TRUE (near (segmentColour (playing, 2), Palette::pink, 8));
    EXPECT_FALSE (near (segmentColour (playing, 4), Palette::pink, 8));
}

TEST (VoiceDisplays, CompassFollowsTheParametersRawValues)
{
    Processor p;
    PitchCompass compass (p);
    compass.setBounds (0, 0, 288, 268);
    const float r = (268.0f - 16.0f) / 2.0f, cx = (288.0f - 16.0f) / 2.0f + 8.0f, cy = r + 8.0f;
    auto at = [&] (const juce::Image& image, float turn, float radius)
    {
        const float a = turn * juce::MathConstants<float>::twoPi;
        return image.getPixelAt ((int) (cx + std::sin (a) * radius * r), (int) (cy - std::cos (a) * radius * r));
    };

    // The audio thread's copy still says C major; the parameters say D major.
    p.engine.root = 0;
    p.engine.scale = 0;
    setParameterPlain (p.parameters, "root", 2.0f);
    setParameterPlain (p.parameters, "scale", 0.0f);
    const auto dMajor = (compass.refresh(), render (compass));
    // C# is in D major but not in C major, and C the reverse, so the two probes tell which key was
    // painted.
    EXPECT_TRUE (near (at (dMajor, 1.0f / 12.0f + 0.01f, 0.76f), accentColours[1].withAlpha ((juce::uint8) 0x52), 10));   // C#
    EXPECT_TRUE (near (at (dMajor, 0.01f, 0.76f), Palette::slate, 10));                                                   // C

    // The snap zone shows round the note in Snap mode only.
    p.engine.currentNote = 62;
    // Unvoiced hides the needle, which could otherwise cover the arc where it is probed.
    p.engine.voiced = false;
    setParameterPlain (p.parameters, "bend", 1.0f);
    EXPECT_TRUE (near (at ((compass.refresh(), render (compass)), 2.0f / 12.0f, 0.6f), Palette::yellow.withAlpha ((juce::uint8) 0xCC), 10));

    for (float mode : { 0.0f, 2.0f })
    {
        setParameterPlain (p.parameters, "bend", mode);
        EXPECT_EQ (at ((compass.refresh(), render (compass)), 2.0f / 12.0f, 0.6f).getAlpha(), 0) << mode;
    }
}

TEST (VoiceDisplays, AScopeLevelThatIsNotANumberDrawsAsSilence)
{
    BounceScope scope;

    auto paintWith = [&scope] (juce::Range<float> odd)
    {
        std::vector<juce::Range<float>> levels (64, juce::Range<float> (-0.1f, 0.1f));
        // One level of 64 differs between the two pictures, so a differing pixel can only come
        // from how NaN is drawn.
        levels[10] = odd;
        juce::Image image (juce::Image::ARGB, 300, 100, true);
        juce::Graphics g (image);
        scope.paintChannel (g, { 0.0f, 0.0f, 300.0f, 100.0f }, levels.data(), (int) levels.size(), 0);
        return image;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto silent = paintWith ({ 0.0f, 0.0f });
    const auto broken = paintWith ({ nan, nan });
    int differing = 0;

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            differing += silent.getPixelAt (x, y) != broken.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

} // namespace
} // namespace skerrow::ui
