#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <type_traits>

// The benchmarks of peak memory run each case in a child process of its own,
// so that its peak is not another case's.

// This process's peak resident memory so far, in MiB.
inline double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
}

// The figures that measure() gives back, run in a child process; nullopt where
// it gives none (it returns nullopt, or the child fails).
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
