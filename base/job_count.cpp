/*
 * Limits thread counts by processors and by address space; WorkerCount applies both limits to the
 * jobs asked for.
 */
#include "job_count.h"

#include <algorithm>
#include <thread>

#include <sys/resource.h>

int JobCountFor(unsigned processors)
{
    if (processors == 0)
        return kMinJobs;
    // Compared as unsigned, before the cast, so that a huge count cannot turn negative.
    return static_cast<int>(std::min(processors, static_cast<unsigned>(kMaxJobs)));
}

int DefaultJobCount()
{
    return JobCountFor(std::thread::hardware_concurrency());
}

int ThreadsWithin(std::size_t limitBytes, std::size_t stackBytes)
{
    // With a limit of 4 GiB and stacks of 8 MiB, 2048 / (64 + 8) gives 28 threads.
    const std::size_t fit = limitBytes / 2 / (kThreadArenaBytes + stackBytes);
    return static_cast<int>(std::clamp<std::size_t>(fit, 1, static_cast<std::size_t>(kMaxJobs)));
}

int WorkerCount(int jobs)
{
    const unsigned processors = std::thread::hardware_concurrency();
    // JobCountFor would make 1 of an unknown processor count, so that case keeps jobs instead.
    int workers = processors == 0 ? jobs : std::min(jobs, JobCountFor(processors));
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        rlimit stack{};
        const std::size_t stackBytes = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                                           ? static_cast<std::size_t>(stack.rlim_cur)
                                           : kDefaultThreadStackBytes;
        workers = std::min(workers, ThreadsWithin(static_cast<std::size_t>(space.rlim_cur), stackBytes));
    }
    return workers;
}
