/*
 * Draws the animated displays of a board: spectrum and response curve, stereo scope, needle meter,
 * level rider and module rack. A factory picks the display, and the shared base runs a 33 ms timer
 * that calls update and then asks for a repaint. Where a display keeps state between ticks, update
 * moves meter or scope data from the processor into it and paint turns it into pixels; the rest is
 * read from the processor's atomics, meters and parameters while painting. Small sizes are met by
 * clamping widths and heights to zero, so layouts collapse instead of turning inside out.
 */
#include "BoardScreens.h"

#include "KitFonts.h"
#include "KitPaintHelpers.h"
#include "MorvelProcessor.h"
#include "dsp/Fft.h"

#include <cmath>
#include <complex>

namespace morvel
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // Both colours are picked by position, so reordering kitPalette would change the ink of every
    // display here.
    const juce::Colour white { kitPalette[12] };
    const juce::Colour black { kitPalette[13] };

    // Draws nothing in an area without width or height, so callers may pass a collapsed column.
    // One line is cut off without an ellipsis; with more lines the text wraps, and the scale of
    // 1.0 forbids squeezing it horizontally.
    void text (juce::Graphics& g, const juce::String& s, float size, juce::Colour c,
               juce::Rectangle<float> area, juce::Justification j, int lines = 1)
    {
        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            return;

        g.setColour (c);
        g.setFont (blackFont (size));

        if (lines > 1)
            g.drawFittedText (s, area.toNearestInt(), j, lines, 1.0f);
        else
            g.drawText (s, area, j, false);
    }

    juce::String oneDecimal (float v)    { return fixedDecimalText (v, 1); }

    // Only the size is clamped; the corner stays where the caller put it, so a negative width
    // gives an empty rectangle and not one reaching left.
    juce::Rectangle<float> safeRect (float x, float y, float w, float h)
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }
}

//==============================================================================
ScreenView::ScreenView (MorvelProcessor& p, const ProductColours* c)
    : processor (p), colours (c)
{
    // Clicks pass through the display and its children to whatever lies behind.
    setInterceptsMouseClicks (false, false);
    // Ticks are delivered by the message loop, so a view built on the message thread is fully
    // constructed before its first update runs.
    startTimer (33);
}

ScreenView::~ScreenView()
{
    stopTimer();
}

// The repaint is only queued here, so the later paint sees the state this update has just stored.
void ScreenView::timerCallback()
{
    update();
    repaint();
}

// The colours passed at construction are held by pointer and not owned, so they must outlive the
// view; null selects the kit's defaults.
const ProductColours& ScreenView::productColours() const noexcept
{
    return colours != nullptr ? *colours : kitProductColours();
}

// Gives 48000 while the processor has no rate yet, because binsOfBand divides by the result.
double ScreenView::sampleRate() const
{
    const auto sr = processor.getSampleRate();
    return sr > 0.0 ? sr : 48000.0;
}

// An unknown kind gives a null pointer, which the caller has to expect.
std::unique_ptr<ScreenView> makeScreenView (int kind, MorvelProcessor& p, const ProductColours* c)
{
    switch (kind)
    {
        case curveScreen: return std::make_unique<CurveDisplay> (p, c);
        case scopeScreen: return std::make_unique<ScopeDisplay> (p, c);
        case vuScreen:    return std::make_unique<VUDisplay> (p, c);
        case riderScreen: return std::make_unique<RiderDisplay> (p, c);
        case rackScreen:  return std::make_unique<RackDisplay> (p, c);
        default:          return {};
    }
}

//==============================================================================
CurveDisplay::CurveDisplay (MorvelProcessor& p, const ProductColours* c)
    : ScreenView (p, c)
{
    // Starts below the -96 dB floor of the plot, so the trace lies flat along the bottom until
    // sound arrives.
    bands.fill (-120.0f);
}

CurveDisplay::~CurveDisplay() = default;

