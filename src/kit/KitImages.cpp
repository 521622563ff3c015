/*
 * Finds an embedded image by walking a table of resource ids and comparing the source file name of
 * each, then hands the bytes to JUCE's image cache.
 */
#include "KitImages.h"

namespace morvel
{

juce::Image findResourceImage (const char* const* resourceNames, int resourceCount,
                               const char* (*sourceFileNameOf) (const char*),
                               const char* (*findResource) (const char*, int&),
                               const juce::String& fileName)
{
    for (int i = 0; i < resourceCount; ++i)
    {
        const auto* id = resourceNames[i];
        const auto* source = sourceFileNameOf (id);

        // An id without a source name is skipped before the comparison, which needs a real string.
        if (source == nullptr || fileName != source)
            continue;

        int size = 0;

        // A match without data does not end the search, so a later id may still answer.
        if (const auto* data = findResource (id, size))
            return juce::ImageCache::getFromMemory (data, size);
    }

    return {};
}

juce::Image findKitImage (const juce::String& fileName)
{
    return findResourceImage (KitResources::resourceNames, KitResources::resourceCount,
                              KitResources::sourceFileNameOf, KitResources::findResource, fileName);
}

} // namespace morvel
