#pragma once

// Wall-clock timing shared by the benchmark programs.

#include <chrono>
#include <functional>

namespace kt::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// How long one run of the work takes, in seconds.
inline double seconds(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return secondsSince(start);
}

} // namespace kt::bench
