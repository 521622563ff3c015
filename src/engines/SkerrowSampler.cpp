/*
 * Plays sampled instruments from MIDI: SkerrowSampler chooses the voices, and each ZoneVoice
 * resamples one zone of a map into the output. renderBlock fixes the order within a block: take
 * over a waiting map, write the LFO values, then let the framework split the block at MIDI events
 * and render the voices. Voices read the settings, the gain and the LFO buffer straight from their
 * owner, so these must be in place before rendering starts. A note-off can also start a voice on a
 * release zone; releasePhase carries that choice into startNote. Maps travel as raw pointers
 * through two atomic slots, pendingMap towards the audio thread and handedBackMap back, while
 * ownedMaps keeps the ownership.
 */
#include "SkerrowSampler.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{

namespace
{
    /** Catmull-Rom cubic through four frames around index i, at fraction x. */
    inline float cubicRead (const float* data, int n, int i, float x) noexcept
    {
        // Clamping each index repeats the edge frame, so reads just before frame 0 or past the
        // last one stay inside the data. It needs n >= 1, which zoneCovers ensures by refusing
        // empty buffers.
        const float a = data[juce::jlimit (0, n - 1, i - 1)];
        const float b = data[juce::jlimit (0, n - 1, i)];
        const float c = data[juce::jlimit (0, n - 1, i + 1)];
        const float d = data[juce::jlimit (0, n - 1, i + 2)];

        // The curve passes through the middle frames: x = 0 gives b and x = 1 gives c. With a = 0,
        // b = 0, c = 1, d = 1 and x = 0.5 it gives 0.5.
        return b + x * (0.5f * (c - a) + x * ((a - 2.5f * b + 2.0f * c - 0.5f * d) + x * (0.5f * (d - a) + 1.5f * (b - c))));
    }

    bool zoneCovers (const LoadedZone& entry, bool release, int note, int velocity) noexcept
    {
        // Both ends of the key and velocity ranges are inclusive. The buffer is tested first, so a
        // zone without audio is never chosen and rendering may use its buffer unchecked.
        const auto& z = entry.zone;
        return entry.buffer != nullptr && entry.buffer->getNumSamples() > 0 && z.release == release
            && z.lowKey <= note && note <= z.highKey
            && z.lowVel <= velocity && velocity <= z.highVel;
    }

    constexpr float panScale = 1.41f;   // centre pan: cos (pi / 4) x 1.41 = 0.997
}

//==============================================================================
ZoneVoice::ZoneVoice (SkerrowSampler& ownerToUse) noexcept
    : owner (ownerToUse)
{
}

void ZoneVoice::prepare (double newOutputRate)
{
    outputRate = newOutputRate;
    envelope.setSampleRate (newOutputRate);
    envelope.reset();
    // One channel is enough, because only the mid signal is filtered. The voice calls the filter
    // sample by sample, so 64 sets no limit on the block length.
    filter.prepare ({ newOutputRate, 64, 1 });
    filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    filter.reset();
}

bool ZoneVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<MapSound*> (sound) != nullptr;
}

void ZoneVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    // The voice keeps this pointer for the whole note, so a newer map adopted meanwhile does not
    // affect it. adoptPendingMap compares it to learn when the old map is no longer played.
    map = owner.getCurrentMap();
    zone = nullptr;
    releaseTrigger = owner.releasePhase;

    if (map != nullptr)
    {
        // Velocity arrives as 0 to 1, and zones are matched on 1 to 127. The lower limit keeps a
        // very soft note at 1 instead of 0.
        const int v = juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f));

        // The first matching zone wins, so where zones overlap their order in the map decides.
        for (const auto& entry : map->zones)
        {
            if (zoneCovers (entry, owner.releasePhase, midiNoteNumber, v))
            {
                zone = &entry;
                break;
            }
        }
    }

    if (zone == nullptr)
    {
        // The framework has already marked this voice as playing when it calls startNote. Without
        // this a note that no zone covers would occupy a voice that renders nothing and never
        // ends.
        clearCurrentNote();
        return;
    }

    note = midiNoteNumber;
    position = (double) zone->zone.start;
    // The wheel runs from 0 to 16383 with its centre at 8192, so bend goes from -1 to just under
    // 1. The range in semitones is applied while rendering.
    bend = (currentPitchWheelPosition - 8192) / 8192.0;
    // Velocity spans 0.2 to 1.0 and the zone gain is in decibels. Velocity 0.5 with a gain of -6
    // dB gives 0.6 x 0.501 = 0.301.
    level = (velocity * 0.8 + 0.2) * juce::Decibels::decibelsToGain ((double) zone->zone.gain);

    // The envelope times are taken over here, so later changes of the settings reach new notes
    // only. The reset makes the attack start from zero, not from a level left by an earlier note.
    envelope.setParameters (owner.settings.envelope);
    envelope.reset();
    envelope.noteOn();

    filter.reset();
    // Zero makes the first rendered sample set the filter, so a note does not begin with the
    // cutoff of the voice's previous one.
    refreshCounter = 0;
}

void ZoneVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff && zone != nullptr)
    {
        // A one-shot ignores its note-off and stays active until renderNextBlock reaches the
        // zone's end. Only a stop without tail-off gets past this.
        if (zone->zone.mode == zoneOneShot || ! envelope.isActive())
            return;

        envelope.noteOff();
        return;
    }

    // Without tail-off the framework expects the voice to be free on return, so the note ends at
    // once instead of going through the release stage.
    endNote();
}

// Clearing the current note makes the voice inactive, which frees it for new notes and lets
// adoptPendingMap disregard it. The map pointer stays set, so it may be trusted only while the
// voice is active.
void ZoneVoice::endNote() noexcept
{
    envelope.reset();
    zone = nullptr;
    clearCurrentNote();
}

void ZoneVoice::pitchWheelMoved (int newPitchWheelValue)
{
    // renderNextBlock works out the pitch once per call, so a wheel move is heard from the next
    // stretch the framework renders.
    bend = (newPitchWheelValue - 8192) / 8192.0;
}

void ZoneVoice::renderNextBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    if (zone == nullptr || ! isVoiceActive())
        return;

    const auto& z = zone->zone;
    const auto& source = *zone->buffer;
    const int n = source.getNumSamples();
    const float* left = source.getReadPointer (0);
    // A mono zone uses the same data for both sides, which makes the side signal zero.
    const float* right = source.getNumChannels() > 1 ? source.getReadPointer (1) : left;

    const auto& s = owner.settings;
    const auto& lfo = owner.getLfoBuffer();
    // The LFO buffer starts at the block's first sample, so it is indexed with the absolute output
    // position. Thus all voices share one phase, wherever in the block they started. Samples past
    // the buffer's end hold its last value.
    const int lfoLast = (int) lfo.size() - 1;
    const int target = s.lfoTarget;

    const double loopStart = z.loopStart;
    const double loopEnd = z.loopEnd;
    const double loopLength = loopEnd - loopStart;
    // The last test demands a loop longer than one frame, which also keeps loopLength from being
    // zero in the fmod below.
    const bool looping = ! releaseTrigger && (z.mode == zoneLoop || z.mode == zoneCrossfadeLoop) && z.loopStart + 1 < z.loopEnd;
    const double fade = (looping && z.mode == zoneCrossfadeLoop) ? (double) z.crossfade : 0.0;
    const double fadeStart = loopEnd - fade;
    const double endPosition = z.end;

    // All pitch offsets are summed in semitones; tune is in cents. Note 72 on root 60 without tune
    // or bend gives 12, a factor of 2. For a 44100 Hz file at a 48000 Hz output the step is 2 x
    // 0.91875 = 1.8375 frames per sample.
    const double semitones = (note - z.root) + z.tune / 100.0 + s.bendRange * bend;
    const double rateRatio = zone->fileSampleRate / outputRate;
    const double steadyIncrement = std::exp2 (semitones / 12.0) * rateRatio;

    // A NaN or infinite setting is replaced before use, because a bad coefficient would stay in
    // the filter's state and spoil the samples after it.
    const float cutoff = std::isfinite (s.cutoff) ? s.cutoff : 18000.0f;
    const float resonance = std::isfinite (s.resonance) ? juce::jlimit (0.5f, 10.0f, s.resonance) : 0.7f;
    // Keeps the cutoff below half the output rate, which the filter requires. At 48000 Hz the
    // limit is 21600 Hz.
    const float maxCutoff = (float) (0.45 * outputRate);

    const float levelGain = (float) level * owner.gain;

    auto panGains = [&z] (float offset, float& gl, float& gr)
    {
        // Position -1 gives angle 0, so the left gain is 1.41 and the right one 0; position 1
        // mirrors that. The clamp stops the LFO from pushing the angle past either side.
        const float p = juce::jlimit (-1.0f, 1.0f, z.pan + offset);
        const float angle = (p + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
        gl = std::cos (angle) * panScale;
        gr = std::sin (angle) * panScale;
    };

    // Computed once per call, so the trigonometry runs for every sample only when the LFO moves
    // the pan.
    float steadyLeft = 0.0f, steadyRight = 0.0f;
    panGains (0.0f, steadyLeft, steadyRight);

    float* out0 = out.getWritePointer (0);
    float* out1 = out.getNumChannels() > 1 ? out.getWritePointer (1) : nullptr;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const float m = lfoLast >= 0 ? lfo[(size_t) juce::jlimit (0, lfoLast, i)] : 0.0f;

        // A full LFO swing of 1 shifts the pitch by two semitones. Other targets use the fixed
        // step and avoid an exp2 per sample.
        increment = target == 1 ? std::exp2 ((semitones + m * 2.0) / 12.0) * rateRatio : steadyIncrement;

        if ((refreshCounter & 15) == 0)
        {
            // The LFO moves the cutoff by up to three octaves at full swing: 1000 Hz becomes 8000
            // Hz at m = 1 and 125 Hz at m = -1. The result is then held between 30 Hz and
            // maxCutoff.
            float f = target == 0 ? cutoff * std::exp2 (3.0f * m) : cutoff;
            f = f < 30.0f ? 30.0f : juce::jmin (f, maxCutoff);
            filter.setCutoffFrequency (f);
            filter.setResonance (resonance);
        }

        // Counted modulo 16: only the refresh rhythm matters, and it never overflows.
        refreshCounter = (refreshCounter + 1) & 15;

        // The whole part picks the frame and the rest is the fraction between frames: 10.25 reads
        // around frame 10 at x = 0.25.
        const int index = (int) position;
        const float x = (float) (position - index);
        float l = cubicRead (left, n, index, x);
        float r = cubicRead (right, n, index, x);

        // Near the loop's end, the audio leading up to loopStart is faded in. With a loop from
        // 1000 to 5000 and a fade of 100, position 4950 mixes half of itself with half of frame
        // 950. At 5000 only frame 1000 would be heard, so the jump back is smooth. The test for
        // fade >= 1 also avoids a division by zero.
        if (fade >= 1.0 && position >= fadeStart)
        {
            const float w = (float) ((position - fadeStart) / fade);
            const double before = position - loopLength;
            // floor is needed because this position can be negative when the fade is longer than
            // the audio before the loop. For -0.25 it gives frame -1 and fraction 0.75, where a
            // plain cast would give 0 and a negative fraction.
            const int j = (int) std::floor (before);
            const float y = (float) (before - j);
            l = cubicRead (left, n, j, y) * w + l * (1.0f - w);
            r = cubicRead (right, n, j, y) * w + r * (1.0f - w);
        }

        // The envelope advances by one step per call, so it must be read exactly once per output
        // sample.
        const float e = envelope.getNextSample();
        // Splitting into mid and side lets one filter serve both channels. The side signal passes
        // unfiltered; mid + side restores the left channel and mid - side the right.
        const float mid = filter.processSample (0, (l + r) * 0.5f);
        const float side = (l - r) * 0.5f;

        float amp = levelGain * e;

        // The LFO swings the volume around 1: m = -1 is silence, m = 0 changes nothing, and the
        // factor stops at 2.
        if (target == 2)
            amp *= juce::jmin (2.0f, juce::jmax (0.0f, m + 1.0f));

        float gl = steadyLeft, gr = steadyRight;

        if (target == 3)
            panGains (m, gl, gr);

        // Adds to the buffer instead of overwriting it, since the voices are mixed into the same
        // output.
        out0[i] += (mid + side) * amp * gl;

        if (out1 != nullptr)
            out1[i] += (mid - side) * amp * gr;

        position += increment;

        // Modulo the loop, so a loop shorter than one step at a high pitch still wraps.
        if (looping && position >= loopEnd)
            position = loopStart + std::fmod (position - loopStart, loopLength);

        // Tested after the loop wrap, so a loop that ends at or before the zone's end can go on
        // until the envelope has finished its release.
        if (position >= endPosition || ! envelope.isActive())
        {
            endNote();
            return;
        }
    }
}

