#include "PaintHelpers.h"

namespace skerrow::ui
{

void drawTovelPanel (juce::Graphics&, juce::Rectangle<float>, const juce::String&, juce::Colour) {}
void drawGlossDot (juce::Graphics&, juce::Point<float>, juce::Colour, float) {}
void drawStarBurst (juce::Graphics&, juce::Point<float>, float, int) {}
void drawOutlinedTitle (juce::Graphics&, const juce::String&, juce::Rectangle<float>, float) {}

} // namespace skerrow::ui
