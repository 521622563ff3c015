// Loads the built VST3 bundle through JUCE's VST3 hosting, as a DAW would,
// and checks what the host sees of the plug-in.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
    // JUCE's own message-loop step; the test owns the message thread.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

// Set once by main() before the tests start; bundle() and pluginFileToLoad() read it on each call,
// so neither may run earlier.
juce::String modulePath;

// Climbs three levels, because a VST3 bundle nests its binary as
// Name.vst3/Contents/<architecture>/<binary>. A module path outside that layout gives some
// unrelated folder.
juce::File bundle()
{
    return juce::File (modulePath).getParentDirectory().getParentDirectory().getParentDirectory();
}

/** What a host hands to the VST3 format: JUCE's Windows host loads the module inside the
    bundle, the others the bundle folder. */
juce::String pluginFileToLoad()
{
   #if JUCE_WINDOWS
    return juce::File (modulePath).getFullPathName();
   #else
    return bundle().getFullPathName();
   #endif
}

// Scans the module for plug-ins and opens the first one. When the scan or the load fails, instance
// stays null and nothing is thrown, so a test has to check it before use. The members are
// destroyed in reverse order, so the plug-in goes before the format that made it.
struct HostedPlugin
{
    HostedPlugin()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, pluginFileToLoad());

        if (found.isEmpty())
            return;

        // Copied, because found owns the descriptions and deletes them when the constructor ends.
        description = *found.getFirst();
        juce::String error;
        instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Loads the plug-in once and shares it between the tests of this suite. What a test changes stays
// changed for the next one, as with the parameters StateRoundTripThroughTheHost leaves behind; a
// test that needs untouched settings belongs with those that call freshInstance().
class HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()   { plugin = std::make_unique<HostedPlugin>(); }
    // The plug-in has to go here, while main()'s JUCE initialiser is still alive. Left to static
    // destruction, it would outlive the message manager.
    static void TearDownTestSuite() { plugin.reset(); }

    static std::unique_ptr<HostedPlugin> plugin;
};

std::unique_ptr<HostedPlugin> HostTest::plugin;

TEST_F (HostTest, BundleExists)
{
    EXPECT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
}

TEST_F (HostTest, DescriptionCarriesTheIdentity)
{
    // ASSERT leaves the test at once; with EXPECT the next line would dereference null and end the
    // whole run.
    ASSERT_NE (plugin->instance, nullptr);
    const auto& d = plugin->description;
    EXPECT_EQ (d.name, "Skerrow MIDI");
    EXPECT_EQ (d.manufacturerName, "MORVEL");
    EXPECT_EQ (d.version, "0.1.0");
    EXPECT_EQ (d.category, "Fx|Instrument");
    EXPECT_TRUE (d.isInstrument);
}

TEST_F (HostTest, AcceptsAndProducesMidi)
{
    ASSERT_NE (plugin->instance, nullptr);
    EXPECT_TRUE (plugin->instance->acceptsMidi());
    EXPECT_TRUE (plugin->instance->producesMidi());
}

TEST_F (HostTest, ParametersInLayoutOrder)
{
    ASSERT_NE (plugin->instance, nullptr);

    // The wrapper appends its own bypass and program parameters; ours come first.
    const juce::StringArray expectedFirst { "Mode", "Bend Mode", "Snap Threshold", "Stickiness", "Glide" };
    auto params = plugin->instance->getParameters();
    // 86 is the highest index read below, so 87 parameters are the least that keep the lookups in
    // range.
    ASSERT_GE (params.size(), 87);

    for (int i = 0; i < expectedFirst.size(); ++i)
        EXPECT_EQ (params[i]->getName (100), expectedFirst[i]);

    EXPECT_EQ (params[31]->getName (100), "Built-in Sound");
    EXPECT_EQ (params[86]->getName (100), "Tape Lo-fi");
}

TEST_F (HostTest, SevenPrograms)
{
    ASSERT_NE (plugin->instance, nullptr);
    auto& p = *plugin->instance;
    // Checked with ASSERT because program 6, the last of seven, is asked for by index below.
    ASSERT_EQ (p.getNumPrograms(), 7);
    EXPECT_EQ (p.getProgramName (0), "P1 Forest Rain");
    EXPECT_EQ (p.getProgramName (6), "P7 Triad Resonance");
}

