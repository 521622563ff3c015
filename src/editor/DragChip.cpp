/*
 * Lets the user drag the saved take's file out of the program. startDrag hands the file to
 * performDrag and keeps dragging true until the completion calls dragFinished or the start fails.
 * The file is looked up on disk at each drag, paint and refresh, since it may vanish at any time.
 */
#include "DragChip.h"

#include "editor/Palette.h"
#include "kit/KitFonts.h"
#include "kit/KitPainters.h"
#include "platform/PlatformDesktop.h"

namespace skerrow::ui
{

DragChip::DragChip()
{
    setTitle ("Drag the cleaned MIDI take into your DAW");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setRepaintsOnMouseActivity (true);   // the pill lights while the mouse is over it

    performDrag = [] (const juce::StringArray& items, juce::Component* source, std::function<void()> done)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (items, false, source, std::move (done));
    };
}

bool DragChip::hasTake() const
{
    // Tested before a juce::File is made from the path, because JUCE asserts on a relative one.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

void DragChip::mouseDrag (const juce::MouseEvent&)
{
    startDrag();
}

bool DragChip::startDrag()
{
    // Mouse drag events keep coming during one gesture, so a second call must not start another
    // drag; it reports the running one.
    if (dragging || ! hasTake() || ! performDrag)
        return dragging;

    // The completion may come after the chip is gone, or before the call returns; the
    // call may also fail without ever calling back, so a failed call ends the drag here.
    juce::Component::SafePointer<DragChip> self (this);
    dragging = true;

    const bool started = performDrag (platform::externalDragItems (juce::File (path)), this, [self]
    {
        if (auto* chip = self.getComponent())
            chip->dragFinished();
    });

    // The chip may have been deleted during the call, so no member may be touched before this
    // check.
    if (self == nullptr)
        return false;

    if (! started)
        dragging = false;

    // False also when the drag started but its completion ran before the call returned.
    return dragging;
}

void DragChip::dragFinished()
{
    dragging = false;
}

void DragChip::refresh()
{
    const bool ready = hasTake();

    // refreshedReady serves this comparison alone; paint looks for the file itself.
    if (ready == refreshedReady)
        return;

    refreshedReady = ready;
    repaint();
}

void DragChip::paint (juce::Graphics& g)
{
    const auto area = juce::Rectangle<float> (3.0f, 4.0f, (float) std::max (0, getWidth() - 6),
                                              (float) std::max (0, getHeight() - 8));
    const bool ready = hasTake();

    if (ready)
    {
        morvel::drawGlossyPill (g, area, Palette::mint, true, isMouseOver(), false, Palette::mint.brighter (0.3f));
        g.setColour (Palette::ink);
    }
    else
    {
        g.setColour (Palette::slate);
        g.fillRoundedRectangle (area, area.getHeight() / 2.0f);
        g.setColour (Palette::lavenderGrey);
    }

    g.setFont (morvel::blackFont (13.5f));
    g.drawText (ready ? "DRAG .MID" : "no take yet", area, juce::Justification::centred, true);
}

} // namespace skerrow::ui
