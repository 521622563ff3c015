/*
 * Runs a product's signal processing between host and editor: it builds the parameter tree from
 * the product's specs, moves audio through the product's code in bounded double-precision chunks,
 * and saves and restores state. On the audio thread a block is metered, offered to the scan
 * capture, processed, metered again and copied to the scope rings. A scan passes between threads
 * through captureState and capturePos: the message thread arms it, the audio thread fills the
 * capture vectors, and a timer analyses them once they are full. Presets and scan results both
 * reach the parameters through setSpecValue. prepareToPlay has to come first, since it sizes the
 * chunk and the capture vectors.
 */
#include "MorvelProcessor.h"

#include "FramedEditor.h"

#include <cmath>

namespace morvel
{

const juce::Identifier MorvelProcessor::stateType { "MORVEL" };

namespace
{
    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (const ProductInfo& product)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        juce::StringArray ids;

        for (const auto& spec : product.params)
        {
            // One parameter per id, as hosts and the tree need: a later spec with the
            // id of an earlier one shares the earlier one's parameter.
            if (ids.contains (spec.id))
                continue;

            ids.add (spec.id);
            // A range needs an end above its start, so a spec with minimum 5 and maximum 5 gets
            // the range 5 to 6. Stepped specs snap to whole steps counted from the minimum; an
            // interval of 0 leaves the others continuous.
            const auto maxValue = juce::jmax (spec.minValue, spec.maxValue);
            const juce::NormalisableRange<float> range (spec.minValue, maxValue > spec.minValue ? maxValue : spec.minValue + 1.0f,
                                                        spec.isStepped() ? 1.0f : 0.0f);

            // Each conversion holds its own copy of the ParamSpec.
            const auto attributes = juce::AudioParameterFloatAttributes()
                                        .withStringFromValueFunction ([spec] (float v, int) { return spec.valueToText (v); })
                                        .withValueFromStringFunction ([spec] (const juce::String& t) { return spec.textToValue (t); });

            // The default is limited and then snapped, so a parameter starts on a value its own
            // range can produce.
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (spec.id, 1), spec.name, range,
                                                                     range.snapToLegalValue (spec.limit (spec.defaultValue)),
                                                                     attributes));
        }

        return layout;
    }

    template <typename Sample>
    float peakOf (const juce::AudioBuffer<Sample>& buffer, int channel, int numSamples)
    {
        // A buffer flagged as cleared is known to be silent, so the scan over its samples is
        // skipped.
        if (buffer.hasBeenCleared())
            return 0.0f;

        const auto* data = buffer.getReadPointer (channel);
        Sample peak = 0;

        for (int i = 0; i < numSamples; ++i)
            peak = juce::jmax (peak, std::abs (data[i]));

        return (float) peak;
    }

    // Guards both ends of the processing: samples stored for the analysis and samples handed back
    // to the host.
    template <typename Sample>
    Sample finiteOrZero (Sample v) noexcept
    {
        return std::isfinite (v) ? v : Sample (0);
    }

    /** The report's numbers, in the classic number format, whatever the locale. */
    juce::String scanReport (const TrackAnalysis& a)
    {
        // Dynamics is the distance between the loud and quiet levels: -12 and -30 dBFS give 18 dB.
        // Sibilance is divided down from Hz, so 6500 Hz reads as 6.5 kHz.
        return fixedDecimalText (a.seconds, 0) + " s heard: level " + fixedDecimalText (a.level, 0)
             + " dBFS, dynamics " + fixedDecimalText (a.loud - a.quiet, 0)
             + " dB, noise " + fixedDecimalText (a.noise, 0)
             + " dBFS, sibilance " + fixedDecimalText (a.sibilanceHz / 1000.0, 1) + " kHz";
    }
}