// Gives the half-open range of FFT bins for one of numBands bands spaced evenly in pitch from 20
// Hz to 20 kHz. Low bands can be narrower than a bin, so the end is pushed to at least first + 1
// and neighbours may share a bin. The range stops at half the FFT size: at a rate of 8000 Hz,
// bands starting at 4 kHz or above come out empty, with end equal to first.
std::pair<int, int> CurveDisplay::binsOfBand (int band, double sr)
{
    const auto binOf = [sr] (int k)
    {
        return (int) (20.0 * std::pow (1000.0, (double) k / numBands) / sr * fftSize);
    };

    const auto first = binOf (band);
    const auto end = juce::jmin (fftSize / 2, juce::jmax (first + 1, binOf (band + 1)));
    return { first, juce::jmax (first, end) };
}

// Takes the newest fftSize samples, windows their mono mix, transforms it and keeps the loudest
// bin of each band. A band jumps up at once but drops by at most fallPerUpdate per tick, so short
// peaks stay visible.
void CurveDisplay::update()
{
    // The transform and its work buffer are shared by the curve displays on a thread. That works
    // because update fills all fftSize entries again before each transform and leaves nothing in
    // them for later.
    thread_local const skerrow::Fft fft (fftOrder);
    thread_local std::vector<std::complex<double>> spectrum ((size_t) fftSize);

    float left[fftSize], right[fftSize];
    const auto write = processor.scopeWrite.load();

    for (int j = 0; j < fftSize; ++j)
    {
        // The mask wraps the index into the ring, also when write is still smaller than fftSize
        // and the difference falls below zero. It needs scopeSize to be a power of two.
        const auto at = (write - fftSize + j) & (MorvelProcessor::scopeSize - 1);
        left[j] = processor.scopeL[at].load (std::memory_order_relaxed);
        right[j] = processor.scopeR[at].load (std::memory_order_relaxed);
    }

    for (int j = 0; j < fftSize; ++j)
    {
        // A Hann window, zero at both ends, keeps the cut edges of the block from smearing energy
        // across the bands.
        const auto w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * j / (fftSize - 1));
        const auto m = ((double) left[j] + (double) right[j]) / 2.0;
        // One NaN or infinite sample would spread to every bin, so it is replaced by silence.
        spectrum[(size_t) j] = { std::isfinite (m) ? m * w : 0.0, 0.0 };
    }

    fft.perform (spectrum.data(), false);

    const auto sr = sampleRate();

    for (int k = 0; k < numBands; ++k)
    {
        const auto [first, end] = binsOfBand (k, sr);
        double magnitude = 0.0;

        for (int b = first; b < end; ++b)
            magnitude = juce::jmax (magnitude, std::abs (spectrum[(size_t) b]));

        // A full-scale sine sums to about fftSize / 4 in its bin, half from the split into
        // positive and negative frequencies and half from the window, so the factor 4 / fftSize
        // puts it at 0 dB. The floor of 1.0e-12 keeps the logarithm finite: an empty band reads
        // -240 dB.
        const auto level = (float) (20.0 * std::log10 (juce::jmax (1.0e-12, magnitude * 4.0 / fftSize)));
        bands[(size_t) k] = juce::jmax (bands[(size_t) k] - fallPerUpdate, level);
    }
}

