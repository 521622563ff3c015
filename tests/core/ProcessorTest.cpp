/*
 * Checks how a Processor is set up, controlled and stored: the channel layouts it accepts, the
 * board of controls, the controller map, learning a controller, and saved state. Controller tests
 * send a control change through processBlock and then look at the map, the parameter and the
 * plate; a target given to setLearnTarget waits there until a controller that can be learned
 * arrives. State tests mostly take the XML from one processor, edit it and load it into another,
 * so the result comes from the stored data. setPlain and plainOf work in a parameter's own units,
 * while getValue runs from 0 to 1.
 */
#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

#include <functional>

using namespace skerrow;
using namespace skerrow::test;

//==============================================================================
TEST (Processor, BusLayoutsAreMonoOrStereoOnEachSide)
{
    using Set = juce::AudioChannelSet;
    using Wrapper = juce::AudioProcessor::WrapperType;
    struct Case { Set in, out; bool standalone, vst3; };
    const Case cases[] {
        { Set::stereo(), Set::stereo(), true, true },
        { Set::mono(),   Set::stereo(), true, false },   // a VST3 host may still send two channels
        { Set::stereo(), Set::mono(),   true, true },
        { Set::mono(),   Set::mono(),   true, false },
        { Set::createLCR(), Set::stereo(), false, false },
        { Set::stereo(), Set::quadraphonic(), false, false },
        { Set::disabled(), Set::stereo(), false, false },
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        // The wrapper type is taken when the processor is made.
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        Processor p;
        // The setting outlasts the constructor, so it is cleared at once; otherwise processors
        // made later would take it too.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (p.wrapperType, wrapper);

        for (const auto& c : cases)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (c.in);
            layout.outputBuses.add (c.out);
            // This just asks; the processor keeps its own layout, which is why the stereo channel
            // counts are still found after the loop.
            EXPECT_EQ (p.checkBusesLayoutSupported (layout), wrapper == Wrapper::wrapperType_VST3 ? c.vst3 : c.standalone)
                << c.in.getDescription() << " -> " << c.out.getDescription() << " in wrapper " << (int) wrapper;
        }

        EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
        EXPECT_EQ (p.getTotalNumInputChannels(), 2);
        EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    }
}

//==============================================================================
TEST (Board, DefaultBoardHasTwelveItemsAndTiesCc21To28)
{
    struct Item { const char* type; const char* param; int x, y, w, h; const char* colour; };
    const Item expected[] {
        { "knob",  "glide",    40,  40,  110, 130, "ffffa6c9" },
        { "knob",  "snap",     170, 40,  110, 130, "ffffe58a" },
        { "knob",  "smpCut",   300, 40,  110, 130, "ffa9b4ff" },
        { "knob",  "smpRes",   430, 40,  110, 130, "ff9ef0c9" },
        { "knob",  "rvbMix",   560, 40,  110, 130, "ffffa6c9" },
        { "knob",  "dlyMix",   690, 40,  110, 130, "ffffe58a" },
        { "fader", "synthVol", 806, 30,  80,  220, "ffa9b4ff" },
        { "fader", "smpVol",   886, 30,  80,  220, "ff9ef0c9" },
        { "knob",  "lfoDepth", 40,  200, 110, 130, "ffa9b4ff" },
        { "knob",  "lfoRate",  170, 200, 110, 130, "ff9ef0c9" },
        { "knob",  "smpAtk",   300, 200, 110, 130, "ffffa6c9" },
        { "knob",  "smpRel",   430, 200, 110, 130, "ffffe58a" },
    };

    Processor p;
    const auto board = p.getBoard();
    ASSERT_EQ (board.getNumChildren(), 12);

    for (int i = 0; i < 12; ++i)
    {
        const auto item = board.getChild (i);
        const auto& e = expected[i];
        SCOPED_TRACE (i);
        EXPECT_TRUE (item.hasType ("ITEM"));
        EXPECT_EQ (item["type"].toString(), e.type);
        EXPECT_EQ (item["param"].toString(), e.param);
        EXPECT_EQ ((int) item["x"], e.x);
        EXPECT_EQ ((int) item["y"], e.y);
        EXPECT_EQ ((int) item["w"], e.w);
        EXPECT_EQ ((int) item["h"], e.h);
        EXPECT_EQ (item["colour"].toString(), e.colour);
    }

    // Controllers are handed out from 21 in board order to the first eight items. lfoDepth is the
    // ninth and gets none, which reads as -1.
    EXPECT_EQ (p.ccMapToText(), "21:glide,22:snap,23:smpCut,24:smpRes,25:rvbMix,26:dlyMix,27:synthVol,28:smpVol");
    EXPECT_EQ (p.getCcForParameter ("lfoDepth"), -1);
}

