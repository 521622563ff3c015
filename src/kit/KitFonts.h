#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvel
{

/** The kit's heavy display face ("Segoe UI Black", plain) at the given height. */
juce::Font blackFont (float height);

/** The kit's bold text face ("Segoe UI", style "Bold") at the given height; JUCE limits
    the height to 0.1 .. 10000.
*/
juce::Font boldFont (float height);

} // namespace morvel
