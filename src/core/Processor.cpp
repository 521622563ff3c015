#include "Processor.h"

#include "core/Parameters.h"
#include "editor/Editor.h"

namespace skerrow
{

//==============================================================================
Processor::Processor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "SKERROW", createParameterLayout())
{
    for (int i = 0; i < 10; ++i)
        fxOnValues[(size_t) i] = parameters.getRawParameterValue ("fxOn" + juce::String (i));

    calibration.store (Calibration {});
    appliedMicSetup = (int) rawValue ("mic");
    formatManager.registerBasicFormats();

    ensureDefaultBoard();

    for (auto* p : getParameters())
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p))
            learnable.add (f);

    resetCcMapFromBoard();

    // The MIDI buffers are filled on the audio thread; reserve the worst case
    // up front (1024 events take about 9 KB in a MidiBuffer).
    hostMidi.ensureSize (32768);
    instrumentMidi.ensureSize (32768);

    startTimer (100);
}

Processor::~Processor()
{
    alive->store (false);
    pool.removeAllJobs (true, 4000);
    stopTimer();
    keyDetector.reset();
}

//==============================================================================
float Processor::rawValue (const char* paramId, float fallback) const noexcept
{
    if (auto* v = parameters.getRawParameterValue (paramId))
        return v->load();

    return fallback;
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    auto ok = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    return ok (layouts.getMainInputChannelSet()) && ok (layouts.getMainOutputChannelSet());
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new ui::Editor (*this);
}

//==============================================================================
void Processor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    const int n = juce::jmax (64, samplesPerBlock);

    engine.prepare (newSampleRate);
    synth.prepare (newSampleRate);

    analysisBuffer.assign ((size_t) n, 0.0f);
    synthBuffer.assign ((size_t) n, 0.0f);
    mixBuffer.setSize (2, n);
    mixBuffer.clear();

    hostMidi.ensureSize (32768);
    instrumentMidi.ensureSize (32768);

    sampler.prepare (newSampleRate, n);
    keyDetector->prepare (newSampleRate);
    fxRack.prepare (newSampleRate, n);
    keyboardState.reset();
    station.prepare (newSampleRate);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Output channels the host gave no input for hold scratch data: clear them,
    // as JUCE's own default does.
    for (int c = getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    midi.clear();
    engineEvents.clear();
    engine.allNotesOff (0, engineEvents);

    for (auto& e : engineEvents)
        midi.addEvent (juce::MidiMessage (e.status(), e.data1(), e.data2()), 0);
}

//==============================================================================
void Processor::timerCallback()
{
    sampler.freeRetiredMaps();

    if (rawValue ("port") <= 0.5f)
        portStatus = "Use Options > MIDI Output";

    const int m = (int) rawValue ("mic");

    if (m != appliedMicSetup.load())
    {
        appliedMicSetup = m;

        if (! skipMicApply.load())
            applyMicSetup (m);
    }

    skipMicApply = false;
}

//==============================================================================
void Processor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, numPrograms))
        return;

    currentProgram = index;
    const auto& row = programTable[(size_t) index];

    setParameterPlain (parameters, "bend", (float) row.bend);
    setParameterPlain (parameters, "snap", row.snap);
    setParameterPlain (parameters, "glide", row.glide);
    setParameterPlain (parameters, "synth", (float) row.synth);
    setParameterPlain (parameters, "scale", (float) row.scale);
    setParameterPlain (parameters, "octave", (float) row.octave);
    setParameterPlain (parameters, "chordOn", row.chordOn ? 1.0f : 0.0f);
    setParameterPlain (parameters, "chord", (float) row.chord);
    setParameterPlain (parameters, "voicing", (float) row.voicing);
    setParameterPlain (parameters, "resOn", row.resOn ? 1.0f : 0.0f);
    setParameterPlain (parameters, "vowelOn", row.vowelOn ? 1.0f : 0.0f);
    setParameterPlain (parameters, "a4", row.a4);
    setParameterPlain (parameters, "response", (float) row.response);

    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String Processor::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, numPrograms))
        return {};

    return programTable[(size_t) index].name;
}