TEST (Board, ResetGivesARepeatedParameterOneController)
{
    Processor p;
    auto board = p.getBoard();
    // A juce::ValueTree is a handle to shared data, so edits made here reach the processor's own
    // board.
    board.removeAllChildren (nullptr);

    for (const char* param : { "snap", "snap", "mode", "glide" })
    {
        juce::ValueTree item ("ITEM");
        item.setProperty ("type", "knob", nullptr);
        item.setProperty ("param", param, nullptr);
        board.appendChild (item, nullptr);
    }

    p.ccMapChanged = false;
    p.resetCcMapFromBoard();
    // The second snap and the non-float mode are passed over without using up a number, so glide
    // follows with 22 and not 24.
    EXPECT_EQ (p.ccMapToText(), "21:snap,22:glide");
    EXPECT_TRUE (p.ccMapChanged.load());
}

TEST (Board, ParseCcMapSkipsBadPairs)
{
    Processor p;
    // The pairs after the first fail for different reasons: 300 is out of range, noSuchParameter
    // is unknown, 23 has no colon, 4294967318 would wrap to 22 in 32 bits, and the rest are
    // exponents or nan. A bad pair is dropped without discarding the good one.
    p.parseCcMap ("21:glide,300:snap,22:noSuchParameter,23,4294967318:stick,-1e30:gate,1e300:a4,nan:mode");
    EXPECT_EQ (p.ccMapToText(), "21:glide");

    for (const char* text : { "none", "", "garbage,,::" })
    {
        // A parse replaces the whole map, so glide from the call above must not survive. An empty
        // map is written as "none".
        p.parseCcMap (text);
        EXPECT_EQ (p.ccMapToText(), "none") << text;
    }
}

TEST (Board, ParseCcMapTakesWholeControllerNumbersOnly)
{
    struct Case { const char* text; const char* map; };
    // Plain digits count, with leading zeros and surrounding spaces allowed. A sign, a point, an
    // exponent or a hex prefix makes the pair invalid; reading up to the first odd character
    // instead would turn 1e2 into 1 and 21abc into 21.
    const Case cases[] {
        { "0:glide,127:snap",         "0:glide,127:snap" },     // both ends of the range
        { "128:glide,-1:snap",        "none" },
        { "1e2:glide",                "none" },                 // not CC 100, nor CC 1
        { "-0.5:glide",               "none" },                 // not CC 0
        { "21.0:glide,+22:snap",      "none" },
        { "0x15:glide,21abc:snap",    "none" },
        { "4294967317:glide",         "none" },                 // would wrap round to 21
        { "00000000000000000021:glide", "21:glide" },
        { " 22 :snap",                "22:snap" },
    };

    Processor p;

    for (const auto& c : cases)
    {
        p.parseCcMap (c.text);
        EXPECT_EQ (p.ccMapToText(), c.map) << c.text;
    }
}

TEST (Board, ControllerForAParameterIsTheLowestThatDrivesIt)
{
    Processor p;
    p.parseCcMap ("90:snap,30:snap,127:snap,40:glide");
    EXPECT_EQ (p.getCcForParameter ("snap"), 30);
    EXPECT_EQ (p.getCcForParameter ("glide"), 40);
    EXPECT_EQ (p.getCcForParameter ("stick"), -1);
    EXPECT_EQ (p.getCcForParameter ("mode"), -1);   // not a float parameter
}

//==============================================================================
namespace
{

// Each test gets a new processor with the default board's map, in which CC 21 drives glide and CC
// 22 drives snap.
struct LearnFixture  : public ::testing::Test
{
    LearnFixture()
    {
        p.prepareToPlay (48000.0, 256);
        setPlain (p, "ccEnv", 0.0f);   // keep the engine's level controller out of the output
    }

    // Runs one 256-sample block holding a single control change. It also expects the message to be
    // gone from the block's output, whether the controller was mapped, learned or merely noted.
    void sendCc (int controller, int value, int channel = 1)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 10);
        p.processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty() || withStatus (messagesOf (midi), 0xB0 + channel - 1).empty());
    }

    Processor p;
};

