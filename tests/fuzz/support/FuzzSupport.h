#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skerrow
{
class Processor;
}

namespace skerrow::fuzz
{

/** The inputs a target's corpus starts from; every target defines it. They are
    made by the instrument's own code at run time and written to the folder
    named by SKERROW_FUZZ_SEEDS before fuzzing starts.
*/
std::vector<juce::MemoryBlock> seeds();

/** Stops the run with a message when something that must hold does not;
    libFuzzer then keeps the input that did it.
*/
void require (bool condition, const char* what);

/** Runs every message waiting on the message thread (this thread). */
void runPendingMessages();

/** One instrument prepared at 48 kHz / 256 samples for the whole run, as a host
    keeps one: each input loads on top of the last.
*/
Processor& instrument();

/** Waits for the instrument's sample-map jobs, then runs what they posted. */
void settle (Processor&);

/** A mode byte that chooses how a target reads the rest, followed by the data. */
juce::MemoryBlock withMode (juce::uint8 mode, const void* data, size_t size);

/** Every parameter of the instrument holds a finite value within 0..1. */
void requireNormalisedParameters (Processor&);

/** Plays middle C through the instrument on the given stereo block of 256
    samples and requires every output sample to be finite.
*/
void playNoteAndRequireFinite (Processor&, juce::AudioBuffer<float>& block, const char* what);

} // namespace skerrow::fuzz
