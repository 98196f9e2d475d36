#pragma once

// Wall-clock timing shared by the benchmark programs.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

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

// The fastest of several runs, in seconds.
inline double bestOf(int runs, const std::function<double()> &once)
{
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, once());
    return fastest;
}

// The middle one of several figures (the mean of the middle two for an even count).
inline double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    const size_t mid = figures.size() / 2;
    return figures.size() % 2 ? figures[mid] : (figures[mid - 1] + figures[mid]) / 2;
}

// The count given as the program's argument at a position (1 is the first),
// at least 1; the default when it is not given.
inline int countArgument(int argc, char **argv, int position, int fallback)
{
    return argc > position ? std::max(1, std::atoi(argv[position])) : fallback;
}

} // namespace kt::bench
