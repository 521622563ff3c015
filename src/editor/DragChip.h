#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace skerrow::ui
{

/** The chip from which the last saved take is dragged out of the program as a copy. */
class DragChip  : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    DragChip();

    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Starts the external drag of `path` when it names an existing file and no drag is
        under way; returns whether a drag is now under way. */
    bool startDrag();

    /** True when `path` names an existing file. */
    bool hasTake() const;

    /** Repaints the chip when its take appeared or went away since the last refresh
        (the file may be deleted behind the program's back). */
    void refresh();

    /** The external drag: items, completion; returns whether the drag started. JUCE's
        file drag unless a test replaces it. */
    using DragFunction = std::function<bool (const juce::StringArray&, juce::Component*, std::function<void()>)>;
    DragFunction performDrag;

    juce::String path;      // the full path of the last saved take; empty until the first save
    bool dragging = false;

private:
    bool refreshedReady = false;

    void dragFinished();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragChip)
};

} // namespace skerrow::ui
