#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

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
        std::abort();
    }
}

void runPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

} // namespace skerrow::fuzz

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept for the whole run: the targets' instruments need the message manager.
    new juce::ScopedJuceInitialiser_GUI();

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
