/*
 * Checks and repairs data that comes from outside, such as saved states, packs and JSON texts,
 * before the rest of the program uses it. XML from either entry point ends in readStateXml, which
 * tests the raw bytes for encoding, processing instructions, ending and depth before JUCE's
 * recursive reader sees them, then removes repeated attributes. JSON gets a similar depth scan
 * before it is parsed. The last two functions work on loaded data instead: one aligns stepped
 * parameters with their plain values, the other moves board items onto the page.
 */
#include "SavedState.h"

#include <cmath>
#include <cstring>

namespace skerrow
{

bool isValidUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;

    while (i < numBytes)
    {
        const unsigned char b = s[i];

        if (b < 0x80)
        {
            ++i;
            continue;
        }

        int extra;
        uint32_t cp;

        // The lead byte gives the number of bytes that follow and the top bits of the code point.
        // E2 82 AC starts with cp 2, grows to 0x82 and ends as 0x20AC.
        if (b >= 0xC2 && b <= 0xDF)      { extra = 1; cp = b & 0x1Fu; }
        else if (b >= 0xE0 && b <= 0xEF) { extra = 2; cp = b & 0x0Fu; }
        else if (b >= 0xF0 && b <= 0xF4) { extra = 3; cp = b & 0x07u; }
        else                             return false;   // continuation byte, overlong lead or beyond U+10FFFF

        // The bytes left include the lead, so they must outnumber extra: a three-byte lead with
        // two bytes left is truncated. This keeps the loop below inside the buffer.
        if (numBytes - i <= (size_t) extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char c = s[i + (size_t) k];

            if ((c & 0xC0) != 0x80)
                return false;

            cp = (cp << 6) | (c & 0x3Fu);
        }

        // Longer forms are judged by their decoded value: E0 80 80 gives 0, which is overlong, and
        // F4 90 80 80 gives 0x110000, which is too high. Overlong two-byte forms never get here,
        // as their leads C0 and C1 are refused above.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

juce::String loadUtf8File (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // A file that cannot be read gives the same empty string as one with bad text, so callers have
    // one failure to handle.
    if (! file.loadFileAsData (bytes))
        return {};

    return utf8Text (bytes.getData(), bytes.getSize());
}

juce::String utf8Text (const void* bytes, size_t numBytes)
{
    if (bytes == nullptr)
        return {};

    auto* data = static_cast<const char*> (bytes);
    auto size = numBytes;

    // A byte-order mark is allowed and dropped.
    if (size >= 3 && std::memcmp (data, "\xEF\xBB\xBF", 3) == 0)
    {
        data += 3;
        size -= 3;
    }

    // A zero byte is valid UTF-8 but would end the string early, so it is refused separately.
    if (std::memchr (data, 0, size) != nullptr || ! isValidUtf8 (data, size))
        return {};

    return juce::String::fromUTF8 (data, (int) size);
}

namespace
{
    // The binary-XML header of AudioProcessor::copyXmlToBinary.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    bool hasProcessingInstructionPastDeclaration (const char* text, size_t size) noexcept
    {
        size_t start = 0;

        while (start < size && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) text[start]))
            ++start;

        // The declaration may open the document; it ends at the first "?>".
        if (size - start >= 5 && std::memcmp (text + start, "<?xml", 5) == 0)
        {
            size_t i = start + 5;

            while (i + 1 < size && ! (text[i] == '?' && text[i + 1] == '>'))
                ++i;

            // With no "?>" this lands past the end, and the scan below then finds nothing.
            start = i + 2;
        }

        // Compares plain bytes, so a "<?" inside a comment or CDATA section counts as well.
        for (size_t i = start; i + 1 < size; ++i)
            if (text[i] == '<' && text[i + 1] == '?')
                return true;

        return false;
    }

