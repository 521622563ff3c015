#include "KitImages.h"

namespace morvel
{

juce::Image findKitImage (const juce::String& fileName)
{
    for (int i = 0; i < KitResources::resourceCount; ++i)
    {
        const auto* id = KitResources::resourceNames[i];

        const auto* source = KitResources::sourceFileNameOf (id);

        if (source == nullptr || fileName != source)
            continue;

        int size = 0;

        if (const auto* data = KitResources::findResource (id, size))
            return juce::ImageCache::getFromMemory (data, size);
    }

    return {};
}

} // namespace morvel
