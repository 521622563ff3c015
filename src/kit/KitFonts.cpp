#include "KitFonts.h"

namespace morvel
{

// The fonts are made by name only: how a name resolves to a face is the business of the
// program that uses the kit (its default look-and-feel), not of the kit.
juce::Font blackFont (float height)
{
    return juce::Font ("Segoe UI Black", height, juce::Font::plain);
}

juce::Font boldFont (float height)
{
    return juce::Font ("Segoe UI", "Bold", height);
}

} // namespace morvel
