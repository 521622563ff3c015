/*
 * Feeds known meter readings and scope samples to the kit's screens and checks the numbers they
 * keep and the pixels they paint. Tests of behaviour over time write to the effect, call update()
 * once per tick and read the display's fields. Tests of drawing take a snapshot and probe it at
 * positions worked out again from the screen's layout, so a change to a margin or scale in a
 * display has to be repeated here. The last tests cover extreme sizes and readings, and products
 * without modules.
 */
#include <gtest/gtest.h>

#include "TestEffect.h"
#include "kit/BoardScreens.h"
#include "kit/KitPaintHelpers.h"
#include "platform/PlatformFonts.h"
#include "support/Rendering.h"

#include <cmath>

namespace
{

using namespace morvel;
using namespace morvel::test;

// Each test gets its own effect, prepared at 48 kHz. The sine in fillRings() and the band lookups
// in the spectrum test assume that same rate.
class KitScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        skerrow::platform::ensureSystemFonts();
        fx.prepareAsHost (48000.0, 512);
    }

    /** Fills the scope rings with a sine as if it had just been played. */
    void fillRings (double amplitude, double frequency)
    {
        for (int i = 0; i < MorvelProcessor::scopeSize; ++i)
        {
            const auto v = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / 48000.0));
            fx.scopeL[i] = v;
            fx.scopeR[i] = v;
        }

        // With the write position at 0, slot 0 counts as the oldest sample, so the ring reads back
        // in the order it was filled, without a jump inside the sine.
        fx.scopeWrite = 0;
    }

    TestEffect fx;
};

TEST_F (KitScreens, LowestBandsShareBinOneAt44100)
{
    // A band is a half-open pair of first bin and end bin. With 4096 points at 44.1 kHz a bin is
    // about 10.8 Hz wide, wider than the lowest bands, so both take bin 1 instead of being empty
    // or reading the DC bin.
    const auto b0 = CurveDisplay::binsOfBand (0, 44100.0);
    const auto b1 = CurveDisplay::binsOfBand (1, 44100.0);
    EXPECT_EQ (b0, std::make_pair (1, 2));
    EXPECT_EQ (b1, std::make_pair (1, 2));

    // The top bands stop at the last bin below Nyquist.
    const auto top = CurveDisplay::binsOfBand (159, 44100.0);
    // Bin 2048 is Nyquist for 4096 points. As the end is exclusive, a limit of 2048 means that bin
    // 2047 is the last one read.
    EXPECT_LE (top.second, 2048);
    EXPECT_GE (top.second, top.first);
}

TEST_F (KitScreens, SpectrumLevelIsCalibratedToTheSinesAmplitude)
{
    // Bin 100 at 48 kHz: 1171.875 Hz.
    const auto frequency = 100.0 * 48000.0 / 4096.0;
    // The tone sits exactly on a bin centre. Between two bins a Hann window reads up to about 1.4
    // dB low, which would break the 0.1 dB tolerance below.
    fillRings (0.5, frequency);

    CurveDisplay curve (fx, &fx.info->colours);
    curve.update();

    int band = -1;

    for (int k = 0; k < CurveDisplay::numBands && band < 0; ++k)
    {
        const auto [first, end] = CurveDisplay::binsOfBand (k, 48000.0);

        if (first <= 100 && 100 < end)
            band = k;
    }

    ASSERT_GE (band, 0);
    // Half of full scale is 20 * log10 (0.5), about -6.02 dB.
    EXPECT_NEAR (curve.bands[(size_t) band], 20.0 * std::log10 (0.5), 0.1);

    // Far from the tone, the Hann window's leakage is far down.
    EXPECT_LT (curve.bands[(size_t) juce::jmax (0, band - 40)], -70.0f);
}

