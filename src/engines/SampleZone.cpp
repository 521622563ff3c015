/*
 * Compares zones and carries them to and from a property object that can be stored as JSON.
 * Writing shortens a file path where it can and copies the other fields as they are. Reading
 * trusts none of the numbers: each passes through readNumber, directly or by way of readInt or
 * readFrame, before it is narrowed to an int or float. Both directions need the same baseFolder
 * for a relative path to lead back to its file.
 */
#include "SampleZone.h"

#include <cmath>

namespace skerrow
{

// Files match by exact text and floats by exact value, so two spellings of one path make unequal
// zones.
bool Zone::operator== (const Zone& o) const noexcept
{
    return file == o.file && root == o.root && lowKey == o.lowKey && highKey == o.highKey
        && lowVel == o.lowVel && highVel == o.highVel && start == o.start && end == o.end
        && loopStart == o.loopStart && loopEnd == o.loopEnd && crossfade == o.crossfade
        && mode == o.mode && release == o.release && gain == o.gain && tune == o.tune && pan == o.pan;
}

//==============================================================================
juce::var zoneToVar (const Zone& zone, const juce::File& baseFolder)
{
    auto* obj = new juce::DynamicObject();
    // The var holds a counted reference to the object, which frees it after the last var lets go.
    juce::var result (obj);

    juce::String file = zone.file;

    if (baseFolder != juce::File() && juce::File::isAbsolutePath (zone.file))
    {
        const juce::File f (zone.file);

        // Only files below the folder are shortened: with base /a/kit, /a/kit/wav/c.wav becomes
        // wav/c.wav, while /a/other.wav stays absolute.
        if (f.isAChildOf (baseFolder))
            file = f.getRelativePathFrom (baseFolder).replaceCharacter ('\\', '/');
    }

    obj->setProperty ("file", file);
    obj->setProperty ("root", zone.root);
    obj->setProperty ("lowKey", zone.lowKey);
    obj->setProperty ("highKey", zone.highKey);
    obj->setProperty ("lowVel", zone.lowVel);
    obj->setProperty ("highVel", zone.highVel);
    obj->setProperty ("start", zone.start);
    obj->setProperty ("end", zone.end);
    obj->setProperty ("loopStart", zone.loopStart);
    obj->setProperty ("loopEnd", zone.loopEnd);
    obj->setProperty ("crossfade", zone.crossfade);
    obj->setProperty ("mode", zone.mode);
    obj->setProperty ("release", zone.release);
    obj->setProperty ("gain", (double) zone.gain);
    obj->setProperty ("tune", (double) zone.tune);
    obj->setProperty ("pan", (double) zone.pan);

    return result;
}

//==============================================================================
namespace
{
    // Frame positions stay one below the int limit so that "position + 1" never overflows.
    constexpr double maxFrame = 2147483646.0;

    /** The property as a finite double limited to lo..hi; the fallback when it is
        missing or not finite.
    */
    double readNumber (const juce::var& v, const char* key, double fallback, double lo, double hi)
    {
        const juce::Identifier id (key);

        if (! v.hasProperty (id))
            return fallback;

        const double d = (double) v[id];

        // This has to precede the limiting: NaN fails every comparison, so jlimit would pass it on
        // to an undefined int cast.
        if (! std::isfinite (d))
            return fallback;

        return juce::jlimit (lo, hi, d);
    }

    int readInt (const juce::var& v, const char* key, int fallback, int lo, int hi)
    {
        // Truncation towards zero, as the var conversion to int does for in-range values.
        return (int) readNumber (v, key, fallback, lo, hi);
    }

    // Negative or missing positions become 0, and 3e9 becomes 2147483646.
    int readFrame (const juce::var& v, const char* key)
    {
        const double d = readNumber (v, key, 0.0, 0.0, maxFrame);
        return d < 1.0 ? 0 : (int) d;
    }
}

Zone zoneFromVar (const juce::var& value, const juce::File& baseFolder)
{
    Zone z;

    if (! value.isObject())
        return z;

    z.file = value["file"].toString();

    // An empty name is left empty, since joining it would yield the folder itself.
    if (baseFolder != juce::File() && z.file.isNotEmpty() && ! juce::File::isAbsolutePath (z.file))
        z.file = baseFolder.getChildFile (z.file).getFullPathName();

    z.root = readInt (value, "root", 60, 0, 127);
    z.lowKey = readInt (value, "lowKey", 0, 0, 127);
    // Needs lowKey read first, as it is the lower limit here: lowKey 60 with highKey 40 gives
    // 60..60.
    z.highKey = readInt (value, "highKey", 127, z.lowKey, 127);
    z.lowVel = readInt (value, "lowVel", 1, 1, 127);
    z.highVel = readInt (value, "highVel", 127, z.lowVel, 127);
    z.start = readFrame (value, "start");
    z.end = readFrame (value, "end");
    z.loopStart = readFrame (value, "loopStart");
    z.loopEnd = readFrame (value, "loopEnd");
    z.crossfade = readFrame (value, "crossfade");
    z.mode = readInt (value, "mode", zoneSustain, zoneOneShot, zoneCrossfadeLoop);
    z.release = (bool) value["release"];
    z.gain = (float) readNumber (value, "gain", 0.0, -48.0, 24.0);
    z.tune = (float) readNumber (value, "tune", 0.0, -1200.0, 1200.0);
    z.pan = (float) readNumber (value, "pan", 0.0, -1.0, 1.0);

    // An explicit loop end at or before an explicit loop start would invert the loop.
    if (z.loopStart > 0 && z.loopEnd > 0 && z.loopEnd <= z.loopStart)
        z.loopEnd = z.loopStart + 1;

    // Positions are not yet checked against the file's length; limitZoneToFile does that once the
    // audio is decoded.
    return z;
}

} // namespace skerrow
