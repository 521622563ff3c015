#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/Palette.h"
#include "editor/WaveView.h"
#include "support/Rendering.h"

namespace skerrow::ui
{
namespace
{

using namespace skerrow::test;

/** A one-entry map whose channel 0 swings between -level and -level / 8 in its first
    half and between level / 8 and level in its second: bars below, then above the middle.
*/
std::shared_ptr<SampleMap> halvesMap (int frames, float level = 0.8f)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (1, frames);

    // With level 0.8 the samples run -0.8, -0.1, -0.8 ... and then 0.8, 0.1, 0.8 ..., so neither
    // half crosses zero. At 48000 frames and 572 columns each column spans about 84 samples and so
    // meets both extremes of its half.
    for (int i = 0; i < frames; ++i)
        buffer->setSample (0, i, (i < frames / 2 ? -1.0f : 1.0f) * (i % 2 == 0 ? level : level / 8.0f));

    auto map = std::make_shared<SampleMap>();
    LoadedZone entry;
    entry.zone.file = "/s/halves.wav";
    entry.buffer = std::move (buffer);
    entry.fileSampleRate = 48000.0;
    map->zones.push_back (entry);
    return map;
}

bool isColour (const juce::Image& image, int x, int y, juce::Colour colour)
{
    // Alpha is ignored and a channel may be off by up to 7, which lets slight blending pass. The
    // 8-bit channels are promoted to int before subtracting, so a negative difference does not
    // wrap.
    const auto c = image.getPixelAt (x, y);
    return std::abs (c.getRed() - colour.getRed()) < 8 && std::abs (c.getGreen() - colour.getGreen()) < 8
        && std::abs (c.getBlue() - colour.getBlue()) < 8;
}

constexpr int viewWidth = 572;
constexpr int viewHeight = 90;

juce::Image paintView (WaveView& view)
{
    return render (view.getWidth(), view.getHeight(), [&view] (juce::Graphics& g) { view.paint (g); });
}

//==============================================================================
TEST (WaveView, KeepsTheMapItDrawsWhenTheSamplerInstallsANewerOne)
{
    Processor processor;
    processor.sampler.installSampleMap (std::make_unique<SampleMap> (*halvesMap (48000)));

    WaveView view;
    view.setBounds (0, 0, viewWidth, viewHeight);
    Zone zone;
    zone.file = "/s/halves.wav";
    view.setZone (processor.sampler.getInstalledMap(), 0, zone);
    // Only a weak pointer is kept: a shared one would hold the map alive by itself and hide
    // whether the view does.
    std::weak_ptr<const SampleMap> shown (processor.sampler.getInstalledMap());

    // A newer map replaces the installed one; the sampler lets go of the old.
    processor.sampler.installSampleMap (std::make_unique<SampleMap>());
    processor.sampler.installSampleMap (std::make_unique<SampleMap>());
    processor.sampler.freeRetiredMaps();

    ASSERT_FALSE (shown.expired());
    ASSERT_NE (view.getLoadedZone(), nullptr);

    const auto image = paintView (view);
    EXPECT_TRUE (isColour (image, viewWidth / 4, viewHeight / 2 + 20, Palette::periwinkle));
    EXPECT_TRUE (isColour (image, viewWidth * 3 / 4, viewHeight / 2 - 20, Palette::periwinkle));

    // The view held the last reference, so clearing it must release the old map.
    view.clear();
    EXPECT_TRUE (shown.expired());
}

TEST (WaveView, LongSamplesIndexWithoutOverflow)
{
    // 572 columns times 4 million frames is past the range of an int.
    WaveView view;
    view.setBounds (0, 0, viewWidth, viewHeight);
    Zone zone;
    view.setZone (halvesMap (4'000'000), 0, zone);

    // 572 * 4,000,000 is 2,288,000,000, above the int limit of 2,147,483,647. A column times the
    // frame count passes that limit from column 537 on, which the last probe, 562, covers.
    const auto image = paintView (view);
    const int mid = viewHeight / 2;

    for (int x : { 10, viewWidth / 4, viewWidth / 2 - 2 })
    {
        EXPECT_TRUE (isColour (image, x, mid + 20, Palette::periwinkle)) << x;
        EXPECT_FALSE (isColour (image, x, mid - 20, Palette::periwinkle)) << x;
    }

    for (int x : { viewWidth / 2 + 2, viewWidth * 3 / 4, viewWidth - 10 })
    {
        EXPECT_TRUE (isColour (image, x, mid - 20, Palette::periwinkle)) << x;
        EXPECT_FALSE (isColour (image, x, mid + 20, Palette::periwinkle)) << x;
    }
}

TEST (WaveView, ColumnPeaksAreComputedOncePerWidthAndSample)
{
    WaveView view;
    view.setBounds (0, 0, viewWidth, viewHeight);
    auto map = halvesMap (48000);
    Zone zone;
    view.setZone (map, 0, zone);

    paintView (view);
    paintView (view);
    EXPECT_EQ (view.getNumPeakBuilds(), 1);

    // New marks reuse the peaks.
    zone.start = 1000;
    view.setMarks (zone);
    paintView (view);
    EXPECT_EQ (view.getNumPeakBuilds(), 1);

    view.setSize (300, viewHeight);
    paintView (view);
    EXPECT_EQ (view.getNumPeakBuilds(), 2);

    // The width is still 300 here, so the new sample alone has to trigger this build.
    view.setZone (halvesMap (24000), 0, zone);
    paintView (view);
    EXPECT_EQ (view.getNumPeakBuilds(), 3);
}

TEST (WaveView, DrawsTheMarksOfTheZoneItIsGivenLimitedToTheSample)
{
    // Two zones of one file: the map's entry carries the first zone's marks.
    auto map = halvesMap (48000, 0.2f);
    map->zones[0].zone.start = 0;

    WaveView view;
    view.setBounds (0, 0, viewWidth, viewHeight);

    Zone second;
    second.file = "/s/halves.wav";
    second.start = 24000;
    second.end = 0;
    second.mode = zoneLoop;
    second.loopStart = 36000;
    second.loopEnd = 999999;   // beyond the sample: the zone end
    view.setZone (map, 0, second);

    EXPECT_EQ (view.getMarks().start, 24000);
    EXPECT_EQ (view.getMarks().end, 48000);
    EXPECT_EQ (view.getMarks().loopEnd, 48000);

    const auto image = paintView (view);
    // Marks map to x as frame / 48000 * 572: the start at 24000 gives 286 and the loop start at
    // 36000 gives 429. The end at 48000 would give 572, one past the last column, so it is
    // expected at 571.
    const int y = viewHeight - 5;   // below the labels and the waveform
    EXPECT_TRUE (isColour (image, viewWidth / 2, y, Palette::pink));
    EXPECT_TRUE (isColour (image, viewWidth * 3 / 4, y, Palette::mint));
    EXPECT_TRUE (isColour (image, viewWidth - 1, y, Palette::pink));   // end 0: the right edge
    EXPECT_FALSE (isColour (image, 1, y, Palette::pink));              // the entry's own start is not drawn
}

TEST (WaveView, EveryMarkLabelShowsWholeAndApart)
{
    // A zone over the whole sample, looping from its start: "start" and "loop" share
    // the left edge, "end" stands on the right one.
    WaveView view;
    view.setBounds (0, 0, viewWidth, viewHeight);
    Zone zone;
    zone.file = "/s/halves.wav";
    zone.mode = zoneLoop;
    zone.loopEnd = 30000;
    view.setZone (halvesMap (48000, 0.05f), 0, zone);

    const auto image = paintView (view);
    writeArtefact (image, "WaveViewLabels.png");

    const auto count = [&image] (juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += isColour (image, x, y, colour) ? 1 : 0;

        return n;
    };

    // Beside their lines, clear of the lines themselves (a few pixels of the label's
    // exact colour, whatever the system's face).
    const juce::Rectangle<int> firstRow (0, 2, viewWidth, 12), secondRow (0, 14, viewWidth, 12);
    EXPECT_GT (count (firstRow.withLeft (viewWidth - 40).withRight (viewWidth - 3), Palette::pink), 3) << "end";
    EXPECT_GT (count (firstRow.withLeft (3).withRight (40), Palette::pink), 3) << "start";
    EXPECT_EQ (count (firstRow.withLeft (3).withRight (40), Palette::mint), 0) << "loop over start";
    EXPECT_GT (count (secondRow.withLeft (3).withRight (40), Palette::mint), 3) << "loop, a row lower";

    // A loop starting elsewhere keeps its label on the first row.
    zone.loopStart = 24000;
    view.setMarks (zone);
    const auto apart = paintView (view);
    int mint = 0;

    for (int y = 2; y < 14; ++y)
        for (int x = viewWidth / 2 + 3; x < viewWidth / 2 + 40; ++x)
            mint += isColour (apart, x, y, Palette::mint) ? 1 : 0;

    EXPECT_GT (mint, 3);
}

TEST (WaveView, WithoutASampleItAsksForAZone)
{
    WaveView view;
    view.setBounds (0, 0, viewWidth, viewHeight);
    const auto empty = paintView (view);

    auto map = halvesMap (100);
    map->zones[0].buffer.reset();
    view.setZone (map, 0, {});
    EXPECT_EQ (countDifferentPixels (paintView (view), empty), 0);

    // The map has a single entry, so index 5 is out of range and must yield no zone.
    view.setZone (map, 5, {});
    EXPECT_EQ (view.getLoadedZone(), nullptr);
    EXPECT_GT (inkIn (empty, { 150, 35, 270, 20 }), 0.0);
}

} // namespace
} // namespace skerrow::ui