TEST_F (HostTest, BusLayouts)
{
    ASSERT_NE (plugin->instance, nullptr);
    auto& p = *plugin->instance;

    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool ok; };
    const Case cases[] {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(),   Set::stereo(), false },   // the input is stereo only: a mono track feeds one channel
        { Set::stereo(), Set::mono(),   true },
        { Set::mono(),   Set::mono(),   false },
        { Set::createLCR(), Set::stereo(), false },
        { Set::stereo(), Set::quadraphonic(), false },
    };

    // Each row stands for one input and one output bus, and a failure prints the pair of channel
    // sets, since the line number alone would not tell the rows apart.
    for (auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (HostTest, StateRoundTripThroughTheHost)
{
    ASSERT_NE (plugin->instance, nullptr);
    auto& p = *plugin->instance;
    auto params = p.getParameters();
    ASSERT_GE (params.size(), 87);

    params[2]->setValueNotifyingHost (0.75f);   // snap
    params[9]->setValueNotifyingHost (0.25f);   // a4

    juce::MemoryBlock state;
    p.getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // Both values move far from the saved ones. A restore that did nothing would leave 0.1 and 0.9
    // and fail the checks below.
    params[2]->setValueNotifyingHost (0.1f);
    params[9]->setValueNotifyingHost (0.9f);

    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (params[2]->getValue(), 0.75f, 1.0e-4f);
    EXPECT_NEAR (params[9]->getValue(), 0.25f, 1.0e-4f);
}

TEST_F (HostTest, ProcessesABlock)
{
    ASSERT_NE (plugin->instance, nullptr);
    auto& p = *plugin->instance;
    p.prepareToPlay (48000.0, 512);

    // Two channels of 512 samples, the same block size the plug-in has just been prepared for; a
    // longer block would break the promise made in prepareToPlay.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    // ASSERT ends the test at the first NaN or infinity, so a broken block gives one failure and
    // not up to 1024.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

    p.releaseResources();
}

//==============================================================================
// Each of these gets a fresh instance, so what earlier tests set does not leak in.
std::unique_ptr<juce::AudioPluginInstance> freshInstance()
{
    // Returns null when the scan finds nothing or the load fails, so callers check first. What
    // does come back is already prepared at 48 kHz for blocks of 512 samples, and callers call
    // releaseResources() when done.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, pluginFileToLoad());

    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), 48000.0, 512, error);

    if (instance != nullptr)
    {
        // Comes before prepareToPlay, because the bus layout has to be settled before the plug-in
        // is prepared for playing.
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 512);
    }

    return instance;
}

// The tone on both channels, or on one only as a host feeds a mono track into the
// stereo input: "Auto" finds the live channel.
TEST (HostedPlugin, ASungToneComesOutAsMidiAndHostMidiDoesNot)
{
    // Bit 1 is the left channel and bit 2 the right, so 3 feeds both. Each round loads its own
    // instance, so one channel choice cannot carry over into the next.
    for (const int live : { 3, 1, 2 })   // channel bits
    {
        SCOPED_TRACE (live == 3 ? "both channels" : live == 1 ? "left only" : "right only");
        auto p = freshInstance();
        ASSERT_NE (p, nullptr);

        // A 220 Hz tone with a few harmonics, like a sung "ah", for one second, then silence.
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        juce::AudioBuffer<float> buffer (2, block);
        std::vector<juce::MidiMessage> out;
        double phase = 0.0;

        // 94 blocks of 512 samples are 48128 samples, about 1.0 s of tone. The other 106 blocks,
        // about 1.1 s, are silence, which leaves time for the last note to end.
        for (int b = 0; b < 200; ++b)
        {
            const bool singing = b < 94;

            for (int i = 0; i < block; ++i)
            {
                float x = 0.0f;

                // The harmonics have amplitudes 0.3, 0.15, 0.1, 0.075 and 0.06. They add up to
                // 0.685 at most, so the tone cannot clip.
                if (singing)
                    for (int h = 1; h <= 5; ++h)
                        x += 0.3f / (float) h * (float) std::sin (phase * h);

                // The phase carries over from block to block. Starting it again at 0 in each block
                // would put a jump into the tone every 512 samples.
                phase += juce::MathConstants<double>::twoPi * 220.0 / rate;
                buffer.setSample (0, i, (live & 1) != 0 ? x : 0.0f);
                buffer.setSample (1, i, (live & 2) != 0 ? x : 0.0f);
            }

            // A host note in every block, on channel 16 so that it can be told apart from the
            // notes counted on channel 1 below.
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (16, 100, (juce::uint8) 90), 10);
            midi.addEvent (juce::MidiMessage::noteOff (16, 100), 400);
            p->processBlock (buffer, midi);

            // processBlock uses one buffer for both directions: after the call it holds what the
            // plug-in sent, so a host event still in it was passed through.
            for (const auto m : midi)
                out.push_back (m.getMessage());
        }

        int noteOns = 0, noteOffs = 0;

        for (auto& m : out)
        {
            EXPECT_NE (m.getChannel(), 16) << "host MIDI passed through: " << m.getDescription();

            if (m.isNoteOn() && m.getChannel() == 1)
            {
                ++noteOns;
                // 220 Hz is one octave below A4 (note 69, 440 Hz), so 69 - 12 = 57. One semitone
                // either way is allowed.
                EXPECT_NEAR (m.getNoteNumber(), 57, 1) << m.getDescription();
            }

            // JUCE counts a note-on with velocity 0 as a note-off and not as a note-on, so each
            // message lands in one counter at most.
            if (m.isNoteOff() && m.getChannel() == 1)
                ++noteOffs;
        }

        EXPECT_GE (noteOns, 1);
        // Equal counts after the silence mean that no note was left hanging.
        EXPECT_EQ (noteOns, noteOffs);
        p->releaseResources();
    }
}

