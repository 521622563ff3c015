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
    // constructor would resolve it against the working folder.
    const auto name = asciiUpperCase (juce::File::createFileWithoutCheckingPath (fileName)
                                          .getFileNameWithoutExtension());

    juce::Array<juce::juce_wchar> text;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        text.add (*p);

    const int named = scanNoteName (text);
    return named >= 0 ? named : scanNumberToken (text);
}

} // namespace skerrow
