// setStateInformation with what a host or a settings file hands back: the first
// byte chooses whether the rest is a whole binary state block (even) or the
// XML text inside one (odd, wrapped in a correct header).

#include "support/FuzzSupport.h"

#include "core/Parameters.h"
#include "core/Processor.h"

#include <cmath>

namespace skerrow::fuzz
{

namespace
{
    juce::MemoryBlock wrapText (const void* text, size_t size)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) size + 1);
        out.write (text, size);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock asText (const juce::String& s)
    {
        return withMode (1, s.toRawUTF8(), s.getNumBytesAsUTF8());
    }

    juce::MemoryBlock stateOf (Processor& p)
    {
        juce::MemoryBlock b;
        p.getStateInformation (b);
        return b;
    }
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> out;

    Processor plain;
    auto state = stateOf (plain);
    out.push_back (withMode (0, state.getData(), state.getSize()));

    Processor edited;
    edited.setCurrentProgram (3);
    setParameterPlain (edited.parameters, "snap", 64.0f);
    setParameterPlain (edited.parameters, "vowelOn", 1.0f);
    setParameterPlain (edited.parameters, "scale", 4.0f);
    setParameterPlain (edited.parameters, "octave", -2.0f);
    Calibration c;
    c.f1[1] = 510.0f;
    edited.setCalibration (c);
    edited.packName = "Seed Pack \xc3\xa9";
    edited.parseCcMap ("1:rvbMix,40:snap");
    state = stateOf (edited);
    out.push_back (withMode (0, state.getData(), state.getSize()));

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        out.push_back (asText (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())));

    // Inputs that once broke the reader or the state: invalid UTF-8, a processing
    // instruction before text, NaN through a child that is not a PARAM, two
    // CALIB children, a repeated attribute, a board off the page.
    const char invalidUtf8[] { '<', 'S', ' ', 'p', 'r', '=', '"', '\xFF', '\xFF' };
    const auto wrapped = wrapText (invalidUtf8, sizeof (invalidUtf8));
    out.push_back (withMode (0, wrapped.getData(), wrapped.getSize()));
    out.push_back (asText ("<S><?x?>a"));
    out.push_back (asText ("<SKERROW><X id=\"snap\" value=\"nan\"/><CALIB c0=\"900\"/><CALIB c0=\"700\"/></SKERROW>"));
    out.push_back (asText ("<SKERROW program=\"9\"><PARAM id=\"glide\" value=\"5\" value=\"50\"/><BOARD><ITEM x=\"-9\" w=\"9999\"/></BOARD></SKERROW>"));
    return out;
}

} // namespace skerrow::fuzz

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace skerrow;
    using namespace skerrow::fuzz;

    if (size == 0)
        return 0;

    auto& p = instrument();
    const auto block = (data[0] & 1) != 0 ? wrapText (data + 1, size - 1)
                                          : juce::MemoryBlock (data + 1, size - 1);

    p.setStateInformation (block.getData(), (int) block.getSize());
    runPendingMessages();

    // Whatever was loaded, the instrument still plays a note into finite output.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random noise (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, 0.1f * (noise.nextFloat() - 0.5f));

    playNoteAndRequireFinite (p, buffer, "the output is finite after a load");
    requireNormalisedParameters (p);

    // Save, load, save: the state must come back as it was written.
    const auto first = stateOf (p);
    p.setStateInformation (first.getData(), (int) first.getSize());
    const auto second = stateOf (p);
    require (first == second, "save, load and save give the same state");
    runPendingMessages();
    return 0;
}
