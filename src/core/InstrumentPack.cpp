/*
 * Builds names and places for an instrument pack's files that Windows and Linux both accept, and
 * compares files by their bytes. The two naming functions go through legalName(), which drops
 * refused characters, trims the ends and guards against Windows device names. packSampleTarget()
 * names a sample that way, then reuses an equal copy in the folder or picks a free number. It just
 * returns a path; copying is left to its caller. isFileInsidePack() checks the real location of a
 * file once links are resolved.
 */
#include "InstrumentPack.h"

#include "core/MicProfiles.h"
#include "platform/PlatformFiles.h"

namespace skerrow
{

juce::File stationSoundsFolder()
{
    auto base = appDataFolder();

    if (base == juce::File())
        return {};

    auto folder = base.getChildFile ("Station Sounds");
    folder.createDirectory();
    return folder;
}

namespace
{
    bool isWindowsDeviceName (const juce::String& stem)
    {
        static const juce::StringArray plain { "CON", "PRN", "AUX", "NUL" };

        if (plain.contains (stem, true))
            return true;

        // Matches COM or LPT followed by one digit, so "lpt1" is caught while "COM10" and "COMA"
        // pass as ordinary names.
        return stem.length() == 4
            && (stem.startsWithIgnoreCase ("COM") || stem.startsWithIgnoreCase ("LPT"))
            && juce::CharacterFunctions::isDigit (stem[3]);
    }

    /** Cuts trailing dots and spaces, which Windows drops from a name. */
    juce::String withoutTrailingDotsAndSpaces (juce::String s)
    {
        while (s.endsWithChar ('.') || s.endsWithChar (' '))
            s = s.dropLastCharacters (1);

        return s;
    }

    void splitName (const juce::String& name, juce::String& stem, juce::String& extension)
    {
        const int dot = name.lastIndexOfChar ('.');

        // A dot in first place starts no extension: ".wav" is all stem, while "kick.v2.wav" splits
        // into "kick.v2" and ".wav".
        if (dot > 0)
        {
            stem = name.substring (0, dot);
            extension = name.substring (dot);
        }
        else
        {
            stem = name;
            extension = {};
        }
    }

    juce::String legalName (const juce::String& text, const juce::String& fallback)
    {
        juce::String kept;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c >= 32 && c != 127 && juce::String ("\"#@,;:<>*^|?\\/").indexOfChar (c) < 0)
                kept += juce::String::charToString (c);
        }

        // JUCE keeps names within 128 characters and their extension.
        kept = juce::File::createLegalFileName (kept.trim());
        // Removing a dot can uncover a space and the other way round, so both are cut in one loop;
        // trim() then handles the front.
        kept = withoutTrailingDotsAndSpaces (kept).trim();

        juce::String stem, extension;
        splitName (kept, stem, extension);

        // Windows reserves a device name even with an extension, so the stem alone is tested:
        // "con.wav" becomes "_con.wav". The stem is trimmed first because "con .wav" counts too.
        if (isWindowsDeviceName (withoutTrailingDotsAndSpaces (stem).trim()))
            kept = "_" + kept;

        return kept.isEmpty() || kept == "." || kept == ".." ? fallback : kept;
    }
}

juce::String packFolderName (const juce::String& name)
{
    // The cut at 60 characters can leave a space or dot at the new end, so the ends are trimmed a
    // second time.
    auto n = legalName (name.trim(), {}).substring (0, 60);
    return withoutTrailingDotsAndSpaces (n).trim();
}

juce::String legalSampleFileName (const juce::String& fileName)
{
    return legalName (fileName, "sample");
}

bool filesHaveSameContent (const juce::File& a, const juce::File& b)
{
    // Comparing the sizes first settles most differing pairs without reading either file.
    if (! platform::isRegularFile (a) || ! platform::isRegularFile (b) || a.getSize() != b.getSize())
        return false;

    juce::FileInputStream inA (a), inB (b);

    if (! inA.openedOk() || ! inB.openedOk())
        return false;

    juce::HeapBlock<char> blockA (65536), blockB (65536);

    for (;;)
    {
        const int readA = inA.read (blockA, 65536);
        const int readB = inB.read (blockB, 65536);

        if (readA != readB || readA < 0)
            return false;

        // A read of 0 bytes counts as equality just when both streams report their end.
        if (readA == 0)
            return inA.isExhausted() && inB.isExhausted();

        if (std::memcmp (blockA, blockB, (size_t) readA) != 0)
            return false;
    }
}

juce::File packSampleTarget (const juce::File& samplesFolder, const juce::File& source)
{
    const auto name = legalSampleFileName (source.getFileName());
    juce::String stem, extension;
    splitName (name, stem, extension);

    // Names are compared without regard to case, so the pack opens whole on a
    // file system that ignores it.
    const auto existing = samplesFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                        juce::File::FollowSymlinks::no);

    // Suffers no endless search, since the folder listing is finite: with "kick.wav" taken by
    // other content, "kick (2).wav" is tried next, then "kick (3).wav".
    for (int number = 1;; ++number)
    {
        const auto candidate = number == 1 ? name : stem + " (" + juce::String (number) + ")" + extension;
        const juce::File* taken = nullptr;

        for (const auto& f : existing)
            if (f.getFileName().equalsIgnoreCase (candidate))
                taken = &f;

        if (taken == nullptr)
            return samplesFolder.getChildFile (candidate);

        // A symbolic link makes its name taken but is not reused, whatever it points to; the
        // search goes on to the next number.
        if (! taken->isSymbolicLink() && filesHaveSameContent (*taken, source))
            return *taken;
    }
}

bool isFileInsidePack (const juce::File& file, const juce::File& packFolder)
{
    // Both paths are resolved before they are compared, so a link that lies in the pack but leads
    // out of it gives false.
    const auto realFile = platform::realPathOf (file);
    const auto realFolder = platform::realPathOf (packFolder);

    return realFile != juce::File() && realFolder != juce::File()
        && platform::isRegularFile (realFile) && realFile.isAChildOf (realFolder);
}

} // namespace skerrow
