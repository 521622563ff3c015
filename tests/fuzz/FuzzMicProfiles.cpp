// The microphone-profile file as it is read from disk: bytes, then UTF-8 text,
// then JSON, then one profile per setup.

#include "support/FuzzSupport.h"

#include "core/MicProfiles.h"
#include "core/SavedState.h"

#include <cmath>

namespace skerrow::fuzz
{

std::vector<juce::MemoryBlock> seeds()
{
    // The file as saveMicProfile writes it: one object per setup index.
    auto* root = new juce::DynamicObject();

    for (int i = 0; i < numMicSetups; ++i)
    {
        auto profile = builtInMicProfile (i);
        profile.calibrated = (i == 3);
        profile.when = "20260101T120000";
        root->setProperty (juce::String (i), micProfileToJson (profile));
    }

    std::vector<juce::MemoryBlock> out;

    // Nested far deeper than the reader's stack allows.
    const auto deep = "{\"0\":" + juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000) + "}";

    for (const auto& text : { deep, juce::JSON::toString (juce::var (root)),
                              juce::JSON::toString (juce::var (root), true),
                              juce::String ("{\"3\":{\"f1\":[1e400,\"x\",null,-5],\"gate\":\"nan\"}}") })
        out.emplace_back (text.toRawUTF8(), text.getNumBytesAsUTF8());

    return out;
}

} // namespace skerrow::fuzz

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace skerrow;
    using namespace skerrow::fuzz;

    const auto root = parseJsonWithinDepth (utf8Text (data, size));

    for (int setup = 0; setup < numMicSetups; ++setup)
    {
        const auto profile = micProfileFromJson (root, setup);
        require (std::isfinite (profile.gate) && std::isfinite (profile.hp), "gate and low cut are finite");
        require (profile.input >= 0 && profile.input <= 2, "the input is one of the three choices");

        const auto values = profile.calibration.toArray();

        for (int i = 0; i < Calibration::numValues; ++i)
            require (Calibration::sanitiseValue (i, values[(size_t) i], -1.0f) == values[(size_t) i],
                     "every calibration value is finite and in its range");
    }

    return 0;
}
