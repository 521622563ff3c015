#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/LayerCache.h"

#include <memory>
#include <vector>

namespace skerrow::ui
{

/** One animated trace of the editor background. */
struct GlowTrace
{
    juce::Path path;
    juce::Colour colour;
};

/** The editor's cached background: the circuit-board picture and its glow traces.
    A null image means it has not been built yet.
*/
struct CircuitArt
{
    juce::Image image;
    std::vector<GlowTrace> traces;
};

/** Renders the circuit-board background for a size (at least 1 x 1) with its 16 glow
    traces. The generator is seeded with a constant, so equal sizes give equal art.
*/
CircuitArt makeCircuitArt (int width, int height);

/** An open Manhattan trace of a number of segments from a start point, on the 12 px
    grid, with 45-degree corner cuts, drawn from the given generator.
*/
juce::Path makeTracePath (juce::Random& random, juce::Point<float> start, int segmentCount);

/** Strokes the art's glow traces and, when animating, a light dot travelling along
    each one at 140 px per unit of phase. Traces and dots outside the clip are skipped.
*/
void drawGlowTraces (juce::Graphics& g, const CircuitArt& art, float phase, bool animate);

/** Paints what drawGlowTraces paints, with each trace's three strokes kept in an image
    of their own, so that a frame costs a blit per trace and the dots. The traces stay
    in their order, each dot between its own trace and the next one.
*/
class GlowTraceLayers
{
public:
    GlowTraceLayers() = default;

    /** owner: the component painted, for LayerCache's pixel-grid alignment. */
    void draw (juce::Graphics& g, const CircuitArt& art, float phase, bool animate,
               const juce::Component* owner = nullptr);

private:
    std::vector<std::unique_ptr<LayerCache>> layers;
    juce::Rectangle<int> builtFor;

    JUCE_DECLARE_NON_COPYABLE (GlowTraceLayers)
};

/** The square that trace index's travelling dot fills at a phase; empty for a trace
    too short to carry one.
*/
juce::Rectangle<float> glowDotArea (const CircuitArt& art, int index, float phase);

/** Five soft light rays from above the area's top-left corner, and optionally a fixed
    field of faint sparkles.
*/
void drawLightRays (juce::Graphics& g, juce::Rectangle<float> area, float intensity, bool sparkles);

} // namespace skerrow::ui
