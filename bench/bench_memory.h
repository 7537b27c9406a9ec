#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstddef>

// The memory goal of a run on a large input, and how the benchmarks report it.

inline constexpr std::size_t kMegabyte = 1024 * 1024;
inline constexpr double kMemoryGoalFactor = 4;            // times the input's size,
inline constexpr double kMemoryGoalExtraMegabytes = 100;  // plus this

// The peak resident memory of a process's usage, in MB (ru_maxrss is in KiB).
inline double PeakMegabytes(const rusage& usage) { return static_cast<double>(usage.ru_maxrss) * 1024 / kMegabyte; }

// The counters input_MB, peak_MB and goal_MB of a run.
inline void SetMemoryCounters(benchmark::State& state, double inputMegabytes, double peakMegabytes)
{
    state.counters["input_MB"] = inputMegabytes;
    state.counters["peak_MB"] = peakMegabytes;
    state.counters["goal_MB"] = kMemoryGoalFactor * inputMegabytes + kMemoryGoalExtraMegabytes;
}
