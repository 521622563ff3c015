#include "CircuitArt.h"

namespace skerrow::ui
{

CircuitArt makeCircuitArt (int width, int height)
{
    CircuitArt art;
    art.image = juce::Image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), true);
    return art;
}

juce::Path makeTracePath (juce::Random&, juce::Point<float> start, int)
{
    juce::Path p;
    p.startNewSubPath (start);
    return p;
}

void drawGlowTraces (juce::Graphics&, const CircuitArt&, float, bool) {}
void drawLightRays (juce::Graphics&, juce::Rectangle<float>, float, bool) {}

} // namespace skerrow::ui
