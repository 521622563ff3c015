// The controller-map text ("21:glide,22:snap") as a state or a pack carries it.

#include "support/FuzzSupport.h"

#include "core/Processor.h"
#include "core/SavedState.h"

namespace skerrow::fuzz
{

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> out;

    for (const auto& text : { instrument().ccMapToText(),
                              juce::String ("none"),
                              juce::String ("1:rvbMix,64:snap,127:tapeLofi"),
                              juce::String ("21:glide,300:snap,22:noSuchParameter,23,-4:glide,::,") })
        out.emplace_back (text.toRawUTF8(), text.getNumBytesAsUTF8());

    return out;
}

} // namespace skerrow::fuzz

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace skerrow;
    using namespace skerrow::fuzz;

    auto& p = instrument();
    p.parseCcMap (utf8Text (data, size));

    for (int cc = 0; cc < 128; ++cc)
    {
        const int i = p.ccMap[cc].load();
        require (i == -1 || juce::isPositiveAndBelow (i, p.learnable.size()), "every entry is empty or a learnable index");
    }

    // The text a map writes reads back to the same map.
    const auto text = p.ccMapToText();
    p.parseCcMap (text);
    require (p.ccMapToText() == text, "a written map reads back unchanged");
    return 0;
}
