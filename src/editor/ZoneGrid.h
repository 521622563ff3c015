#pragma once

#include "engines/SampleZone.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace skerrow::ui
{

//==============================================================================
/** The map of sample zones: keys 21 to 108 left to right, velocities 1 to 127 bottom
    to top, each zone a rounded rectangle over its keys and velocities.

    A click selects a zone; dragging it moves it along the keyboard, dragging one of
    its edges resizes it. The arrow keys step through the zones, Delete or Backspace
    removes the selected one, and dropped audio files become new zones, the drop
    height choosing the velocity layer.

    Parts of a zone beyond the keys shown are cut off at the grid's sides, so a zone
    over the whole keyboard still shows its name and offers its edges there.
*/
class ZoneGrid  : public juce::Component,
                  public juce::FileDragAndDropTarget
{
public:
    /** Drag modes, set at mouse-down. */
    enum DragMode
    {
        dragNone = 0,
        dragLowKey = 1,     // the left edge
        dragHighKey = 2,    // the right edge
        dragHighVel = 3,    // the top edge
        dragLowVel = 4,     // the bottom edge
        dragMove = 5
    };

    static constexpr int firstKey = 21;
    static constexpr int numKeys = 88;

    /** The file types a drop accepts. */
    static constexpr const char* audioFileExtensions = "wav;aif;aiff;flac;ogg";

    ZoneGrid();
    ~ZoneGrid() override;

    //==============================================================================
    /** The zone's rectangle, cut off at the grid's sides; empty when none of its keys
        is shown.
    */
    juce::Rectangle<float> getZoneRectangle (const Zone& zone) const noexcept;

    /** The last zone in list order whose hit area (its rectangle grown by 4 px) holds
        the point, or -1.
    */
    int getZoneAt (juce::Point<float> point) const noexcept;

    /** The drag mode that a mouse-down at the point would start on the zone. */
    int getDragModeAt (const Zone& zone, juce::Point<float> point) const noexcept;

    /** The key (0..127) and velocity (1..127) under a point. */
    int getKeyAt (float x) const noexcept;
    int getVelocityAt (float y) const noexcept;

    /** Maps the files as a drop at (x, y) would: the keys from the key under x, the
        velocity band from the height (the whole band into an empty grid).
    */
    void addFiles (const juce::StringArray& files, float x, float y);

    int getDragMode() const noexcept                { return dragMode; }
    bool isDragHovering() const noexcept            { return dragHover; }

    /** The grid, key columns and labels, painted once per size. */
    const juce::Image& getStaticLayer() const noexcept  { return staticLayer; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    /** The working zone list, in drawing order. */
    std::vector<Zone> zones;

    /** Index of the selected zone, -1 for none. */
    int selected = -1;

    /** A finished edit of the list. */
    std::function<void()> onChange;

    /** The selection or the selected zone changed. */
    std::function<void()> onSelect;

private:
    float keyX (int key) const noexcept;
    float velocityY (int velocity) const noexcept;
    void rebuildStaticLayer();
    void paintStaticLayer (juce::Graphics&, float width, float height) const;
    void notifySelect();
    void notifyChange();

    Zone dragOrigin;
    int dragMode = dragNone;
    bool dragHover = false;
    juce::Image staticLayer;
    float staticLayerScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoneGrid)
};

} // namespace skerrow::ui