//==============================================================================
SkerrowSampler::SkerrowSampler()
{
    // The base class takes ownership of the voices. Each one must be a ZoneVoice, because other
    // methods cast them without a check.
    for (int i = 0; i < numVoices; ++i)
        addVoice (new ZoneVoice (*this));

    // noteOff relies on this sound being number 0.
    addSound (new MapSound());
    setNoteStealingEnabled (true);

    // Starting with an empty map keeps currentMap non-null, and notes simply find no zone.
    // installedMap is a separate object, so getInstalledMap has something to return before the
    // first install.
    ownedMaps.push_back (std::make_unique<SampleMap>());
    currentMap = ownedMaps.back().get();
    installedMap = std::make_shared<SampleMap>();
}

SkerrowSampler::~SkerrowSampler()
{
    // Voices point into the maps; stop them before the maps go.
    allNotesOff (0, false);
}

void SkerrowSampler::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    setCurrentPlaybackSampleRate (newSampleRate);
    // At least 64 values, so the buffer is never empty after this call. For a block longer than
    // announced, fillLfo stops at the buffer's end.
    lfoBuffer.assign ((size_t) juce::jmax (64, maximumBlockSize), 0.0f);

    for (auto* v : voices)
        static_cast<ZoneVoice*> (v)->prepare (newSampleRate);

    reset();
}