TEST_F (KitScreens, PeaksFallByOnePointTwoDecibelsPerTick)
{
    fillRings (1.0, 100.0 * 48000.0 / 4096.0);
    CurveDisplay curve (fx, &fx.info->colours);
    curve.update();

    const auto peak = *std::max_element (curve.bands.begin(), curve.bands.end());
    // Remembers which band was loudest, so that the same band can be followed while it falls.
    const auto at = (size_t) (std::max_element (curve.bands.begin(), curve.bands.end()) - curve.bands.begin());
    EXPECT_NEAR (peak, 0.0f, 0.1f);

    // Zero amplitude makes this silence, whatever the frequency. What the band shows from here on
    // is its own fall: about -1.2 dB after one tick and -6 dB after five.
    fillRings (0.0, 1000.0);

    for (int tick = 1; tick <= 5; ++tick)
    {
        curve.update();
        EXPECT_NEAR (curve.bands[at], peak - 1.2f * (float) tick, 1.0e-4f);
    }

    // A band never falls below what it measures now (silence: -240 dB).
    CurveDisplay fresh (fx, &fx.info->colours);
    fresh.update();
    // One update on silence gives -121.2, a single 1.2 dB step down from a starting level of -120.
    // The fall is limited even though the measured level is far lower.
    EXPECT_FLOAT_EQ (fresh.bands[at], -121.2f);
}

TEST_F (KitScreens, VuNeedleAttacksFastAndReleasesSlowly)
{
    VUDisplay vu (fx, &fx.info->colours);
    fx.moduleMeters[0] = 10.0f;
    vu.update();
    // A rising needle covers half of the remaining distance per tick: 0 to 5, then 5 to 7.5 for a
    // reading of 10. A falling one keeps 85 percent, so 7.5 becomes 6.375.
    EXPECT_FLOAT_EQ (vu.needle, 5.0f);
    vu.update();
    EXPECT_FLOAT_EQ (vu.needle, 7.5f);

    fx.moduleMeters[0] = 0.0f;
    vu.update();
    EXPECT_FLOAT_EQ (vu.needle, 7.5f * 0.85f);

    // Each needle position is computed from the one before, so a NaN let in once would stay there
    // for good.
    fx.moduleMeters[0] = std::numeric_limits<float>::quiet_NaN();
    vu.update();
    EXPECT_TRUE (std::isfinite (vu.needle));

    EXPECT_FLOAT_EQ (VUDisplay::angleFor (0.0f), 0.95f);
    EXPECT_FLOAT_EQ (VUDisplay::angleFor (20.0f), -0.95f);
    // The scale is a power curve over 0 to 20. A reading of 5 is a quarter of the range, and 0.25
    // to the power 0.6 is about 0.435, so the needle has already covered 44 percent of its sweep
    // and stands near 0.123. Readings above 20 stop at the end of the scale.
    EXPECT_NEAR (VUDisplay::angleFor (5.0f), (1.0f - std::pow (0.25f, 0.6f)) * 1.9f - 0.95f, 1.0e-6f);
    EXPECT_FLOAT_EQ (VUDisplay::angleFor (99.0f), -0.95f);
}

TEST_F (KitScreens, RiderKeepsTheLast240Pairs)
{
    RiderDisplay rider (fx, &fx.info->colours);

    for (int i = 0; i < 250; ++i)
    {
        // The two meters get opposite signs so that a swapped pair would show up. The history
        // stores the level first and the ride second, the reverse of the meter order.
        fx.moduleMeters[0] = (float) i;          // ride
        fx.moduleMeters[1] = -(float) i;         // level
        rider.update();
    }

    // 250 updates wrap a ring of 240 slots once, leaving the write position at 10. Slot 9 then
    // holds the newest pair, from i = 249, and slot 10 the oldest one left, from i = 10.
    EXPECT_EQ (rider.historyWrite, 10);
    EXPECT_FLOAT_EQ (rider.history[9].first, -249.0f);
    EXPECT_FLOAT_EQ (rider.history[9].second, 249.0f);
    EXPECT_FLOAT_EQ (rider.history[10].first, -10.0f);   // the oldest
}

