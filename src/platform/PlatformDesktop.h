#pragma once

#include <juce_core/juce_core.h>

namespace skerrow::platform
{

/** The items to hand to an external file drag for one file: the plain path on Windows,
    a percent-encoded file URL where the desktop expects a URI list (so a path with
    spaces arrives whole). */
juce::StringArray externalDragItems (const juce::File& file);

/** The help text of the disabled MIDI PORT toggle: where this desktop's standalone
    application chooses the MIDI output that reaches a DAW. */
juce::String midiPortHelpText();

} // namespace skerrow::platform
