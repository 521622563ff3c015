/*
 * Picks the drag item and the help text at compile time, so a build holds just its own platform's
 * variant of each.
 */
#include "PlatformDesktop.h"

namespace skerrow::platform
{

juce::StringArray externalDragItems (const juce::File& file)
{
   #if JUCE_WINDOWS
    return { file.getFullPathName() };
   #else
    // False leaves out any query parameters.
    return { juce::URL (file).toString (false) };
   #endif
}

juce::String midiPortHelpText()
{
   #if JUCE_WINDOWS
    return "Windows: open Options > MIDI Output in the app and pick a loopMIDI port.";
   #else
    return "Open Options > Audio/MIDI Settings in the app and choose your DAW's MIDI port.";
   #endif
}

} // namespace skerrow::platform