//==============================================================================
MorvelProcessor::MorvelProcessor (const ProductInfo& product, const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      info (&product),
      parameters (*this, nullptr, stateType, makeLayout (product))
{
    // Gives rawValues one entry per spec, in spec order, so a spec index works for both lists.
    // Specs that share an id hold the same pointer.
    for (const auto& spec : product.params)
        rawValues.push_back (parameters.getRawParameterValue (spec.id));
}

MorvelProcessor::~MorvelProcessor()
{
    // Ends the polling before the members that timerCallback reads are destroyed.
    stopTimer();
}

//==============================================================================
void MorvelProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A chunk holds at least 32 samples even if the host announces fewer. prepareDsp is given this
    // same figure, so the product is set up for the largest length processChunk will receive.
    const auto n = juce::jmax (32, maximumExpectedSamplesPerBlock);

    if (chunk.getNumChannels() != 2 || chunk.getNumSamples() != n)
    {
        chunk.setSize (2, n);
        chunk.clear();
    }

    // Six seconds at 48000 Hz makes 288000 samples per channel. The limit is applied in double,
    // before the cast, so a huge rate cannot overflow the int; a rate of 0 or less gives 0, which
    // keeps scans from starting.
    const auto capacity = sampleRate > 0.0 ? (int) juce::jmin (captureSeconds * sampleRate, 1.0e8) : 0;

    // Only a changed capacity ends a running scan and empties the vectors. Preparing again at the
    // same rate keeps what has been heard so far.
    if (capacity != captureCapacity)
    {
        captureState = 0;
        captureL.assign ((size_t) capacity, 0.0f);
        captureR.assign ((size_t) capacity, 0.0f);
        captureCapacity = capacity;
        capturePos = 0;
    }

    prepareDsp (sampleRate, n);
}

void MorvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processSamples (buffer);
}

void MorvelProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processSamples (buffer);
}

// Appends the block to the capture vectors while a scan is listening. Blocks whose magnitude is
// not above 0.0001 (-80 dBFS) do not advance the position, so the six seconds are made up of
// blocks with sound and pauses in playback only lengthen the wait. The comparison is negated so
// that a NaN magnitude is turned away too.
template <typename Sample>
void MorvelProcessor::capture (const juce::AudioBuffer<Sample>& buffer, int outs, int start, int& pendingEnd)
{
    const auto n = buffer.getNumSamples();

    if (captureState.load() != 1 || buffer.hasBeenCleared() || ! (buffer.getMagnitude (0, n) > (Sample) 0.0001))
        return;

    // The last block is cut to fit: with a capacity of 288000 and a start of 287800, a block of
    // 512 contributes 200 samples. Once the vectors are full the count is 0 and nothing more is
    // written.
    const auto count = juce::jmin (n, captureCapacity - start);

    if (start < 0 || count <= 0 || (size_t) captureCapacity > captureL.size())
        return;

    const auto* l = buffer.getReadPointer (0);
    // With one output channel, both capture vectors receive channel 0.
    const auto* r = buffer.getReadPointer (outs > 1 ? 1 : 0);

    // A non-finite sample is heard as silence, so the analysis only ever sees numbers.
    for (int i = 0; i < count; ++i)
    {
        captureL[(size_t) (start + i)] = (float) finiteOrZero (l[i]);
        captureR[(size_t) (start + i)] = (float) finiteOrZero (r[i]);
    }

    // Only reported to the caller, which publishes it at the end of the block.
    pendingEnd = start + count;
}