TEST_F (KitScreens, NegativeCorrelationDrawsARedPillLeftOfCentre)
{
    ScopeDisplay scope (fx, &fx.info->colours);
    scope.setSize (600, 206);
    fx.moduleMeters[0] = -0.5f;
    const auto image = skerrow::test::snapshot (scope);

    // For 600 by 206 this gives d = 166, px = 226 and pw = 358, so the bar's centre is at x = 405.
    // A correlation of -0.5 puts the pill's end at 405 - 89.5 - 4 = 311.5; the probes at 360 and
    // 303 lie on either side of it.
    const auto d = 206.0f - 40.0f, px = d + 60.0f, pw = 600.0f - d - 76.0f;
    const auto centre = px + pw / 2.0f;
    const auto left = image.getPixelAt ((int) (centre - pw / 8.0f), 51);
    const auto right = image.getPixelAt ((int) (centre + pw / 8.0f), 51);
    EXPECT_GT (left.getRed(), 200);
    EXPECT_LT (left.getBlue(), 160);
    EXPECT_LT (right.getRed(), 100);
    // The pill reaches a quarter of the bar plus 4 px, no further.
    const auto beyond = image.getPixelAt ((int) (centre - pw / 4.0f - 12.0f), 51);
    EXPECT_LT (beyond.getRed(), 100);
}

TEST_F (KitScreens, CorrelationPillReachesHalfTheBarTimesTheCorrelationPlusFour)
{
    ScopeDisplay scope (fx, &fx.info->colours);
    scope.setSize (600, 206);

    const auto d = 206.0f - 40.0f, px = d + 60.0f, pw = 600.0f - d - 76.0f;
    const auto centre = px + pw / 2.0f;

    for (const auto correlation : { -0.5f, 0.5f, -0.9f })
    {
        fx.moduleMeters[0] = correlation;
        const auto image = skerrow::test::snapshot (scope);
        const auto length = std::abs (correlation) * pw / 2.0f + 4.0f;
        const auto end = correlation < 0.0f ? centre - length : centre + length;
        // Points from the pill's end back towards the centre, so one pair of offsets serves both
        // signs. For -0.5 the end is at 311.5, and the probes fall at 314 inside and 305 outside.
        const auto inwards = correlation < 0.0f ? 1.0f : -1.0f;

        // The pill's body runs up to its end; past its 3 px glow the bar is dark.
        EXPECT_GT (image.getPixelAt ((int) (end + 3.0f * inwards), 51).getRed(), 200) << correlation;
        EXPECT_LT (image.getPixelAt ((int) (end - 6.0f * inwards), 51).getRed(), 100) << correlation;
    }
}

/** The test effect with a response of +12 dB below 1 kHz and -12 dB above. */
struct StepEffect : TestEffect
{
    using TestEffect::TestEffect;
    // Returns a field, so one effect can be rendered with and without its curve.
    bool hasResponseCurve() override                 { return curve; }
    double responseDbAt (double f) override          { return f < 1000.0 ? 12.0 : -12.0; }
    std::vector<double> markerFrequencies() override { return { 500.0, 2000.0 }; }
    bool curve = true;
};

/** The white line's row in a column of a curve screen (the whitest pixel), or -1. */
int whitestRow (const juce::Image& image, int x, int fromY, int toY)
{
    // A pixel must exceed 705 of the possible 765 to count, which leaves out dimmer drawing. Equal
    // sums keep the upper row, and a column with nothing bright enough returns -1.
    int best = -1, bestSum = 3 * 235;

    for (int y = fromY; y < toY; ++y)
    {
        const auto c = image.getPixelAt (x, y);
        const auto sum = c.getRed() + c.getGreen() + c.getBlue();

        if (sum > bestSum)
            bestSum = sum, best = y;
    }

    return best;
}

