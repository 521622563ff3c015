#pragma once

#include <atomic>
#include <cstddef>

namespace skerrow::test
{

/** Counts heap allocations made on any thread while armed.

    The global operator new of the test binary reports to this, so a test can
    prove that a block of audio processing does not allocate.
*/
struct AllocationCounter
{
    static std::atomic<bool> armed;
    static std::atomic<long> count;

    /** Arms the counter for the lifetime of this object. */
    struct Scope
    {
        Scope() noexcept          { count = 0; armed = true; }
        ~Scope() noexcept         { armed = false; }
        long allocations() const  { return count.load(); }
    };
};

/** True when this binary counts allocations (not under AddressSanitizer). */
bool allocationCountingAvailable();

} // namespace skerrow::test
