#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <type_traits>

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

// This process's peak resident memory so far, in MB.
inline double PeakMegabytesSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return PeakMegabytes(usage);
}

// What a run of a large batch measures: its input, its peak memory, the
// seconds it took and the clusters it corrected (0: it did not run through).
struct BatchMemoryFigures {
    double inputMegabytes = 0;
    double peakMegabytes = 0;
    double seconds = 0;
    double clusters = 0;
};

// The figures that measure() gives back, run in a child process of its own,
// so that its peak is not another case's; nullopt where it gives none (it
// returns nullopt, or the child fails).
template <typename Figures, typename Measure>
std::optional<Figures> MeasureInChild(const Measure& measure)
{
    static_assert(std::is_trivially_copyable_v<Figures>);
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::optional<Figures> figures = measure();
        const bool written =
            figures && write(channel[1], &*figures, sizeof(Figures)) == static_cast<ssize_t>(sizeof(Figures));
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    Figures figures{};
    const bool read = ::read(channel[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return figures;
}

// The figures of run(), which corrects measurements and gives how many
// clusters it corrected (nullopt where one failed), timed from its start.
template <typename Run>
std::optional<BatchMemoryFigures> BatchFigures(const std::string& measurements, const Run& run)
{
    const auto start = std::chrono::steady_clock::now();
    const std::optional<double> clusters = run();
    if (!clusters)
        return std::nullopt;
    return BatchMemoryFigures{static_cast<double>(measurements.size()) / kMegabyte, PeakMegabytesSoFar(),
                              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                              *clusters};
}

// Runs measure() (giving BatchMemoryFigures) in a child process for each
// iteration of state, each iteration taking the batch's seconds, and reports
// its clusters and memory counters; an error where the batch did not run through.
template <typename Measure>
void MeasureBatchMemory(benchmark::State& state, const Measure& measure)
{
    BatchMemoryFigures figures;
    for (auto _ : state) {
        figures = MeasureInChild<BatchMemoryFigures>(measure).value_or(BatchMemoryFigures{});
        state.SetIterationTime(figures.seconds);
    }
    if (figures.clusters == 0)
        state.SkipWithError("the batch did not run through");
    state.counters["clusters"] = figures.clusters;
    SetMemoryCounters(state, figures.inputMegabytes, figures.peakMegabytes);
}
