#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace skerrow
{

/** The MIDI note a sample file's name names, C3 being 60, or -1 when it names none.

    The name is taken without its folder and extension. A note name is a note letter
    that does not follow a letter, an optional sharp ("#" or "s") or flat ("b" before
    the octave), an optional "-" and one octave digit: "Piano C3" is 60, "Lead Eb4"
    75, "A-1" 21. Failing that, the first token of at most three digits below 128
    counts, tokens being split at " _-.()[]": "Kick_036" is 36.

    Letters and digits are classified by fixed tables, never by the C locale, so a
    name maps to the same note on every machine.
*/
int noteFromFileName (const juce::String& fileName);

} // namespace skerrow