//==============================================================================
void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = parameters.copyState();
    tree.setProperty ("program", currentProgram, nullptr);

    juce::ValueTree calib ("CALIB");
    for (int i = 0; i < Calibration::numValues; ++i)
        calib.setProperty ("c" + juce::String (i), (double) calibration.loadValue (i), nullptr);

    auto old = tree.getChildWithName ("CALIB");
    if (old.isValid())
        tree.removeChild (old, nullptr);

    tree.appendChild (calib, nullptr);

    tree.setProperty ("map", "[]", nullptr);
    tree.setProperty ("fxOrder", fxRack.getOrderText(), nullptr);
    tree.setProperty ("pack", packName, nullptr);
    tree.setProperty ("ccmap", ccMapToText(), nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.hasType (parameters.state.getType()))
        return;

    skipMicApply = true;
    currentProgram = juce::jlimit (0, numPrograms - 1, (int) tree.getProperty ("program", 0));

    auto calib = tree.getChildWithName ("CALIB");
    if (calib.isValid())
    {
        for (int i = 0; i < Calibration::numValues; ++i)
        {
            const juce::Identifier key ("c" + juce::String (i));

            if (calib.hasProperty (key))
            {
                const auto v = (float) (double) calib[key];

                // A corrupt or hand-edited state must not feed the engine nonsense.
                if (Calibration::isSaneValue (i, v))
                    calibration.storeValue (i, v);
            }
        }
    }

    fxRack.parseFxOrder (tree.getProperty ("fxOrder").toString());
    packName = tree.getProperty ("pack").toString();

    parameters.replaceState (tree);
    appliedMicSetup = (int) rawValue ("mic");

    auto board = getBoard();
    if (! board.isValid() || board.getNumChildren() == 0)
        ensureDefaultBoard();

    if (tree.hasProperty ("ccmap"))
        parseCcMap (tree.getProperty ("ccmap").toString());
    else
        resetCcMapFromBoard();
}

//==============================================================================
void Processor::ensureDefaultBoard()
{
    skerrow::ensureDefaultBoard (parameters.state);
}

juce::ValueTree Processor::getBoard() const
{
    return skerrow::getBoard (parameters.state);
}

int Processor::indexOfLearnable (const juce::String& paramId) const
{
    return skerrow::indexOfLearnable (learnable, paramId);
}

juce::String Processor::getLearnTargetId() const
{
    const int t = learnTarget.load();
    return juce::isPositiveAndBelow (t, learnable.size()) ? learnable.getUnchecked (t)->getParameterID() : juce::String();
}

void Processor::setLearnTarget (const juce::String& paramId)
{
    learnTarget = paramId.isEmpty() ? -1 : indexOfLearnable (paramId);
}

int Processor::getCcForParameter (const juce::String& paramId) const
{
    const int i = indexOfLearnable (paramId);

    if (i < 0)
        return -1;

    for (int cc = 0; cc < 128; ++cc)
        if (ccMap[cc].load() == i)
            return cc;

    return -1;
}

juce::String Processor::ccMapToText() const
{
    return skerrow::ccMapToText (ccMap, learnable);
}

void Processor::parseCcMap (const juce::String& text)
{
    skerrow::parseCcMap (ccMap, learnable, text);
    ccMapChanged = true;
}

void Processor::resetCcMapFromBoard()
{
    skerrow::resetCcMapFromBoard (ccMap, learnable, getBoard());
    ccMapChanged = true;
}

void Processor::handleControllerMessages (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;

        const auto* bytes = metadata.data;

        if ((bytes[0] & 0xF0) != 0xB0)
            continue;

        const int c = bytes[1] & 0x7F;
        const int v = bytes[2] & 0x7F;
        lastCc = c;
        lastCcValue = v;

        if (c >= 120)
            continue;

        const int t = learnTarget.exchange (-1);

        if (t >= 0)
        {
            if (c == 64)
            {
                // The sustain pedal never ends learning.
                learnTarget = t;
                continue;
            }

            for (int cc = 0; cc < 128; ++cc)
                if (ccMap[cc].load() == t)
                    ccMap[cc] = -1;

            ccMap[c] = t;
            ccMapChanged = true;
        }

        const int i = ccMap[c].load();

        if (juce::isPositiveAndBelow (i, learnable.size()))
        {
            auto* p = learnable.getUnchecked (i);
            const float n = (float) v / 127.0f;

            if (std::abs (static_cast<juce::RangedAudioParameter*> (p)->getValue() - n) > 0.0001f)
                p->setValueNotifyingHost (n);
        }
        else if (c == 1)
        {
            auto& plate = station.plate;

            if (v > 0)
            {
                const float d = 1.0f - 0.8f * (float) v / 127.0f;
                plate.staticAmount = 1.0f - d;
                plate.cutoff = (d - 0.2f) / 0.8f * 9000.0f + 300.0f;
                plate.rate = (1.0f - d) * 3.0f / 0.8f + 3.0f;
                plate.feedback = juce::jmin ((1.0f - d) * 0.6f + 0.3f, 0.84f);
                plate.active = 1.0f;
                plateHeldByCc = true;
            }
            else
            {
                if (plateHeldByCc)
                    plate.active = 0.0f;

                plateHeldByCc = false;
            }
        }
    }
}

//==============================================================================
void Processor::applyMicSetup (int setupIndex)
{
    const auto profile = loadMicProfile (setupIndex);
    setParameterPlain (parameters, "gate", profile.gate);
    setParameterPlain (parameters, "hp", profile.hp);
    setParameterPlain (parameters, "input", (float) profile.input);
    setCalibration (profile.calibration);
}

void Processor::setCalibration (const Calibration& values)
{
    calibration.store (values);
}

std::pair<std::array<float, 5>, std::array<float, 5>> Processor::getVowelFormants() const
{
    const auto c = calibration.load();
    return { c.f1, c.f2 };
}

} // namespace skerrow

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new skerrow::Processor();
}
