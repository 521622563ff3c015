#pragma once

#include "editor/LayerCache.h"
#include "engines/SampleZone.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace skerrow::ui
{

/** A number box for every field of the selected zone, its play mode and its
    release-trigger switch.

    An edit writes only the field the user changed (and the high key or velocity
    when the low one passes it), so fields that the boxes show rounded keep their
    exact values. Positions are shown and edited as percentages of the decoded
    sample; a zone whose sample is not decoded shows them disabled and keeps them.
*/
class ZoneInspector  : public juce::Component
{
public:
    /** The number boxes, in their order on screen. */
    enum Field
    {
        rootField, lowKeyField, highKeyField, lowVelField, highVelField,
        gainField, tuneField, panField,
        startField, endField, loopStartField, loopEndField, crossfadeField,
        numFields
    };

    ZoneInspector();
    ~ZoneInspector() override;

    /** Edits element index of zones (nothing when the index is outside the list).
        frames is the decoded sample's length, 0 when it is not decoded.
    */
    void setZone (std::vector<Zone>* zones, int index, int frames, double rate);

    /** The zone being edited, or nullptr. */
    Zone* getZone() const noexcept;

    /** Whether the zone's sample is decoded, so its positions can be edited. */
    bool hasSample() const noexcept                         { return decoded; }

    juce::Slider& getSlider (int field) const               { return *sliders.getUnchecked (field); }
    const juce::StringArray& getLabels() const noexcept     { return labels; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Called after every write into the zone. */
    std::function<void()> onChange;

    /** The play mode box. Its text may use the label's left margin and be drawn a
        little narrower, so that "Crossfade Loop" fits the narrow box whole.
    */
    struct ModeBox  : public juce::ComboBox
    {
        ModeBox();
        void lookAndFeelChanged() override;

    private:
        void widenText();
    };

    ModeBox modeBox;
    juce::TextButton releaseButton { "RELEASE TRIGGER" };

private:
    void fill();
    void fieldChanged (int field);
    void modeChanged();
    void releaseClicked();
    void paintCaptions (juce::Graphics&);

    juce::OwnedArray<juce::Slider> sliders;
    juce::StringArray labels;
    std::vector<Zone>* zones = nullptr;
    int zoneIndex = -1;
    int sampleLength = 1;
    double sampleRate = 44100.0;
    bool decoded = false;
    bool filling = false;
    LayerCache captions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoneInspector)
};

} // namespace skerrow::ui
