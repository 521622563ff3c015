#pragma once

#include <juce_graphics/juce_graphics.h>

#include "KitResources.h"
#include "ProductResources.h"

namespace morvel
{

/** Decodes one image of the kit image set by the file name it was made from (not by
    its resource id). Returns a null image when the name is not in the set. Images are
    decoded once per process through JUCE's image cache.
*/
juce::Image findKitImage (const juce::String& fileName);

/** The same look-up in any generated resource unit, given its id table and its two
    look-up functions.
*/
juce::Image findResourceImage (const char* const* resourceNames, int resourceCount,
                               const char* (*sourceFileNameOf) (const char*),
                               const char* (*findResource) (const char*, int&),
                               const juce::String& fileName);

} // namespace morvel
