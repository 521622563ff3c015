#pragma once

#include <juce_core/juce_core.h>

namespace skerrow
{

/** How a zone plays its file. */
enum ZoneMode
{
    zoneOneShot = 0,        // plays to its end, ignoring the note-off
    zoneSustain = 1,        // plays while held, fades out on release
    zoneLoop = 2,           // loops loopStart..loopEnd while held
    zoneCrossfadeLoop = 3   // as zoneLoop, blending the loop's end into its start
};

//==============================================================================
/** One audio file mapped onto a rectangle of MIDI keys and velocities.

    Frame positions count frames of the file at its own rate; 0 for end, loopStart
    and loopEnd means the zone end, the zone start and the zone end.
*/
struct Zone
{
    juce::String file;
    int root = 60;
    int lowKey = 0;
    int highKey = 127;
    int lowVel = 1;
    int highVel = 127;
    int start = 0;
    int end = 0;
    int loopStart = 0;
    int loopEnd = 0;
    int crossfade = 0;
    int mode = zoneSustain;
    bool release = false;
    float gain = 0.0f;
    float tune = 0.0f;
    float pan = 0.0f;

    bool operator== (const Zone& other) const noexcept;
    bool operator!= (const Zone& other) const noexcept   { return ! operator== (other); }
};

//==============================================================================
/** The JSON form of a zone. A file inside a non-empty baseFolder is written
    relative to it with "/" separators; any other file is written unchanged.
*/
juce::var zoneToVar (const Zone& zone, const juce::File& baseFolder);

/** Reads a zone from its JSON form, starting from the defaults and limiting every
    field. Numbers are read as doubles and checked before they become ints, so
    corrupt values (NaN, infinities, huge magnitudes) give the default or the limit.
    A relative file is taken inside a non-empty baseFolder; with an empty one it is
    kept as text (and stays unreadable: it is never resolved against the working
    folder). A value that is not an object gives the default zone.
*/
Zone zoneFromVar (const juce::var& value, const juce::File& baseFolder);

} // namespace skerrow
