/*
 * Draws channel 0 of one sample as one column per pixel, with the zone's range, loop and crossfade
 * over it. The setters only store state and ask for a repaint; paint turns audio into columns
 * through updatePeaks and frames into x positions through one linear mapping. Map and index change
 * together, so a non-negative index always has a map behind it. Marks are limited when they are
 * set, so paint does not limit them again.
 */
#include "WaveView.h"

#include "editor/Palette.h"
#include "kit/KitFonts.h"

#include <cmath>

namespace skerrow::ui
{

WaveView::WaveView() = default;
WaveView::~WaveView() = default;

void WaveView::setZone (std::shared_ptr<const SampleMap> newMap, int newIndex, const Zone& zone)
{
    map = std::move (newMap);
    // Tests the member, since the move has emptied newMap. setMarks must follow, as it limits the
    // marks to the entry chosen here.
    index = (map != nullptr && newIndex >= 0 && newIndex < (int) map->zones.size()) ? newIndex : -1;
    setMarks (zone);
}

void WaveView::setMarks (const Zone& zone)
{
    marks = zone;

    if (auto* entry = getLoadedZone(); entry != nullptr && entry->buffer != nullptr)
        limitZoneToFile (marks, entry->buffer->getNumSamples());

    repaint();
}

void WaveView::clear()
{
    map.reset();
    index = -1;
    marks = {};
    peakOwner.reset();
    // Goes together with its owner: once the buffer is freed, another one could appear at the same
    // address.
    peakBuffer = nullptr;
    repaint();
}

const LoadedZone* WaveView::getLoadedZone() const noexcept
{
    return index >= 0 ? &map->zones[(size_t) index] : nullptr;
}

void WaveView::updatePeaks (int width, const juce::AudioBuffer<float>& buffer)
{
    // Comparing addresses is enough because peakOwner keeps the cached buffer alive, so no other
    // buffer can take its address meanwhile.
    if (peakBuffer == &buffer && peakWidth == width && (int) peaks.size() == width)
        return;

    const auto n = (juce::int64) buffer.getNumSamples();
    const auto* data = buffer.getReadPointer (0);
    peaks.assign ((size_t) width, { 0.0f, 0.0f });

    // 64-bit products: a minute at a high rate times a wide view overflows an int.
    for (int i = 0; i < width; ++i)
    {
        // Neighbouring columns share their boundary, so no frame is skipped: 1000 frames over 300
        // columns give 0 to 3, 3 to 6, and 996 to 1000 at the end. With fewer frames than columns,
        // jmax still gives each column one frame.
        const auto from = (juce::int64) i * n / width;
        const auto to = juce::jmin (n, juce::jmax (from + 1, (juce::int64) (i + 1) * n / width));

        if (from >= n)
            continue;

        const auto range = juce::FloatVectorOperations::findMinAndMax (data + from, (int) (to - from));
        peaks[(size_t) i] = { range.getStart(), range.getEnd() };
    }

    peakBuffer = &buffer;
    peakWidth = width;
    ++peakBuilds;
}

void WaveView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::well);
    g.fillRoundedRectangle (bounds, 10.0f);

    const auto* entry = getLoadedZone();

    if (entry == nullptr || entry->buffer == nullptr || entry->buffer->getNumSamples() < 1
        || entry->buffer->getNumChannels() < 1)
    {
        g.setColour (Palette::lavenderGrey);
        g.setFont (morvel::boldFont (12.0f));
        g.drawText (emptyText, getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    const auto& buffer = *entry->buffer;
    const int w = getWidth();
    const int h = getHeight();
    const auto n = (double) buffer.getNumSamples();
    const float mid = (float) h * 0.5f;
    const float scale = (float) h * 0.45f;

    if (w <= 0)
        return;

    updatePeaks (w, buffer);
    // Set after updatePeaks, so the former buffer is still held while the addresses are compared.
    peakOwner = entry->buffer;

    g.setColour (Palette::periwinkle);

    for (int i = 0; i < w; ++i)
    {
        const auto [lo, hi] = peaks[(size_t) i];
        const float top = mid - hi * scale;
        const float bottom = mid - lo * scale;

        // A column whose minimum equals its maximum, such as silence, leaves no line. At 200 px
        // height, -0.5 to 0.5 spans y 55 to 145.
        if (bottom - top > 0.0f)
            g.fillRect (juce::Rectangle<float> ((float) i, top, 1.0f, bottom - top));
    }

    const auto xOf = [&] (double frame) { return (float) (frame / n * (double) w); };
    const double end = marks.end > 0 ? (double) marks.end : n;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 128));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, xOf (marks.start), (float) h));
    g.fillRect (juce::Rectangle<float> (xOf (end), 0.0f, (float) w - xOf (end), (float) h));

    // Lines first, then their labels: a label right of its line, or left of it where
    // it would run past the view's right side, and a row lower where it would meet
    // a label already placed (the loop's at the zone's start, say).
    struct Label { float x; juce::Colour colour; juce::String text; };
    juce::Array<Label> labels, loopLabels;

    const auto marker = [&] (double frame, juce::Colour colour, const juce::String& label, juce::Array<Label>& into)
    {
        const float x = xOf (frame);
        g.setColour (colour);
        g.drawLine (x, 0.0f, x, (float) h, 2.0f);

        if (label.isNotEmpty())
            into.add ({ x, colour, label });
    };

    if (marks.mode == zoneLoop || marks.mode == zoneCrossfadeLoop)
    {
        // Loop points of 0 count as unset: the loop then takes the zone's own end or start.
        const double loopEnd = marks.loopEnd > 0 ? (double) marks.loopEnd : end;
        const double loopStart = marks.loopStart > 0 ? (double) marks.loopStart : (double) marks.start;

        marker (loopStart, Palette::mint, "loop", loopLabels);
        marker (loopEnd, Palette::mint, {}, loopLabels);

        if (marks.mode == zoneCrossfadeLoop && marks.crossfade > 0)
        {
            g.setColour (Palette::yellow.withAlpha ((juce::uint8) 76));
            // The band ends at the loop end. xOf maps 0 to 0, so it also turns a length into a
            // width: with 48000 frames over 480 px, a crossfade of 4800 before a loop end of 40000
            // fills x 352 to 400.
            g.fillRect (juce::Rectangle<float> (xOf (loopEnd - marks.crossfade), 0.0f,
                                                xOf (marks.crossfade), (float) h));
        }
    }

    marker (marks.start, Palette::pink, "start", labels);
    marker (end, Palette::pink, "end", labels);

    // The zone's own start and end are placed first, the loop's label after them.
    labels.addArray (loopLabels);

    const auto font = morvel::boldFont (10.0f);
    g.setFont (font);
    juce::Array<juce::Rectangle<int>> placed;

    for (const auto& label : labels)
    {
        const int textWidth = (int) std::ceil (font.getStringWidthFloat (label.text));
        const bool fitsRight = (int) label.x + 2 + textWidth <= w;
        auto area = fitsRight ? juce::Rectangle<int> ((int) label.x + 2, 2, textWidth, 12)
                              : juce::Rectangle<int> ((int) label.x - 2 - textWidth, 2, textWidth, 12);

        // Steps down in rows of 12 px until the label meets no other. When a further row would not
        // fit the height, the label stays where it is, even over another.
        for (bool clash = true; clash && area.getBottom() + 12 <= h;)
        {
            clash = false;

            for (const auto& other : placed)
                if (other.intersects (area))
                    clash = true;

            if (clash)
                area.translate (0, 12);
        }

        placed.add (area);
        g.setColour (label.colour);
        // The box is widened to 50 px away from the line, so the text keeps its place and has room
        // to spare.
        g.drawText (label.text, fitsRight ? area.withWidth (50) : area.withLeft (area.getRight() - 50),
                    fitsRight ? juce::Justification::centredLeft : juce::Justification::centredRight, false);
    }
}

} // namespace skerrow::ui
