#pragma once

#include <ctime>

namespace skerrow::bench
{

/** This thread's CPU time: a block timed by it is the work itself, not the time
    the thread spent preempted on a busy machine.
*/
inline double threadCpuSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

} // namespace skerrow::bench
