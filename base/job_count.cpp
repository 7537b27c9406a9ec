#include "job_count.h"

#include <algorithm>
#include <thread>

int JobCountFor(unsigned processors)
{
    if (processors == 0)
        return kMinJobs;
    return static_cast<int>(std::min(processors, static_cast<unsigned>(kMaxJobs)));
}

int DefaultJobCount()
{
    return JobCountFor(std::thread::hardware_concurrency());
}

int WorkerCount(int jobs)
{
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? jobs : std::min(jobs, JobCountFor(processors));
}