void SkerrowSampler::reset() noexcept
{
    allNotesOff (0, false);
    lfoPhase = 0.0;
    lfoHeld = 0.0f;
    // Reseeding makes the random LFO repeat the same sequence after every reset; its first cycle
    // holds 0.
    random.setSeed (lfoSeed);
}

void SkerrowSampler::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numSamples)
{
    // Adopting before any MIDI is handled means all notes started within one block use the same
    // map.
    adoptPendingMap();
    fillLfo (numSamples);
    renderNextBlock (buffer, midi, 0, numSamples);
}

void SkerrowSampler::fillLfo (int numSamples) noexcept
{
    // The phase counts cycles: 4 Hz at 48000 Hz steps by 1/12000, one cycle in 12000 samples. An
    // unusable rate gives step 0, which freezes the LFO.
    const double step = sampleRate > 0.0 && std::isfinite (settings.lfoRate) ? settings.lfoRate / sampleRate : 0.0;
    const float depth = std::isfinite (settings.lfoDepth) ? settings.lfoDepth : 0.0f;
    const int count = juce::jmin (numSamples, (int) lfoBuffer.size());

    for (int i = 0; i < count; ++i)
    {
        float raw;

        // Each shape spans -1 to 1 before the depth is applied. The triangle starts at -1 and
        // peaks at phase 0.5, while the default sine starts at 0.
        switch (settings.lfoShape)
        {
            case 1:  raw = (float) (1.0 - std::abs (lfoPhase - 0.5) * 4.0); break;
            case 2:  raw = lfoPhase < 0.5 ? 1.0f : -1.0f; break;
            case 3:  raw = lfoHeld; break;
            default: raw = (float) std::sin (lfoPhase * juce::MathConstants<double>::twoPi); break;
        }

        lfoBuffer[(size_t) i] = raw * depth;
        lfoPhase += step;

        if (lfoPhase >= 1.0)
        {
            // Taking off the whole part also handles a step of more than one cycle: 2.3 becomes
            // 0.3. The new random value is drawn here, so it holds for a full cycle.
            lfoPhase -= std::floor (lfoPhase);
            lfoHeld = random.nextFloat() * 2.0f - 1.0f;
        }
    }
}