TEST_F (KitScreens, ResponseCurveSitsWhereItsFrequencyAndLevelMap)
{
    auto product = testProduct();
    product.moduleNames.clear();      // no chips over the curve
    product.bandCount = 0;
    product.nodesOnCurve = true;      // no dashed marker lines either
    StepEffect step (product);
    step.prepareAsHost (48000.0, 512);
    CurveDisplay curve (step, &product.colours);
    curve.setSize (820, 206);
    const auto image = skerrow::test::snapshot (curve);

    // The plot is the 820 by 206 screen less 10 px at each side and 16 px at top and bottom.
    // Frequency is logarithmic from 20 Hz at x = 10 to 20 kHz at x = 810, which puts 1 kHz near x
    // = 463. Level 0 dB is at y = 103 and 27 dB fills half the height, so +12 dB lies near y = 64
    // and -12 dB near y = 142.
    const auto w = 800.0f, h = 174.0f;
    const auto xOf = [w] (double f) { return 10.0f + w * (float) (std::log (f / 20.0) / std::log (1000.0)); };
    const auto yOf = [h] (double dB) { return h / 2.0f + 16.0f - (float) dB * (h / 2.0f) / 27.0f; };
    const auto step1k = xOf (1000.0);

    // Left of the step the curve is 12 dB up, right of it 12 dB down.
    for (const auto x : { 120.0f, step1k - 8.0f })
        EXPECT_NEAR (whitestRow (image, (int) x, 16, 190), yOf (12.0), 1.5) << x;

    // Columns 8 px to either side of 1 kHz keep clear of the steep jump between the two levels.
    for (const auto x : { step1k + 8.0f, 700.0f })
        EXPECT_NEAR (whitestRow (image, (int) x, 16, 190), yOf (-12.0), 1.5) << x;

    // The nodes sit on the curve at their frequencies, in the accent colour.
    const auto node = image.getPixelAt ((int) xOf (2000.0) + 4, (int) yOf (-12.0) + 4);
    // High red with low green tells the accent colour from the white curve line, which is bright
    // in all channels.
    EXPECT_GT (node.getRed(), 200);
    EXPECT_LT (node.getGreen(), 120);
}

TEST_F (KitScreens, CurveOptionsNoCurveAndNodesOnTheCurve)
{
    auto product = testProduct();
    product.moduleNames.clear();
    product.bandCount = 0;

    const auto render = [] (StepEffect& effect, bool curve)
    {
        effect.curve = curve;
        effect.prepareAsHost (48000.0, 512);
        // Each picture gets a new display, so no falling spectrum peaks carry over from the render
        // before.
        CurveDisplay screen (effect, &effect.info->colours);
        screen.setSize (820, 206);
        return skerrow::test::snapshot (screen);
    };

    const auto w = 800.0f;
    const auto xOf = [w] (double f) { return (int) (10.0f + w * (float) (std::log (f / 20.0) / std::log (1000.0))); };

    // Crossover lines: without a curve, the markers are still drawn as dashed lines.
    StepEffect lines (product);
    const auto linesNoCurve = render (lines, false), linesCurve = render (lines, true);
    // The 2 kHz marker stands at x = 543, so this strip covers x from 542 to 544 and y from 20 to
    // 59. The curve passes there near y = 142, well below the strip.
    const juce::Rectangle<int> markerColumn { xOf (2000.0) - 1, 20, 3, 40 };   // above the curve
    EXPECT_GT (skerrow::test::inkIn (linesNoCurve, markerColumn), 0.0);
    EXPECT_GT (whitestRow (linesCurve, 120, 16, 190), 0);
    EXPECT_EQ (whitestRow (linesNoCurve, 120, 16, 190), -1);      // no white curve

    // Nodes on the curve: no dashed lines; without a curve, no nodes either.
    product.nodesOnCurve = true;
    StepEffect nodes (product);
    const auto nodesNoCurve = render (nodes, false), nodesCurve = render (nodes, true);
    // The strip has 120 pixels. With both curves off, the dashed line is what separates the two
    // pictures here.
    EXPECT_GT (skerrow::test::countDifferentPixels (linesNoCurve, nodesNoCurve, markerColumn), 20);
    EXPECT_EQ (whitestRow (nodesNoCurve, xOf (2000.0), 16, 190), -1);
    EXPECT_GT (skerrow::test::countDifferentPixels (nodesCurve, nodesNoCurve), 1000);

    // A node's pill shows on the curve only when the markers are nodes.
    const auto h = 174.0f;
    const auto nodePixel = [&] (const juce::Image& image)
    {
        // Probes 4 px right of and below the point where 2 kHz meets -12 dB, at x = 547 and y =
        // 145.
        const auto c = image.getPixelAt (xOf (2000.0) + 4, (int) (h / 2.0f + 16.0f + 12.0f * (h / 2.0f) / 27.0f) + 4);
        return c.getRed() > 200 && c.getGreen() < 120;
    };

    EXPECT_TRUE (nodePixel (nodesCurve));
    EXPECT_FALSE (nodePixel (linesCurve));
}

