#include "Palette.h"

#include "kit/KitImages.h"

namespace skerrow::ui
{

juce::String midiNoteName (int note)
{
    if (note < 0)
        return "-";

    return editorNoteNames[note % 12] + juce::String (note / 12 - 2);
}

juce::Image findProductImage (const juce::String& fileName)
{
    using namespace morvel;

    for (int i = 0; i < ProductResources::resourceCount; ++i)
    {
        const auto* id = ProductResources::resourceNames[i];
        const auto* source = ProductResources::sourceFileNameOf (id);

        if (source == nullptr || fileName != source)
            continue;

        int size = 0;

        if (const auto* data = ProductResources::findResource (id, size))
            return juce::ImageCache::getFromMemory (data, size);
    }

    return {};
}

} // namespace skerrow::ui
