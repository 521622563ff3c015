/*
 * Builds the default BOARD tree and converts the controller map to and from text, or derives it
 * from the board's order. Map entries are positions in the learnable array while the text holds
 * parameter ids, so a map has meaning only with the array it was built from. Both ways of filling
 * a map start from an array of -1 and store the finished result, so no earlier mapping survives.
 */
#include "Board.h"

#include <algorithm>

namespace skerrow
{

namespace
{
    struct DefaultItem
    {
        const char* type;
        const char* param;
        int x, y, w, h;
        // Index into accentArgb, 0..3, used without a range check.
        int accent;
    };

    // Order matters: resetCcMapFromBoard hands out controllers from the top. If all these ids are
    // learnable, glide gets CC 21, smpVol gets CC 28 and the last four get none.
    constexpr DefaultItem defaultBoard[] {
        { "knob",  "glide",    40,  40,  110, 130, 0 },
        { "knob",  "snap",     170, 40,  110, 130, 1 },
        { "knob",  "smpCut",   300, 40,  110, 130, 2 },
        { "knob",  "smpRes",   430, 40,  110, 130, 3 },
        { "knob",  "rvbMix",   560, 40,  110, 130, 0 },
        { "knob",  "dlyMix",   690, 40,  110, 130, 1 },
        { "fader", "synthVol", 806, 30,  80,  220, 2 },
        { "fader", "smpVol",   886, 30,  80,  220, 3 },
        { "knob",  "lfoDepth", 40,  200, 110, 130, 2 },
        { "knob",  "lfoRate",  170, 200, 110, 130, 3 },
        { "knob",  "smpAtk",   300, 200, 110, 130, 0 },
        { "knob",  "smpRel",   430, 200, 110, 130, 1 },
    };
}

void ensureDefaultBoard (juce::ValueTree& parameterTree)
{
    auto old = parameterTree.getChildWithName ("BOARD");

    // Without the removal a second BOARD would be appended, and getBoard would go on finding the
    // first one. The null undo manager keeps the change out of any undo history.
    if (old.isValid())
        parameterTree.removeChild (old, nullptr);

    juce::ValueTree board ("BOARD");

    for (auto& item : defaultBoard)
    {
        juce::ValueTree t ("ITEM");
        t.setProperty ("type", item.type, nullptr);
        t.setProperty ("param", item.param, nullptr);
        t.setProperty ("x", item.x, nullptr);
        t.setProperty ("y", item.y, nullptr);
        t.setProperty ("w", item.w, nullptr);
        t.setProperty ("h", item.h, nullptr);
        // Stored as hexadecimal ARGB text: accent 0 becomes "ffffa6c9".
        t.setProperty ("colour", juce::String::toHexString ((int) accentArgb[(size_t) item.accent]), nullptr);
        board.appendChild (t, nullptr);
    }

    parameterTree.appendChild (board, nullptr);
}

juce::ValueTree getBoard (const juce::ValueTree& parameterTree)
{
    // A ValueTree is a handle to shared data, so edits to the result change the board inside
    // parameterTree.
    return parameterTree.getChildWithName ("BOARD");
}

int indexOfLearnable (const juce::Array<juce::AudioParameterFloat*>& learnable, const juce::String& paramId)
{
    for (int i = 0; i < learnable.size(); ++i)
        if (learnable.getUnchecked (i)->getParameterID() == paramId)
            return i;

    return -1;
}

juce::String ccMapToText (const CcMap& map, const juce::Array<juce::AudioParameterFloat*>& learnable)
{
    juce::StringArray pairs;

    for (int cc = 0; cc < 128; ++cc)
    {
        // Loaded once, so the index that passes the range check is the one used even if the entry
        // changes meanwhile.
        const int i = map[cc].load();

        if (juce::isPositiveAndBelow (i, learnable.size()))
            pairs.add (juce::String (cc) + ":" + learnable.getUnchecked (i)->getParameterID());
    }

    // parseCcMap reads "none" back as an empty map, since it is neither a controller number nor
    // followed by an id.
    return pairs.isEmpty() ? juce::String ("none") : pairs.joinIntoString (",");
}

namespace
{
    CcMap::Values emptyCcMap() noexcept
    {
        CcMap::Values values;
        values.fill (-1);
        return values;
    }

    /** A controller number written in plain decimal digits, 0..127; anything else
        (a sign, a fraction, an exponent, a number too large) gives -1.
    */
    int controllerNumberOf (const juce::String& text) noexcept
    {
        const auto digits = text.trim();

        if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
            return -1;

        int number = 0;

        // Bounded as it is read: "4294967317" must not wrap round to 21.
        for (auto c : digits)
            number = juce::jmin (128, number * 10 + (int) (c - '0'));

        // Once at 128 the number stays there: "4294967317" reads as 4, 42, then 128 for every
        // further digit, and is rejected.
        return number < 128 ? number : -1;
    }
}

void parseCcMap (CcMap& map, const juce::Array<juce::AudioParameterFloat*>& learnable, const juce::String& text)
{
    auto values = emptyCcMap();

    for (auto& piece : juce::StringArray::fromTokens (text, ",", ""))
    {
        const int colon = piece.indexOfChar (':');
        // A piece without a colon gets an empty id and is skipped. Spaces are trimmed around the
        // number but not the id, so " 21:glide" maps and "21: glide" does not.
        const int cc = controllerNumberOf (colon < 0 ? piece : piece.substring (0, colon));
        const auto id = colon < 0 ? juce::String() : piece.substring (colon + 1);
        const int index = indexOfLearnable (learnable, id);

        // When a controller appears twice the later valid piece wins. One parameter may sit on
        // several controllers.
        if (cc >= 0 && index >= 0)
            values[(size_t) cc] = index;
    }

    map.store (values);
}

void resetCcMapFromBoard (CcMap& map, const juce::Array<juce::AudioParameterFloat*>& learnable, const juce::ValueTree& board)
{
    auto values = emptyCcMap();
    int next = 21;

    // An invalid or empty board has no children, so the map ends up cleared.
    for (int c = 0; c < board.getNumChildren() && next <= 28; ++c)
    {
        const int i = indexOfLearnable (learnable, board.getChild (c)["param"].toString());

        // The controller number advances only on a match: a board of glide, an unknown id, glide
        // and snap gives 21:glide and 22:snap, with no gap.
        if (i >= 0 && std::find (values.begin(), values.end(), i) == values.end())
            values[(size_t) next++] = i;
    }

    map.store (values);
}

} // namespace skerrow
