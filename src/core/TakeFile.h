#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace skerrow
{

struct TakeEvent;

/** The folder takes are saved in: "Skerrow MIDI" inside the user's music folder
    (an invalid File when there is no music folder). */
juce::File takeFolder();

/** "Take " + the local date and time + ".mid", e.g. "Take 2026-03-03 21-05-09.mid". */
juce::String takeFileName (juce::Time when);

/** The analysis delay of a take: half the pitch window (512 samples when snappy, else
    1024) at the decimated rate, plus the ghost time in milliseconds. */
double takeLatencySeconds (bool snappy, double decimatedRate, double ghostMs) noexcept;

/** Grid divisions of a whole note for a "takeQuant" choice: 0 for Off, else 4 << choice. */
int takeGridDivisions (int quantChoice) noexcept;

/** What saving a take gave: the page's status text and, on success, the file. */
struct TakeSaveResult
{
    juce::String status;
    juce::File file;      // invalid unless saved
    int keptNotes = 0, ghostNotes = 0;
};

/** Cleans a take and writes it as a type-1 MIDI file into takeFolder(), named after
    `when`. A second save in the same second gets a numbered name instead of touching
    the earlier file; a failed or short write leaves no file behind. Message thread. */
TakeSaveResult saveTakeFile (const std::vector<TakeEvent>& take,
                             double latencySeconds,
                             double tempoBpm,
                             int gridDivisions,
                             juce::Time when);

} // namespace skerrow
