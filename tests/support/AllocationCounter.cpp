#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The sanitisers own operator new and malloc, and the Windows C runtime's malloc
// cannot be replaced in a program; the counting tests only make their claim in the
// plain optimised build on glibc.
// gcc says so with __SANITIZE_*__, clang only through __has_feature.
#if defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define SKERROW_UNDER_SANITISER 1
 #endif
#endif

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__) || defined (SKERROW_UNDER_SANITISER) || ! defined (__GLIBC__)
 #define SKERROW_COUNT_ALLOCATIONS 0
#else
 #define SKERROW_COUNT_ALLOCATIONS 1
#endif

namespace skerrow::test
{
std::atomic<bool> AllocationCounter::armed { false };
std::atomic<long> AllocationCounter::count { 0 };

static thread_local bool armedOnThisThread = false;

void AllocationCounter::armThisThread (bool shouldCount) noexcept
{
    armedOnThisThread = shouldCount;
}
}

#if SKERROW_COUNT_ALLOCATIONS
// JUCE's containers and buffers allocate through malloc and realloc, not
// operator new, so those are counted too (glibc's own entry points do the work).
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);

static void noteAllocation() noexcept
{
    // Only the arming thread counts: JUCE's timer and pool threads allocate on
    // their own schedule and have nothing to do with the code under test.
    if (skerrow::test::armedOnThisThread
         && skerrow::test::AllocationCounter::armed.load (std::memory_order_relaxed))
        skerrow::test::AllocationCounter::count.fetch_add (1);
}

extern "C" void* malloc (std::size_t size)                   { noteAllocation(); return __libc_malloc (size); }
extern "C" void* realloc (void* p, std::size_t size)         { noteAllocation(); return __libc_realloc (p, size); }
extern "C" void* calloc (std::size_t n, std::size_t size)    { noteAllocation(); return __libc_calloc (n, size); }

static void* countedAlloc (std::size_t size)
{
    // Counted by malloc.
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
/** True when this binary counts allocations (not under a sanitiser). */
bool allocationCountingAvailable()
{
    return SKERROW_COUNT_ALLOCATIONS != 0;
}
}
