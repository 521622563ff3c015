#include "Processor.h"

#include "core/Parameters.h"
#include "core/SavedState.h"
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
    // The string lookups are done here once; the audio thread then reads through the kept
    // pointers.
    for (int i = 0; i < 10; ++i)
        fxOnValues[(size_t) i] = parameters.getRawParameterValue ("fxOn" + juce::String (i));

    raw.attach (parameters);

    calibration.store (Calibration {});
    // Marks the current setup as already applied, so the timer loads a profile only after the
    // choice changes.
    appliedMicSetup = (int) rawValue ("mic");
    formatManager.registerBasicFormats();

    // The order from here matters: the controller map is derived from the board, and it stores
    // positions in learnable, so both must be filled before resetCcMapFromBoard.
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
    // The flag is lowered before the pool asks its jobs to stop and waits up to 4 seconds for
    // them. The timer stops next, and the key detector is released last.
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
    // Input and output are tested separately, so mono in with stereo out passes outside VST3. A
    // disabled bus is neither mono nor stereo and is refused.
    auto ok = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    // A VST3 host may agree to a mono input and still hand over two channels, and
    // JUCE's wrapper then passes a silent block. There the input is stereo only: a
    // host feeds a mono track into one channel, and "Auto" finds the live one.
    if (wrapperType == wrapperType_VST3 && layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    return ok (layouts.getMainInputChannelSet()) && ok (layouts.getMainOutputChannelSet());
}

// The caller takes ownership of the new editor.
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new ui::Editor (*this);
}

//==============================================================================
void Processor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // The engine forgets its notes when it is prepared; end them downstream first.
    collectNoteOffs (pendingOutEvents);

    // The take clock counts samples at one rate: what it counted at the old rate goes
    // into seconds, so a take's time runs on unbroken at the new one.
    takeSecondsBeforePrepare += (double) takeSamplePos.load() / sampleRate;
    takeSamplePos = 0;

    sampleRate = newSampleRate;
    const int n = juce::jmax (64, samplesPerBlock);

    engine.prepare (newSampleRate);
    synth.prepare (newSampleRate);

    // The engine's queue also takes a preparation's note-offs and every message the
    // Editor may have waiting: a chunk is never so long that it could fill up, so no
    // note-off is dropped however large the host's blocks.
    chunkLength = juce::jmin (n, engine.longestRunFor (MidiEventQueue::capacity - (UiMidiFifo::capacity - 1)
                                                         - VoiceEngine::maxReleaseEvents));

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

void Processor::collectNoteOffs (MidiEventQueue& queue) noexcept
{
    engine.allNotesOff (0, queue);
    engine.releaseControllers (0, queue);

    // allNotesOff leaves the beatbox note alone.
    const int note = engine.beatboxNote;

    if (note >= 0 && queue.push (0, 0x89, note, 0))
    {
        if (note < 128)
            engine.heldNotes[(size_t) (note >> 5)].fetch_and (~(1u << (note & 31)));

        engine.beatboxNote = -1;
    }
}

namespace
{
    void addShortMessage (juce::MidiBuffer& buffer, const MidiEvent& e, int samplePosition) noexcept
    {
        const juce::uint8 bytes[3] { (juce::uint8) e.status(), (juce::uint8) e.data1(), (juce::uint8) e.data2() };
        // Three bytes are offered, but MidiBuffer takes the real length from the status byte, so a
        // program change is stored as two.
        buffer.addEvent (bytes, 3, samplePosition);
    }
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int maxChunk = chunkLength;

    if (maxChunk == 0)
    {
        // Not prepared yet: nothing to work with, and incoming MIDI never passes through.
        buffer.clear();
        midi.clear();
        return;
    }

    const int ins = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int outs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    snapshotVoiceSettings();
    snapshotSamplerAndFxSettings();

    // Refilled in place: copy-assigning a MidiBuffer allocates.
    hostMidi.clear();
    hostMidi.addEvents (midi, 0, -1, 0);
    midi.clear();

    handleControllerMessages (hostMidi);

    if (auto* playHead = getPlayHead())
        if (auto position = playHead->getPosition())
            if (auto bpm = position->getBpm())
                hostBpm = sanitiseTempo (*bpm);

