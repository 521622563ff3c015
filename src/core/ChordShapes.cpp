/*
 * Builds chords as sorted lists of distinct MIDI notes. buildChord gathers notes from fixed
 * intervals or scale steps, sorts them, moves some by octaves for the voicing, then clamps and
 * sorts again. The voicing relies on the first sort, because it picks notes by their position from
 * the bottom or top.
 */
#include "ChordShapes.h"

#include "core/Parameters.h"

#include <algorithm>

namespace skerrow
{

namespace
{
    int sortUnique (std::array<int, maxChordNotes>& notes, int count) noexcept
    {
        // std::unique removes only neighbouring duplicates, hence the sort. Entries past the
        // returned count are leftovers.
        std::sort (notes.begin(), notes.begin() + count);
        return (int) (std::unique (notes.begin(), notes.begin() + count) - notes.begin());
    }
}

int scaleMaskFor (int scaleIndex) noexcept
{
    return scaleTable[(size_t) std::clamp (scaleIndex, 0, numScales - 1)].mask;
}

bool isInScale (int note, int root, int scaleMask) noexcept
{
    // The second modulo is needed because % keeps the sign: note 59 with root 60 gives -1, then
    // 11.
    const int pc = ((note - root) % 12 + 12) % 12;
    return ((scaleMask >> pc) & 1) != 0;
}

int stepScaleDegrees (int note, int steps, int root, int scaleMask) noexcept
{
    // The limit of 127 also ends the walk when the mask is empty.
    while (steps > 0 && note < 127)
    {
        ++note;

        if (isInScale (note, root, scaleMask))
            --steps;
    }

    return note;
}

int buildChord (int note, int chordCode, int voicingCode, int root, int scaleMask,
                const std::array<int, 3>& custom, std::array<int, maxChordNotes>& notes) noexcept
{
    int count = 0;

    auto addInterval = [&] (int interval)
    {
        const int n = note + interval;

        // Notes out of range are dropped here, not clamped.
        if (n >= 0 && n <= 127 && count < maxChordNotes)
            notes[(size_t) count++] = n;
    };

    auto addSteps = [&] (int numChordTones)
    {
        // A note outside the scale has no degree to count from, so it gets a plain fifth.
        if (! isInScale (note, root, scaleMask))
        {
            addInterval (0);
            addInterval (7);
            return;
        }

        addInterval (0);

        // Stacks thirds by taking every second degree: in C major, 60 gives 64 and 67. Near the
        // top several may land on 127, which sortUnique merges.
        for (int i = 1; i < numChordTones && count < maxChordNotes; ++i)
            notes[(size_t) count++] = stepScaleDegrees (note, 2 * i, root, scaleMask);
    };

    switch (chordCode)
    {
        case 1:  for (int i : { 0, 7, 12 }) addInterval (i); break;
        case 2:  for (int i : { 0, 4, 7 }) addInterval (i); break;
        case 3:  for (int i : { 0, 3, 7 }) addInterval (i); break;
        case 4:  addSteps (3); break;
        case 5:  addSteps (4); break;
        case 6:  for (int i : { 0, 2, 7 }) addInterval (i); break;
        case 7:  for (int i : { 0, 5, 7 }) addInterval (i); break;
        case 8:  for (int i : { 0, 4, 7, 11 }) addInterval (i); break;
        case 9:  for (int i : { 0, 3, 7, 10 }) addInterval (i); break;
        case 10: for (int i : { 0, 4, 7, 10 }) addInterval (i); break;
        case 11: for (int i : { 0, 4, 7, 14 }) addInterval (i); break;
        case 12: addSteps (5); break;
        case 13:
            addInterval (0);

            for (int i : custom)
                if (i != 0)
                    addInterval (i);

            break;
        default: addInterval (0); break;
    }

    count = sortUnique (notes, count);

    if (count < 3)
        return count;

    // For 60, 64, 67, code 2 lowers 64 to 52, giving 52, 60, 67.
    switch (voicingCode)
    {
        case 1: notes[1] += 12; break;
        case 2: notes[(size_t) count - 2] -= 12; break;
        case 3: notes[0] += 12; break;
        case 4: notes[0] += 12; notes[1] += 12; break;
        case 5:
            notes[0] -= 12;

            if (count >= 4)
                notes[(size_t) count - 1] += 12;

            break;
        default: break;
    }

    for (int i = 0; i < count; ++i)
        notes[(size_t) i] = std::clamp (notes[(size_t) i], 0, 127);

    // Voicing can create duplicates: 60, 67, 72 under code 3 turns 60 into 72, leaving two notes.
    return sortUnique (notes, count);
}

} // namespace skerrow