TEST (HostedPlugin, AHostNoteIsHeardOnTheBuiltInSynth)
{
    auto p = freshInstance();
    ASSERT_NE (p, nullptr);

    juce::AudioBuffer<float> buffer (2, 512);
    double energy = 0.0;

    for (int b = 0; b < 20; ++b)
    {
        // Cleared in every block because processBlock writes its output into the same buffer;
        // otherwise the synth's last block would come back as input.
        buffer.clear();
        juce::MidiBuffer midi;

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        p->processBlock (buffer, midi);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            energy += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }

    // The RMS of the left channel over 20 x 512 = 10240 samples, about 0.21 s with the note held.
    // The limit of 0.01 is -40 dB below full scale.
    EXPECT_GT (std::sqrt (energy / (20.0 * 512.0)), 0.01);
    p->releaseResources();
}

TEST (HostedPlugin, SteppedParametersReadBackAsTheStateHoldsThem)
{
    auto p = freshInstance();
    ASSERT_NE (p, nullptr);

    // Gives null for an unknown name. The first loop below asserts on every name in the table,
    // which is why the later loops use the result unchecked.
    auto find = [&p] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* param : p->getParameters())
            if (param->getName (100) == name)
                return param;

        return nullptr;
    };

    // A bool, a choice and an int, each left by the host between its steps at a
    // value that means the same as the state's.
    struct Case { const char* name; float hostValue; float stateValue; };
    const Case cases[] {
        { "Vowel CCs", 0.47f, 0.0f },
        { "Scale",     0.01f, 0.0f },
        { "Octave",    0.52f, 0.5f },
    };

    for (const auto& c : cases)
    {
        auto* param = find (c.name);
        ASSERT_NE (param, nullptr) << c.name;
        param->setValueNotifyingHost (c.stateValue);
    }

    // Saved while the parameters sit exactly on their steps. The host then moves each to a nearby
    // value, such as 0.52 for 0.5, before the state is loaded.
    juce::MemoryBlock state;
    p->getStateInformation (state);

    for (const auto& c : cases)
        find (c.name)->setValueNotifyingHost (c.hostValue);

    p->setStateInformation (state.getData(), (int) state.getSize());

    // Compared exactly: 0.47 left standing for "Vowel CCs" means off just as 0 does, yet a host
    // reading it back would see a value other than the saved one.
    for (const auto& c : cases)
        EXPECT_EQ (find (c.name)->getValue(), c.stateValue) << c.name;

    p->releaseResources();
}

TEST (HostedPlugin, OpensTheProductEditor)
{
    auto p = freshInstance();
    ASSERT_NE (p, nullptr);
    ASSERT_TRUE (p->hasEditor());

    // The caller owns the editor that createEditorIfNeeded returns, and it has to be deleted
    // before its processor; hence the reset() ahead of the clean-up.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 720);

    editor.reset();
    p->releaseResources();
}

/** A 16-bit mono WAV of a constant level, written without the plug-in's code. */
void writeConstantWav (const juce::File& file, int frames, short level)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // Counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // header, and 2 per frame. 48000 frames give 96036.
    out.writeInt (36 + frames * 2);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (48000);
    // Bytes per second: 48000 frames of one 2-byte sample. It has to agree with the rate before it
    // and the frame size of 2 after it.
    out.writeInt (96000);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (frames * 2);

    for (int i = 0; i < frames; ++i)
        out.writeShort (level);

    file.replaceWithData (out.getData(), out.getDataSize());
}

