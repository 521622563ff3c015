/*
 * Saves a recorded take as a MIDI file. saveTakeFile() has cleanTake() build the MIDI data,
 * renders it in memory, and only then touches the disk: folder, unused name, write and check. The
 * failure text is set before the disk steps, so an early return there reports it, and the file
 * enters the result after a complete write.
 */
#include "TakeFile.h"

#include "core/Exchange.h"
#include "core/TakeCleaner.h"
#include "platform/PlatformFolders.h"

namespace skerrow
{

namespace
{
    const char* const couldNotSave = "Couldn't save to Music/Skerrow MIDI.";

    /** Writes the whole block and checks that all of it reached the file: a flush that
        writes short does not show in the stream's status. */
    bool writeAll (const juce::File& file, const juce::MemoryBlock& data)
    {
        juce::FileOutputStream out (file, 16384);

        if (! out.openedOk())
            return false;

        bool ok = out.write (data.getData(), data.getSize());
        out.flush();
        // A FileOutputStream opens an existing file at its end, so the position equals the block's
        // size only when the file began empty.
        ok = ok && out.getStatus().wasOk() && out.getPosition() == (juce::int64) data.getSize();
        return ok && file.getSize() == (juce::int64) data.getSize();
    }
}

juce::File takeFolder()
{
    const auto music = platform::userMusicFolder();

    if (music == juce::File())
        return {};

    return music.getChildFile ("Skerrow MIDI");
}

juce::String takeFileName (juce::Time when)
{
    return "Take " + when.formatted ("%Y-%m-%d %H-%M-%S") + ".mid";
}

double takeLatencySeconds (bool snappy, double decimatedRate, double ghostMs) noexcept
{
    const double window = snappy ? 512.0 : 1024.0;
    // At 22050 Hz with a ghost time of 40 ms, snappy gives 256 / 22050 + 0.040, about 0.052 s. A
    // rate of 0 drops the window's part instead of dividing by it.
    return (decimatedRate > 0.0 ? window * 0.5 / decimatedRate : 0.0) + ghostMs * 0.001;
}

int takeGridDivisions (int quantChoice) noexcept
{
    // Choices 1, 2 and 3 give 8, 16 and 32; higher ones stay at 32.
    return quantChoice <= 0 ? 0 : 4 << juce::jmin (quantChoice, 3);
}

TakeSaveResult saveTakeFile (const std::vector<TakeEvent>& take,
                             double latencySeconds,
                             double tempoBpm,
                             int gridDivisions,
                             juce::Time when)
{
    TakeSaveResult result;

    if (take.empty())
    {
        result.status = "Record a take first (REC, sing, STOP).";
        return result;
    }

    const auto midi = cleanTake (take, latencySeconds, 0.06, tempoBpm, gridDivisions,
                                 result.keptNotes, result.ghostNotes);

    juce::MemoryOutputStream bytes;
    midi.writeTo (bytes, 1);

    const auto folder = takeFolder();
    result.status = couldNotSave;

    if (folder == juce::File())
        return result;

    folder.createDirectory();

    // Accepts a folder that was already there and catches one that couldn't be created.
    if (! folder.isDirectory())
        return result;

    // Never append to the file of an earlier save in the same second.
    auto file = folder.getChildFile (takeFileName (when));

    if (file.exists())
        file = folder.getNonexistentChildFile (file.getFileNameWithoutExtension(), ".mid", true);

    if (! writeAll (file, bytes.getMemoryBlock()))
    {
        file.deleteFile();
        return result;
    }

    result.file = file;
    result.status = "Saved " + juce::String (result.keptNotes) + " notes ("
                    + juce::String (result.ghostNotes) + " ghost notes removed). Drag it into your DAW.";
    return result;
}

} // namespace skerrow