//==============================================================================
void SkerrowSampler::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // The key is recorded even if no zone covers the note, so its note-off can still trigger a
    // release zone. The check keeps odd channel or note numbers out of the table.
    if (juce::isPositiveAndBelow (midiChannel, (int) keysDown.size()) && juce::isPositiveAndBelow (midiNoteNumber, 128))
        keysDown[(size_t) midiChannel].set ((size_t) midiNoteNumber);

    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

void SkerrowSampler::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    {
        // The framework's note-off, except that a release-trigger voice gets none: it
        // was started by a note-off, and a repeated one must not cut it short.
        const juce::ScopedLock sl (lock);

        for (auto* voice : voices)
        {
            if (voice->getCurrentlyPlayingNote() != midiNoteNumber || ! voice->isPlayingChannel (midiChannel)
                || static_cast<const ZoneVoice*> (voice)->isReleaseTrigger())
                continue;

            // A note held by a pedal is only marked as released here; the framework stops it when
            // the pedal comes up.
            voice->setKeyDown (false);

            if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                stopVoice (voice, velocity, allowTailOff);
        }
    }

    if (! juce::isPositiveAndBelow (midiChannel, (int) keysDown.size()) || ! juce::isPositiveAndBelow (midiNoteNumber, 128))
        return;

    // A note-off without its note-on (a stray message, or after all-notes-off) fires nothing.
    auto& keys = keysDown[(size_t) midiChannel];

    if (! keys.test ((size_t) midiNoteNumber))
        return;

    // Each key press can fire one release sample, at the key's note-off, even if a pedal still
    // holds the note itself.
    keys.reset ((size_t) midiNoteNumber);

    if (currentMap == nullptr)
        return;

    const int v = juce::jmax (1, (int) (velocity * 127.0f));
    bool covered = false;

    // Looking for a release zone first avoids taking a voice, perhaps from a sounding note, when
    // the map has nothing to play.
    for (const auto& entry : currentMap->zones)
    {
        if (zoneCovers (entry, true, midiNoteNumber, v))
        {
            covered = true;
            break;
        }
    }

    if (! covered)
        return;

    auto* sound = getSound (0).get();
    // startVoice calls startNote directly, and startNote reads this flag to search the release
    // zones. It must be cleared right after, or the next note-on would search them too.
    releasePhase = true;

    // The floor of 0.3 keeps a release sample audible after a note-off with velocity 0: its level
    // is 0.3 x 0.8 + 0.2 = 0.44 before the zone gain.
    if (auto* voice = findFreeVoice (sound, midiChannel, midiNoteNumber, true))
        startVoice (voice, sound, midiChannel, midiNoteNumber, juce::jmax (velocity, 0.3f));

    releasePhase = false;
}

void SkerrowSampler::allNotesOff (int midiChannel, bool allowTailOff)
{
    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);

    // A channel of 0 or less means all channels. Forgetting the held keys stops their later
    // note-offs from firing release samples.
    if (midiChannel <= 0)
    {
        for (auto& keys : keysDown)
            keys.reset();
    }
    else if (midiChannel < (int) keysDown.size())
    {
        keysDown[(size_t) midiChannel].reset();
    }
}

void SkerrowSampler::handleMidiEvent (const juce::MidiMessage& m)
{
    // All-sound-off cuts every voice at once, one-shots included; the framework
    // only lets them tail off.
    if (m.isAllSoundOff())
    {
        allNotesOff (m.getChannel(), false);
        return;
    }

    juce::Synthesiser::handleMidiEvent (m);
}

