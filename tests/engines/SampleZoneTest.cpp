/*
 * Checks how a zone is read from and written to a juce::var, with JSON text as the usual input.
 * Reading turns missing, non-numeric or out-of-range values into a usable Zone instead of
 * reporting an error, so the tests compare the resulting fields with defaults or limits. Writing
 * is checked by reading the result back and comparing whole zones with ==. The base folder passed
 * to both directions decides whether a file path is stored relative or left as it is, so a round
 * trip needs the same base on both sides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engines/SampleZone.h"

namespace skerrow
{
namespace
{

// With the default empty base, file paths are not resolved against any folder.
Zone readJson (const char* json, const juce::File& base = {})
{
    return zoneFromVar (juce::JSON::parse (json), base);
}

TEST (SampleZone, MissingKeysGiveTheDefaults)
{
    const Zone z = readJson ("{}");
    EXPECT_EQ (z, Zone {});
    EXPECT_EQ (z.root, 60);
    EXPECT_EQ (z.mode, zoneSustain);

    // Valid JSON that is not an object has no keys to read, so it counts as an empty object.
    for (const char* notAnObject : { "[1, 2]", "12", "\"text\"", "null" })
        EXPECT_EQ (readJson (notAnObject), Zone {}) << notAnObject;
}

// The pointer to member lets one table check different int fields: each row parses its own JSON
// and looks at a single field of the result.
struct ClampCase
{
    const char* json;
    int Zone::* field;
    int expected;
};

TEST (SampleZone, IntegerFieldsAreLimited)
{
    // Limits can depend on another field: highKey is raised to lowKey, so 20 and 10 give 20 and
    // 20. A loopEnd at or below loopStart becomes loopStart + 1, except that 0 stays 0. The cap of
    // 2147483646 is one below the largest int, so that + 1 cannot overflow even for the highest
    // loopStart.
    const ClampCase cases[] = {
        { R"({"root": 200})", &Zone::root, 127 },
        { R"({"root": -3})", &Zone::root, 0 },
        { R"({"lowKey": 20, "highKey": 10})", &Zone::highKey, 20 },
        { R"({"lowKey": 20, "highKey": 10})", &Zone::lowKey, 20 },
        { R"({"lowVel": 0})", &Zone::lowVel, 1 },
        { R"({"lowVel": 90, "highVel": 40})", &Zone::highVel, 90 },
        { R"({"highVel": 500})", &Zone::highVel, 127 },
        { R"({"mode": 7})", &Zone::mode, 3 },
        { R"({"mode": -1})", &Zone::mode, 0 },
        { R"({"start": -5})", &Zone::start, 0 },
        { R"({"start": 0.5})", &Zone::start, 0 },
        { R"({"end": 1e300})", &Zone::end, 2147483646 },
        { R"({"crossfade": -1e300})", &Zone::crossfade, 0 },
        { R"({"start": 123456789})", &Zone::start, 123456789 },
        { R"({"root": 1e30})", &Zone::root, 127 },
        { R"({"lowKey": -1e30, "highKey": 1e30})", &Zone::highKey, 127 },
        { R"({"loopStart": 500, "loopEnd": 100})", &Zone::loopEnd, 501 },
        { R"({"loopStart": 500, "loopEnd": 500})", &Zone::loopEnd, 501 },
        { R"({"loopStart": 500, "loopEnd": 0})", &Zone::loopEnd, 0 },
        { R"({"loopStart": 2147483646, "loopEnd": 7})", &Zone::loopEnd, 2147483647 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readJson (c.json).*(c.field), c.expected) << c.json;
}

TEST (SampleZone, FloatFieldsAreLimited)
{
    // Gain and tune stop at a limit, while a pan inside its range must come through unchanged.
    const Zone z = readJson (R"({"gain": 30, "tune": -5000, "pan": 0.25})");
    EXPECT_FLOAT_EQ (z.gain, 24.0f);
    EXPECT_FLOAT_EQ (z.tune, -1200.0f);
    EXPECT_FLOAT_EQ (z.pan, 0.25f);

    EXPECT_FLOAT_EQ (readJson (R"({"gain": -100, "pan": 9})").gain, -48.0f);
    EXPECT_FLOAT_EQ (readJson (R"({"pan": -9})").pan, -1.0f);
}

TEST (SampleZone, NonFiniteNumbersGiveTheDefault)
{
    // JSON itself cannot carry NaN or infinity; a var built in code (or a state
    // written by a faulty version) can.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // The var shares ownership of the object, so properties set through obj afterwards show up in
    // v and nothing has to be deleted here.
    auto* obj = new juce::DynamicObject();
    juce::var v (obj);
    obj->setProperty ("root", nan);
    obj->setProperty ("highKey", inf);
    obj->setProperty ("start", -inf);
    obj->setProperty ("end", nan);
    obj->setProperty ("gain", nan);
    obj->setProperty ("tune", inf);
    obj->setProperty ("pan", -inf);

    const Zone z = zoneFromVar (v, {});
    EXPECT_EQ (z.root, 60);
    EXPECT_EQ (z.highKey, 127);
    EXPECT_EQ (z.start, 0);
    EXPECT_EQ (z.end, 0);
    EXPECT_EQ (z.gain, 0.0f);
    EXPECT_EQ (z.tune, 0.0f);
    // Tells the default from a limit: clamping minus infinity would give -1, not 0.
    EXPECT_EQ (z.pan, 0.0f);
}

// Values stay inside the reading limits, for example loopEnd 8000 above loopStart 100, or a round
// trip would change them. The fractions -6.5, 12.25 and -0.75 are exact in binary, so they survive
// the text form and compare equal.
Zone oddZone (const juce::String& file)
{
    Zone z;
    z.file = file;
    z.root = 48; z.lowKey = 36; z.highKey = 59; z.lowVel = 20; z.highVel = 100;
    z.start = 10; z.end = 9000; z.loopStart = 100; z.loopEnd = 8000; z.crossfade = 250;
    z.mode = zoneCrossfadeLoop; z.release = true;
    z.gain = -6.5f; z.tune = 12.25f; z.pan = -0.75f;
    return z;
}

TEST (SampleZone, RoundTripsThroughJsonText)
{
    const Zone z = oddZone ("/home/someone/Samples/bass C2.wav");
    // The true asks for a single line, which the startsWith and endsWith checks below rely on.
    const auto text = juce::JSON::toString (zoneToVar (z, {}), true);

    EXPECT_EQ (zoneFromVar (juce::JSON::parse (text), {}), z);

    // Keys in their fixed order, with their var types.
    EXPECT_TRUE (text.startsWith ("{\"file\": \"/home/someone/Samples/bass C2.wav\", \"root\": 48, \"lowKey\": 36"));
    EXPECT_LT (text.indexOf ("\"mode\""), text.indexOf ("\"release\": true"));
    EXPECT_LT (text.indexOf ("\"release\""), text.indexOf ("\"gain\""));
    EXPECT_TRUE (text.endsWith ("\"pan\": -0.75}"));
}

TEST (SampleZone, PackFilesAreRelativeToTheBaseFolder)
{
    const auto pack = juce::File ("/tmp/Choir.skerrow");
    const Zone inside = oddZone (pack.getChildFile ("samples").getChildFile ("ah.wav").getFullPathName());

    // The pack path acts as a folder here and need not exist, since only path text is compared.
    // Reading with the same base restores the full path.
    const auto v = zoneToVar (inside, pack);
    EXPECT_EQ (v["file"].toString(), "samples/ah.wav");
    EXPECT_EQ (zoneFromVar (v, pack), inside);

    const Zone outside = oddZone (juce::File ("/srv/other/oh.wav").getFullPathName());   // absolute here
    // A file outside the pack keeps its full path, so the base has no effect on it in either
    // direction.
    EXPECT_EQ (zoneToVar (outside, pack)["file"].toString(), outside.file);
    EXPECT_EQ (zoneFromVar (zoneToVar (outside, pack), pack), outside);
}

TEST (SampleZone, RelativeAndWindowsPathsStayTextWithoutABase)
{
    // Kept as given, so a state written elsewhere keeps the name; the sample map
    // treats them as unreadable instead of resolving them against the working folder.
    for (const char* path : { "samples/ah.wav", "C:\\\\Samples\\\\ah.wav" })
    {
        // The Windows path is escaped twice, for C++ and for JSON: four backslashes in the source
        // are two in the JSON and one in the parsed name. The check below therefore compares with
        // the parsed text, not with path.
        const auto json = juce::String ("{\"file\": \"") + path + "\"}";
        const auto z = readJson (json.toRawUTF8());
        EXPECT_EQ (z.file, juce::JSON::parse (json)["file"].toString());
        EXPECT_EQ (zoneToVar (z, {})["file"].toString(), z.file);
    }
}

} // namespace
} // namespace skerrow
