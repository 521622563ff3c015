/*
 * Loads damaged, hand-edited and unusual saved states into a Processor and checks what remains.
 * stateOf and stateText read a processor's state as bytes or XML, and blockOfText goes the other
 * way, framing any bytes so that setStateInformation can be given text JUCE would not write. The
 * usual course is to alter a good state's text, load it into a fresh processor and compare whole
 * blocks or single values. Refused input must leave the saved state byte for byte as it was, while
 * readable input with bad values loads with those values defaulted or limited. The UTF-8 and JSON
 * depth checks are also tested directly.
 */
#include <gtest/gtest.h>

#include "core/SavedState.h"
#include "support/ProcessorHarness.h"

#include <cstring>

namespace skerrow
{
namespace
{

using test::plainOf;
using test::setPlain;

// The saved bytes serve as the measure of equality: two processors, or one before and after a
// load, count as the same when these blocks match.
juce::MemoryBlock stateOf (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** The binary-XML block that copyXmlToBinary would write for this text, byte for byte. */
juce::MemoryBlock blockOfText (const void* text, size_t size)
{
    // The bytes are copied as given, so they may be invalid UTF-8 and need no terminator; the
    // closing zero is added here.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size + 1);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock blockOfText (const juce::String& text)
{
    return blockOfText (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void load (Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// The single line without a header lets tests find and replace exact fragments. A block that
// cannot be read gives an empty string.
juce::String stateText (Processor& p)
{
    const auto block = stateOf (p);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml == nullptr ? juce::String() : xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

//==============================================================================
TEST (Utf8, AcceptsWellFormedTextAndRejectsEveryBrokenForm)
{
    // The size is given apart from the bytes so that a sequence can stop short: \xE2\x82 with size
    // 2 must be refused without a look at what follows.
    struct Case { const char* bytes; size_t size; bool valid; };
    // The broken forms in numbers: C0 AF and E0 80 AF both spell 2F, which fits in one byte; ED A0
    // 80 spells D800, the first surrogate; F4 90 80 80 spells 110000, one past the last code
    // point.
    const Case cases[] {
        { "plain ascii", 11, true },
        { "\xC3\xA9t\xC3\xA9", 6, true },                  // été
        { "\xE2\x82\xAC", 3, true },                        // euro sign
        { "\xF0\x9F\x8E\xB5", 4, true },                    // U+1F3B5
        { "\xFF\xFF", 2, false },
        { "\x80", 1, false },                               // stray continuation
        { "\xC3", 1, false },                               // truncated at the end
        { "\xE2\x82", 2, false },
        { "\xC0\xAF", 2, false },                           // overlong
        { "\xE0\x80\xAF", 3, false },                       // overlong
        { "\xED\xA0\x80", 3, false },                       // surrogate
        { "\xF4\x90\x80\x80", 4, false },                   // above U+10FFFF
        { "\xC3\x28", 2, false },                           // lead without continuation
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes, c.size), c.valid) << juce::String::toHexString (c.bytes, (int) c.size);
}

TEST (Utf8, JsonNestingIsCountedOutsideStrings)
{
    struct Case { const char* text; int maxDepth; bool within; };
    // The limit is inclusive. In the first text the outer object is level 1, its array 2, the
    // inner object 3 and the empty array 4, so 4 passes and 3 does not.
    const Case cases[] {
        { "{\"a\":[1,2,{\"b\":[]}]}", 4, true },
        { "{\"a\":[1,2,{\"b\":[]}]}", 3, false },
        { "[\"[[[[[[\"]", 1, true },
        { "[\"\\\"[[[[\"]", 1, true },     // an escaped quote does not end the string
        { "[[[[[]]]]]", 4, false },
        { "", 0, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (jsonNestingWithin (c.text, c.maxDepth), c.within) << c.text;

    // The brackets balance, so the text is well-formed and only its depth can get it refused.
    // Refusal shows as a void var; the shallow object after it still parses.
    const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    EXPECT_TRUE (parseJsonWithinDepth (deep).isVoid());
    EXPECT_TRUE (parseJsonWithinDepth ("{\"0\":{\"gate\":-40}}").isObject());
}

//==============================================================================
// Inputs a fuzzing run found; each must leave the instrument as it was.
TEST (SavedStateFuzzFinds, RefusedInputsChangeNothing)
{
    Processor source;
    const auto valid = stateText (source);

    // A brace list adds no terminating zero, so sizeof is exactly the nine bytes of text.
    const char invalidAttribute[] { '<', 'S', ' ', 'p', 'r', '=', '"', '\xFF', '\xFF' };
    auto badCcMap = valid.replace ("ccmap=\"", "ccmap=\"21:gl");
    const auto badCcMapBytes = juce::String (badCcMap).toStdString();
    std::string withBadByte = badCcMapBytes;
    // The byte goes in right after the "l". C3 announces a continuation byte, which the plain
    // character that follows is not. The insertion is made in a std::string because juce::String
    // expects valid UTF-8.
    withBadByte.insert (withBadByte.find ("21:gl") + 5, "\xC3");

    struct Case { const char* name; juce::MemoryBlock block; };
    const Case cases[] {
        { "invalid UTF-8 in the text",       blockOfText (invalidAttribute, sizeof (invalidAttribute)) },
        { "invalid UTF-8 in the ccmap",      blockOfText (withBadByte.data(), withBadByte.size()) },
        { "processing instruction and text", blockOfText (juce::String ("<SKERROW><?x?>a")) },
        { "processing instruction in state", blockOfText (valid.replace ("<CALIB", "<?x?>a<CALIB")) },
    };

    for (const auto& c : cases)
    {
        Processor p;
        // The glide and controller settings are changed first, so a load that reset the processor,
        // or applied only part of the input, would show in the comparison.
        setPlain (p, "glide", 120.0f);
        p.parseCcMap ("40:snap");
        const auto before = stateOf (p);

        load (p, c.block);

        EXPECT_EQ (stateOf (p), before) << c.name;
    }
}

TEST (SavedStateFuzzFinds, ADeclarationStillLoads)
{
    Processor source;
    setPlain (source, "snap", 77.0f);
    // stateText leaves the header out, so one is put in front. It opens with the same "<?" as the
    // refused processing instructions and must still be let through.
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + stateText (source);

    Processor p;
    load (p, blockOfText (text));
    EXPECT_FLOAT_EQ (plainOf (p, "snap"), 77.0f);
}

TEST (SavedStateFuzzFinds, NanThroughAnyChildLoadsTheDefault)
{
    // Not a number: the default (30). A finite number beyond float's range: limited to the top (100).
    const std::pair<const char*, float> cases[] { { "<X id=\"snap\" value=\"nan\"/>", 30.0f },
                                                  { "<param id=\"snap\" value=\"nan\"/>", 30.0f },
                                                  { "<PARAM id=\"snap\" value=\"inf\"/>", 30.0f },
                                                  { "<ITEM id=\"snap\" value=\"1e39\"/>", 100.0f } };

    // 1e39 is finite as a double but above float's largest value, about 3.4e38, so narrowing it
    // before limiting would turn it into infinity.
    for (const auto& [child, expected] : cases)
    {
        // A state that holds only this child.
        Processor p;
        // 60 is neither of the expected results, so a load that did nothing cannot pass.
        setPlain (p, "snap", 60.0f);
        load (p, blockOfText (juce::String ("<SKERROW>") + child + "</SKERROW>"));
        EXPECT_FLOAT_EQ (plainOf (p, "snap"), expected) << child;

        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        // A block is rendered as well, because a value that is not finite could get past the
        // parameter check and still spread through the audio.
        p.prepareToPlay (48000.0, 256);
        p.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << child;
    }
}

// Counts by searching again one character past each match, until indexOf returns a negative index.
// Searching for "<CALIB" skips closing tags, which begin with "</".
int countOf (const juce::String& text, const juce::String& what)
{
    int n = 0;

    for (int i = text.indexOf (what); i >= 0; i = text.indexOf (i + 1, what))
        ++n;

    return n;
}

TEST (SavedStateFuzzFinds, SaveLoadSaveGivesTheSameStateForOddInputs)
{
    Processor source;
    const auto base = stateText (source);
    // Guards the replacements below: one that finds nothing leaves the text unchanged, and the
    // test would then pass on an ordinary state.
    ASSERT_TRUE (base.contains ("<PARAM id=\"snap\" value=\"30.0\"/>")) << base;

    // In the first input the original CALIB is changed to 900 and a second with 950 is added
    // before the end, so the value read later tells which one was used.
    const juce::String inputs[] {
        // Two CALIB children: the first is read, and only one is written back.
        base.replace ("</SKERROW>", "<CALIB c0=\"950.0\"/></SKERROW>").replace ("<CALIB c0=\"750.0\"", "<CALIB c0=\"900.0\""),
        // Repeated attributes: the first value is the one a load reads.
        base.replace ("<PARAM id=\"snap\" value=\"30.0\"/>", "<PARAM id=\"snap\" value=\"10.0\" value=\"70.0\"/>"),
        base.replace ("<SKERROW ", "<SKERROW pack=\"A\" base64:pack=\"Qg==\" "),
        // Children the tree does not know, and a text element.
        base.replace ("</SKERROW>", "<param id=\"glide\" value=\"5\"/>hello<X/></SKERROW>"),
    };

    for (const auto& text : inputs)
    {
        Processor p;
        load (p, blockOfText (text));
        // The first save may differ from the odd input, since loading tidies it. What must hold is
        // that loading and saving once more changes nothing further.
        const auto first = stateOf (p);

        Processor q;
        load (q, first);
        EXPECT_EQ (stateOf (q), first) << text;
    }

    // What the loads above read.
    Processor p;
    // The same processor takes all three inputs in turn, so each load must replace what the one
    // before it set.
    load (p, blockOfText (inputs[0]));
    EXPECT_FLOAT_EQ (p.calibration.load().f1[0], 900.0f);
    EXPECT_EQ (countOf (stateText (p), "<CALIB"), 1);

    load (p, blockOfText (inputs[1]));
    EXPECT_FLOAT_EQ (plainOf (p, "snap"), 10.0f);

    load (p, blockOfText (inputs[2]));
    EXPECT_EQ (p.packName, "A");
}

//==============================================================================
TEST (SavedState, RobustnessTableLeavesTheInstrumentUnchanged)
{
    juce::MemoryBlock random (2048);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random r (77);
    for (size_t i = 0; i < random.getSize(); ++i)
        random[i] = (char) r.nextInt (256);

    // A tree's own binary form is a different format from the framed XML text, even with the right
    // root name.
    juce::MemoryOutputStream binaryTree;
    juce::ValueTree ("SKERROW").writeToStream (binaryTree);

    juce::MemoryBlock lengthTooLarge = blockOfText (juce::String ("<SKERROW program=\"3\"/>"));
    // Byte 4 is the low byte of the length, after the four-byte marker. The text has 22
    // characters, so the stored 23 becomes 255.
    lengthTooLarge[4] = (char) 0xFF;   // claims far more text than the block holds

    struct Case { const char* name; juce::MemoryBlock block; };
    // In the quoted case the "/>" is part of an attribute value, so each tag stays open and the
    // elements nest 40 deep below the root. A count that took it for a self-closed tag would miss
    // that.
    const Case cases[] {
        { "empty",              {} },
        { "header only",        blockOfText (juce::String()) },
        { "random bytes",       random },
        { "another root",       blockOfText (juce::String ("<OTHER program=\"6\"/>")) },
        { "another tree form",  binaryTree.getMemoryBlock() },
        { "not XML",            blockOfText (juce::String ("SKERROW program=6")) },
        { "cut short",          blockOfText (juce::String ("<SKERROW program=\"6\"")) },
        { "nested 30000 deep",  blockOfText ("<SKERROW program=\"6\">" + juce::String::repeatedString ("<a>", 30000)
                                                 + juce::String::repeatedString ("</a>", 30000) + "</SKERROW>") },
        { "quotes hide a close", blockOfText ("<SKERROW program=\"6\">" + juce::String::repeatedString ("<a b='/>'>", 40)
                                                 + juce::String::repeatedString ("</a>", 40) + "</SKERROW>") },
        { "a bad escape",       blockOfText (juce::String ("<SKERROW program=\"6\" pack=\"&#xZZ;\"/>")) },
    };

    for (const auto& c : cases)
    {
        Processor p;
        setPlain (p, "glide", 120.0f);
        // Program 2 differs from the 6 that several inputs carry, so a partly read state would be
        // noticed.
        p.setCurrentProgram (2);
        const auto before = stateOf (p);
        // Checked besides the saved block, because a refused load must not make the board page
        // rebuild either.
        const int generation = p.boardGeneration.load();

        load (p, c.block);

        EXPECT_EQ (stateOf (p), before) << c.name;
        EXPECT_EQ (p.boardGeneration.load(), generation) << c.name;
    }

    // Nesting a little deeper than a state's own still loads.
    {
        Processor p;
        // The tags inside the comment do not count, and the two self-closed ones add no lasting
        // depth. The real nesting is 21 levels with the root, against 41 in the refused quoted
        // case.
        load (p, blockOfText ("<SKERROW program=\"5\"><!-- <a><a><a> -->" + juce::String::repeatedString ("<a x=\"1\">", 20)
                              + juce::String::repeatedString ("</a>", 20) + "<b/><b/></SKERROW>"));
        EXPECT_EQ (p.getCurrentProgram(), 5);
    }

    // A length beyond the block reads only what is there.
    Processor p;
    load (p, lengthTooLarge);
    EXPECT_EQ (p.getCurrentProgram(), 3);
}

TEST (SavedState, BoardItemsAreHeldToThePageAndTheBoardPageIsToldToRebuild)
{
    Processor source;
    auto text = stateText (source);
    auto xml = juce::parseXML (text);
    auto* board = xml->getChildByName ("BOARD");
    ASSERT_NE (board, nullptr);

    // Positions are held as text so that a case can contain words a number could not express.
    struct Case { juce::String x, y, w, h; int ex, ey, ew, eh; };
    // The results fit a page from 16 to 984 across and 6 to 586 down, with 20 as the smallest
    // size. At x 5000 a width of 80 gives 984 - 80 = 904, and a width of 99999 is cut to 984 - 16
    // = 968. Text that is no finite number falls to the lowest value, so a width of "inf" gives
    // 20, not 968.
    const Case cases[] {
        { "40", "40", "110", "130",        40, 40, 110, 130 },     // on the page: kept
        { "-50", "-9", "110", "130",       16, 6, 110, 130 },
        { "5000", "5000", "80", "220",     904, 366, 80, 220 },
        { "10", "10", "99999", "-3",       16, 10, 968, 20 },
        { "nan", "abc", "inf", "",         16, 6, 20, 20 },
    };

    // Clears the items already there, so that child i of the loaded board matches cases[i].
    board->deleteAllChildElements();

    for (const auto& c : cases)
    {
        auto* item = board->createNewChildElement ("ITEM");
        item->setAttribute ("type", "knob");
        item->setAttribute ("param", "glide");
        item->setAttribute ("x", c.x);
        item->setAttribute ("y", c.y);
        item->setAttribute ("w", c.w);
        item->setAttribute ("h", c.h);
    }

    Processor p;
    const int generation = p.boardGeneration.load();
    load (p, blockOfText (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())));
    EXPECT_GT (p.boardGeneration.load(), generation);

    const auto loaded = p.getBoard();
    // Items out of range are moved or resized, not dropped. A wrong count ends the test here,
    // before the loop uses it to index cases.
    ASSERT_EQ (loaded.getNumChildren(), (int) std::size (cases));

    for (int i = 0; i < loaded.getNumChildren(); ++i)
    {
        const auto item = loaded.getChild (i);
        const auto& c = cases[i];
        EXPECT_EQ ((int) item["x"], c.ex) << i;
        EXPECT_EQ ((int) item["y"], c.ey) << i;
        EXPECT_EQ ((int) item["w"], c.ew) << i;
        EXPECT_EQ ((int) item["h"], c.eh) << i;
    }

    const int afterLoad = p.boardGeneration.load();
    p.ensureDefaultBoard();
    // The generation must rise even though the board just loaded already holds items.
    EXPECT_GT (p.boardGeneration.load(), afterLoad);
}

struct NotificationCounter  : public juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override     { ++count; }
    void parameterGestureChanged (int, bool) override {}
    int count = 0;
};

TEST (SavedState, SteppedParametersReadBackAsTheStateHoldsThemAndTheHostIsTold)
{
    struct Case { const char* id; float hostValue; };
    // These are raw positions a host might send, which need not fall on a step: 0.47 for an on/off
    // switch is neither 0 nor 1.
    const Case cases[] { { "vowelOn", 0.47f }, { "chordOn", 0.3f }, { "scale", 0.01f }, { "octave", 0.52f }, { "ccX", 0.001f } };

    Processor source;
    const auto state = stateOf (source);

    Processor p;
    NotificationCounter counters[std::size (cases)];

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        auto* param = p.parameters.getParameter (cases[i].id);
        param->setValueNotifyingHost (cases[i].hostValue);
        // Added after the value is set, so the counter sees only the notifications that come
        // later, from the load.
        param->addListener (&counters[i]);
    }

    load (p, state);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        auto* param = p.parameters.getParameter (cases[i].id);
        auto* sourceParam = source.parameters.getParameter (cases[i].id);
        EXPECT_EQ (param->getValue(), sourceParam->getValue()) << cases[i].id;
        // Converting the plain value back must give exactly the stored one, which holds only if
        // the parameter rests on a step and not on the raw host value.
        EXPECT_EQ (param->getValue(), param->convertTo0to1 (plainOf (p, cases[i].id))) << cases[i].id;
        // The counters are destroyed before p, so each is removed while both still exist.
        param->removeListener (&counters[i]);
    }

    // The bool kept its raw value before; the host hears of the change.
    EXPECT_GE (counters[0].count, 1);
}

} // namespace
} // namespace skerrow
