#pragma once

#include <cstddef>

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
// the processors cannot be told. Under a limit on the address space
// (RLIMIT_AS) also at most as many as fit in half of it (ThreadsWithin), at
// least one.
int WorkerCount(int jobs);

// What one worker thread takes of the address space besides its work: the
// allocator's arena of its own (64 MB on a 64-bit glibc), which it reserves
// on its first allocation, and its stack.
inline constexpr std::size_t kThreadArenaBytes = std::size_t{64} << 20;
inline constexpr std::size_t kDefaultThreadStackBytes = std::size_t{8} << 20;

// How many worker threads of stackBytes each fit in half of an address space
// of limitBytes, at least one. A thread whose arena finds no room does every
// allocation the slow way, trying for an arena each time: a run of many small
// clusters took 30 times as long.
int ThreadsWithin(std::size_t limitBytes, std::size_t stackBytes);
