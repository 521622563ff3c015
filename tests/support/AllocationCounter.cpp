#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace skerrow::test
{
std::atomic<bool> AllocationCounter::armed { false };
std::atomic<long> AllocationCounter::count { 0 };
}

#if ! defined (__SANITIZE_ADDRESS__)
// AddressSanitizer owns operator new in the sanitised build; the counting
// tests only make their claim in the optimised build.
static void* countedAlloc (std::size_t size)
{
    if (skerrow::test::AllocationCounter::armed.load (std::memory_order_relaxed))
        skerrow::test::AllocationCounter::count.fetch_add (1);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size)                                  { return countedAlloc (size); }
void* operator new[] (std::size_t size)                                { return countedAlloc (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept  { try { return countedAlloc (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept{ try { return countedAlloc (size); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept                                { std::free (p); }
void operator delete[] (void* p) noexcept                              { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                 { std::free (p); }
#endif

namespace skerrow::test
{
/** True when this binary counts allocations (not under AddressSanitizer). */
bool allocationCountingAvailable()
{
   #if defined (__SANITIZE_ADDRESS__)
    return false;
   #else
    return true;
   #endif
}
}
