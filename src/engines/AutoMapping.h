#pragma once

#include "SampleZone.h"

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

/** Ready-made zones for dropped sample files (full paths, audio files only).

    Each file's root is the note its name names, else the next key counting up from
    startNote (limited to 0..127; named files use up no key). The keyboard is shared
    out between the distinct roots at their midpoints, the outermost reaching an
    octave beyond their root (a single root spans all keys), and the files of one
    root split the velocity band lowVelocity..highVelocity into touching layers.
    Zones come root by root ascending, files of one root in the given order.

    The band is first limited to 1..127 with its high end not below its low end; when
    a root has more files than the band has velocities, layers share velocities
    rather than any layer ending below its start. No file is opened.
*/
std::vector<Zone> autoMapFiles (const juce::StringArray& files, int startNote,
                                int lowVelocity, int highVelocity);

} // namespace skerrow
