#include <gtest/gtest.h>

#include "engines/AutoMapping.h"

#include <juce_core/juce_core.h>

#include <clocale>
#include <string>

namespace skerrow
{
namespace
{

struct NameCase { const char* name; int note; };

const NameCase nameCases[] {
    // Note names: letter, accidental, octave sign and digit.
    { "Piano C3.wav", 60 },
    { "Bass_F#1.wav", 42 },
    { "Lead Eb4.aif", 75 },
    { "BB2", 58 },                  // B flat 2
    { "cs3", 61 },                  // lower case, "s" for sharp
    { "A-1", 21 },
    { "C-2", 0 },
    { "G8", 127 },
    { "Eb-1.wav", 15 },             // a flat before a negative octave
    { "Deep Bass C2", 48 },         // D and B inside or before words do not count
    { "Strings_A#2_soft.flac", 58 },
    { "C10", -1 },                  // two octave digits name no note
    { "G9", -1 },                   // 139 is beyond the keyboard
    { "xC3", -1 },                  // a note letter after a letter is part of a word
    { "2C3", 60 },                  // but after a digit it is not
    // Plain numbers when no note is named.
    { "Take 12", 12 },
    { "Kick_036.wav", 36 },
    { "Pad - 60", 60 },             // empty tokens between separators are skipped
    { "Hit(45)", 45 },
    { "Hit[7].ogg", 7 },
    { "Take 128", -1 },
    { "Take 0128", -1 },
    { "Take 12a 40", 40 },          // a token with a letter is no number
    { "Vox.wav", -1 },
    { "", -1 },
    // The extension never counts; only the last dot starts it.
    { "Loop.C3", -1 },
    { "Pad 1.5 C3.wav", 60 },
};

TEST (AutoMapping, NoteFromFileNameTable)
{
    for (const auto& c : nameCases)
    {
        EXPECT_EQ (noteFromFileName (c.name), c.note) << c.name;
    }
}

TEST (AutoMapping, NoteFromFileNameIgnoresTheFolders)
{
    EXPECT_EQ (noteFromFileName ("/home/sam/C3 Piano/Kick.wav"), -1);
    EXPECT_EQ (noteFromFileName ("/home/sam/Take 40/Piano E2.wav"), 52);
    EXPECT_EQ (noteFromFileName ("/home/sam/Kits/036.wav"), 36);
}

TEST (AutoMapping, NoteFromFileNameReadsTheSameInEveryLocale)
{
    const NameCase cases[] {
        { "\xc3\x89" "C3", -1 },                    // after a Latin letter (capital E acute)
        { "Fl\xc3\xbbte C3", 60 },
        { "\xce\xa9" "C3", -1 },                    // after a Greek letter
        { "\xd0\x96" "C3", -1 },                    // after a Cyrillic letter
        { "\xe3\x83\x94\xe3\x82\xa2\xe3\x83\x8e" "C3", 60 },   // after kana: no Latin word
        { "5\xc3\x97" "C3", 60 },                   // after the multiplication sign
        { "Take \xd9\xa3", -1 },                    // an Arabic-Indic digit is no number here
    };

    const std::string before = std::setlocale (LC_ALL, nullptr);

    for (const char* locale : { "C", "C.UTF-8" })
    {
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;

        for (const auto& c : cases)
            EXPECT_EQ (noteFromFileName (juce::String::fromUTF8 (c.name)), c.note) << c.name << " in " << locale;
    }

    std::setlocale (LC_ALL, before.c_str());
}

//==============================================================================
/** A zone's mapping as text: "root lowKey-highKey lowVel-highVel". */
std::string mapping (const Zone& z)
{
    return std::to_string (z.root) + " " + std::to_string (z.lowKey) + "-" + std::to_string (z.highKey)
         + " " + std::to_string (z.lowVel) + "-" + std::to_string (z.highVel);
}

juce::StringArray pathsOf (std::initializer_list<const char*> names)
{
    juce::StringArray paths;

    for (auto* name : names)
        paths.add (juce::String ("/home/sam/Samples/") + name);

    return paths;
}

TEST (AutoMapping, ZonesFromDroppedFilesTable)
{
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> files;
        int startNote, lowVelocity, highVelocity;
        std::vector<std::string> zones;     // in the order returned
    };

