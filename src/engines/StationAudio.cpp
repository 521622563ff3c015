/*
 * Works on a stereo mix in place, block by block: a plate effect that fades in and out, then a
 * preview sound, then the tape decks, which add their playback or record what is in the mix.
 * StationAudio::process sets that order, so a deck records the plate and the preview too. Control
 * comes in as values that the block code loads: the plate's parameters, the preview's state and a
 * one-slot command per deck. prepare has to come first, because it sizes the buffers from the
 * sample rate and puts the preview and the decks back to idle.
 */
#include "StationAudio.h"

#include <cmath>

namespace skerrow
{

namespace
{
    // Doubles from 1, so 5 gives 8 and anything up to 1 gives 1. The ring needs such a size
    // because its positions wrap with a bit mask.
    int32_t powerOfTwoAtLeast (int32_t n) noexcept
    {
        int32_t size = 1;

        while (size < n)
            size <<= 1;

        return size;
    }

    // A broken value from the page must not reach the filters: it reads as the control's default.
    float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }
}

//==============================================================================
void TouchPlateFx::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48000 Hz, 0.4 s is 19200 frames, rounded up to 32768, which also holds the longest echo
    // of 24000 frames.
    size = powerOfTwoAtLeast ((int32_t) (0.4 * newSampleRate));
    // One block holds both channels: left in the first size frames, right in the next.
    ring.assign ((size_t) size * 2, 0.0f);
    writePos = 0;
    fade = 0.0f;
    pulsePhase = 0.0f;
    lowL = lowR = 0.0f;
}

void TouchPlateFx::process (float* left, float* right, int numSamples, const TouchPlateParams& params) noexcept
{
    if (size < 2 || numSamples <= 0)
        return;

    const float active = finiteOr (params.active.load(), 0.0f);
    const float staticAmount = juce::jlimit (0.0f, 1.0f, finiteOr (params.staticAmount.load(), 0.0f));
    const float cutoff = juce::jlimit (200.0f, 18000.0f, finiteOr (params.cutoff.load(), 8000.0f));
    const float rate = juce::jlimit (1.0f, 12.0f, finiteOr (params.rate.load(), 3.0f));
    const float feedback = juce::jlimit (0.0f, maxFeedback, finiteOr (params.feedback.load(), 0.3f));

    // A released plate keeps running until its fade has reached the bottom, so the effect does not
    // cut off with a click; after that the mix passes untouched.
    if (active < 0.5f && fade < 0.0001f)
    {
        fade = 0.0f;
        return;
    }

    const auto sr = (float) sampleRate;
    const float twoPi = juce::MathConstants<float>::twoPi;
    // Coefficient of a one-pole low-pass: 8000 Hz at a 48000 Hz rate gives about 0.65, the share
    // of the distance to the input covered per sample.
    const float a = 1.0f - std::exp (-twoPi * cutoff / sr);
    const float pulseStep = twoPi * rate / sr;
    // A full fade takes 15 ms, which is 720 samples at 48000 Hz.
    const float fadeStep = (active > 0.5f ? 1.0f : -1.0f) / (0.015f * sr);

    // The echo lasts half a pulse period: rate 3 at 48000 Hz gives 8000 frames. It must stay below
    // size, as a delay of exactly size would wrap onto the write position.
    int32_t echo = juce::jmin ((int32_t) (0.5f * sr / rate), size - 1);
    if (echo <= 0)
        echo = 1;

    const int32_t mask = size - 1;
    float* ringL = ring.data();
    float* ringR = ringL + size;

    for (int i = 0; i < numSamples; ++i)
    {
        fade = juce::jlimit (0.0f, 1.0f, fade + fadeStep);

        pulsePhase += pulseStep;
        if (pulsePhase > twoPi)
            pulsePhase -= twoPi;

        // The tanh flattens the sine into a near-square wave with soft edges, so the gate opens
        // and closes without steps.
        const float p = std::tanh (4.0f * std::sin (pulsePhase));

        // Xorshift generator: a state of zero would stay zero, so rng must start non-zero.
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        // The low 24 bits divided by 2^23, minus 1, give a value from -1 up to just below 1.
        const float u = (float) (rng & 0xFFFFFFu) * (1.0f / 8388608.0f) - 1.0f;

        const float noise = u * staticAmount * 0.05f * fade;
        // At full fade the gate swings between about 0.2 and 1; at fade 0 it is exactly 1.
        const float gate = 1.0f - (1.0f - (0.5f * p + 0.5f)) * 0.8f * fade;
        // The mask also wraps negative positions: writePos 100 with echo 8000 and size 32768 reads
        // frame 24868.
        const int32_t readPos = (writePos - echo) & mask;

        {
            const float x = left[i];
            const float d = ringL[readPos];
            ringL[writePos] = x + feedback * d * fade;
            const float m = x + 0.4f * d * fade;
            lowL += (m - lowL) * a;
            // fade blends from the plain signal to the filtered one, so at fade 0 the output
            // equals the input.
            left[i] = (m + (lowL - m) * fade + noise) * gate;
        }

        {
            const float x = right[i];
            const float d = ringR[readPos];
            ringR[writePos] = x + feedback * d * fade;
            const float m = x + 0.4f * d * fade;
            lowR += (m - lowR) * a;
            right[i] = (m + (lowR - m) * fade + noise) * gate;
        }

        writePos = (writePos + 1) & mask;
    }
}

