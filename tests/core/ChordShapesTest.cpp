/*
 * Checks chord building and scale walking on MIDI note numbers against lists worked out by hand.
 * Each ChordCase feeds one call of buildChord, and the notes it reports are compared, order
 * included, with the expected ones. The remaining tests call stepScaleDegrees and scaleMaskFor
 * directly, covering the top of the note range, an empty scale and table positions out of range.
 */
#include <gtest/gtest.h>

#include "core/ChordShapes.h"
#include "core/Parameters.h"

namespace skerrow
{
namespace
{

// Bit n stands for the note n semitones above the root: bits 0, 2, 4, 5, 7, 9 and 11 are set.
constexpr int cMajor = 0xAB5;

struct ChordCase
{
    const char* name;
    int note, chord, voicing, root, mask;
    std::array<int, 3> custom;
    std::vector<int> expected;
};

std::ostream& operator<< (std::ostream& os, const ChordCase& c)
{
    return os << c.name;
}

class Chords  : public ::testing::TestWithParam<ChordCase> {};

TEST_P (Chords, BuildsAscendingDistinctNotes)
{
    const auto c = GetParam();
    std::array<int, maxChordNotes> notes {};
    const int count = buildChord (c.note, c.chord, c.voicing, c.root, c.mask, c.custom, notes);

    // The array has a fixed size, so only the first count entries belong to the chord.
    EXPECT_EQ (std::vector<int> (notes.begin(), notes.begin() + count), c.expected);
}

// The voicings rearrange a base chord. From 60, 64, 67, open lifts the 64 to 76, drop 2 lowers it
// to 52, and the second inversion lifts the lower two to 72 and 76. From 118, 122, 125 that
// inversion gives 125, 130, 134; the last two clamp to 127 and merge into one note.
INSTANTIATE_TEST_SUITE_P (Shapes, Chords, ::testing::Values (
    ChordCase { "single", 60, 0, 0, 0, cMajor, { 4, 7, 11 }, { 60 } },
    ChordCase { "unknown code is the note alone", 60, 14, 0, 0, cMajor, { 4, 7, 11 }, { 60 } },
    ChordCase { "power", 60, 1, 0, 0, cMajor, { 4, 7, 11 }, { 60, 67, 72 } },
    ChordCase { "power near the top drops what is out of range", 120, 1, 5, 0, cMajor, { 4, 7, 11 }, { 120, 127 } },
    ChordCase { "minor", 57, 3, 0, 0, cMajor, { 4, 7, 11 }, { 57, 60, 64 } },
    ChordCase { "diatonic triad in the scale", 60, 4, 0, 0, cMajor, { 4, 7, 11 }, { 60, 64, 67 } },
    ChordCase { "diatonic triad on D is minor", 62, 4, 0, 0, cMajor, { 4, 7, 11 }, { 62, 65, 69 } },
    ChordCase { "diatonic triad off the scale", 61, 4, 0, 0, cMajor, { 4, 7, 11 }, { 61, 68 } },
    ChordCase { "diatonic seventh", 67, 5, 0, 0, cMajor, { 4, 7, 11 }, { 67, 71, 74, 77 } },
    ChordCase { "lo-fi ninth in D dorian", 62, 12, 0, 2, 0x6AD, { 4, 7, 11 }, { 62, 65, 69, 72, 76 } },
    ChordCase { "add9", 60, 11, 0, 0, cMajor, { 4, 7, 11 }, { 60, 64, 67, 74 } },
    ChordCase { "custom", 60, 13, 0, 0, cMajor, { 4, 7, 11 }, { 60, 64, 67, 71 } },
    ChordCase { "custom interval 0 adds nothing", 60, 13, 0, 0, cMajor, { 0, 7, 0 }, { 60, 67 } },
    ChordCase { "open", 60, 2, 1, 0, cMajor, { 4, 7, 11 }, { 60, 67, 76 } },
    ChordCase { "drop 2", 60, 2, 2, 0, cMajor, { 4, 7, 11 }, { 52, 60, 67 } },
    ChordCase { "first inversion", 60, 2, 3, 0, cMajor, { 4, 7, 11 }, { 64, 67, 72 } },
    ChordCase { "second inversion", 60, 2, 4, 0, cMajor, { 4, 7, 11 }, { 67, 72, 76 } },
    ChordCase { "wide triad", 60, 2, 5, 0, cMajor, { 4, 7, 11 }, { 48, 64, 67 } },
    ChordCase { "wide four notes", 60, 8, 5, 0, cMajor, { 4, 7, 11 }, { 48, 64, 67, 83 } },
    ChordCase { "voicing clamps and merges at the top", 118, 2, 4, 0, cMajor, { 4, 7, 11 }, { 125, 127 } },
    ChordCase { "empty scale keeps the diatonic fallback", 60, 4, 0, 0, 0, { 4, 7, 11 }, { 60, 67 } }),
    [] (const auto& info)
    {
        std::string n = info.param.name;

        // Test names may hold only letters, digits and underscores, so "drop 2" becomes "drop_2".
        // Case names must still differ after this.
        for (auto& ch : n)
            if (! std::isalnum ((unsigned char) ch))
                ch = '_';

        return n;
    });

TEST (ScaleSteps, WalksTheScaleAndStopsAtTheTop)
{
    // Two steps up from 60 pass 62 and land on 64. From 61, which is outside the scale, one step
    // reaches the next scale note, 62.
    EXPECT_EQ (stepScaleDegrees (60, 2, 0, cMajor), 64);
    EXPECT_EQ (stepScaleDegrees (64, 1, 0, cMajor), 65);
    EXPECT_EQ (stepScaleDegrees (61, 1, 0, cMajor), 62);
    EXPECT_EQ (stepScaleDegrees (60, 0, 0, cMajor), 60);
    EXPECT_EQ (stepScaleDegrees (69, 2, 9, scaleTable[10].mask), 74);   // A minor pentatonic: A C D
    EXPECT_EQ (stepScaleDegrees (120, 8, 0, cMajor), 127);
    EXPECT_EQ (stepScaleDegrees (60, 1, 0, 0), 127);                    // an empty scale walks to the top
}

TEST (ScaleSteps, MaskIndexIsClampedToTheTable)
{
    EXPECT_EQ (scaleMaskFor (0), 0xAB5);
    EXPECT_EQ (scaleMaskFor (13), 0xFFF);
    EXPECT_EQ (scaleMaskFor (-4), 0xAB5);
    EXPECT_EQ (scaleMaskFor (99), scaleTable[19].mask);
}

} // namespace
} // namespace skerrow
