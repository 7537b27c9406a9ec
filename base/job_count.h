#pragma once

// How many worker threads a long calculation may run on. A front end's
// "--jobs N" is checked against these bounds; the default is every processor.
inline constexpr int kMinJobs = 1;
inline constexpr int kMaxJobs = 1024;

// The job count for a machine that reports processors (as
// std::thread::hardware_concurrency() does, 0 when it cannot tell): 1 for 0,
// at most kMaxJobs.
int JobCountFor(unsigned processors);

// JobCountFor(std::thread::hardware_concurrency()).
int DefaultJobCount();

// The worker threads that a run asked for `jobs` starts: at most one per
// processor (std::thread::hardware_concurrency()), as each further one would
// hold another cluster's fit in memory and add no speed; jobs itself where
// the processors cannot be told.
int WorkerCount(int jobs);