void CurveDisplay::paint (juce::Graphics& g)
{
    const auto& c = productColours();
    const auto width = (float) getWidth(), height = (float) getHeight();
    drawScreenWell (g, getLocalBounds().toFloat(), c.screen);

    // The plot keeps 10 pixels free at each side and 16 above and below; the three mappings below
    // share this frame.
    const auto w = juce::jmax (0.0f, width - 20.0f), h = juce::jmax (0.0f, height - 32.0f);
    const auto sr = sampleRate();
    // Logarithmic in frequency: 20 Hz lands at x = 10, about 632 Hz in the middle and 20 kHz at w
    // + 10.
    const auto xOf = [w] (double f) { return 10.0f + w * (float) (std::log (f / 20.0) / std::log (1000.0)); };
    // The response has its own scale, with 0 dB at mid-height and +27 and -27 dB at the top and
    // bottom edges. Levels use the other one, 0 dB at the top and -96 dB at the bottom.
    const auto yOfResponse = [h] (double dB) { return h / 2.0f + 16.0f - (float) dB * (h / 2.0f) / 27.0f; };
    const auto yOfLevel = [h] (float dB) { return (h + 16.0f) - (juce::jlimit (-96.0f, 0.0f, dB) + 96.0f) * h / 96.0f; };

    for (const auto f : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
    {
        const auto x = xOf (f);
        g.setColour (white.withAlpha (0.08f));
        g.fillRect (x, 16.0f, 1.0f, h);
        const auto label = f < 1000.0 ? juce::String ((int) f) : juce::String ((int) (f / 1000.0)) + "k";
        text (g, label, 10.0f, white.withAlpha (0.35f), { x - 14.0f, h + 16.0f, 28.0f, 14.0f }, juce::Justification::centred);
    }

    for (const auto dB : { -24.0, -12.0, 0.0, 12.0, 24.0 })
    {
        g.setColour (white.withAlpha (dB == 0.0 ? 0.16f : 0.06f));
        g.fillRect (10.0f, yOfResponse (dB), w, 1.0f);
    }

    const char* const anchorNames[] { "3", "6", "9" };
    const double anchors[] { 396.0, 639.0, 963.0 };

    for (int i = 0; i < 3; ++i)
    {
        const auto x = xOf (anchors[i]);
        g.setColour (juce::Colour (0x40FFD400u));
        g.fillRect (x, 16.0f, 1.0f, h);
        text (g, anchorNames[i], 10.0f, juce::Colour (0xFFFFD400u), { x - 6.0f, 2.0f, 12.0f, 12.0f }, juce::Justification::centred);
    }

    juce::Path spectrumPath;
    spectrumPath.startNewSubPath (10.0f, h + 16.0f);

    // Each point sits at the lower edge of its band, the same x that xOf gives for that frequency,
    // so peaks line up with the grid.
    for (int k = 0; k < numBands; ++k)
        spectrumPath.lineTo (10.0f + (float) k * w / (float) numBands, yOfLevel (bands[(size_t) k]));

    spectrumPath.lineTo (w + 10.0f, h + 16.0f);
    spectrumPath.closeSubPath();
    // The casts choose the 0 to 255 overload of withAlpha; a plain int would be ambiguous between
    // that one and the 0 to 1 float version.
    g.setGradientFill (juce::ColourGradient (c.accent.withAlpha ((juce::uint8) 140), 0.0f, 16.0f,
                                             c.accent.withAlpha ((juce::uint8) 13), 0.0f, h + 16.0f, false));
    g.fillPath (spectrumPath);

    const auto markers = processor.markerFrequencies();
    const auto& info = *processor.info;

    // Markers act as the borders between bands, and a missing border falls back to 20 or 20000 Hz.
    // Markers of 200 and 2000 with three bands give 20 to 200, 200 to 2000 and 2000 to 20000.
    for (int k = 0; k < info.bandCount; ++k)
    {
        const auto lo = k > 0 && (size_t) (k - 1) < markers.size() ? markers[(size_t) (k - 1)] : 20.0;
        const auto hi = (size_t) k < markers.size() ? markers[(size_t) k] : 20000.0;
        const auto reduction = juce::jlimit (0.0f, 24.0f, processor.moduleMeter (k));
        // Raising the border to at least 1 Hz keeps the logarithm finite, and the extra pixel on
        // each side leaves a gap between neighbouring bars.
        const auto x0 = xOf (juce::jmax (1.0, lo)) + 1.0f, x1 = xOf (juce::jmax (1.0, hi)) - 1.0f;
        g.setColour (c.accent2.withAlpha ((juce::uint8) 89));
        // Reduction hangs down from the 0 dB line in the response's scale, so 13.5 dB covers half
        // of the lower half. Borders that cross give an empty bar.
        g.fillRect (safeRect (x0, yOfResponse (0.0), x1 - x0, reduction * (h / 2.0f) / 27.0f));
    }

    if (! info.nodesOnCurve)
    {
        const float dashes[] { 4.0f, 4.0f };

        for (const auto m : markers)
        {
            // Written as a negation so that NaN is skipped along with zero and negative markers.
            if (! (m > 0.0))
                continue;

            g.setColour (white.withAlpha ((juce::uint8) 153));
            g.drawDashedLine ({ xOf (m), 16.0f, xOf (m), h + 16.0f }, dashes, 2, 1.2f);
        }
    }

    if (processor.noiseFloorValid.load())
    {
        juce::Path floorPath;

        for (int i = 0; i < MorvelProcessor::numNoiseFloorPoints; ++i)
        {
            // Point 127 falls on the right edge, so this divisor belongs to a count of 128 points
            // and must change with it.
            const juce::Point<float> pt { 10.0f + (float) i * w / 127.0f, yOfLevel (processor.noiseFloor[i].load()) };

            if (i == 0)
                floorPath.startNewSubPath (pt);
            else
                floorPath.lineTo (pt);
        }

        g.setColour (white);
        g.strokePath (floorPath, juce::PathStrokeType (2.0f));
        text (g, "NOISE FLOOR", 11.0f, white, { 10.0f, h + 16.0f - juce::jmin (h, 14.0f), juce::jmin (w, 100.0f), juce::jmin (h, 14.0f) },
              juce::Justification::centredLeft);
    }

    // The width test also guards x / w below, which would be 0 / 0 at the first point of a
    // collapsed plot.
    if (processor.hasResponseCurve() && w > 0.0f)
    {
        juce::Path curve;

        for (float x = 0.0f; x <= w; x += 2.0f)
        {
            // The frequency is held just under half the sample rate. At 32 kHz the curve therefore
            // runs level from 15680 Hz to the right edge.
            const auto f = juce::jmin (0.49 * sr, 20.0 * std::pow (1000.0, (double) (x / w)));
            auto dB = processor.responseDbAt (f);
            // Clamping keeps the stroke inside the plot, and a value that isn't finite is drawn as
            // 0 dB so that it can't break the path.
            dB = std::isfinite (dB) ? juce::jlimit (-27.0, 27.0, dB) : 0.0;
            const juce::Point<float> pt { 10.0f + x, yOfResponse (dB) };

            if (x == 0.0f)
                curve.startNewSubPath (pt);
            else
                curve.lineTo (pt);
        }

        // The wide translucent stroke goes first, as a glow beneath the thin white line.
        g.setColour (c.accent2.withAlpha ((juce::uint8) 89));
        g.strokePath (curve, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (white);
        g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        if (info.nodesOnCurve)
        {
            for (size_t i = 0; i < markers.size(); ++i)
            {
                if (! (markers[i] > 0.0))
                    continue;

                auto dB = processor.responseDbAt (markers[i]);
                dB = std::isfinite (dB) ? juce::jlimit (-27.0, 27.0, dB) : 0.0;
                const auto node = juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ xOf (markers[i]), yOfResponse (dB) });
                drawColourPill (g, node, c.accent, true);
                // The number follows the marker's index, so skipping an unused marker does not
                // renumber the others.
                text (g, juce::String ((int) i + 1), 9.0f, white, node, juce::Justification::centred);
            }
        }
    }

    const auto cx = width - 30.0f;
    g.setGradientFill (juce::ColourGradient (white.withAlpha ((juce::uint8) 89), cx, 34.0f,
                                             white.withAlpha ((juce::uint8) 0), cx + 26.0f, 34.0f, true));
    g.fillEllipse (cx - 26.0f, 8.0f, 52.0f, 52.0f);
    drawSparkle (g, { cx, 34.0f }, 12.0f, white);
    drawSparkle (g, { cx - 34.0f, 56.0f }, 5.0f, juce::Colour (0xFF00D4FFu));

    const auto count = info.moduleNames.size();

    if (count > 0)
    {
        // Chips share the width but never exceed 118 pixels each: five in 400 pixels get 72 each,
        // while five in 1000 would get 192 and are held to 118.
        const auto slot = juce::jmin ((width - 40.0f) / (float) count, 118.0f);

        for (int i = 0; i < count; ++i)
        {
            const auto x = 28.0f + (float) i * slot;
            const auto slotWidth = juce::jmin (slot, width - x);

            // Each chip loses 3 pixels on either side, so a slot of 6 or less has nothing left to
            // draw, and later slots start even further right.
            if (slotWidth <= 6.0f)
                break;

            const auto chip = safeRect (x + 3.0f, 6.0f, slotWidth - 6.0f, juce::jmin (18.0f, height - 12.0f));
            g.setColour (black.withAlpha ((juce::uint8) 128));
            g.fillRoundedRectangle (chip, 8.0f);
            text (g, info.moduleNames[i] + "  " + oneDecimal (processor.moduleMeter (i)), 11.0f, white, chip,
                  juce::Justification::centred);
        }
    }
}