TEST_F (KitScreens, RackRowsFollowTheirSwitchesAndAMissingSwitchIsOff)
{
    TestEffect rackFx (testProductWithScreen (rackScreen));
    RackDisplay rack (rackFx, &rackFx.info->colours);
    rack.setSize (800, 206);

    const auto render = [&] (float on1)
    {
        auto* p = rackFx.parameters.getParameter ("on1");
        // The host interface takes values from 0 to 1, so the plain switch value is converted
        // first. No update() follows, so the painted row has to pick up the change by itself.
        p->setValueNotifyingHost (p->convertTo0to1 (on1));
        return skerrow::test::snapshot (rack);
    };

    const auto on = render (1.0f), off = render (0.0f);
    const auto a = (206 - 32) / 2;   // two rows
    // Rows stack from the bottom: with a = 87, row 0 starts at y = 103 and row 1 at y = 16. The
    // 490 px width stays inside the left 62 percent of the screen, 496 px, where the rack draws
    // its chain.
    const juce::Rectangle<int> row0 { 0, 206 - 16 - a, 490, a };
    const juce::Rectangle<int> row1 { 0, 206 - 16 - 2 * a, 490, a };

    // Trimming 3 px from the top and bottom keeps drawing near the shared edge from counting
    // towards the wrong row.
    EXPECT_GT (skerrow::test::countDifferentPixels (on, off, row0.reduced (0, 3)), 500);
    EXPECT_EQ (skerrow::test::countDifferentPixels (on, off, row1.reduced (0, 3)), 0);
}

TEST_F (KitScreens, EveryScreenPaintsAnySizeAndAnyMeter)
{
    fx.noiseFloorValid = true;

    for (int i = 0; i < MorvelProcessor::numModuleMeters; ++i)
        fx.moduleMeters[i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0e30f;

    // More modules and bands than there are meters: the ninth and later read 0.
    std::array<ProductInfo, 5> crowded;

    for (int kind = 0; kind <= 4; ++kind)
    {
        crowded[(size_t) kind] = testProductWithScreen (kind);
        crowded[(size_t) kind].moduleNames = { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L" };
        crowded[(size_t) kind].bandCount = 12;
    }

    // Kinds 0 to 4 are the plain products and 5 to 9 the crowded ones; kind % 5 picks the screen.
    // Kind 7, for example, shows screen 2 with twelve modules and twelve bands.
    for (int kind = 0; kind <= 9; ++kind)
    {
        TestEffect p (kind <= 4 ? testProductWithScreen (kind) : crowded[(size_t) (kind - 5)]);
        p.noiseFloorValid = true;

        if (kind > 4)
        {
            for (int i = 0; i < MorvelProcessor::numModuleMeters; ++i)
                p.moduleMeters[i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0e30f;
        }
        else
        {
            // Plausible readings, so the pictures written below show each screen at work.
            p.prepareAsHost (48000.0, 2048);

            for (int block = 0; block < 3; ++block)
            {
                auto buffer = toneBlock (2, 2048, 0.4f, 330.0, 48000.0, block * 2048);
                // The higher tone goes into the right channel alone, so the two channels are not
                // identical.
                buffer.addFrom (1, 0, toneBlock (1, 2048, 0.2f, 2700.0, 48000.0, block * 2048), 0, 0, 2048);
                juce::MidiBuffer midi;
                p.processBlock (buffer, midi);
            }

            for (int f = 0; f < MorvelProcessor::numNoiseFloorPoints; ++f)
                p.noiseFloor[f] = -80.0f + 10.0f * std::sin ((float) f * 0.1f);

            // Set after the blocks have run, so that processing cannot overwrite these readings.
            p.moduleMeters[0] = kind == scopeScreen ? 0.62f : 6.5f;
            p.moduleMeters[1] = -14.0f;
        }

        auto screen = makeScreenView (kind % 5, p, &p.info->colours);
        ASSERT_NE (screen, nullptr);

        for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (10, 5), juce::Point<int> (820, 206) })
        {
            // The 0 by 0 case becomes 1 by 1. The same screen is resized each time, so history and
            // needle state from the smaller sizes carry into the next.
            screen->setSize (juce::jmax (1, size.x), juce::jmax (1, size.y));

            for (int tick = 0; tick < 60; ++tick)
            {
                // Moves the level between -28 and -12, so the rider's history has a shape to draw.
                // Crowded kinds never match here and keep their extreme readings.
                if (kind == riderScreen)
                    p.moduleMeters[1] = -20.0f + 8.0f * std::sin ((float) tick * 0.3f);

                screen->update();
            }

            const auto image = skerrow::test::snapshot (*screen);
            EXPECT_EQ (image.getWidth(), screen->getWidth());

            if (size.x == 820 && kind <= 4)
                skerrow::test::writeArtefact (image, "kit-screen-" + juce::String (kind) + ".png");
        }
    }

    // Numbers just outside 0 to 4 give no screen at all, so callers must check for null.
    EXPECT_EQ (makeScreenView (5, fx, nullptr), nullptr);
    EXPECT_EQ (makeScreenView (-1, fx, nullptr), nullptr);
}

} // namespace