    // The recording flag is read before the clock: a take switched on since the
    // last block always finds its clock restarted here.
    const bool recording = takeRecording.load();
    const int64_t takeBase = takeClockAtBlockStart();

    const bool capturing = engine.captureMode.load() >= 0;
    const auto routing = BlockRouting::compute (capturing,
                                                RawParameterValues::get (raw.voice),
                                                RawParameterValues::get (raw.source),
                                                RawParameterValues::get (raw.synthVol, -6.0f),
                                                RawParameterValues::get (raw.smpVol, -6.0f),
                                                RawParameterValues::get (raw.input),
                                                ins);
    const bool inputFlaggedClear = buffer.hasBeenCleared();
    int sentThisBlock = 0;

    for (int pos = 0; pos < numSamples;)
    {
        const int len = juce::jmin (numSamples - pos, maxChunk);
        float* analysis = analysisBuffer.data();

        // 1-2. The voice's channel.
        int channel = routing.fixedChannel;

        if (routing.inputChoice == 0 && ins > 1)
        {
            const float peak0 = inputFlaggedClear ? 0.0f : buffer.getMagnitude (0, pos, len);
            const float peak1 = inputFlaggedClear ? 0.0f : buffer.getMagnitude (1, pos, len);
            channel = peak1 > 1.4f * peak0 ? 1 : 0;
        }

        if (ins >= 1 && channel < ins)
            juce::FloatVectorOperations::copy (analysis, buffer.getReadPointer (channel, pos), len);
        else
            juce::FloatVectorOperations::clear (analysis, len);

        // A broken input must not reach the voice echo, the scope or the analysis.
        // A select rather than a branch, so that the compiler vectorises the loop.
        for (int i = 0; i < len; ++i)
            analysis[i] = std::isfinite (analysis[i]) ? analysis[i] : 0.0f;

        // 3. Scope: samples first, then the index, so the reader only sees complete samples.
        {
            int w = scopeWriteIndex.load (std::memory_order_relaxed);

            for (int i = 0; i < len; ++i)
            {
                scope[(size_t) w].store (analysis[i], std::memory_order_relaxed);
                w = (w + 1) & (scopeSize - 1);
            }

            scopeWriteIndex.store (w, std::memory_order_release);
        }

        // 4. Voice analysis, after the note-offs a preparation left: a note the engine
        //    finds again in this chunk starts after the old one ended, in the take too.
        //    No more than the host takes from one block, with room kept for every
        //    message the Editor may have waiting.
        const int blockRoom = maxMidiOutPerBlock - sentThisBlock;
        engineEvents.clear();
        engineEvents.limitTo (blockRoom - (UiMidiFifo::capacity - 1));

        if (pos == 0)
        {
            for (const auto& e : pendingOutEvents)
                engineEvents.push (e);

            pendingOutEvents.clear();
        }

        engine.process (analysis, len, engineEvents);

        // 5. The Editor's messages, at the chunk's first sample: after the engine's
        //    events there and ahead of its later ones, where the output puts them,
        //    so that the take is written in the output's order too.
        engineEvents.limitTo (blockRoom);

        const int drained = uiMidiFifo.drain ([this] (int32_t slot)
        {
            engineEvents.push (0, UiMidiFifo::statusOf (slot), UiMidiFifo::data1Of (slot), UiMidiFifo::data2Of (slot));
        });

        if (drained > 0)
            engineEvents.sortByOffset();

        // 6. TWINDLE's key detector.
        if (twindleListening.load())
            keyDetector->feed (analysis, len);

        // 7. What the instruments hear: bypass note-offs, generated events, the
        //    host's MIDI of this chunk and the on-screen keyboard.
        instrumentMidi.clear();

        if (pos == 0)
        {
            for (const auto& e : pendingInstrumentEvents)
                addShortMessage (instrumentMidi, e, 0);

            pendingInstrumentEvents.clear();
        }

        for (const auto& e : engineEvents)
            addShortMessage (instrumentMidi, e, juce::jlimit (0, len - 1, e.offset()));

        instrumentMidi.addEvents (hostMidi, pos, len, -pos);
        keyboardState.processNextMidiBuffer (instrumentMidi, 0, len, true);

        // 8-9. The built-in synth always runs, whatever its gain.
        synthEvents.clear();

        for (const auto metadata : instrumentMidi)
        {
            if (metadata.numBytes > 3)
                continue;

            const auto* d = metadata.data;
            synthEvents.push (metadata.samplePosition, d[0],
                              metadata.numBytes > 1 ? d[1] : 0,
                              metadata.numBytes > 2 ? d[2] : 0);
        }

        juce::FloatVectorOperations::clear (synthBuffer.data(), len);
        synth.render (synthEvents, synthBuffer.data(), len);

        // 10-12. Instrument mix.
        mixBuffer.clear (0, len);
        sampler.gain = routing.samplerGain;

        if (routing.samplerGain > 0.0f)
        {
            sampler.renderBlock (mixBuffer, instrumentMidi, len);
            samplerHeard = true;
        }
        else if (samplerHeard)
        {
            // A silenced sampler hears none of its note-offs: stop its voices now, so
            // nothing sounds on when it is heard again and its old map can retire.
            sampler.allNotesOff (0, false);
            samplerHeard = false;
        }

        if (routing.synthGain != 0.0f)
        {
            mixBuffer.addFrom (0, 0, synthBuffer.data(), len, routing.synthGain);
            mixBuffer.addFrom (1, 0, synthBuffer.data(), len, routing.synthGain);
        }

        // 13-14. Effects, then the station on the mix.
        fxRack.process (mixBuffer, len, fxSettings);
        station.process (mixBuffer, len);

        // 15. MIDI out and the take.
        for (const auto& e : engineEvents)
        {
            const int offset = juce::jlimit (0, len - 1, e.offset());
            addShortMessage (midi, e, pos + offset);

            if (recording)
                recordTakeEvent (takeBase + pos + offset, e);
        }

        sentThisBlock += engineEvents.size();

        // 16. Output.
        writeChunkOutput (buffer, outs, pos, len, analysis, routing.voiceGain, mixBuffer);

        pos += len;
    }

