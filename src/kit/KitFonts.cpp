#include "KitFonts.h"

#include "platform/PlatformFonts.h"

namespace morvel
{

juce::Font blackFont (float height)
{
    skerrow::platform::ensureSystemFonts();
    return juce::Font ("Segoe UI Black", height, juce::Font::plain);
}

juce::Font boldFont (float height)
{
    skerrow::platform::ensureSystemFonts();
    return juce::Font ("Segoe UI", "Bold", height);
}

} // namespace morvel
