/*
 * Turns note numbers into names and finds product images through the generated resource tables.
 */
#include "Palette.h"

#include "kit/KitImages.h"

namespace skerrow::ui
{

juce::String midiNoteName (int note)
{
    if (note < 0)
        return "-";

    // Note 61 has index 1 and octave 61 / 12 - 2 = 3, giving "C#3"; note 0 gives "C-2".
    return editorNoteNames[note % 12] + juce::String (note / 12 - 2);
}

juce::Image findProductImage (const juce::String& fileName)
{
    using namespace morvel;
    return findResourceImage (ProductResources::resourceNames, ProductResources::resourceCount,
                              ProductResources::sourceFileNameOf, ProductResources::findResource, fileName);
}

} // namespace skerrow::ui
