#include <gtest/gtest.h>

#include "engines/AutoMapping.h"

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

} // namespace
} // namespace skerrow