    // Element depth of an XML text, tags read with their quoted attribute values;
    // comments, CDATA, declarations and processing instructions do not count.
    bool xmlNestingWithin (const char* text, size_t size, int maxDepth) noexcept
    {
        auto startsWith = [text, size] (size_t i, const char* s)
        {
            const auto n = std::strlen (s);
            return size - i >= n && std::memcmp (text + i, s, n) == 0;
        };

        auto skipPast = [text, size] (size_t i, const char* end)
        {
            const auto n = std::strlen (end);

            for (; i + n <= size; ++i)
                if (std::memcmp (text + i, end, n) == 0)
                    return i + n;

            // An unfinished section runs to the end of the text, which also ends the caller's
            // loop.
            return size;
        };

        int depth = 0;
        size_t i = 0;

        while (i < size)
        {
            if (text[i] != '<')
            {
                ++i;
                continue;
            }

            // Skipped whole, so tags written inside a comment or CDATA section do not change the
            // depth.
            if (startsWith (i, "<!--"))       { i = skipPast (i + 4, "-->"); continue; }
            if (startsWith (i, "<![CDATA["))  { i = skipPast (i + 9, "]]>"); continue; }
            if (startsWith (i, "<!") || startsWith (i, "<?")) { i = skipPast (i + 2, ">"); continue; }

            const bool closing = startsWith (i, "</");
            size_t j = i + 1;
            char quote = 0;

            for (; j < size; ++j)
            {
                const char c = text[j];

                // A '>' inside quotes belongs to the value, as in <a b="x>y">, and only the
                // matching quote character closes it.
                if (quote != 0)              { if (c == quote) quote = 0; }
                else if (c == '"' || c == '\'') quote = c;
                else if (c == '>')           break;
            }

            // A self-closing tag adds no level: <a><b/></a> reaches depth 1 and <a><b></b></a>
            // depth 2. A tag that runs off the end counts as an opening one.
            if (closing)
                --depth;
            else if (! (j < size && text[j - 1] == '/') && ++depth > maxDepth)
                return false;

            i = j + 1;
        }

        return true;
    }

    void keepFirstOfRepeatedAttributes (juce::XmlElement& element)
    {
        // A ValueTree reads the first of two same-named attributes and writes the
        // last, and "base64:" names load under their plain name.
        auto plainName = [] (const juce::String& name)
        {
            return name.startsWith ("base64:") ? name.substring (7) : name;
        };

        // The first pass only looks for a repeat, so an element without one is not rebuilt.
        juce::StringArray seen;
        bool repeated = false;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto name = plainName (element.getAttributeName (i));
            repeated = repeated || seen.contains (name);
            seen.add (name);
        }

        if (repeated)
        {
            // The attributes are copied out before the element is cleared. From a="1" base64:a="2"
            // only a="1" remains; had the prefixed one come first, it would stay under its full
            // name.
            juce::StringArray names, values;
            seen.clear();

            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                const auto name = plainName (element.getAttributeName (i));

                if (! seen.contains (name))
                {
                    seen.add (name);
                    names.add (element.getAttributeName (i));
                    values.add (element.getAttributeValue (i));
                }
            }

            element.removeAllAttributes();

            for (int i = 0; i < names.size(); ++i)
                element.setAttribute (names[i], values[i]);
        }

        // Recurses once per level, which readStateXml has already limited to maxStateNesting.
        for (auto* child : element.getChildIterator())
            keepFirstOfRepeatedAttributes (*child);
    }
}

bool isJsonNumber (const juce::var& value) noexcept
{
    // A bool is a separate var type and does not count, so a JSON true gives jsonNumberOr's
    // fallback.
    return value.isDouble() || value.isInt() || value.isInt64();
}

double jsonNumberOr (const juce::var& value, double low, double high, double fallback) noexcept
{
    if (! isJsonNumber (value))
        return fallback;

    const auto d = (double) value;
    // Finite values beyond the limits are pulled in, so 300 with limits 0..127 gives 127, but
    // infinity gives the fallback and not the high limit.
    return std::isfinite (d) ? juce::jlimit (low, high, d) : fallback;
}