//==============================================================================
void ScopeDisplay::paint (juce::Graphics& g)
{
    const auto& c = productColours();
    const auto width = (float) getWidth(), height = (float) getHeight();
    drawScreenWell (g, getLocalBounds().toFloat(), c.screen);

    const auto d = juce::jmax (0.0f, juce::jmin (width, height) - 40.0f);
    // Centres the square between the 14 pixel margins. In a view of 640 by 240 the side is 200 and
    // the top lies at (212 - 200) / 2 + 14 = 20.
    const auto e = (juce::jmax (0.0f, height - 28.0f) - d) / 2.0f + 14.0f;
    const auto cx = 30.0f + d / 2.0f, cy = e + d / 2.0f;

    g.setColour (white.withAlpha ((juce::uint8) 0x1F));
    g.drawRect (30.0f, e, d, d, 1.0f);
    g.drawLine (30.0f, e, 30.0f + d, e + d, 1.0f);
    g.drawLine (30.0f + d, e, 30.0f, e + d, 1.0f);
    g.drawLine (cx, e, cx, e + d, 1.5f);

    const auto labels = white.withAlpha ((juce::uint8) 128);
    text (g, "M", 11.0f, labels, { cx - 10.0f, e - 13.0f, 20.0f, 14.0f }, juce::Justification::centred);
    text (g, "L", 11.0f, labels, { 20.0f, e - 7.0f, 20.0f, 14.0f }, juce::Justification::centred);
    text (g, "R", 11.0f, labels, { 20.0f + d, e - 7.0f, 20.0f, 14.0f }, juce::Justification::centred);

    const auto write = processor.scopeWrite.load();
    const auto s = 0.45f * d;
    constexpr int dots = 1024;

    // Runs from the oldest to the newest sample, so newer dots are drawn over older ones and are
    // more opaque, from 0.25 up to nearly 0.85.
    for (int i = 0; i < dots; ++i)
    {
        const auto at = (write - dots + i) & (MorvelProcessor::scopeSize - 1);
        const auto l = processor.scopeL[at].load (std::memory_order_relaxed);
        const auto r = processor.scopeR[at].load (std::memory_order_relaxed);

        if (! std::isfinite (l) || ! std::isfinite (r))
            continue;

        // Rotates left and right by 45 degrees: equal channels fall on the vertical line, left
        // alone on the diagonal towards L, and opposite signs on the horizontal.
        const auto x = cx + (r - l) * 0.7071f * s, y = cy - (l + r) * 0.7071f * s;
        g.setColour ((i % 3 == 0 ? c.accent2 : c.accent).withAlpha (0.25f + 0.6f * (float) i / (float) dots));
        g.fillRect (x, y, 2.0f, 2.0f);
    }

    const auto px = d + 60.0f, pw = juce::jmax (0.0f, width - d - 76.0f);
    text (g, "CORRELATION", 13.0f, white, { px, 16.0f, pw, 20.0f }, juce::Justification::centredLeft);

    const auto bar = safeRect (px, 40.0f, pw, 22.0f);
    g.setColour (black.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (bar, 11.0f);

    auto correlation = processor.moduleMeter (0);
    correlation = std::isfinite (correlation) ? juce::jlimit (-1.0f, 1.0f, correlation) : 0.0f;
    // The extra 4 pixels leave a stub visible at zero. With pw at 200, a correlation of -0.5 gives
    // a pill of 54 pixels growing left from the centre.
    const auto length = std::abs (correlation) * pw / 2.0f + 4.0f;
    const auto pill = correlation < 0.0f ? safeRect (bar.getCentreX() - length, bar.getY(), length, bar.getHeight())
                                         : safeRect (bar.getCentreX(), bar.getY(), length, bar.getHeight());
    drawColourPill (g, pill, correlation < 0.0f ? juce::Colour (0xFFFF2D55u) : c.accent, true);

    const auto row = bar.getBottom();
    text (g, "-1", 11.0f, white, { px, row, pw, 16.0f }, juce::Justification::centredLeft);
    text (g, fixedDecimalText (correlation, 2), 11.0f, white, { px, row, pw, 16.0f }, juce::Justification::centred);
    text (g, "+1", 11.0f, white, { px, row - 16.0f, pw, 16.0f }, juce::Justification::centredRight);
    const auto note = row + 16.0f + 14.0f;
    text (g, "Lows stay mono below the MONO crossover; the spread comb is complementary, so the mono sum is untouched.",
          12.0f, white.withAlpha ((juce::uint8) 178), { px, note, pw, juce::jmax (0.0f, height - note - 6.0f) },
          juce::Justification::topLeft, 4);
}

//==============================================================================
VUDisplay::VUDisplay (MorvelProcessor& p, const ProductColours* c) : ScreenView (p, c) {}
VUDisplay::~VUDisplay() = default;

void VUDisplay::update()
{
    auto x = processor.moduleMeter (0);

    // The needle feeds back into itself, so a single NaN would otherwise stay in it for good.
    if (! std::isfinite (x))
        x = 0.0f;

    // Covers half the distance per tick when rising and 15 percent when falling. From 0 towards 10
    // it reads 5, then 7.5; from 10 towards 0 it reads 8.5, then about 7.2. The speed depends on
    // the timer interval.
    needle += (x - needle) * (x > needle ? 0.5f : 0.15f);
}

// Maps 0 dB to 0.95 radians right of upright and 20 dB to 0.95 left. The exponent of 0.6 gives
// small reductions more of the scale: 5 dB is a quarter of the range yet already sits near the
// middle, at about 0.12.
float VUDisplay::angleFor (float dB) noexcept
{
    const auto v = juce::jlimit (0.0f, 20.0f, std::isfinite (dB) ? dB : 0.0f);
    return (1.0f - std::pow (v / 20.0f, 0.6f)) * 1.9f - 0.95f;
}

void VUDisplay::paint (juce::Graphics& g)
{
    const auto& c = productColours();
    const auto width = (float) getWidth(), height = (float) getHeight();
    drawScreenWell (g, getLocalBounds().toFloat(), c.screen);

    const auto ch = juce::jmax (0.0f, height - 28.0f);
    const auto fw = juce::jmax (0.0f, juce::jmin (420.0f, 0.58f * width));
    const auto face = safeRect (18.0f, 14.0f, fw, ch);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFF3C4u), 0.0f, 14.0f, juce::Colour (0xFFFFD98Au), 0.0f, 14.0f + ch, false));
    g.fillRoundedRectangle (face, 14.0f);
    g.setColour (black);
    g.drawRoundedRectangle (face, 14.0f, 2.0f);

    // The pivot lies a tenth of the face height below its lower edge, which flattens the arc of
    // the scale.
    const auto px = fw / 2.0f + 18.0f, py = 14.0f + 1.1f * ch;
    const auto pointAt = [px, py] (float angle, float radius)
    {
        // Angles count from upright and clockwise, hence sine for x and a subtracted cosine for y,
        // as y grows downwards.
        return juce::Point<float> { px + radius * std::sin (angle), py - radius * std::cos (angle) };
    };

    for (const auto mark : { 20, 10, 7, 5, 3, 2, 1, 0 })
    {
        const auto angle = angleFor ((float) mark);
        g.setColour (mark <= 3 ? juce::Colour (0xFFFF2D55u) : black);
        g.drawLine ({ pointAt (angle, 0.86f * ch), pointAt (angle, 0.93f * ch) }, 2.0f);
        const auto at = pointAt (angle, 0.78f * ch);
        text (g, juce::String (mark), 11.0f, black, { at.x - 12.0f, at.y - 7.0f, 24.0f, 14.0f }, juce::Justification::centred);
    }

    text (g, "GAIN REDUCTION", 12.0f, black, { 18.0f, 14.0f + 0.62f * ch, fw, 16.0f }, juce::Justification::centred);

    {
        // The needle starts at the pivot outside the face, so it is clipped to it. The saved state
        // ends with this block, leaving the bead and the texts unclipped.
        juce::Graphics::ScopedSaveState save (g);
        clipToRoundedPanel (g, face, 14.0f);
        g.setColour (juce::Colour (0xFFFF2D95u));
        g.drawLine ({ { px, py }, pointAt (angleFor (needle), 0.95f * ch) }, 3.0f);
    }

    drawChromeBead (g, { px, ch + 10.0f }, 8.0f, c.accent);

    const auto& names = processor.info->moduleNames;
    const auto x = fw + 42.0f;
    const auto columnWidth = juce::jmax (0.0f, width - 36.0f + 18.0f - x);

    for (int j = 0; j < names.size(); ++j)
    {
        const auto y = 18.0f + 44.0f * (float) j;

        // Only whole rows are drawn: a height of 150 holds three, the last one ending exactly at
        // 150.
        if (y + 44.0f > height)
            break;

        text (g, names[j], 12.0f, white.withAlpha ((juce::uint8) 178), { x, y, columnWidth, 16.0f }, juce::Justification::centredLeft);
        text (g, oneDecimal (processor.moduleMeter (j)) + " dB", 22.0f, white, { x, y + 16.0f, columnWidth, 26.0f },
              juce::Justification::centredLeft);
    }
}

