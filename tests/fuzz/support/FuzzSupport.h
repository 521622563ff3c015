#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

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

} // namespace skerrow::fuzz