//==============================================================================
void PreviewPlayer::prepare (double sampleRate)
{
    // Ten seconds, held to 1..maxSamples; a non-finite rate counts as 0 and gives one frame.
    const int wanted = juce::jlimit (1, maxSamples, (int) (10.0 * (std::isfinite (sampleRate) ? sampleRate : 0.0)));
    auto* current = buffer.load();

    // Capacity is published after the buffer, so a reader that sees a capacity
    // sees a finished buffer at least that long.
    if (current == nullptr || current->getNumSamples() < wanted)
    {
        auto grown = std::make_unique<juce::AudioBuffer<float>> (2, wanted);
        grown->clear();
        buffer = grown.get();
        // The earlier buffer stays in the list, so a reader that loaded its pointer before the
        // switch still has valid memory.
        buffers.push_back (std::move (grown));
    }

    capacity = wanted;
    state = idle;
}

bool PreviewPlayer::load (const juce::AudioBuffer<float>& sound)
{
    const int size = capacity.load();
    auto* target = buffer.load();

    // Only an idle player may be filled, since process reads the buffer while the state is
    // playing.
    if (size <= 0 || target == nullptr || state.load() != idle || sound.getNumChannels() == 0)
        return false;

    const int n = juce::jmin (sound.getNumSamples(), size, target->getNumSamples());

    // A mono sound goes to both sides, because the source channel is held to the last one it has.
    for (int c = 0; c < 2; ++c)
        target->copyFrom (c, 0, sound, juce::jmin (c, sound.getNumChannels() - 1), 0, n);

    length = n;
    position = 0;
    // Set last: it hands the finished copy, length and position to process.
    state = playing;
    return true;
}

bool PreviewPlayer::requestStop() noexcept
{
    // The exchange succeeds only from playing, so a sound that has just ended is not moved from
    // idle to stopRequested. process completes the stop at its next block, and load refuses until
    // then.
    auto expected = (int32_t) playing;
    return state.compare_exchange_strong (expected, (int32_t) stopRequested);
}

void PreviewPlayer::process (float* left, float* right, int numSamples) noexcept
{
    const auto s = state.load();

    if (s == stopRequested)
    {
        state = idle;
        return;
    }

    if (s != playing)
        return;

    auto* source = buffer.load();

    if (source == nullptr)
    {
        state = idle;
        return;
    }

    // The page wrote length and position; they are held to the buffer here.
    const int32_t end = juce::jlimit (0, juce::jmin (capacity.load(), source->getNumSamples()), length);
    position = juce::jlimit (0, end, position);
    const int k = juce::jmin (end - position, numSamples);

    if (k > 0)
    {
        juce::FloatVectorOperations::add (left, source->getReadPointer (0, position), k);
        juce::FloatVectorOperations::add (right, source->getReadPointer (1, position), k);
        position += k;
    }

    // A sound of zero length also ends here, on its first block.
    if (position >= end)
        state = idle;
}

//==============================================================================
void TapeDeck::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const int capacity = (int) (20.0 * newSampleRate);

    // A recording survives a prepare at an unchanged capacity; a new one erases it, since its
    // frames belong to the old rate.
    if (capacity != recording.getNumSamples())
    {
        recording.setSize (2, capacity);
        recording.clear();
        length = 0;
    }

    head = 0;
    state = stateIdle;
    command = none;
    shownPosition = 0;
    tape.prepare (newSampleRate);
}

