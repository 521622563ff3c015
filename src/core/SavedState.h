#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace skerrow
{

/** True when the bytes are well-formed UTF-8: no stray continuation bytes, no
    truncated or overlong sequences, no surrogates and nothing above U+10FFFF.
    JUCE's decoders trust their input and read past the end of a bad sequence.
*/
bool isValidUtf8 (const char* text, size_t numBytes) noexcept;

/** The text of bytes that are valid UTF-8 without zero bytes (a leading
    byte-order mark is dropped), else an empty string.
*/
juce::String utf8Text (const void* bytes, size_t numBytes);

/** utf8Text of a file's bytes. */
juce::String loadUtf8File (const juce::File& file);

/** Reads the XML of a saved state from JUCE's binary-XML form, as
    AudioProcessor::getXmlFromBinary does, but refuses what its reader cannot
    take safely: text that is not valid UTF-8, and processing instructions past
    the optional XML declaration (the reader never returns from one inside an
    element), documents nested deeper than maxStateNesting, and a document the reader finds faulty even where it carries on
    (cut short, bad escapes). Repeated attributes on an element keep only their first value,
    the one a ValueTree reads, so a second save writes what the first load read.
    Returns nullptr for anything refused or unreadable.
*/
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

/** Deepest element nesting readStateXml takes. */
constexpr int maxStateNesting = 32;

/** True when no array or object of a JSON text lies more than maxDepth deep
    (strings skipped). JUCE's JSON reader recurses per level.
*/
bool jsonNestingWithin (const juce::String& text, int maxDepth) noexcept;

/** JSON::parse of a text nested at most maxDepth deep; a void var otherwise. */
juce::var parseJsonWithinDepth (const juce::String& text, int maxDepth = 32);

/** A number read from outside (a JSON file, a pack) made safe to use: the var's
    number limited to low..high while still a double, so that it can become a
    float or an int without overflow. A value that is absent, not a number (text
    such as "nan" included) or not finite (1e999 reads as infinity) gives the fallback.
*/
double jsonNumberOr (const juce::var& value, double low, double high, double fallback) noexcept;

/** True when the var holds a number (an int, an int64 or a double). */
bool isJsonNumber (const juce::var& value) noexcept;

/** readStateXml's checks and reading for an XML text (such as a pack's board). */
std::unique_ptr<juce::XmlElement> readXmlText (const juce::String& text);

/** Sets every stepped parameter's normalised value to the one its plain value gives,
    telling the host, where the two differ. A stepped parameter that a host left
    between steps keeps the raw value it was given, and a loaded state with the
    same plain value does not change it; this makes it read back what the state holds.
*/
void snapParametersToTheirValues (juce::AudioProcessorValueTreeState& parameters);

/** The BOARD page's area in board coordinates: items are drawn 50 px lower,
    and the page keeps them 16 px from its sides and inside 56..636 on screen.
*/
struct BoardArea
{
    static constexpr int pageWidth = 1000;
    static constexpr int margin = 16;
    static constexpr int top = 6;
    static constexpr int bottom = 586;
    static constexpr int minSize = 20;
};

/** Limits the size and position of every ITEM of the board so that it lies on the page. */
void clampBoardItems (juce::ValueTree board);

} // namespace skerrow