struct NotificationCounter  : public juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override     { ++count; }
    void parameterGestureChanged (int, bool) override {}
    int count = 0;
};

} // namespace

TEST_F (LearnFixture, LearningMovesTheControllerAndBothLoseTheirOldMapping)
{
    p.setLearnTarget ("snap");
    EXPECT_EQ (p.getLearnTargetId(), "snap");

    // Learning gives 21 to snap, so glide is left without a controller and 22, which drove snap
    // before, drives nothing.
    sendCc (21, 64);

    EXPECT_EQ (p.learnTarget.load(), -1);
    EXPECT_EQ (p.getCcForParameter ("snap"), 21);
    EXPECT_EQ (p.getCcForParameter ("glide"), -1);
    EXPECT_EQ (p.ccMap[22].load(), -1);
    // The learning message also sets the parameter: 64 of 127 is about 0.504.
    EXPECT_NEAR (p.parameters.getParameter ("snap")->getValue(), 64.0f / 127.0f, 1.0e-6f);

    // Learning is one-shot: the next message just drives the parameter.
    sendCc (22, 100);
    EXPECT_EQ (p.getCcForParameter ("snap"), 21);
}

TEST_F (LearnFixture, SustainPedalKeepsLearningAndModeMessagesAreOnlyShown)
{
    p.setLearnTarget ("dlyTime");
    const auto before = p.ccMapToText();

    // CC 64, the sustain pedal, and CC 123, a channel mode message, both leave the target waiting;
    // CC 40 further down is the first that can be learned.
    sendCc (64, 127);
    EXPECT_EQ (p.getLearnTargetId(), "dlyTime");

    sendCc (123, 0, 3);
    EXPECT_EQ (p.getLearnTargetId(), "dlyTime");
    EXPECT_EQ (p.lastCc.load(), 123);
    EXPECT_EQ (p.ccMapToText(), before);

    sendCc (40, 5);
    EXPECT_EQ (p.getCcForParameter ("dlyTime"), 40);
    EXPECT_EQ (p.lastCcValue.load(), 5);
}