    // Channels beyond the outputs carried input only.
    for (int c = outs; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    takeSamplePos = takeBase + numSamples;
}

int64_t Processor::takeClockAtBlockStart() noexcept
{
    const auto clockRequest = takeClockRequest.load();

    if (clockRequest != takeClockSeen)
    {
        takeClockSeen = clockRequest;
        takeSamplePos = 0;
        takeSecondsBeforePrepare = 0.0;
    }

    return takeSamplePos.load();
}

void Processor::recordTakeEvent (int64_t takeSample, const MidiEvent& e) noexcept
{
    if (takeFifo.getFreeSpace() < 1)
        return;

    const auto written = takeFifo.write (1);
    auto& slot = takeEvents[(size_t) (written.blockSize1 > 0 ? written.startIndex1 : written.startIndex2)];
    slot.seconds = takeSecondsBeforePrepare + (double) takeSample / sampleRate;
    slot.status = (uint8_t) e.status();
    slot.data1 = (uint8_t) e.data1();
    slot.data2 = (uint8_t) e.data2();
}

// Replaces the host's input with the voice at its gain, or with silence, and adds the mix on top.
// The voice comes from the analysis copy, so overwriting the buffer does not disturb it.
void Processor::writeChunkOutput (juce::AudioBuffer<float>& buffer, int numOutputs, int start, int length,
                                  const float* voice, float voiceGain, const juce::AudioBuffer<float>& mix) noexcept
{
    for (int c = 0; c < juce::jmin (numOutputs, buffer.getNumChannels()); ++c)
    {
        float* out = buffer.getWritePointer (c, start);

        if (voiceGain > 0.0f)
            juce::FloatVectorOperations::copyWithMultiply (out, voice, voiceGain, length);
        else
            juce::FloatVectorOperations::clear (out, length);

        if (numOutputs == 1)
        {
            // Half of each side keeps the level of a sound that is equal on both: 0.5x + 0.5x = x.
            juce::FloatVectorOperations::addWithMultiply (out, mix.getReadPointer (0), 0.5f, length);
            juce::FloatVectorOperations::addWithMultiply (out, mix.getReadPointer (1), 0.5f, length);
        }
        else
        {
            juce::FloatVectorOperations::add (out, mix.getReadPointer (juce::jmin (c, 1)), length);
        }
    }
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Output channels the host gave no input for hold scratch data: clear them,
    // as JUCE's own default does.
    for (int c = getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    // The host's note-offs of this block still reach the instruments, or a note
    // they were playing would ring on after the bypass.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes != 3)
            continue;

        const auto* d = metadata.data;
        const int type = d[0] & 0xf0;

        if (type == 0x80 || (type == 0x90 && d[2] == 0) || (type == 0xB0 && (d[1] == 120 || d[1] == 123)))
            pendingInstrumentEvents.push (0, d[0], d[1], d[2]);
    }

    midi.clear();
    engineEvents.clear();

    for (const auto& e : pendingOutEvents)
        engineEvents.push (e);

    pendingOutEvents.clear();
    collectNoteOffs (engineEvents);

    // The built-in instruments do not run while bypassed: they hear the same
    // note-offs at the start of the next processed block. A recording take gets
    // them now, as the output does, and its clock goes on through the bypass.
    const bool recording = takeRecording.load();
    const int64_t takeBase = takeClockAtBlockStart();

    for (const auto& e : engineEvents)
    {
        addShortMessage (midi, e, 0);
        pendingInstrumentEvents.push (MidiEvent::make (0, e.status(), e.data1(), e.data2()));

        if (recording)
            recordTakeEvent (takeBase, e);
    }

    takeSamplePos = takeBase + buffer.getNumSamples();
}

//==============================================================================
void Processor::pushUiMidi (int status, int data1, int data2) noexcept
{
    uiMidiFifo.push (status, data1, data2);
}

void Processor::setTakeRecording (bool on) noexcept
{
    if (on)
    {
        // The request is raised before the recording flag, while processBlock reads them the other
        // way round, so a block that sees the flag also sees the request and restarts its clock.
        takeClockRequest.fetch_add (1);

        // Emptied from the consumer side: the audio thread may be writing.
        takeFifo.finishedRead (takeFifo.getNumReady());
    }

    takeRecording = on;
}

// Appends to the destination and reports how many events were added. It reads from the consumer
// side of the FIFO, as setTakeRecording does when it empties it, so the two must not run at the
// same time.
int Processor::drainTake (std::vector<TakeEvent>& destination)
{
    const int ready = takeFifo.getNumReady();

    if (ready <= 0)
        return 0;

    takeFifo.read (ready).forEach ([this, &destination] (int index)
    {
        destination.push_back (takeEvents[(size_t) index]);
    });

    return ready;
}

// Copies the samples written since the caller's position, moves that position to the newest index
// and returns the count. The destination needs room for scopeCopyMax floats.
int Processor::copyScope (float* destination, int& position) const noexcept
{
    // The second modulo brings negative values into range: -1 becomes scopeSize - 1. With the
    // writer at 10 and the reader 5 before the end of the ring, the distance comes out as 15.
    auto wrap = [] (int i) { return ((i % scopeSize) + scopeSize) % scopeSize; };

    const int w = scopeWriteIndex.load (std::memory_order_acquire);
    int d = wrap (w - position);

    // A reader that fell too far behind skips ahead to the newest scopeCopyMax samples.
    if (d > scopeCopyMax)
    {
        position = wrap (w - scopeCopyMax);
        d = scopeCopyMax;
    }

    const int start = wrap (position);

    for (int i = 0; i < d; ++i)
        destination[i] = scope[(size_t) ((start + i) & (scopeSize - 1))].load (std::memory_order_relaxed);

    position = w;
    return d;
}

void Processor::snapshotVoiceSettings() noexcept
{
    using R = RawParameterValues;
    auto asInt = [] (const std::atomic<float>* v, float fallback = 0.0f) { return (int32_t) R::get (v, fallback); };
    auto isOn = [] (const std::atomic<float>* v) { return R::get (v) > 0.5f; };
    auto controller = [] (const std::atomic<float>* v, float fallback)
    {
        const float x = R::get (v, fallback);
        return x < 0.5f ? -1 : (int32_t) x;
    };

    // The engine is itself a VoiceSettings, so these writes change the fields it works from, with
    // no copy step afterwards.
    VoiceSettings& s = engine;
    s.mode = asInt (raw.mode);
    s.bend = asInt (raw.bend, 1.0f);
    s.snap = R::get (raw.snap, 30.0f);
    s.stick = R::get (raw.stick, 20.0f);
    s.glide = R::get (raw.glide, 30.0f);
    // Index 1 gives 2 semitones. The limit keeps an odd value from reading outside the table.
    s.range = (float) bendRangeTable[(size_t) juce::jlimit (0, (int) bendRangeTable.size() - 1, asInt (raw.range, 1.0f))];
    s.a4 = R::get (raw.a4, 432.0f);
    s.gate = R::get (raw.gate, -48.0f);
    s.sens = R::get (raw.sens, 50.0f) * 0.01f;
    s.ghost = R::get (raw.ghost, 35.0f);
    s.hp = R::get (raw.hp, 80.0f);
    s.root = asInt (raw.root);
    s.scale = asInt (raw.scale);
    s.octave = asInt (raw.octave);
    // The user's channel 1 becomes 0; the upper limit of 14 leaves the sixteenth channel unused
    // here.
    s.channel = juce::jlimit (0, 14, asInt (raw.channel, 1.0f) - 1);
    s.chordOn = isOn (raw.chordOn);
    s.chord = asInt (raw.chord, 4.0f);
    s.voicing = asInt (raw.voicing);
    s.cust1 = asInt (raw.cust1, 4.0f);
    s.cust2 = asInt (raw.cust2, 7.0f);
    s.cust3 = asInt (raw.cust3, 11.0f);
    s.resOn = isOn (raw.resOn);

    const std::atomic<float>* res[] { raw.res0, raw.res1, raw.res2, raw.res3, raw.res4 };

    for (size_t i = 0; i < s.res.size(); ++i)
        s.res[i] = R::get (res[i]) * 0.01f;

    s.vowelOn = isOn (raw.vowelOn);
    s.ccX = controller (raw.ccX, 74.0f);
    s.ccY = controller (raw.ccY, 71.0f);
    s.ccEnv = controller (raw.ccEnv, 11.0f);
    s.ccVowel = controller (raw.ccVowel, 20.0f);
    s.response = isOn (raw.response);

    const auto c = calibration.load();
    s.f1 = c.f1;
    s.f2 = c.f2;
    s.low = c.low;
    s.high = c.high;

    synth.soundIndex = asInt (raw.synth, 1.0f);
    // The synth gets the engine's own tuning and bend range, so the two agree on what a note and a
    // bend mean.
    synth.a4 = s.a4;
    synth.bendRange = s.range;
}

void Processor::snapshotSamplerAndFxSettings() noexcept
{
    using R = RawParameterValues;

    auto& s = sampler.settings;
    // Envelope times go from milliseconds to seconds, so 5 becomes 0.005, and percentages become
    // shares of 1. Frequencies and decibels are passed on unscaled.
    s.envelope.attack = R::get (raw.smpAtk, 5.0f) * 0.001f;
    s.envelope.decay = R::get (raw.smpDec, 300.0f) * 0.001f;
    s.envelope.sustain = R::get (raw.smpSus, 80.0f) * 0.01f;
    s.envelope.release = R::get (raw.smpRel, 300.0f) * 0.001f;
    s.cutoff = R::get (raw.smpCut, 18000.0f);
    s.resonance = R::get (raw.smpRes, 0.7f);
    s.lfoShape = (int32_t) R::get (raw.lfoShape);
    s.lfoTarget = (int32_t) R::get (raw.lfoTarget);
    s.lfoRate = R::get (raw.lfoRate, 4.0f);
    s.lfoDepth = R::get (raw.lfoDepth) * 0.01f;
    s.bendRange = engine.range;

    auto& f = fxSettings;

    for (size_t i = 0; i < fxOnValues.size(); ++i)
        f.fxOn[i] = fxOnValues[i] != nullptr && fxOnValues[i]->load (std::memory_order_relaxed) > 0.5f;

    f.fxGain = R::get (raw.fxGain);
    f.eqLow = R::get (raw.eqLow);
    f.eqMid = R::get (raw.eqMid);
    f.eqHigh = R::get (raw.eqHigh);
    f.compThr = R::get (raw.compThr, -18.0f);
    f.compRatio = R::get (raw.compRatio, 3.0f);
    f.drive = R::get (raw.drive, 6.0f);
    f.driveMix = R::get (raw.driveMix, 50.0f) * 0.01f;
    f.choRate = R::get (raw.choRate, 0.8f);
    f.choDepth = R::get (raw.choDepth, 40.0f) * 0.01f;
    f.choMix = R::get (raw.choMix, 40.0f) * 0.01f;
    f.phRate = R::get (raw.phRate, 0.4f);
    f.phDepth = R::get (raw.phDepth, 60.0f) * 0.01f;
    f.phMix = R::get (raw.phMix, 50.0f) * 0.01f;
    f.dlyTime = R::get (raw.dlyTime, 330.0f);
    f.dlyFb = R::get (raw.dlyFb, 35.0f) * 0.01f;
    f.dlyMix = R::get (raw.dlyMix, 25.0f) * 0.01f;
    f.rvbSize = R::get (raw.rvbSize, 60.0f) * 0.01f;
    f.rvbDamp = R::get (raw.rvbDamp, 40.0f) * 0.01f;
    f.rvbMix = R::get (raw.rvbMix, 25.0f) * 0.01f;
    f.convMix = R::get (raw.convMix, 30.0f) * 0.01f;
    f.tapeNoise = R::get (raw.tapeNoise, 15.0f) * 0.01f;
    f.tapeSat = R::get (raw.tapeSat, 35.0f) * 0.01f;
    f.tapeWow = R::get (raw.tapeWow, 30.0f) * 0.01f;
    f.tapeLofi = R::get (raw.tapeLofi, 9000.0f);
}

//==============================================================================
void Processor::timerCallback()
{
    // Freeing old sample maps here keeps that work off the audio thread.
    sampler.freeRetiredMaps();

    if (rawValue ("port") <= 0.5f)
        portStatus = "Use Options > MIDI Output";

    const int m = (int) rawValue ("mic");

    if (m != appliedMicSetup.load())
    {
        appliedMicSetup = m;

        // A state load raises skipMicApply, so that the mic choice it brings does not overwrite
        // the gate, low cut, input and calibration loaded with it. The flag lasts until the end of
        // the next tick.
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

    {
        // The lock is released before the parameters are set, so the host and listeners are not
        // called while it is held.
        const juce::ScopedLock lock (stateLock);
        currentProgram = index;
    }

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
    const juce::ScopedLock lock (stateLock);

    auto tree = parameters.copyState();
    tree.setProperty ("program", currentProgram.load(), nullptr);

    juce::ValueTree calib ("CALIB");
    for (int i = 0; i < Calibration::numValues; ++i)
        calib.setProperty ("c" + juce::String (i), (double) calibration.loadValue (i), nullptr);

    for (auto old = tree.getChildWithName ("CALIB"); old.isValid(); old = tree.getChildWithName ("CALIB"))
        tree.removeChild (old, nullptr);

    tree.appendChild (calib, nullptr);

    tree.setProperty ("map", zonesToStateText(), nullptr);
    tree.setProperty ("fxOrder", formatFxOrder (fxRack), nullptr);
    tree.setProperty ("pack", packName, nullptr);
    tree.setProperty ("ccmap", ccMapToText(), nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    // The state's type is checked before anything changes, so foreign or unreadable data leaves
    // the current settings alone.
    if (! tree.hasType (parameters.state.getType()))
        return;

    // A host may be saving on its own thread meanwhile.
    const juce::ScopedLock lock (stateLock);

    skipMicApply = true;
    const auto program = (double) tree.getProperty ("program", 0);
    // Limited while still a double: a saved 12 becomes 6, the last program, and a value that is
    // not finite becomes 0.
    currentProgram = std::isfinite (program) ? (int) juce::jlimit (0.0, (double) (numPrograms - 1), program) : 0;

    auto calib = tree.getChildWithName ("CALIB");
    // A state without a CALIB child keeps the current calibration, and a missing entry keeps its
    // current value.
    if (calib.isValid())
    {
        for (int i = 0; i < Calibration::numValues; ++i)
        {
            const juce::Identifier key ("c" + juce::String (i));

            if (calib.hasProperty (key))
            {
                // A corrupt or hand-edited state must not feed the engine nonsense.
                calibration.storeValue (i, Calibration::sanitiseValue (i, (double) calib[key], calibration.loadValue (i)));
            }
        }

        // The calibration lives in its atomics; a stale CALIB left in the tree would be saved again.
        for (auto c = tree.getChildWithName ("CALIB"); c.isValid(); c = tree.getChildWithName ("CALIB"))
            tree.removeChild (c, nullptr);
    }

    parseFxOrder (fxRack, tree.getProperty ("fxOrder").toString());
    packName = tree.getProperty ("pack").toString();

    // Both repairs work on the loaded tree and have to finish before replaceState hands it to the
    // live parameters.
    replaceNonFiniteParameterValues (tree, parameters);
    clampBoardItems (skerrow::getBoard (tree));
    parameters.replaceState (tree);
    ++boardGeneration;
    appliedMicSetup = (int) rawValue ("mic");
    snapParametersToTheirValues (parameters);

    auto board = getBoard();
    if (! board.isValid() || board.getNumChildren() == 0)
        ensureDefaultBoard();

    // A state without a stored map derives one from the board, which is why the board is completed
    // first.
    if (tree.hasProperty ("ccmap"))
        parseCcMap (tree.getProperty ("ccmap").toString());
    else
        resetCcMapFromBoard();

    applyStateZones (tree.getProperty ("map").toString());
}

//==============================================================================
void Processor::ensureDefaultBoard()
{
    // JUCE's CriticalSection is re-entrant, so setStateInformation can call this while it holds
    // the same lock.
    const juce::ScopedLock lock (stateLock);
    skerrow::ensureDefaultBoard (parameters.state);
    ++boardGeneration;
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

    // ccMap runs from controller to parameter, so the reverse question needs a search; the lowest
    // matching controller wins.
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

void Processor::releasePlateHeldByCc() noexcept
{
    if (plateHeldByCc)
        station.plate.active = 0.0f;

    plateHeldByCc = false;
}

void Processor::handleControllerMessages (const juce::MidiBuffer& midi) noexcept
{
    // CC 1 mapped since the last block (by a loaded state or a map text) no
    // longer drives the plate, so it could never send the 0 that lets go of it.
    if (juce::isPositiveAndBelow (ccMap[1].load(), learnable.size()))
        releasePlateHeldByCc();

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

        // The sustain pedal never ends learning, and never claims the target:
        // taking it and putting it back could restore one the page has since
        // cancelled or changed.
        if (c == 64 && learnTarget.load() >= 0)
            continue;

        const int t = c == 64 ? -1 : learnTarget.exchange (-1);

        if (t >= 0)
        {
            for (int cc = 0; cc < 128; ++cc)
                if (ccMap[cc].load() == t)
                    ccMap[cc] = -1;

            ccMap[c] = t;
            ccMapChanged = true;
        }

        const int i = ccMap[c].load();
        const bool mapped = juce::isPositiveAndBelow (i, learnable.size());

        if (mapped)
        {
            auto* p = learnable.getUnchecked (i);
            const float n = (float) v / 127.0f;

            if (std::abs (static_cast<juce::RangedAudioParameter*> (p)->getValue() - n) > 0.0001f)
                p->setValueNotifyingHost (n);
        }

        if (c != 1)
            continue;

        if (! mapped && v > 0)
        {
            const float d = 1.0f - 0.8f * (float) v / 127.0f;
            auto& plate = station.plate;
            plate.staticAmount = 1.0f - d;
            plate.cutoff = (d - 0.2f) / 0.8f * 9000.0f + 300.0f;
            plate.rate = (1.0f - d) * 3.0f / 0.8f + 3.0f;
            plate.feedback = juce::jmin ((1.0f - d) * 0.6f + 0.3f, 0.84f);
            plate.active = 1.0f;
            plateHeldByCc = true;
        }
        else
        {
            // CC 1 at 0 lets go of a plate it holds whatever the map says, and so
            // does CC 1 becoming mapped (learned by this very message). A plate
            // held on screen stays.
            releasePlateHeldByCc();
        }
    }
}

//==============================================================================
void Processor::applyMicSetup (int setupIndex)
{
    applyMicProfile (loadMicProfile (setupIndex));
}

void Processor::applyMicProfile (const MicProfile& profile)
{
    // These go through the parameters, so the host sees them and they replace what the user had
    // set; the calibration is not a parameter and is stored apart.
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
    // The entry point JUCE's plug-in wrappers call for a new instance, which the caller then owns.
    return new skerrow::Processor();
}
