/*
 * Keeps the control board as a "BOARD" subtree of the parameter tree and ties MIDI controllers to
 * parameters through a CcMap. The map holds indices into the learnable array, whereas its text
 * form holds parameter ids, so saved text survives a reordering of that array. Both functions that
 * fill a map clear it first.
 */
#include "Board.h"

namespace skerrow
{

namespace
{
    struct DefaultItem
    {
        const char* type;
        const char* param;
        int x, y, w, h;
        int accent;
    };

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

    // The old board has to go first, since getChildWithName returns the first match and would keep
    // finding it. The null undo managers keep these edits out of any undo history.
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
        // Stored as eight hex digits with alpha first; accent 0 becomes "ffffa6c9".
        t.setProperty ("colour", juce::String::toHexString ((int) accentArgb[(size_t) item.accent]), nullptr);
        board.appendChild (t, nullptr);
    }

    parameterTree.appendChild (board, nullptr);
}

juce::ValueTree getBoard (const juce::ValueTree& parameterTree)
{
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
        // Loaded once, so the range check and the lookup use the same value even if another thread
        // changes the entry.
        const int i = map[cc].load();

        if (juce::isPositiveAndBelow (i, learnable.size()))
            pairs.add (juce::String (cc) + ":" + learnable.getUnchecked (i)->getParameterID());
    }

    return pairs.isEmpty() ? juce::String ("none") : pairs.joinIntoString (",");
}

void parseCcMap (CcMap& map, const juce::Array<juce::AudioParameterFloat*>& learnable, const juce::String& text)
{
    map.clear();

    // The text "none" has no colon, so its id is empty, matches no parameter and leaves the map
    // cleared. If a controller number occurs twice, the later piece wins.
    for (auto& piece : juce::StringArray::fromTokens (text, ",", ""))
    {
        const int colon = piece.indexOfChar (':');
        // Read as a double and bounded before it becomes an int: the int reader
        // would wrap "4294967317" round to 21.
        const auto number = (colon < 0 ? piece : piece.substring (0, colon)).getDoubleValue();
        const auto id = colon < 0 ? juce::String() : piece.substring (colon + 1);
        const int index = indexOfLearnable (learnable, id);

        // The range is tested before truncation: 127.9 maps to 127, while -0.5 is rejected rather
        // than becoming 0.
        if (number >= 0.0 && number < 128.0 && index >= 0)
            map[(int) number] = index;
    }
}

void resetCcMapFromBoard (CcMap& map, const juce::Array<juce::AudioParameterFloat*>& learnable, const juce::ValueTree& board)
{
    map.clear();
    // Advances only when a controller is assigned, so skipped items leave no gaps. With every id
    // learnable, the default board gives glide 21, snap 22 and so on up to smpVol 28, where the
    // loop ends.
    int next = 21;

    for (int c = 0; c < board.getNumChildren() && next <= 28; ++c)
    {
        const int i = indexOfLearnable (learnable, board.getChild (c)["param"].toString());

        if (i < 0)
            continue;

        bool taken = false;

        // A parameter shown by two board items keeps the controller it got first.
        for (int cc = 0; cc < 128; ++cc)
            taken = taken || map[cc].load() == i;

        if (! taken)
            map[next++] = i;
    }
}

} // namespace skerrow
