/*
 * Moves instruments between the processor and the disk: a recorded buffer becomes a WAV file with
 * its own zone, the current instrument is exported as a folder with pack.json and a samples
 * subfolder, and such a folder is imported again. Failures come back as text to show, and an empty
 * string means success. Capture and import hand setZones a whole new list, while export only reads
 * one through getZones. Export copies the samples before it writes the pack.json that refers to
 * them, and import checks the format before it changes the processor.
 */
#include "core/Processor.h"

#include "core/InstrumentPack.h"
#include "core/SavedState.h"
#include "engines/WavFile.h"

#include <cmath>
#include <limits>

namespace skerrow
{

namespace
{
    const char* const notAPack = "That folder isn't a Skerrow pack.";

    /** A zone object with backslashes in its file read as separators, as a pack
        written on Windows by hand may hold them.
    */
    juce::var withForwardSlashes (const juce::var& element)
    {
        // Elements that are not objects, or have no text in "file", pass through untouched and are
        // left to zoneFromVar.
        auto* obj = element.getDynamicObject();

        if (obj == nullptr || ! obj->getProperty ("file").isString())
            return element;

        // A var shares its object by reference, so the path is changed on a clone and the parsed
        // pack stays as read. "samples\kick.wav" becomes "samples/kick.wav".
        juce::var copy (obj->clone().get());
        copy.getDynamicObject()->setProperty ("file", obj->getProperty ("file").toString().replaceCharacter ('\\', '/'));
        return copy;
    }
}

//==============================================================================
juce::String Processor::captureStationSound (const juce::AudioBuffer<float>& buffer, double rate,
                                             const juce::String& name, int note, bool singleKey)
{
    if (buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
        return "Record something, then STOP first.";

    const auto fileName = legalSampleFileName (name);
    const auto folder = stationSoundsFolder();

    if (folder == juce::File() || ! folder.isDirectory())
        return "Couldn't write " + fileName + ".wav";

    // Picks a free name instead of overwriting: with take.wav already there, the new file is
    // take2.wav.
    const auto file = folder.getNonexistentChildFile (fileName, ".wav", false);
    const auto text = writeWavFile (file, buffer, rate);

    if (text.isNotEmpty())
        return text;

    // The latest requested list, so a capture right after another keeps its zone.
    auto zones = getZones();

    Zone zone;
    zone.file = file.getFullPathName();
    // Limited to the MIDI range first, because both key ranges below are built from the root.
    zone.root = juce::jlimit (0, 127, note);
    // Velocity 0 is a note-off in MIDI, so the full range starts at 1.
    zone.lowVel = 1;
    zone.highVel = 127;

    if (singleKey)
    {
        zone.lowKey = zone.highKey = zone.root;
        zone.mode = zoneOneShot;
    }
    else
    {
        // Six keys either side of the root, cut at the ends of the keyboard: root 60 covers
        // 54..66, root 3 covers 0..9 and root 125 covers 119..127.
        zone.lowKey = juce::jmax (0, zone.root - 6);
        zone.highKey = juce::jmin (127, zone.root + 6);
        zone.mode = zoneSustain;
    }

    zones.push_back (zone);
    // The list is stored at once but decoded on the pool, so success here means the file is
    // written and the zone requested, not that it can be played yet.
    setZones (std::move (zones));
    return {};
}

//==============================================================================
const juce::StringArray& Processor::paramsLeftOutOfPacks()
{
    // exportPack skips these ids, so importing a pack it wrote leaves their current values alone.
    static const juce::StringArray ids { "mic", "input", "gate", "hp", "port" };
    return ids;
}

juce::File Processor::packFolderFor (const juce::File& destinationFolder, const juce::String& name)
{
    const auto n = packFolderName (name);

    // An empty File stands for "no usable place"; exportPack tests for it before it touches the
    // disk.
    if (n.isEmpty() || destinationFolder == juce::File())
        return {};

    return destinationFolder.getChildFile (n + ".skerrow");
}

juce::String Processor::packExistsText (const juce::String& name)
{
    return "There is already a pack called " + packFolderName (name) + " there.";
}

juce::String Processor::exportPack (const juce::File& destinationFolder, const juce::String& name, bool replaceExisting)
{
    const auto n = packFolderName (name);

    if (n.isEmpty())
        return "Give the instrument a name first.";

    const auto packFolder = packFolderFor (destinationFolder, name);
    const auto cannotCreate = "Couldn't create " + n + ".skerrow there.";

    if (packFolder == juce::File())
        return cannotCreate;

    // Asked before any folder is made, so a refused export leaves the disk as it was.
    if (packFolder.exists() && ! replaceExisting)
        return packExistsText (name);

    const auto samples = packFolder.getChildFile ("samples");

    // createDirectory also makes the missing pack folder above "samples", and succeeds when the
    // folder already exists. A plain file with the pack's name cannot hold a folder and is refused
    // first.
    if (packFolder.existsAsFile() || samples.createDirectory().failed() || ! samples.isDirectory())
        return cannotCreate;

    juce::Array<juce::var> zonesArray;

    for (auto zone : getZones())
    {
        // A juce::File must be built from an absolute path, so any other text becomes an empty
        // File and is reported as missing under its raw name.
        const juce::File source (juce::File::isAbsolutePath (zone.file) ? juce::File (zone.file) : juce::File());

        if (source == juce::File() || ! source.existsAsFile())
            return "A sample is missing: " + (source == juce::File() ? zone.file : source.getFileName());

        const auto target = packSampleTarget (samples, source);

        if (! target.existsAsFile() && ! source.copyFileTo (target))
            return "Couldn't copy " + source.getFileName();

        // The loop variable is a copy, so pointing it at the pack's sample leaves the instrument's
        // own zones on their original files.
        zone.file = target.getFullPathName();
        zonesArray.add (zoneToVar (zone, packFolder));
    }

    auto* obj = new juce::DynamicObject();
    // The var takes shared ownership of the object, so obj stays valid as long as root lives and
    // needs no delete.
    juce::var root (obj);
    obj->setProperty ("format", "skerrow-pack");
    obj->setProperty ("version", 1);
    obj->setProperty ("name", n);
    obj->setProperty ("zones", zonesArray);
    obj->setProperty ("fxOrder", formatFxOrder (fxRack));

    auto* params = new juce::DynamicObject();
    juce::var paramsVar (params);

    for (auto* p : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            if (paramsLeftOutOfPacks().contains (ranged->getParameterID()))
                continue;

            // Stored as a plain value on a legal step, not as the normalised one: 0.3 in a linear
            // 0..4 range with step 1 is written as 1.
            const auto plain = ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue()));
            params->setProperty (ranged->getParameterID(), (double) ranged->getNormalisableRange().snapToLegalValue (plain));
        }
    }

    obj->setProperty ("params", paramsVar);

    {
        const juce::ScopedLock lock (stateLock);

        // Without a valid board the property is left out, and importPack then keeps the board it
        // has.
        if (auto board = getBoard(); board.isValid())
            if (auto xml = board.createXml())
                obj->setProperty ("board", xml->toString (juce::XmlElement::TextFormat().singleLine()));
    }

    // Written last, so a failure before this leaves the pack.json of an earlier export in place.
    const auto text = juce::JSON::toString (root, false);

    if (! replaceFileWithBytes (packFolder.getChildFile ("pack.json"), text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return "Couldn't write pack.json";

    {
        // The name changes only once pack.json is written, so a failed export keeps the old one.
        const juce::ScopedLock lock (stateLock);
        packName = n;
    }

    return {};
}

//==============================================================================
juce::String Processor::importPack (const juce::File& packFolder)
{
    if (packFolder == juce::File())
        return notAPack;

    const auto packJson = packFolder.getChildFile ("pack.json");

    // A link out of the pack, a FIFO or a device is never opened.
    if (! isFileInsidePack (packJson, packFolder))
        return notAPack;

    const auto parsed = parseJsonWithinDepth (loadUtf8File (packJson));
    auto* obj = parsed.getDynamicObject();

    // Text that is nested too deep or does not parse gives a void var, which has no object and
    // ends here too.
    if (obj == nullptr || obj->getProperty ("format").toString() != "skerrow-pack")
        return notAPack;

    std::vector<Zone> zones;

    // A missing or malformed list leaves zones empty, and the setZones call at the end then clears
    // the instrument's zones.
    if (auto* array = obj->getProperty ("zones").getArray())
    {
        for (const auto& element : *array)
        {
            auto zone = zoneFromVar (withForwardSlashes (element), packFolder);

            // A zone whose file is outside the pack is dropped alone; the others still load. The
            // path test comes first because juce::File needs an absolute path.
            if (juce::File::isAbsolutePath (zone.file) && isFileInsidePack (juce::File (zone.file), packFolder))
                zones.push_back (std::move (zone));
        }
    }

    if (auto* params = obj->getProperty ("params").getDynamicObject())
    {
        for (const auto& property : params->getProperties())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (property.name.toString()));

            // Ids this processor does not have are skipped, and parameters the pack does not
            // mention keep their values.
            if (ranged == nullptr)
                continue;

            const auto& range = ranged->getNormalisableRange();
            // NaN marks "no usable number", since any value inside the range could be a real
            // setting. In a 0..10 range 1e30 becomes 10, while text is skipped.
            const auto value = jsonNumberOr (property.value, (double) range.start, (double) range.end,
                                             std::numeric_limits<double>::quiet_NaN());

            if (std::isnan (value))
                continue;

            const auto plain = range.snapToLegalValue ((float) value);
            ranged->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, ranged->convertTo0to1 (plain)));
        }
    }

    parseFxOrder (fxRack, obj->getProperty ("fxOrder").toString());

    const auto boardText = obj->getProperty ("board");
    bool boardChanged = false;

    if (boardText.isString() && boardText.toString().isNotEmpty())
    {
        // A board that cannot be read, or has another root tag, leaves the current one in place
        // without failing the import.
        if (auto xml = readXmlText (boardText.toString()); xml != nullptr && xml->hasTagName ("BOARD"))
        {
            auto board = juce::ValueTree::fromXml (*xml);
            clampBoardItems (board);

            // Held over both the removal and the append, so code that takes the lock never finds
            // the state between two boards.
            const juce::ScopedLock lock (stateLock);

            if (auto old = getBoard(); old.isValid())
                parameters.state.removeChild (old, nullptr);

            parameters.state.appendChild (board, nullptr);
            ++boardGeneration;
            boardChanged = true;
        }
    }

    // Done after the block above has released stateLock.
    if (boardChanged)
    {
        // The controllers follow the new BOARD; an empty one is never kept.
        if (getBoard().getNumChildren() == 0)
            ensureDefaultBoard();

        resetCcMapFromBoard();
    }

    {
        const juce::ScopedLock lock (stateLock);
        packName = obj->getProperty ("name").toString();
    }

    setZones (std::move (zones));
    return {};
}

} // namespace skerrow
