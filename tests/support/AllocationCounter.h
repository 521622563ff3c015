#pragma once

#include <atomic>
#include <cstddef>

namespace skerrow::test
{

/** Counts the heap allocations that the arming thread makes while armed.

    The test binary's malloc, realloc, calloc and operator new report to this,
    so a test can prove that a block of audio processing does not allocate.
*/
struct AllocationCounter
{
    static std::atomic<bool> armed;
    static std::atomic<long> count;

    /** Arms or disarms counting on the calling thread. */
    static void armThisThread (bool shouldCount) noexcept;

    /** Arms the counter on the calling thread for the lifetime of this object. */
    struct Scope
    {
        Scope() noexcept          { count = 0; armThisThread (true); armed = true; }
        ~Scope() noexcept         { armed = false; armThisThread (false); }
        long allocations() const  { return count.load(); }
    };
};

/** True when this binary counts allocations (not under a sanitiser). */
bool allocationCountingAvailable();

} // namespace skerrow::test
