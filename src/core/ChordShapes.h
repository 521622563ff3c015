#pragma once

#include <array>

namespace skerrow
{

/** The most notes a chord shape holds. */
constexpr int maxChordNotes = 6;

/** The 12-bit pitch-class mask of a scaleTable entry, the index clamped to the table. */
int scaleMaskFor (int scaleIndex) noexcept;

/** True when the note's pitch class belongs to the scale: bit k of scaleMask set
    means the pitch class k semitones above root does.
*/
bool isInScale (int note, int root, int scaleMask) noexcept;

/** Walks the given number of scale steps up from note: the note reached,
    or 127 when the top is reached first. Bit k of scaleMask set means the
    pitch class k semitones above root belongs to the scale.
*/
int stepScaleDegrees (int note, int steps, int root, int scaleMask) noexcept;

/** Builds the chord of a "chord" code (0 Single .. 13 Custom) on note, in the
    given "voicing" (0 Close .. 5 Wide), into notes: ascending, distinct and
    within 0..127. custom holds the three custom intervals (0 adds nothing).
    Returns the number of notes, 0..maxChordNotes.
*/
int buildChord (int note, int chordCode, int voicingCode, int root, int scaleMask,
                const std::array<int, 3>& custom, std::array<int, maxChordNotes>& notes) noexcept;

} // namespace skerrow
