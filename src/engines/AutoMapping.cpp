#include "AutoMapping.h"

#include <algorithm>
#include <cstring>

namespace skerrow
{

namespace
{
    bool isAsciiDigit (juce::juce_wchar c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    /** Letters of the scripts in which a note letter next to them reads as part of a
        word: ASCII, the accented Latin ranges, Greek and Cyrillic. A fixed table rather
        than iswalpha, whose answer depends on the process locale. Other scripts do not
        form words with Latin letters, so "C3" right after them still counts.
    */
    bool isNameLetter (juce::juce_wchar c) noexcept
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;

        if (c < 0xc0)
            return false;

        if (c <= 0x24f)                          // Latin-1 letters, Latin Extended-A and -B
            return c != 0xd7 && c != 0xf7;       // but not the multiplication and division signs

        return (c >= 0x250 && c <= 0x2af)        // IPA extensions
            || (c >= 0x370 && c <= 0x3ff && c != 0x37e && c != 0x387)    // Greek, without its punctuation
            || (c >= 0x400 && c <= 0x481)        // Cyrillic letters
            || (c >= 0x48a && c <= 0x52f)
            || (c >= 0x1e00 && c <= 0x1eff);     // Latin Extended Additional
    }

    /** Upper case for ASCII only: the note letters and the "S" and "B" accidentals are
        ASCII, and towupper would again depend on the locale.
    */
    juce::String asciiUpperCase (const juce::String& s)
    {
        juce::String result;
        result.preallocateBytes (s.getNumBytesAsUTF8());

        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            result += (c >= 'a' && c <= 'z') ? (juce::juce_wchar) (c - 'a' + 'A') : c;
        }

        return result;
    }

    int semitoneOfNoteLetter (juce::juce_wchar c) noexcept
    {
        switch (c)
        {
            case 'C': return 0;
            case 'D': return 2;
            case 'E': return 4;
            case 'F': return 5;
            case 'G': return 7;
            case 'A': return 9;
            case 'B': return 11;
            default:  return -1;
        }
    }

    int scanNoteName (const juce::Array<juce::juce_wchar>& text) noexcept
    {
        const int size = text.size();
        auto at = [&] (int i) noexcept { return i >= 0 && i < size ? text.getUnchecked (i) : (juce::juce_wchar) 0; };

        for (int o = 0; o < size; ++o)
        {
            const int semitone = semitoneOfNoteLetter (at (o));

            if (semitone < 0 || (o > 0 && isNameLetter (at (o - 1))))
                continue;

            int n = semitone;
            int p = o + 1;

            if (at (p) == '#' || at (p) == 'S')
            {
                ++n;
                ++p;
            }
            else if (at (p) == 'B' && (isAsciiDigit (at (p + 1)) || at (p + 1) == '-'))
            {
                --n;
                ++p;
            }

            const bool negative = at (p) == '-';

            if (negative)
                ++p;

            if (isAsciiDigit (at (p)) && ! isAsciiDigit (at (p + 1)))
            {
                const int octave = (int) (at (p) - '0');
                n += (negative ? -12 : 12) * octave + 24;

                if (n >= 0 && n <= 127)
                    return n;
            }
        }

        return -1;
    }

    int scanNumberToken (const juce::Array<juce::juce_wchar>& text) noexcept
    {
        static constexpr const char* separators = " _-.()[]";
        int value = 0, length = 0;
        bool digitsOnly = true;

        auto endOfToken = [&]() noexcept
        {
            const bool found = length > 0 && length <= 3 && digitsOnly && value < 128;
            value = 0;
            length = 0;
            digitsOnly = true;
            return found;
        };

        for (int i = 0; i <= text.size(); ++i)
        {
            const auto c = i < text.size() ? text.getUnchecked (i) : (juce::juce_wchar) 0;

            if (c == 0 || (c < 128 && std::strchr (separators, (int) c) != nullptr))
            {
                const int candidate = value;

                if (endOfToken())
                    return candidate;

                continue;
            }

            ++length;

            if (! isAsciiDigit (c))
                digitsOnly = false;
            else if (length <= 3)
                value = value * 10 + (int) (c - '0');
        }

        return -1;
    }
}

int noteFromFileName (const juce::String& fileName)
{
    // Not through the File constructor: a bare name is no absolute path, and the
    // constructor would resolve it against the working folder. The folders go first,
    // at either separator where the system has two, so no folder name is read.
    const auto lastSeparator = juce::jmax (fileName.lastIndexOfChar ('/'),
                                           fileName.lastIndexOfChar (juce::File::getSeparatorChar()));
    const auto name = asciiUpperCase (juce::File::createFileWithoutCheckingPath (fileName.substring (lastSeparator + 1))
                                          .getFileNameWithoutExtension());

    juce::Array<juce::juce_wchar> text;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        text.add (*p);

    const int named = scanNoteName (text);
    return named >= 0 ? named : scanNumberToken (text);
}

std::vector<Zone> autoMapFiles (const juce::StringArray& files, int startNote,
                                int lowVelocity, int highVelocity)
{
    lowVelocity = juce::jlimit (1, 127, lowVelocity);
    highVelocity = juce::jlimit (lowVelocity, 127, highVelocity);

    struct Entry { juce::String path; int root; };
    std::vector<Entry> entries;
    entries.reserve ((size_t) files.size());
    auto runningKey = (juce::int64) startNote;

    for (const auto& path : files)
    {
        int root = noteFromFileName (juce::File::createFileWithoutCheckingPath (path).getFileName());

        if (root < 0)
            root = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, runningKey++);

        entries.push_back ({ path, root });
    }

    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return a.root < b.root; });

    std::vector<int> roots;

    for (const auto& e : entries)
        if (roots.empty() || roots.back() != e.root)
            roots.push_back (e.root);

    std::vector<Zone> zones;
    zones.reserve (entries.size());
    const int numRoots = (int) roots.size();
    const int span = highVelocity - lowVelocity + 1;
    size_t next = 0;

    for (int i = 0; i < numRoots; ++i)
    {
        const int root = roots[(size_t) i];
        const int lowKey  = i > 0 ? (roots[(size_t) i - 1] + root) / 2 + 1
                                  : (numRoots == 1 ? 0 : std::max (0, root - 12));
        const int highKey = i < numRoots - 1 ? (root + roots[(size_t) i + 1]) / 2
                                             : (numRoots == 1 ? 127 : std::min (127, root + 12));

        const size_t first = next;

        while (next < entries.size() && entries[next].root == root)
            ++next;

        const int count = (int) (next - first);

        for (int j = 0; j < count; ++j)
        {
            Zone zone;
            zone.file = entries[first + (size_t) j].path;
            zone.root = root;
            zone.lowKey = lowKey;
            zone.highKey = highKey;
            zone.lowVel = lowVelocity + (j * span) / count;
            zone.highVel = std::max (zone.lowVel, lowVelocity + ((j + 1) * span) / count - 1);
            zones.push_back (zone);
        }
    }

    return zones;
}

} // namespace skerrow