namespace
{

using namespace morvel;
using namespace morvel::test;

TEST (KitScreensWithoutModules, DrawNoRowsOrPills)
{
    skerrow::platform::ensureSystemFonts();

    auto bare = testProductWithScreen (rackScreen);
    bare.moduleNames.clear();
    TestEffect fx (bare);
    // Readings well above zero, so that a row or pill drawn in spite of the empty module list
    // would have something to show.
    fx.moduleMeters[0] = 4.0f;
    fx.moduleMeters[1] = 9.0f;

    // The empty background alone is the reference: an area where a screen adds nothing must match
    // it pixel for pixel.
    const auto wellOnly = skerrow::test::render (800, 206, [&] (juce::Graphics& g)
    {
        drawScreenWell (g, { 0.0f, 0.0f, 800.0f, 206.0f }, bare.colours.screen);
    });

    RackDisplay rack (fx, &bare.colours);
    rack.setSize (800, 206);
    const juce::Rectangle<int> chain { 0, 0, (int) (0.62f * 800.0f), 206 };
    EXPECT_EQ (skerrow::test::countDifferentPixels (skerrow::test::snapshot (rack), wellOnly, chain), 0);

    VUDisplay vu (fx, &bare.colours);
    vu.setSize (800, 206);
    // At 800 px wide, 58 percent is 464, so the 420 px limit applies and the module column runs
    // from x = 462 to the right edge.
    const auto fw = juce::jmin (420.0f, 0.58f * 800.0f);
    const juce::Rectangle<int> column { (int) fw + 42, 0, 800 - ((int) fw + 42), 206 };
    EXPECT_EQ (skerrow::test::countDifferentPixels (skerrow::test::snapshot (vu), wellOnly, column), 0);

    // With modules, both put their rows there.
    TestEffect withModules (testProductWithScreen (rackScreen));
    RackDisplay fullRack (withModules, &withModules.info->colours);
    fullRack.setSize (800, 206);
    // Counterpart to the zero counts above: the same chain area does change once there are
    // modules, so the empty result is not caused by looking in the wrong place.
    EXPECT_GT (skerrow::test::countDifferentPixels (skerrow::test::snapshot (fullRack), wellOnly, chain), 1000);
}

} // namespace
