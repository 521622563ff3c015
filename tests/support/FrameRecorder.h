#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow::test
{

/** Stands in for the window: collects the repaints that reach a top component and
    paints them, clipped to what was asked for, into one picture that lives on between
    frames. A repaint that is missing, too small or too large shows in dirty, or as a
    difference of the picture from one painted whole.
*/
class FrameRecorder  : public juce::CachedComponentImage
{
public:
    explicit FrameRecorder (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics&) override {}
    void releaseResources() override {}
    bool invalidateAll() override                            { return invalidate (owner.getLocalBounds()); }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area.getIntersection (owner.getLocalBounds()));
        return true;
    }

    /** Paints what was asked for since the last call; the whole picture after a resize. */
    void paintPending()
    {
        if (frame.getBounds() != owner.getLocalBounds())
        {
            frame = juce::Image (juce::Image::ARGB, owner.getWidth(), owner.getHeight(), true, juce::SoftwareImageType());
            dirty = juce::RectangleList<int> (owner.getLocalBounds());
        }

        if (dirty.isEmpty())
            return;

        for (const auto& r : dirty)
            frame.clear (r);

        auto context = owner.getLookAndFeel().createGraphicsContext (frame, {}, dirty);
        juce::Graphics g (*context);
        owner.paintEntireComponent (g, true);
        dirty.clear();
    }

    /** The pixels asked for since the last paint. */
    int dirtyPixels() const
    {
        int area = 0;

        for (const auto& r : dirty)
            area += r.getWidth() * r.getHeight();

        return area;
    }

    juce::RectangleList<int> dirty;
    juce::Image frame;

private:
    juce::Component& owner;
};

} // namespace skerrow::test