// Shared body of both processBlock overloads. The order matters: input is spread to the outputs
// first, then metered and captured while still unprocessed, and only then overwritten chunk by
// chunk.
template <typename Sample>
void MorvelProcessor::processSamples (juce::AudioBuffer<Sample>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const auto ins = getTotalNumInputChannels();
    const auto outs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels(), 2);
    const auto n = buffer.getNumSamples();

    if (outs <= 0 || n <= 0)
        return;

    // Not prepared yet: there is no chunk to process in.
    const auto span = chunk.getNumSamples();

    // Silence is returned here rather than the untouched input.
    if (span <= 0 || chunk.getNumChannels() < 2)
    {
        buffer.clear();
        return;
    }

    // A mono input feeding a stereo output is copied to the right channel. A cleared buffer needs
    // no copy, as both channels are already silent.
    if (ins == 1 && outs == 2 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    // Channels without an input may hold leftover data, so they are silenced. Channel 1 is exempt
    // with a mono input because it may have just received the copy.
    for (int ch = juce::jmax (0, ins); ch < buffer.getNumChannels(); ++ch)
        if (! (ins == 1 && ch == 1))
            buffer.clear (ch, 0, n);

    for (int c = 0; c < outs; ++c)
        inputPeak[c] = peakOf (buffer, c, n);

    // Read once, because the same value serves as the write position in capture and as the
    // expected value when the new position is published.
    const auto startPos = capturePos.load();
    auto pendingEnd = -1;
    capture (buffer, outs, startPos, pendingEnd);

    auto* left = chunk.getWritePointer (0);
    auto* right = chunk.getWritePointer (1);

    // The host may send more samples than it announced, so the block is cut to the chunk size:
    // 1200 samples with a span of 512 run as 512, 512 and 176.
    for (int offset = 0; offset < n; offset += span)
    {
        const auto length = juce::jmin (span, n - offset);

        for (int c = 0; c < outs; ++c)
        {
            const auto* src = buffer.getReadPointer (c, offset);
            auto* dst = chunk.getWritePointer (c);

            for (int i = 0; i < length; ++i)
                dst[i] = (double) src[i];
        }

        processChunk (left, right, outs, length);

        for (int c = 0; c < outs; ++c)
        {
            const auto* src = chunk.getReadPointer (c);
            auto* dst = buffer.getWritePointer (c, offset);

            // A non-finite result from the product goes out as 0, so the output meters and scope
            // rings that read the buffer next see finite samples.
            for (int i = 0; i < length; ++i)
                dst[i] = (Sample) finiteOrZero (src[i]);
        }
    }

    for (int c = 0; c < outs; ++c)
        outputPeak[c] = peakOf (buffer, c, n);

    const auto* outL = buffer.getReadPointer (0);
    const auto* outR = buffer.getReadPointer (outs > 1 ? 1 : 0);
    auto write = scopeWrite.load();

    // The mask wraps the index because scopeSize is a power of two: 16383 + 1 becomes 0. The new
    // position is stored after the loop, so a reader that sees it finds the samples already
    // written.
    for (int i = 0; i < n; ++i)
    {
        scopeL[write].store ((float) outL[i], std::memory_order_relaxed);
        scopeR[write].store ((float) outR[i], std::memory_order_relaxed);
        write = (write + 1) & (scopeSize - 1);
    }

    scopeWrite = write;

    // Published only if the message thread has not restarted the scan meanwhile: a
    // restart sets the position to 0, which this block's position must not overwrite.
    if (pendingEnd >= 0)
    {
        auto expected = startPos;
        capturePos.compare_exchange_strong (expected, pendingEnd);
    }
}

//==============================================================================
juce::AudioProcessorEditor* MorvelProcessor::createEditor()
{
    // The caller of createEditor takes ownership, so the smart pointer lets go of the editor.
    return makeMorvelEditor (*this).release();
}

// Limits the value to the spec and sends it to the host in normalised form. The gesture calls
// bracket the change as a user edit would; scan results use them, preset changes do not. The index
// is not checked, so callers must pass a valid one.
void MorvelProcessor::setSpecValue (int specIndex, float value, bool asGesture)
{
    const auto& spec = info->params[(size_t) specIndex];
    auto* parameter = parameters.getParameter (spec.id);

    if (parameter == nullptr || ! std::isfinite (value))
        return;

    value = spec.limit (value);

    if (asGesture)
        parameter->beginChangeGesture();

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    if (asGesture)
        parameter->endChangeGesture();
}

