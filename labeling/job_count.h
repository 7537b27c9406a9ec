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
