/*
 * Supplies what the fuzz targets share: one long-lived instrument, checks that abort, and a way to
 * run queued messages without a running event loop. The fuzzer calls LLVMFuzzerInitialize once
 * before any input, which starts JUCE and can write the target's seeds to a folder. State carries
 * over from input to input, because the instrument is never rebuilt.
 */
#include "FuzzSupport.h"

#include "core/Processor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace skerrow::fuzz
{

void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "\nFUZZ CHECK FAILED: %s\n", what);
        // The fuzzer takes an abort as a crash and keeps the input that caused it.
        std::abort();
    }
}

void runPendingMessages()
{
    // Stops when the queue is empty, or after 10000 messages in case handlers keep posting new
    // ones.
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

Processor& instrument()
{
    static Processor* p = []
    {
        auto* made = new Processor();
        made->prepareToPlay (48000.0, 256);
        return made;
    }();

    return *p;
}

void settle (Processor& p)
{
    // Waits for about two seconds at least before giving up, and giving up is not reported as a
    // failure.
    for (int i = 0; i < 2000 && p.pendingMapJobs.load() > 0; ++i)
    {
        runPendingMessages();
        juce::Thread::sleep (1);
    }

    runPendingMessages();
}

juce::MemoryBlock withMode (juce::uint8 mode, const void* data, size_t size)
{
    juce::MemoryBlock b (&mode, 1);
    b.append (data, size);
    return b;
}

void requireNormalisedParameters (Processor& p)
{
    for (auto* param : p.getParameters())
        require (std::isfinite (param->getValue()) && param->getValue() >= 0.0f && param->getValue() <= 1.0f,
                 "every parameter holds a normalised value");
}

void playNoteAndRequireFinite (Processor& p, juce::AudioBuffer<float>& block, const char* what)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // No note-off follows, so the note can still sound when the next input arrives. The block
    // should not exceed the 256 samples given to prepareToPlay.
    p.processBlock (block, midi);

    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            require (std::isfinite (block.getSample (c, i)), what);
}

} // namespace skerrow::fuzz

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept for the whole run: the targets' instruments need the message manager.
    // Held by a static so the leak check at exit sees it as still reachable.
    static auto* juceKeptAlive = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceKeptAlive);

    // Seeds come after JUCE has started, because some targets construct a Processor to make them.
    // Without the variable nothing is written.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("SKERROW_FUZZ_SEEDS", {});

    if (folder.isNotEmpty())
    {
        const juce::File dir (folder);
        dir.createDirectory();
        int n = 0;

        for (const auto& seed : skerrow::fuzz::seeds())
            dir.getChildFile ("seed-" + juce::String (n++)).replaceWithData (seed.getData(), seed.getSize());
    }

    return 0;
}
