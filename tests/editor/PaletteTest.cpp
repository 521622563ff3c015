/*
 * Pins the editor's shared tables to exact values: note names, accent and named colours, and image
 * lookup. Painting code indexes these tables directly, so the tests also fix what an index or name
 * outside them returns.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"

namespace
{

using namespace skerrow::ui;

TEST (Palette, NoteNamesPutC3OnNote60)
{
    // The octave is note / 12 - 2: note 69 gives 5 - 2 = 3 with remainder 9, so A3. Negative notes
    // stand for no note and read as a dash.
    const std::pair<int, const char*> cases[] {
        { -1, "-" }, { -128, "-" }, { 0, "C-2" }, { 11, "B-2" }, { 12, "C-1" }, { 59, "B2" },
        { 60, "C3" }, { 61, "C#3" }, { 69, "A3" }, { 127, "G8" } };

    for (const auto& [note, name] : cases)
        EXPECT_EQ (midiNoteName (note), name) << note;
}

TEST (Palette, NoteNameTableHasTwelveSharpNames)
{
    ASSERT_EQ (editorNoteNames.size(), 12);
    EXPECT_EQ (editorNoteNames.joinIntoString (" "), "C C# D D# E F F# G G# A A# B");
    // Reading past the end gives an empty string.
    EXPECT_EQ (editorNoteNames[12], juce::String());
}

TEST (Palette, AccentsArePinkYellowPeriwinkleMint)
{
    ASSERT_EQ (accentColours.size(), 4);
    EXPECT_EQ (accentColours[0], Palette::pink);
    EXPECT_EQ (accentColours[1], Palette::yellow);
    EXPECT_EQ (accentColours[2], Palette::periwinkle);
    EXPECT_EQ (accentColours[3], Palette::mint);
    EXPECT_EQ (accentColours[0].getARGB(), 0xFFFFA6C9u);
    EXPECT_EQ (accentColours[3].getARGB(), 0xFF9EF0C9u);

    // The table is a compile-time constant, ready before any initialiser of another file.
    static_assert (accentColours.argb[2] == 0xFFA9B4FFu);

    // Indexes wrap in both directions: 5 becomes 1 and -1 becomes 3. A bare % would leave -1
    // negative.
    EXPECT_EQ (accentColours[5], accentColours[1]);
    EXPECT_EQ (accentColours[-1], accentColours[3]);
}

TEST (Palette, NamedColoursHoldTheirValues)
{
    // The top byte is alpha, so clear is fully transparent and the others are opaque.
    const std::pair<juce::Colour, juce::uint32> cases[] {
        { Palette::gold, 0xFFD9A441 }, { Palette::ink, 0xFF1B1030 }, { Palette::slate, 0xFF38323F },
        { Palette::cream, 0xFFF7F0FB }, { Palette::hotPink, 0xFFFF6FAE }, { Palette::well, 0xFF1E1B22 },
        { Palette::clear, 0x00000000 }, { Palette::chocolate, 0xFF5E3520 } };

    for (const auto& [colour, argb] : cases)
        EXPECT_EQ (colour.getARGB(), argb);
}

TEST (Palette, ProductImagesAreFoundByFileNameOnly)
{
    const auto chord = findProductImage ("station_chord.png");
    ASSERT_TRUE (chord.isValid());
    EXPECT_EQ (chord.getBounds(), juce::Rectangle<int> (0, 0, 640, 400));

    // Neither an identifier-style spelling nor different letter case finds the image.
    EXPECT_FALSE (findProductImage ("station_chord_png").isValid());
    EXPECT_FALSE (findProductImage ("Station_Chord.png").isValid());
    EXPECT_FALSE (findProductImage ("knob_base_128.png").isValid());
    EXPECT_FALSE (findProductImage ({}).isValid());
}

} // namespace
