#pragma once

#include "engines/SampleMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace skerrow::ui
{

/** The waveform of the selected zone's sample with the zone's start, end, loop
    and crossfade marks.

    The view shares ownership of the sample map it shows, so a newer map installed
    by the sampler never frees the audio under it. The marks are those of the zone
    being edited, limited to the sample, not those of the map's entry for the same
    file. The column minima and maxima are kept per width and sample, so repaints
    for the marks do not walk the audio again.
*/
class WaveView  : public juce::Component
{
public:
    WaveView();
    ~WaveView() override;

    /** Shows entry index of the map with the marks of zone; a null map or an index
        outside it shows nothing.
    */
    void setZone (std::shared_ptr<const SampleMap> map, int index, const Zone& zone);

    /** Keeps the shown sample and draws the marks of zone. */
    void setMarks (const Zone& zone);

    /** Shows nothing and lets go of the map. */
    void clear();

    /** The shown entry, or nullptr. */
    const LoadedZone* getLoadedZone() const noexcept;

    /** The marks drawn: the zone as given, limited to the sample's frames. */
    const Zone& getMarks() const noexcept                   { return marks; }

    /** How often the column minima and maxima were computed. */
    int getNumPeakBuilds() const noexcept                   { return peakBuilds; }

    void paint (juce::Graphics&) override;

    static inline const juce::String emptyText { "Pick a zone to see its sample" };

private:
    void updatePeaks (int width, const juce::AudioBuffer<float>& buffer);

    std::shared_ptr<const SampleMap> map;
    int index = -1;
    Zone marks;

    // Minimum and maximum of channel 0 per pixel column, for peakBuffer at peakWidth.
    std::vector<std::pair<float, float>> peaks;
    const juce::AudioBuffer<float>* peakBuffer = nullptr;
    std::shared_ptr<const juce::AudioBuffer<float>> peakOwner;
    int peakWidth = 0;
    int peakBuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveView)
};

} // namespace skerrow::ui