TEST_F (LearnFixture, ControllerOneDrivesThePlateUnlessLearned)
{
    auto& plate = p.station.plate;

    // CC 1 at 127 takes hold of the plate and moves it to these end values; at 0 it lets go.
    sendCc (1, 127);
    EXPECT_FLOAT_EQ (plate.staticAmount.load(), 0.8f);
    EXPECT_NEAR (plate.cutoff.load(), 300.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (plate.rate.load(), 6.0f);
    EXPECT_FLOAT_EQ (plate.feedback.load(), 0.78f);
    EXPECT_EQ (plate.active.load(), 1.0f);

    sendCc (1, 0);
    EXPECT_EQ (plate.active.load(), 0.0f);

    // A plate held on screen is not released by CC 1 at 0.
    plate.active = 1.0f;
    // CC 1 already let go above, so it holds nothing here and its 0 has nothing to release.
    sendCc (1, 0);
    EXPECT_EQ (plate.active.load(), 1.0f);
    plate.active = 0.0f;

    p.setLearnTarget ("rvbSize");
    sendCc (1, 90);
    EXPECT_EQ (plate.active.load(), 0.0f);
    EXPECT_NEAR (p.parameters.getParameter ("rvbSize")->getValue(), 90.0f / 127.0f, 1.0e-6f);
}

TEST_F (LearnFixture, APlateHeldByControllerOneLetsGoWhenItBecomesMapped)
{
    auto& plate = p.station.plate;
    juce::MemoryBlock mapsControllerOne;
    {
        Processor source;
        // Loading this state sets ccEnv too, so the source must carry the fixture's 0 or the load
        // would undo it.
        setPlain (source, "ccEnv", 0.0f);
        source.parseCcMap ("1:rvbSize,21:glide");
        source.getStateInformation (mapsControllerOne);
    }

    // Each way CC 1 can come to drive a parameter while it holds the plate.
    const std::pair<const char*, std::function<void()>> ways[] {
        { "learned",    [this] { p.setLearnTarget ("rvbSize"); sendCc (1, 50); } },
        { "map text",   [this] { p.parseCcMap ("1:rvbSize"); sendCc (21, 3); } },
        { "state",      [&] { p.setStateInformation (mapsControllerOne.getData(), (int) mapsControllerOne.getSize()); sendCc (21, 3); } },
    };

    for (const auto& [name, mapControllerOne] : ways)
    {
        SCOPED_TRACE (name);
        // Gives CC 1 back to the plate, since the previous way left it mapped to rvbSize.
        p.resetCcMapFromBoard();
        sendCc (1, 100);
        ASSERT_EQ (plate.active.load(), 1.0f);

        mapControllerOne();
        // The ways leave different entries behind, but the text runs in controller order, so CC 1
        // comes first.
        EXPECT_EQ (p.ccMapToText().upToFirstOccurrenceOf (",", false, false), "1:rvbSize");
        EXPECT_EQ (plate.active.load(), 0.0f);

        // From now on CC 1 moves the parameter and leaves the plate alone.
        sendCc (1, 120);
        EXPECT_EQ (plate.active.load(), 0.0f);
        EXPECT_NEAR (p.parameters.getParameter ("rvbSize")->getValue(), 120.0f / 127.0f, 1.0e-6f);
        sendCc (1, 0);
        EXPECT_EQ (plate.active.load(), 0.0f);
    }

    // A plate held on screen stays held when CC 1 becomes mapped.
    p.resetCcMapFromBoard();
    plate.active = 1.0f;
    p.parseCcMap ("1:rvbSize");
    sendCc (21, 3);
    sendCc (1, 0);
    EXPECT_EQ (plate.active.load(), 1.0f);
}

TEST_F (LearnFixture, AControllerAtTheCurrentValueDoesNotNotifyTheHost)
{
    auto* glide = p.parameters.getParameter ("glide");
    // This is exactly the value that CC value 100 maps to, set before the counter is attached so
    // that it is not counted.
    glide->setValueNotifyingHost (100.0f / 127.0f);

    NotificationCounter counter;
    glide->addListener (&counter);
    sendCc (21, 100);
    EXPECT_EQ (counter.count, 0);
    sendCc (21, 101);
    EXPECT_EQ (counter.count, 1);
    // The counter is local while the parameter lives in the fixture, so it must be removed before
    // the test ends.
    glide->removeListener (&counter);
}

//==============================================================================
namespace
{

juce::MemoryBlock stateOf (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Gives the saved state as XML that a test can edit before load packs it into binary form again.
std::unique_ptr<juce::XmlElement> xmlOf (Processor& p)
{
    const auto block = stateOf (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

void load (Processor& p, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

std::vector<float> allValues (Processor& p)
{
    std::vector<float> v;

    for (auto* param : p.getParameters())
        v.push_back (param->getValue());

    return v;
}

} // namespace

TEST (State, RoundTripRestoresTheWholeInstrument)
{
    Processor a;
    // The program is chosen first; the parameter changes that follow must leave its number at 4,
    // as the loaded copy shows.
    a.setCurrentProgram (4);

    // Every parameter away from its default, each kind on one of its steps.
    for (auto* param : a.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        auto snapped = [ranged] (float n) { return ranged->convertTo0to1 (ranged->convertFrom0to1 (n)); };
        // Picks a value on one of the parameter's steps that differs from its default. For a
        // switch that is off by default, 0.37 snaps to 0 and equals the default, so 0.81 is used
        // and snaps to 1.
        const float n = snapped (0.37f) != ranged->getDefaultValue() ? snapped (0.37f) : snapped (0.81f);
        ranged->setValueNotifyingHost (n);
        ASSERT_NE (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
    }

    setPlain (a, "snap", 55.0f);
    setPlain (a, "root", 9.0f);
    setPlain (a, "fxOn7", 1.0f);
    setPlain (a, "mic", 2.0f);

    // Every calibration value away from its default, each one different.
    auto values = Calibration().toArray();

    // The first ten values are formants, 600 to 690, and the rest are shares from 0.4 upwards.
    // They lie inside the limits applied on loading, so the comparison below can be exact.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i < 10 ? 600.0f + 10.0f * (float) i : 0.3f + 0.01f * (float) i;

    const auto c = Calibration::fromArray (values);
    a.setCalibration (c);
    a.packName = "Night Pack";
    a.parseCcMap ("40:dlyTime,41:snap");
    parseFxOrder (a.fxRack, "9,3,0,7,1,2,4,5,6,8");

    juce::ValueTree item ("ITEM");
    item.setProperty ("type", "fader", nullptr);
    item.setProperty ("param", "tapeWow", nullptr);
    item.setProperty ("x", 500, nullptr);
    item.setProperty ("y", 330, nullptr);
    item.setProperty ("w", 60, nullptr);
    item.setProperty ("h", 200, nullptr);
    item.setProperty ("colour", "ff9ef0c9", nullptr);
    a.getBoard().appendChild (item, nullptr);

    const auto state = stateOf (a);

    Processor b;
    b.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (allValues (b), allValues (a));
    EXPECT_EQ (b.getCurrentProgram(), 4);
    EXPECT_EQ (b.calibration.load().toArray(), c.toArray());
    EXPECT_EQ (b.packName, "Night Pack");
    EXPECT_EQ (b.ccMapToText(), "40:dlyTime,41:snap");
    EXPECT_EQ (b.getBoard().getNumChildren(), 13);
    EXPECT_TRUE (b.getBoard().isEquivalentTo (a.getBoard()));
    EXPECT_EQ (formatFxOrder (b.fxRack), "9,3,0,7,1,2,4,5,6,8");
    EXPECT_EQ (b.appliedMicSetup.load(), 2);
}

TEST (State, ProgramNumberIsClamped)
{
    struct Case { int stored, loaded; };

    for (const auto& c : { Case { 9, 6 }, Case { -2, 0 }, Case { 3, 3 } })
    {
        Processor source;
        auto xml = xmlOf (source);
        xml->setAttribute ("program", c.stored);

        Processor p;
        load (p, *xml);
        EXPECT_EQ (p.getCurrentProgram(), c.loaded) << c.stored;
    }

    // The text is read as a number before it is limited to 0 to 6. 99999999999 does not fit a
    // 32-bit int and still gives 6, 4.7 loses its fraction, and nan falls back to 0.
    for (const auto& [text, loaded] : { std::pair { "1e30", 6 }, std::pair { "-1e30", 0 }, std::pair { "99999999999", 6 },
                                        std::pair { "nan", 0 }, std::pair { "4.7", 4 } })
    {
        Processor source;
        auto xml = xmlOf (source);
        xml->setAttribute ("program", text);

        Processor p;
        load (p, *xml);
        EXPECT_EQ (p.getCurrentProgram(), loaded) << text;
    }

    Processor source;
    auto xml = xmlOf (source);
    xml->removeAttribute ("program");
    Processor p;
    // A missing program number loads as 0 and does not keep the 5 set here.
    p.setCurrentProgram (5);
    load (p, *xml);
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST (State, AnEmptyBoardLoadsTheDefaultAndAMissingMapFollowsTheBoard)
{
    Processor source;
    auto xml = xmlOf (source);
    // The BOARD element stays but holds no items; loading then puts in the twelve default ones
    // instead of showing an empty board.
    xml->getChildByName ("BOARD")->deleteAllChildElements();

    Processor p;
    p.parseCcMap ("50:snap");
    load (p, *xml);
    EXPECT_EQ (p.getBoard().getNumChildren(), 12);

    // Without "ccmap", CC 21 onwards go to the loaded board's items.
    auto custom = xmlOf (source);
    custom->removeAttribute ("ccmap");
    auto* board = custom->getChildByName ("BOARD");
    board->deleteAllChildElements();

    for (const char* param : { "dlyTime", "mode", "rvbSize" })
    {
        auto* item = board->createNewChildElement ("ITEM");
        item->setAttribute ("type", "knob");
        item->setAttribute ("param", param);
    }

    load (p, *custom);
    // mode is not a float parameter, so it is skipped and rvbSize takes 22.
    EXPECT_EQ (p.ccMapToText(), "21:dlyTime,22:rvbSize");
}

TEST (State, ALoadedMicSetupIsNotAppliedButALaterChangeIs)
{
    Processor source;
    setPlain (source, "mic", 2.0f);
    setPlain (source, "gate", -30.0f);
    setPlain (source, "hp", 200.0f);
    const auto state = stateOf (source);

    Processor p;
    p.setStateInformation (state.getData(), (int) state.getSize());
    // Called directly in place of waiting for the timer. The load counted setup 2 as already
    // applied, so the callback leaves the saved gate and hp alone.
    p.timerCallback();

    EXPECT_NEAR (plainOf (p, "gate"), -30.0f, 1.0e-3f);
    EXPECT_NEAR (plainOf (p, "hp"), 200.0f, 1.0e-2f);

    // A later change by the user applies the setup.
    setPlain (p, "mic", 1.0f);
    p.timerCallback();
    // Setup 1 differs from the applied 2, so the callback writes that setup's own gate, hp and
    // input over the current values.
    EXPECT_NEAR (plainOf (p, "gate"), -50.0f, 1.0e-3f);
    EXPECT_NEAR (plainOf (p, "hp"), 90.0f, 1.0e-2f);
    EXPECT_EQ (plainOf (p, "input"), 1.0f);
}

TEST (State, BadDataChangesNothing)
{
    Processor p;
    setPlain (p, "glide", 120.0f);
    p.setCurrentProgram (2);
    const auto before = stateOf (p);

    juce::Random random (1234);
    juce::MemoryBlock noise (4096);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    p.setStateInformation (noise.getData(), (int) noise.getSize());
    p.setStateInformation (nullptr, 0);
    // A real state cut off after 7 bytes ends inside the 8-byte header that JUCE puts before the
    // XML.
    p.setStateInformation (before.getData(), 7);

    // Well-formed data with a foreign root tag; its program 6 must not be taken over.
    juce::XmlElement other ("OTHER");
    other.setAttribute ("program", 6);
    load (p, other);

    EXPECT_EQ (stateOf (p), before);
}

TEST (State, NonFiniteSavedValuesLoadAsDefaults)
{
    Processor source;
    setPlain (source, "glide", 120.0f);
    auto xml = xmlOf (source);

    for (auto* e : xml->getChildIterator())
    {
        const auto id = e->getStringAttribute ("id");

        if (id == "a4" || id == "mode" || id == "chordOn")
            e->setAttribute ("value", "nan");
        else if (id == "gate")
            e->setAttribute ("value", "-nan");
        else if (id == "snap" || id == "synth")
            e->setAttribute ("value", "1e39");      // beyond the float range: limited as a double
        else if (id == "stick")
            e->setAttribute ("value", "-1e39");
    }

    Processor p;
    // These are set before the load so that the defaults expected below have to come from the load
    // and not from a fresh processor.
    setPlain (p, "a4", 440.0f);
    setPlain (p, "mode", 1.0f);
    setPlain (p, "chordOn", 1.0f);
    load (p, *xml);

    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        const auto& id = ranged->getParameterID();
        const float plain = plainOf (p, id.toRawUTF8());
        EXPECT_TRUE (std::isfinite (plain)) << id;

        if (id == "a4" || id == "mode" || id == "chordOn" || id == "gate")
        {
            EXPECT_EQ (plain, ranged->convertFrom0to1 (ranged->getDefaultValue())) << id;
        }
    }

    EXPECT_FLOAT_EQ (plainOf (p, "glide"), 120.0f);

    for (const auto& [id, top] : { std::pair { "snap", true }, std::pair { "synth", true }, std::pair { "stick", false } })
    {
        // 1e39 is above the largest float, about 3.4e38, and would become infinity if narrowed
        // first. Limited while still a double, it gives the end of the range, and -1e39 gives the
        // start.
        const auto& range = p.parameters.getParameter (id)->getNormalisableRange();
        EXPECT_EQ (plainOf (p, id), top ? range.end : range.start) << id;
    }
}

TEST (State, CalibrationFromAStateIsFiniteAndInRange)
{
    Processor source;
    auto xml = xmlOf (source);
    auto* calib = xml->getChildByName ("CALIB");
    ASSERT_NE (calib, nullptr);
    // The values lie in one row: f1 starts at c0, f2 at c5 and low at c10, and c15 is high[2].
    // Formants are limited to 50 to 5000, so 1e30 gives 5000 and 10 gives 50; a share of -3 gives
    // 0.
    calib->setAttribute ("c0", 1.0e30);     // formant far too high
    calib->setAttribute ("c1", 10.0);       // formant too low
    calib->setAttribute ("c5", 1.0e39);     // beyond the float range: limited as a double
    calib->setAttribute ("c10", -3.0);      // share below 0
    calib->setAttribute ("c12", 0.2);
    calib->removeAttribute ("c15");

    Processor p;
    Calibration own;
    own.high[2] = 0.4f;
    p.setCalibration (own);
    load (p, *xml);

    const auto c = p.calibration.load();
    EXPECT_EQ (c.f1[0], 5000.0f);
    EXPECT_EQ (c.f1[1], 50.0f);
    EXPECT_EQ (c.f2[0], 5000.0f);
    EXPECT_EQ (c.low[0], 0.0f);
    EXPECT_FLOAT_EQ (c.low[2], 0.2f);
    EXPECT_FLOAT_EQ (c.high[2], 0.4f);   // absent: the current value stays
}
