#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace skerrow::ui
{

//==============================================================================
/** A static layer of a component's picture (panel cards, captions, frames), painted
    once into an image and only blitted on every paint after that.

    Call draw() from paint() in the place where the layer's drawing used to be; it
    rebuilds the image when the area's size or the display scale changes, or after
    invalidate() (call that, and repaint, whenever something the layer shows changes).
    The painter draws in the component's own coordinates, exactly as paint() would.

    The layer also learns, once per rebuild, where it is completely opaque, so that an
    animation behind it can skip the parts it hides (see OpaqueCover).
*/
class LayerCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    LayerCache() = default;

    /** Paints the layer covering area (in g's coordinates), rebuilding it first when needed.

        Give the component being painted when it may sit at a position that a display
        scale puts between device pixels (say y 74 at 125 %): the layer is then drawn on
        the same pixel grid as direct drawing would be, and blitted without resampling.
    */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& painter,
               const juce::Component* owner = nullptr);

    /** Makes the next draw() paint the layer again. */
    void invalidate() noexcept;

    bool isValid() const noexcept                       { return valid; }

    /** How many times the layer has been painted into its image (not blitted). */
    int getNumRenders() const noexcept                  { return builds; }

    /** The parts of the layer, in the coordinates of the last draw(), that are fully
        opaque at any display scale: whatever lies behind them cannot show. Empty until
        the layer is built, and again after invalidate().
    */
    const juce::RectangleList<int>& getOpaqueArea() const noexcept     { return opaque; }

    /** With caching off every draw() calls the painter straight onto the context: the
        reference picture that render comparisons check the cached one against.
    */
    static void setCachingEnabled (bool shouldCache) noexcept;
    static bool isCachingEnabled() noexcept;

private:
    void rebuild (juce::Rectangle<int> area, float scale, juce::Point<float> offset, const Painter& painter);
    void findOpaqueArea();
    void findClearTiles();

    juce::Image image;
    juce::Rectangle<int> builtArea;
    float builtScale = 0.0f;
    juce::Point<float> builtOffset;     // where area's corner falls inside its device pixel
    bool valid = false;
    int builds = 0;
    juce::RectangleList<int> opaque;
    std::vector<bool> clearTiles;       // per blitted square of the image: no pixel shows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerCache)
};

//==============================================================================
/** Draws an image stretched onto an area in squares of 64 image pixels, leaving out
    those outside the clip: the same pixels as one drawImage, but cheap when the clip is
    a few small scattered rectangles, which the software renderer would otherwise cut
    out of a table the size of the whole image.
*/
void drawImageInTiles (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area);

//==============================================================================
/** Implemented by a component (an editor page, the overlay) whose picture hides parts
    of the editor's animated background completely; the editor repaints none of its
    moving background there.
*/
class OpaqueCover
{
public:
    virtual ~OpaqueCover() = default;

    /** The fully opaque parts of the component, in its own coordinates. */
    virtual juce::RectangleList<int> getOpaqueCover() const = 0;
};

/** Where a visible component and its visible children paint every pixel opaque, in
    the component's parent's coordinates: all of an opaque component, and what each
    OpaqueCover among them reports, each clipped to its own and its parents' bounds.
    Whatever lies behind that area under the component can never show.
*/
juce::RectangleList<int> findOpaqueCover (const juce::Component& c);

} // namespace skerrow::ui