    const Case cases[] {
        { "one unnamed file spans the keyboard", { "Vox.wav" }, 48, 1, 127, { "48 0-127 1-127" } },
        { "one named file spans the keyboard", { "Piano C3.wav" }, 10, 97, 127, { "60 0-127 97-127" } },
        { "unnamed files take consecutive keys", { "Kick.wav", "Snare.wav", "Hat.wav" }, 36, 1, 127,
          { "36 24-36 1-127", "37 37-37 1-127", "38 38-50 1-127" } },
        { "one root shares the band", { "A C3.wav", "B C3.wav" }, 0, 1, 127, { "60 0-127 1-63", "60 0-127 64-127" } },
        { "two roots split at the midpoint", { "y C4.wav", "x C3.wav" }, 0, 1, 127,
          { "60 48-66 1-127", "72 67-84 1-127" } },
        { "named files use up no key", { "One.wav", "Piano C5.wav", "Two.wav" }, 40, 1, 127,
          { "40 28-40 1-127", "41 41-62 1-127", "84 63-96 1-127" } },
        { "the running key stops at 127", { "a.wav", "b.wav", "c.wav", "d.wav" }, 126, 1, 127,
          { "126 114-126 1-127", "127 127-127 1-42", "127 127-127 43-84", "127 127-127 85-127" } },
        { "three layers in the low band", { "p1 C2.wav", "p2 C2.wav", "p3 C2.wav" }, 0, 1, 31,
          { "48 0-127 1-10", "48 0-127 11-20", "48 0-127 21-31" } },
        { "the outer ranges stop at the keyboard's ends", { "lo C-2.wav", "hi G8.wav" }, 0, 1, 127,
          { "0 0-63 1-127", "127 64-127 1-127" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto zones = autoMapFiles (pathsOf (c.files), c.startNote, c.lowVelocity, c.highVelocity);
        std::vector<std::string> got;

        for (const auto& z : zones)
            got.push_back (mapping (z));

        EXPECT_EQ (got, c.zones);
    }
}

TEST (AutoMapping, ZonesKeepTheFullPathAndTheDefaults)
{
    const auto paths = pathsOf ({ "Snare.wav", "Kick C1.wav" });
    const auto zones = autoMapFiles (paths, 60, 1, 127);
    ASSERT_EQ (zones.size(), 2u);
    EXPECT_EQ (zones[0].file, paths[1]);     // C1 (36) sorts before the unnamed file's 60
    EXPECT_EQ (zones[1].file, paths[0]);

    Zone expected;
    expected.file = paths[0];
    expected.root = 60;
    expected.lowKey = 49;
    expected.highKey = 72;
    EXPECT_EQ (zones[1], expected);          // mode, loops, gain, tune and pan at their defaults
}

TEST (AutoMapping, TheNameComesFromTheFileNotTheFolders)
{
    // A note in a folder's name does not count; a folder name with a dot does not cut the name.
    const juce::StringArray paths { "/home/sam/C3 Piano/Kick.wav", "/home/sam/v1.2/Lead E3.wav" };
    const auto zones = autoMapFiles (paths, 36, 1, 127);
    ASSERT_EQ (zones.size(), 2u);
    EXPECT_EQ (zones[0].root, 36);
    EXPECT_EQ (zones[0].file, paths[0]);
    EXPECT_EQ (zones[1].root, 64);
}

TEST (AutoMapping, NoLayerEndsBelowItsStart)
{
    // More files of one root than velocities in the band: layers share velocities.
    juce::StringArray paths;

    for (int i = 0; i < 40; ++i)
        paths.add ("/s/Take " + juce::String (i + 200) + " C3.wav");

    for (auto band : { std::pair<int, int> { 1, 31 }, { 97, 127 }, { 64, 64 } })
    {
        const auto zones = autoMapFiles (paths, 0, band.first, band.second);
        ASSERT_EQ (zones.size(), 40u);
        EXPECT_EQ (zones.front().lowVel, band.first);
        EXPECT_EQ (zones.back().highVel, band.second);

        for (size_t j = 0; j < zones.size(); ++j)
        {
            EXPECT_GE (zones[j].lowVel, band.first) << j;
            EXPECT_LE (zones[j].lowVel, zones[j].highVel) << j;
            EXPECT_LE (zones[j].highVel, band.second) << j;

            if (j > 0)
            {
                EXPECT_GE (zones[j].lowVel, zones[j - 1].lowVel) << j;
            }
        }
    }
}

TEST (AutoMapping, ABandOutsideTheVelocitiesIsLimited)
{
    const auto paths = pathsOf ({ "a C3.wav", "b C3.wav" });
    const struct { int low, high; const char* first; const char* second; } cases[] {
        { 0, 200, "60 0-127 1-63", "60 0-127 64-127" },
        { 100, 20, "60 0-127 100-100", "60 0-127 100-100" },    // high below low: a one-velocity band
        { 300, 400, "60 0-127 127-127", "60 0-127 127-127" },
    };

    for (const auto& c : cases)
    {
        const auto zones = autoMapFiles (paths, 0, c.low, c.high);
        ASSERT_EQ (zones.size(), 2u);
        EXPECT_EQ (mapping (zones[0]), c.first) << c.low << ".." << c.high;
        EXPECT_EQ (mapping (zones[1]), c.second) << c.low << ".." << c.high;
    }

    EXPECT_TRUE (autoMapFiles ({}, 60, 1, 127).empty());
}

} // namespace
} // namespace skerrow