void TapeDeck::process (float* const* channels, int numSamples) noexcept
{
    // The exchange empties the slot, so a command acts once.
    switch (command.exchange (none))
    {
        case rec:   state = stateRecording; length = 0; head = 0; break;
        case play:  state = statePlaying; head = 0; tape.reset(); break;
        case stop:  state = stateIdle; break;
        default:    break;
    }

    const auto s = state.load();
    int32_t limit = 0;

    if (s == statePlaying)
    {
        // With nothing recorded this is 0 or less, the loop is skipped and the deck goes idle
        // below.
        const int k = juce::jmin (length.load() - head, numSamples);

        for (int offset = 0; offset < k; offset += chunkSize)
        {
            const int n = juce::jmin (chunkSize, k - offset);

            // Colouring happens in scratch, in pieces of at most chunkSize, so that it touches the
            // deck's own sound and not the rest of the mix.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::copy (scratch[c], recording.getReadPointer (c, head + offset), n);

            if (index == 1 || index == 2)
            {
                float* tapeChannels[2] { scratch[0], scratch[1] };
                const auto& p = presets[index];
                tape.process (tapeChannels, 2, n, p.noise, p.saturation, p.wow, p.cutoff);
            }

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::add (channels[c] + offset, scratch[c], n);
        }

        if (k > 0)
            head += k;

        limit = length.load();
    }
    else if (s == stateRecording)
    {
        const int k = juce::jmin (getCapacity() - head, numSamples);

        if (k > 0)
        {
            for (int c = 0; c < 2; ++c)
                recording.copyFrom (c, head, channels[c], k);

            head += k;
        }

        // Updated per block, so a stop at any point leaves a length that matches what was written.
        length = head;
        limit = getCapacity();
    }
    else
    {
        shownPosition = head;
        return;
    }

    // Playback ends at the recorded length, recording at the full capacity.
    if (head >= limit)
        state = stateIdle;

    shownPosition = head;
}

juce::AudioBuffer<float> TapeDeck::bounceRecording() const
{
    // A command still waiting (a REC in this block) would let the audio thread
    // write the recording while it is copied here.
    const bool settled = state.load() == stateIdle && command.load() == none;
    const int n = settled ? juce::jlimit (0, getCapacity(), length.load()) : 0;

    juce::AudioBuffer<float> out (2, n);

    if (n == 0)
        return out;

    for (int c = 0; c < 2; ++c)
        out.copyFrom (c, 0, recording, c, 0, n);

    if (index == 1 || index == 2)
    {
        // A separate TapeColour keeps the bounce from disturbing the state of the one used for
        // playback.
        TapeColour fresh;
        fresh.prepare (sampleRate);
        const auto& p = presets[index];
        fresh.process (out.getArrayOfWritePointers(), 2, n, p.noise, p.saturation, p.wow, p.cutoff);
    }

    return out;
}

//==============================================================================
StationAudio::StationAudio() noexcept
{
    // The index selects the deck's tape preset; index 0 plays and bounces uncoloured.
    for (int i = 0; i < numDecks; ++i)
        decks[(size_t) i].index = i;
}

const char* StationAudio::deckName (int deckIndex) noexcept
{
    static const char* const names[numDecks] { "Silver", "Angled", "Flat" };
    return juce::isPositiveAndBelow (deckIndex, numDecks) ? names[deckIndex] : "";
}

void StationAudio::prepare (double sampleRate)
{
    plateFx.prepare (sampleRate);
    preview.prepare (sampleRate);

    for (auto& deck : decks)
        deck.prepare (sampleRate);
}

void StationAudio::process (juce::AudioBuffer<float>& mix, int numSamples) noexcept
{
    if (mix.getNumChannels() < 2 || numSamples <= 0)
        return;

    numSamples = juce::jmin (numSamples, mix.getNumSamples());
    float* channels[2] { mix.getWritePointer (0), mix.getWritePointer (1) };

    plateFx.process (channels[0], channels[1], numSamples, plate);
    preview.process (channels[0], channels[1], numSamples);

    // The states are noted before any deck runs: a deck that finishes in the first pass turns idle
    // and would otherwise be processed again in the second.
    bool wasPlaying[numDecks];

    for (int i = 0; i < numDecks; ++i)
        wasPlaying[i] = decks[(size_t) i].state.load() == TapeDeck::statePlaying;

    // Playing decks go first, so a recording deck captures them whatever its index: deck 0 can
    // record deck 2 within the same block.
    for (int i = 0; i < numDecks; ++i)
        if (wasPlaying[i])
            decks[(size_t) i].process (channels, numSamples);

    for (int i = 0; i < numDecks; ++i)
        if (! wasPlaying[i])
            decks[(size_t) i].process (channels, numSamples);
}

} // namespace skerrow
