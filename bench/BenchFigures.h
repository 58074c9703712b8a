#pragma once

// What every benchmark of this folder reports: wall time and the CPU time of all threads,
// for our own work in this process and for external tools run as children, and ratios
// taken within one round so that a loaded machine slows both sides alike.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Sample {
    double wallMs = 0;
    double cpuMs = 0; // user + system, over all threads
};

inline double cpuMsOf(int who)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs work once; RUSAGE_SELF for work done in this process (all its threads),
// RUSAGE_CHILDREN for a tool run as a child process and waited for.
template <typename Work>
Sample measure(int who, Work&& work)
{
    const double cpuBefore = cpuMsOf(who);
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto wall = std::chrono::steady_clock::now() - start;
    return {std::chrono::duration<double, std::milli>(wall).count(), cpuMsOf(who) - cpuBefore};
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// One contender's samples over the rounds of a run.
struct Series {
    std::string name;
    std::vector<Sample> samples;

    std::vector<double> walls() const
    {
        std::vector<double> v;
        for (const auto& s : samples)
            v.push_back(s.wallMs);
        return v;
    }
    std::vector<double> cpus() const
    {
        std::vector<double> v;
        for (const auto& s : samples)
            v.push_back(s.cpuMs);
        return v;
    }
};

inline void printSeries(const char* label, const Series& series)
{
    const Spread wall = spreadOf(series.walls());
    const Spread cpu = spreadOf(series.cpus());
    std::printf("  %-28s %-14s wall %8.2f ms [%.2f-%.2f]   cpu %8.2f ms [%.2f-%.2f]\n", label, series.name.c_str(),
                wall.median, wall.low, wall.high, cpu.median, cpu.low, cpu.high);
}

// The ratio ours/theirs of each round, as median [lowest-highest].
inline Spread roundRatios(const Series& ours, const Series& theirs, bool cpu)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(ours.samples.size(), theirs.samples.size()); ++i) {
        const double a = cpu ? ours.samples[i].cpuMs : ours.samples[i].wallMs;
        const double b = cpu ? theirs.samples[i].cpuMs : theirs.samples[i].wallMs;
        if (b > 0)
            ratios.push_back(a / b);
    }
    return spreadOf(ratios);
}

inline void printRatio(const char* label, const Series& ours, const Series& theirs, const char* goal)
{
    const Spread wall = roundRatios(ours, theirs, false);
    const Spread cpu = roundRatios(ours, theirs, true);
    std::printf("  %-28s %s/%s: wall %.2f [%.2f-%.2f]  cpu %.2f [%.2f-%.2f]  (goal: %s)\n", label, ours.name.c_str(),
                theirs.name.c_str(), wall.median, wall.low, wall.high, cpu.median, cpu.low, cpu.high, goal);
}

} // namespace bench