// Called when no voice is free. It gathers the candidates in a fixed member array, sorts them by
// age and tries ever less welcome choices until one fits.
juce::SynthesiserVoice* SkerrowSampler::findVoiceToSteal (juce::SynthesiserSound* sound, int, int midiNoteNumber) const
{
    // Oldest first; the lowest and the highest held notes are protected unless released.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;
    size_t count = 0;

    for (auto* voice : voices)
    {
        if (count == stealCandidates.size() || ! voice->canPlaySound (sound))
            continue;

        stealCandidates[count++] = voice;

        // A note held only by a pedal still counts as held here, so it can be the protected lowest
        // or highest one.
        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (count == 0)
        return nullptr;

    const auto first = stealCandidates.begin();
    const auto last = first + (std::ptrdiff_t) count;
    // Sorts in place; the passes below then meet the oldest voice first.
    std::sort (first, last, [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b)
    {
        return a->wasStartedBefore (*b);
    });

    // With a single held note, both pointers name the same voice; keeping only low makes the final
    // fallback return it.
    if (top == low)
        top = nullptr;

    // A repeated note replaces its own oldest voice, even if that voice is protected.
    for (auto it = first; it != last; ++it)
        if ((*it)->getCurrentlyPlayingNote() == midiNoteNumber)
            return *it;

    // Next come notes already fading out, then notes held only by a pedal, and last the notes
    // whose key is still down.
    for (auto it = first; it != last; ++it)
        if (*it != low && *it != top && (*it)->isPlayingButReleased())
            return *it;

    for (auto it = first; it != last; ++it)
        if (*it != low && *it != top && ! (*it)->isKeyDown())
            return *it;

    for (auto it = first; it != last; ++it)
        if (*it != low && *it != top)
            return *it;

    // Only the protected voices are left. The highest goes first, so the bass note survives
    // longest.
    return top != nullptr ? top : low;
}

//==============================================================================
void SkerrowSampler::installSampleMap (std::unique_ptr<SampleMap> map)
{
    if (map == nullptr)
        return;

    // Readers get an object of their own, so they never touch the SampleMap whose lifetime the
    // audio thread's hand-back controls.
    std::atomic_store (&installedMap, std::make_shared<SampleMap> (*map));

    // The raw pointer is taken before the move empties map. Ownership is stored before the
    // exchange, so the audio thread can only see a map that is already owned.
    auto* p = map.get();
    ownedMaps.push_back (std::move (map));

    // The exchange decides who has the old map: a non-null result means that it was still waiting,
    // and no voice can point to it.
    if (auto* old = pendingMap.exchange (p))
    {
        // The audio thread never took it.
        ownedMaps.erase (std::remove_if (ownedMaps.begin(), ownedMaps.end(),
                                         [old] (const auto& owned) { return owned.get() == old; }),
                         ownedMaps.end());
    }
}

void SkerrowSampler::adoptPendingMap() noexcept
{
    // Only one map can retire at a time. If a note still plays map A after B was adopted, a newly
    // installed C waits until A has been handed back; if D arrives first, it replaces C.
    if (retiringMap != nullptr)
    {
        bool playing = false;

        for (auto* v : voices)
        {
            if (v->isVoiceActive() && static_cast<const ZoneVoice*> (v)->getMap() == retiringMap)
            {
                playing = true;
                break;
            }
        }

        // The slot must be empty, or the earlier map's pointer would be overwritten and that map
        // would stay in memory until the sampler is destroyed.
        if (! playing && handedBackMap.load() == nullptr)
        {
            handedBackMap.exchange (retiringMap);
            retiringMap = nullptr;
        }
    }

    // Not an else branch: one call can hand back the old map and adopt the next one. Sounding
    // voices go on with the map they started on, which is why it becomes the retiring one.
    if (retiringMap == nullptr)
    {
        if (auto* p = pendingMap.exchange (nullptr))
        {
            retiringMap = currentMap;
            currentMap = p;
        }
    }
}

void SkerrowSampler::freeRetiredMaps()
{
    // Emptying the slot also lets the audio thread hand back its next map. The erase then destroys
    // the map on the calling thread.
    if (auto* p = handedBackMap.exchange (nullptr))
    {
        ownedMaps.erase (std::remove_if (ownedMaps.begin(), ownedMaps.end(),
                                         [p] (const auto& owned) { return owned.get() == p; }),
                         ownedMaps.end());
    }
}

std::shared_ptr<const SampleMap> SkerrowSampler::getInstalledMap() const
{
    // Pairs with the atomic_store in installSampleMap. The returned pointer keeps its map alive
    // even if a newer one is installed meanwhile.
    return std::atomic_load (&installedMap);
}

} // namespace skerrow