std::unique_ptr<juce::XmlElement> readXmlText (const juce::String& text)
{
    // Wraps the text in the binary header so that both entry points share one set of checks. The
    // stored length includes the closing zero: the 8 bytes of <BOARD/> give a length of 9 and a
    // block of 17 bytes.
    juce::MemoryOutputStream block;
    block.writeInt ((int) magicXmlNumber);
    block.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    block.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    block.writeByte (0);
    return readStateXml (block.getData(), (int) block.getDataSize());
}

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    // The header is two 4-byte words, the magic number and the text length. The size is tested
    // first, so neither word is read from a block too short to hold it.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (stringLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    // The stored length comes from the data itself, so it may shorten the text but never extend it
    // past the block.
    auto size = (size_t) juce::jmin (sizeInBytes - 8, stringLength);

    // The text ends at the first zero byte, as JUCE reads it.
    if (auto* zero = std::memchr (text, 0, size))
        size = (size_t) (static_cast<const char*> (zero) - text);

    // The encoding is checked before the bytes become a juce::String, whose decoder relies on
    // well-formed input.
    if (size == 0 || ! isValidUtf8 (text, size) || hasProcessingInstructionPastDeclaration (text, size))
        return {};

    // The reader takes an opening tag cut short at the end of the text as a whole element.
    auto last = size;
    // White space after the last tag is allowed, so the ending is judged at the last other
    // character.
    while (last > 0 && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) text[last - 1]))
        --last;

    if (last == 0 || text[last - 1] != '>')
        return {};

    // The reader, the tree and the writer all recurse per level; a state is
    // three levels deep, and a deep enough document would overflow the stack.
    if (! xmlNestingWithin (text, size, maxStateNesting))
        return {};

    // The reader carries on past some faults (a document cut short, a bad
    // escape); a state with any of them is corrupt and is not loaded.
    juce::XmlDocument document (juce::String::fromUTF8 (text, (int) size));
    // The reader can return an element and still report an error, so both are tested.
    auto xml = document.getDocumentElement();

    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return {};

    keepFirstOfRepeatedAttributes (*xml);

    return xml;
}

bool jsonNestingWithin (const juce::String& text, int maxDepth) noexcept
{
    int depth = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            // A backslash shields the one character after it, so the quote in "a\"]" does not end
            // the string and the bracket is not counted.
            if (escaped)          escaped = false;
            else if (c == '\\')  escaped = true;
            else if (c == '"')    inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            // Stops at the first bracket too deep: [[1]] passes with a limit of 2 and fails with
            // 1.
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}

juce::var parseJsonWithinDepth (const juce::String& text, int maxDepth)
{
    // A text too deep and a text that does not parse both give a void var, so callers need only
    // one test.
    return jsonNestingWithin (text, maxDepth) ? juce::JSON::parse (text) : juce::var();
}

void snapParametersToTheirValues (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* param : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);

        if (ranged == nullptr)
            continue;

        // A continuous float already reports its own value; converting it back
        // and forth would only move it by rounding.
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (ranged); f != nullptr && f->range.interval <= 0.0f)
            continue;

        const auto* plain = parameters.getRawParameterValue (ranged->getParameterID());

        if (plain == nullptr)
            continue;

        // The plain value decides: 1 in a linear 0..4 range gives 0.25, so a normalised value the
        // host left at 0.3 is moved to 0.25.
        const float target = ranged->convertTo0to1 (plain->load());

        // The host hears only of real differences, so a second call right after the first sends
        // nothing.
        if (ranged->getValue() != target)
            ranged->setValueNotifyingHost (target);
    }
}

// A ValueTree is a handle to shared data, so although the board is passed by value the caller's
// tree is what changes.
void clampBoardItems (juce::ValueTree board)
{
    using A = BoardArea;
    static const juce::Identifier x ("x"), y ("y"), w ("w"), h ("h");

    for (auto item : board)
    {
        auto read = [&item] (const juce::Identifier& key)
        {
            const auto v = (double) item[key];
            // Limited while still a double, because converting one outside the int range is
            // undefined. An absent property reads as 0, and so does a value that is not finite.
            return std::isfinite (v) ? (int) juce::jlimit (-1.0e6, 1.0e6, v) : 0;
        };

        // The size comes first because the furthest position depends on it. Width may be 20..968
        // and height 20..580; an item 300 wide at x 900 moves to 684, so its right edge meets the
        // margin at 984.
        const int width = juce::jlimit (A::minSize, A::pageWidth - 2 * A::margin, read (w));
        const int height = juce::jlimit (A::minSize, A::bottom - A::top, read (h));
        const int left = juce::jlimit (A::margin, A::pageWidth - A::margin - width, read (x));
        const int top = juce::jlimit (A::top, A::bottom - height, read (y));

        // Only what changes is written, so a board already on the page keeps its tree as it was.
        auto write = [&item] (const juce::Identifier& key, int value)
        {
            if (! item.hasProperty (key) || item[key] != juce::var (value))
                item.setProperty (key, value, nullptr);
        };

        // Positions and sizes are written as whole numbers, so a fractional value loaded from a
        // file is replaced by its integer part.
        write (x, left);
        write (y, top);
        write (w, width);
        write (h, height);
    }
}

} // namespace skerrow