void MorvelProcessor::setCurrentProgram (int index)
{
    // An index out of range changes nothing, not even the current program.
    if (index < 0 || index >= numShellPresets)
        return;

    currentProgram = index;
    twindled = false;

    const auto& preset = info->presets[(size_t) index];

    for (size_t s = 0; s < info->params.size(); ++s)
    {
        const auto& spec = info->params[s];

        // A later spec with the same id has no parameter of its own to set.
        if (indexOfParam (spec.id) != (int) s)
            continue;

        // A parameter the preset does not mention returns to its default, so the result does not
        // depend on earlier settings. If a preset lists an id twice, the later entry wins.
        auto value = spec.defaultValue;

        for (const auto& entry : preset)
            if (entry.id == spec.id)
                value = entry.value;

        setSpecValue ((int) s, value, false);
    }

    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String MorvelProcessor::getProgramName (int index)
{
    return index >= 0 && index < numShellPresets ? info->presetNames[index] : juce::String();
}

void MorvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The program number is no parameter, so it is added as a property to a copy of the tree
    // before that is written out.
    auto state = parameters.copyState();
    state.setProperty ("program", currentProgram, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MorvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Data that does not parse or carries another tag is ignored as a whole, leaving the current
    // settings in place.
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    // A saved value that is not a number would pass the parameter's range unchanged.
    for (auto child : tree)
    {
        const auto id = child.getProperty ("id").toString();
        const auto index = indexOfParam (id);

        if (index >= 0 && child.hasProperty ("value")
            && ! std::isfinite ((double) child.getProperty ("value")))
            child.setProperty ("value", info->params[(size_t) index].limit (info->params[(size_t) index].defaultValue), nullptr);
    }

    // Limited as a double before the cast, so an enormous saved number cannot overflow the int. A
    // missing or non-finite number gives 0, and one past the end gives the last preset.
    const auto program = (int) juce::jlimit (0.0, (double) (numShellPresets - 1),
                                             std::isfinite ((double) tree.getProperty ("program", 0))
                                                 ? (double) tree.getProperty ("program", 0) : 0.0);
    // Only the number is restored; the preset is not applied, since the saved parameter values in
    // the tree may differ from it.
    currentProgram = program;
    parameters.replaceState (tree);
}

bool MorvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto in = layouts.getMainInputChannelSet();

    // Input and output must match, mono or stereo; mono into stereo is accepted only if the
    // product allows it.
    return in == out
        || (info->monoInputAllowed && in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo());
}

//==============================================================================
void MorvelProcessor::toggleTwindleListening()
{
    // A second press while listening abandons the scan without analysing it.
    if (captureState.load() == 1)
    {
        captureState = 0;
        stopTimer();
        return;
    }

    if (captureCapacity <= 0)
        return;

    // The position is reset before the state turns to 1. In the other order a block could already
    // be listening and append at the previous scan's position.
    capturePos = 0;
    captureState = 1;
    startTimer (100);
}

void MorvelProcessor::timerCallback()
{
    // prepareToPlay can end the scan from outside by setting the state to 0; the timer then stops
    // itself here.
    if (captureState.load() != 1)
    {
        stopTimer();
        return;
    }

    if (capturePos.load() < captureCapacity)
        return;

    stopTimer();
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 48000.0;
    // The state is still 1 during the analysis, yet the audio thread leaves the vectors alone,
    // because a full position leaves capture no room to write.
    applyTrackAnalysis (analyseTrack (captureL.data(), captureR.data(), captureCapacity, rate));
    captureState = 2;
}

void MorvelProcessor::applyTrackAnalysis (const TrackAnalysis& analysis)
{
    // A silent scan changes only the status text; parameters and the twindled flag stay as they
    // were.
    if (! analysis.heard)
    {
        status = "TWINDLE heard only silence: play the track and press again";
        return;
    }

    for (const auto& setting : settingsForTrack (analysis))
    {
        const auto index = indexOfParam (setting.id);

        // A setting that is not a number is no setting: it is skipped, not limited.
        if (index < 0 || ! std::isfinite (setting.value))
            continue;

        auto value = info->params[(size_t) index].limit (setting.value);

        // Stepped values are rounded to a whole choice after limiting, so 2.6 is set as 3 if the
        // spec's range reaches that far.
        if (info->params[(size_t) index].isStepped())
            value = std::round (value);

        setSpecValue (index, value, true);
    }

    twindled = true;
    status = "TWINDLED  " + scanReport (analysis);
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

// Returns the first match, so specs that share an id resolve to the one that created the
// parameter. setCurrentProgram relies on this to skip the later ones.
int MorvelProcessor::indexOfParam (const juce::String& id) const
{
    for (size_t i = 0; i < info->params.size(); ++i)
        if (info->params[i].id == id)
            return (int) i;

    return -1;
}

float MorvelProcessor::rawValueOf (int specIndex) const
{
    if (specIndex < 0 || (size_t) specIndex >= rawValues.size() || rawValues[(size_t) specIndex] == nullptr)
        return 0.0f;

    return rawValues[(size_t) specIndex]->load();
}

float MorvelProcessor::moduleMeter (int index) const noexcept
{
    return index >= 0 && index < numModuleMeters ? moduleMeters[index].load() : 0.0f;
}

} // namespace morvel