/** The plug-in's own state inside the host's: the "IComponent" chunk, base64-encoded. */
std::unique_ptr<juce::XmlElement> pluginStateOf (const juce::MemoryBlock& hostState)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock chunk;

    // The tests run left to right, so head is known to exist before it is searched. A state with
    // no such chunk, or with text that is not valid base64, gives null.
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr
        || ! chunk.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

// The reverse of pluginStateOf(): puts an edited plug-in state back into the host's wrapper. It
// does not check for the "IComponent" child, so pass only a state that pluginStateOf() has already
// read.
juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::XmlElement& pluginState)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (pluginState, chunk);

    auto* component = head->getChildByName ("IComponent");
    // addTextElement appends, so without this the chunk would hold the old encoding followed by
    // the new one.
    component->deleteAllTextElements();
    component->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

TEST (HostedPlugin, AZoneListFromAStatePlaysAndIsSavedAgain)
{
    auto p = freshInstance();
    ASSERT_NE (p, nullptr);

    const juce::TemporaryFile wav (".wav");
    // One second at 16000 of 32768, about 0.49 of full scale, which lies well above the 0.1 peak
    // the loop below waits for. The temporary file lasts until the end of the test, as the
    // decoding thread needs it.
    writeConstantWav (wav.getFile(), 48000, 16000);

    juce::MemoryBlock state;
    p->getStateInformation (state);
    auto xml = pluginStateOf (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("map"), "[]");

    const auto path = wav.getFile().getFullPathName();
    // JSON::toString adds the quotes and escapes the path; the backslashes of a Windows path would
    // otherwise break the JSON.
    xml->setAttribute ("map", "[{\"file\": " + juce::JSON::toString (path) + ", \"mode\": 2}]");
    state = withPluginState (state, *xml);
    p->setStateInformation (state.getData(), (int) state.getSize());

    // Source "Sampler", level 0 dB.
    for (auto* param : p->getParameters())
    {
        // The host sets normalised values: on a range of -60 to 6 dB, 0 dB lies at (0 + 60) / 66,
        // about 0.909.
        if (param->getName (64) == "Sound Source")
            param->setValueNotifyingHost (0.5f);
        else if (param->getName (64) == "Sampler")
            param->setValueNotifyingHost (60.0f / 66.0f);   // -60..6 dB
    }

    // The zones reach the sampler through the message thread and the decoding
    // thread; the note is held while they do.
    juce::AudioBuffer<float> buffer (2, 512);
    float peak = 0.0f;
    // Loading takes an unknown time, so the loop ends as soon as the sampler is heard and gives up
    // after 5 seconds.
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    for (int b = 0; peak < 0.1f && juce::Time::getMillisecondCounter() < end; ++b)
    {
        // No message loop is running during a test, so posted messages are delivered only here.
        // The call returns false once the queue is empty, which ends the inner loop.
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}

        buffer.clear();
        juce::MidiBuffer midi;

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);

        p->processBlock (buffer, midi);
        peak = buffer.getMagnitude (0, 0, 512);

        if (b > 0 && peak < 0.1f)
        {
            // Started before the map arrived, the note found no zone: strike it again.
            juce::MidiBuffer again;
            again.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
            buffer.clear();
            p->processBlock (buffer, again);
            peak = buffer.getMagnitude (0, 0, 512);
            // Gives the decoding thread time to work before the next try.
            juce::Thread::sleep (5);
        }
    }

    EXPECT_GT (peak, 0.1f);

    juce::MemoryBlock saved;
    p->getStateInformation (saved);
    auto savedXml = pluginStateOf (saved);
    ASSERT_NE (savedXml, nullptr);
    const auto zones = juce::JSON::parse (savedXml->getStringAttribute ("map"));
    ASSERT_TRUE (zones.isArray());
    ASSERT_EQ (zones.size(), 1);
    // Parsing removes the escapes again, so the saved entry compares with the plain path.
    EXPECT_EQ (zones[0]["file"].toString(), path);
    EXPECT_EQ ((int) zones[0]["mode"], 2);
    p->releaseResources();
}

} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Checked after InitGoogleTest, which takes its own flags out of argv, so a --gtest_filter may
    // stand before the module path.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: skerrow_host_test <path of the built VST3 module>\n");
        return 2;
    }

    modulePath = argv[1];
    int result = 0;
    {
        // The inner scope shuts JUCE down before main() returns, after the last test and its
        // tear-down are done.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