//==============================================================================
RiderDisplay::RiderDisplay (MorvelProcessor& p, const ProductColours* c) : ScreenView (p, c) {}
RiderDisplay::~RiderDisplay() = default;

void RiderDisplay::update()
{
    // Stores level first and ride second, the order in which paint unpacks the pair.
    history[(size_t) historyWrite] = { processor.moduleMeter (1), processor.moduleMeter (0) };
    // After the step, historyWrite names the oldest entry, which the next update overwrites and
    // where paint starts reading.
    historyWrite = (historyWrite + 1) % historySize;
}

void RiderDisplay::paint (juce::Graphics& g)
{
    const auto& c = productColours();
    const auto width = (float) getWidth(), height = (float) getHeight();
    drawScreenWell (g, getLocalBounds().toFloat(), c.screen);

    const auto e = juce::jmax (0.0f, height - 28.0f);
    const auto cw = juce::jmax (0.0f, juce::jmin (90.0f, width - 28.0f));
    const auto cx = width - 14.0f - cw;
    // The 138 pixels are the two 14 pixel margins, the 90 pixel fader column and a gap of 20.
    const auto pw = juce::jmax (0.0f, width - 138.0f);
    const auto yOf = [e] (float v)
    {
        // A value that isn't finite is drawn at the floor of the scale, since clamping alone would
        // let NaN through.
        v = std::isfinite (v) ? v : -60.0f;
        return (e + 14.0f) - (juce::jlimit (-60.0f, 0.0f, v) + 60.0f) * e / 60.0f;
    };

    // Target and window are read by parameter position, so this display depends on them being the
    // first two. A target of -20 with a window of 6 shades -26 to -14 dB.
    const auto target = processor.rawValueOf (0), window = processor.rawValueOf (1);
    const auto top = yOf (target + window), bottom = yOf (target - window);
    g.setColour (c.accent.withAlpha ((juce::uint8) 0x2E));
    g.fillRect (safeRect (14.0f, top, pw, bottom - top));
    g.setColour (c.accent2);
    g.fillRect (14.0f, yOf (target), pw, 1.0f);
    text (g, "TARGET " + oneDecimal (target) + " dB", 11.0f, c.accent2, { 14.0f, 14.0f, pw, 14.0f }, juce::Justification::centredRight);

    juce::Path levels, ridden;

    for (int i = 0; i < historySize; ++i)
    {
        const auto& [level, ride] = history[(size_t) ((historyWrite + i) % historySize)];
        const auto x = 14.0f + (float) i * pw / (float) (historySize - 1);

        if (i == 0)
        {
            levels.startNewSubPath (x, yOf (level));
            ridden.startNewSubPath (x, yOf (level + ride));
        }
        else
        {
            levels.lineTo (x, yOf (level));
            // The second trace is the level after the ride has been added, both in dB.
            ridden.lineTo (x, yOf (level + ride));
        }
    }

    g.setColour (white.withAlpha ((juce::uint8) 89));
    g.strokePath (levels, juce::PathStrokeType (1.5f));
    g.setColour (c.accent);
    g.strokePath (ridden, juce::PathStrokeType (2.5f));

    const auto slot = safeRect (cx + cw / 2.0f - 5.0f, 29.0f, 10.0f, e - 30.0f);
    g.setColour (black.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (slot, 5.0f);

    auto ride = processor.moduleMeter (0);
    ride = std::isfinite (ride) ? juce::jlimit (-12.0f, 12.0f, ride) : 0.0f;
    // A ride of 0 puts the handle at mid-slot, +12 at the top and -12 at the bottom.
    const auto handleY = slot.getBottom() - (ride + 12.0f) / 24.0f * slot.getHeight();
    const auto handle = juce::Rectangle<float> (60.0f, 26.0f).withCentre ({ slot.getCentreX(), handleY });
    drawColourPill (g, handle, c.accent2, true);
    text (g, (ride >= 0.0f ? "+" : "") + oneDecimal (ride), 13.0f, white, handle, juce::Justification::centred);
    text (g, "RIDE", 13.0f, white, { cx, height - 14.0f, cw, 14.0f }, juce::Justification::centred);
}

//==============================================================================
void RackDisplay::paint (juce::Graphics& g)
{
    const auto& c = productColours();
    const auto width = (float) getWidth(), height = (float) getHeight();
    drawScreenWell (g, getLocalBounds().toFloat(), c.screen);

    const auto& names = processor.info->moduleNames;
    const auto n = names.size();
    const auto chain = 0.62f * width;

    if (n > 0)
    {
        static const juce::uint32 rowColours[] { 0xFFFF4F7B, 0xFF9B5CFF, 0xFFFFE34D, 0xFFFF9A2E, 0xFFFFF0C8, 0xFF3FB8FF };
        // Rows share the height between two 16 pixel margins: 232 pixels and five modules give 40
        // each, of which the pill uses 36.
        const auto a = juce::jmax (0.0f, height - 32.0f) / (float) n;

        for (int j = 0; j < n; ++j)
        {
            const auto on = processor.rawValueOf (processor.indexOfParam ("on" + juce::String (j + 1))) > 0.5f
                            && processor.indexOfParam ("on" + juce::String (j + 1)) >= 0;
            // Each row starts 2 pixels further left than the one beneath it and ends 2 further
            // right, so the stack widens upwards.
            const auto x = 38.0f - 2.0f * (float) j;
            // Module 0 is at the bottom, as the offset is taken upwards from the lower margin.
            // With rows of 40 in a height of 232 its pill starts at 178, and that of module 4 at
            // 18.
            const auto pill = safeRect (x, height - 16.0f - (float) (j + 1) * a + 2.0f,
                                        (chain - 12.0f + 22.0f) - x - (16.0f - 2.0f * (float) j), a - 4.0f);
            // The six colours repeat from the seventh module on; a module that is off is grey
            // whatever its place.
            const auto colour = on ? juce::Colour (rowColours[j % 6]) : juce::Colour (0xFF555566u);
            const auto ink = on ? juce::Colour (0xFF1B1030u) : white.withAlpha ((juce::uint8) 128);

            drawColourPill (g, pill, colour, on);
            const auto inner = pill.reduced (14.0f, 0.0f);
            text (g, juce::String (j + 1) + "  " + names[j], 13.0f, ink, inner, juce::Justification::centredLeft);
            text (g, on ? oneDecimal (processor.moduleMeter (j)) + " dB" : juce::String ("OFF"), 13.0f, ink, inner,
                  juce::Justification::centredRight);
        }
    }

    // The text column starts to the right of the stack and shrinks to nothing in a narrow view,
    // where the text helper then skips it.
    const auto px = chain + 32.0f, pw = juce::jmax (0.0f, width - px - 16.0f);
    text (g, "ZERO-LATENCY CHAIN", 15.0f, white, { px, 18.0f, pw, 22.0f }, juce::Justification::centredLeft);
    text (g, "Eight macros fan out to the MORVEL modules inside: one move, many parameters, no added latency. Toggle layers below.",
          12.0f, white.withAlpha ((juce::uint8) 191), { px, 42.0f, pw, 80.0f }, juce::Justification::topLeft, 6);

    const auto mid = px + pw / 2.0f, iconsY = 42.0f + 80.0f + 20.0f;
    drawBallIcon (g, { mid - 30.0f, iconsY }, 13.0f, c.accent);
    drawBallIcon (g, { mid + 30.0f, iconsY }, 13.0f, c.accent);
    drawStarIcon (g, { mid + 60.0f, iconsY }, 7.0f, juce::Colour (0xFFFFD400u), 0.2f);
}

} // namespace morvel
