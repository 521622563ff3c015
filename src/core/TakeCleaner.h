#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace skerrow
{

struct TakeEvent;

/** Turns a recorded take into a one-track MIDI file at 960 ticks per quarter note.

    The analysis latency is removed (no time goes below 0), note starts are optionally
    snapped to a grid at the given tempo (each note moves together with its own note-off),
    ghost notes (shorter than shortestNoteSeconds, or of velocity below 10) and unmatched
    note-offs are dropped, dense pitch-bend and controller streams are thinned (the
    bend's centre, a controller's 0 and each controller's last value always stay), a
    tempo event goes at tick 0 and notes still held at the end are closed (a quiet one
    is a ghost). Beatbox notes (channel 10) keep their fixed short length and are judged
    only by their velocity.

    No tick goes beyond the longest delta time a standard MIDI file holds (2^28 - 1):
    a note sounding past it ends there, and notes and messages starting there or
    later are left out (neither kept nor counted as ghosts).

    Every note-on in the result is followed by its own note-off on the same channel, and
    two notes of one key never overlap.

    @param events               the take in recorded order
    @param latencySeconds       time subtracted from every event
    @param shortestNoteSeconds  notes shorter than this are ghosts
    @param tempoBpm             the host tempo; 120 when not finite or below 20, at most 999
    @param gridDivisions        divisions of a whole note for quantising, 0 for none
    @param keptNotes            set to the number of notes written
    @param ghostNotes           set to the number of ghost notes removed

    Pure: touches no shared state.
*/
juce::MidiFile cleanTake (const std::vector<TakeEvent>& events,
                          double latencySeconds,
                          double shortestNoteSeconds,
                          double tempoBpm,
                          int gridDivisions,
                          int& keptNotes,
                          int& ghostNotes);

} // namespace skerrow
