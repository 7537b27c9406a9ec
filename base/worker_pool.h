#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// The worker threads of one run, started once and handed one piece of work
// after another (a block of clusters, the replicates of a block), so that no
// piece pays for starting and joining threads of its own. One thread hands
// work to the pool at a time, and work running on the pool never hands work
// to it.
class WorkerPool {
public:
    // WorkerCount(jobs) threads (jobs: kMinJobs .. kMaxJobs), or fewer where
    // the system gives fewer, but at least one; started by the first run, so
    // that a run with no work for them starts none. That run throws
    // std::system_error when the system gives none.
    explicit WorkerPool(int jobs);
    ~WorkerPool();  // the threads end once their work is done
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // How many threads the runs have (those asked for until the first run starts them).
    std::size_t threads() const { return threads_.empty() ? wanted_ : threads_.size(); }

    // Runs task on min(count, threads()) of the threads at once and returns
    // once each has returned, calling tick on the calling thread every
    // interval meanwhile (not at all with an empty one). A task returns only
    // once no work is left for any copy of it: the copies not yet started
    // then are not started. When a task or tick throws, end is requested
    // (for the others to stop early) and the first exception is rethrown
    // once every task has returned.
    void run(std::size_t count, const std::function<void()>& task, std::stop_source end = {},
             std::chrono::milliseconds interval = std::chrono::milliseconds(100),
             const std::function<void()>& tick = {});

    // Calls each(i) for every i from 0 to count - 1 on the threads, each
    // taking the next i not yet taken, under a StopScope that follows the
    // calling thread's (ThrowIfStopped ends them once it stops); tick as for
    // run. The first exception is rethrown once every thread has returned,
    // the others taking no more i after it.
    void forEach(std::size_t count, const std::function<void(std::size_t)>& each,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(100),
                 const std::function<void()>& tick = {});

    // Work of the calling thread's own, done a step at a time while it waits
    // in this pool's runs (before their ticks), until step returns false:
    // the calling thread's share of a pipeline, such as writing what the
    // last run gave while the next one runs. What a step throws ends the run
    // it was done in, as a failing tick does.
    void beside(std::function<bool()> step) { beside_ = std::move(step); }
    // Does the steps of beside that are left, at once.
    void finishBeside();

private:
    void start();
    void serve();
    // Keeps the first failure and asks the run's tasks to end. @pre mutex_ is held.
    void fail(std::exception_ptr failure);

    std::mutex mutex_;
    std::condition_variable given_;  // a task was handed out, or the pool ends
    std::condition_variable ended_;  // a task returned
    const std::function<void()>* task_ = nullptr;
    std::size_t toStart_ = 0;    // copies of task_ not yet taken
    std::size_t running_ = 0;    // copies taken and not yet returned
    std::exception_ptr failure_;
    std::stop_source end_;
    bool closing_ = false;
    // The calling thread's only: its work beside the runs, and whether it is in a run (which a step may start too).
    std::function<bool()> beside_;
    bool inRun_ = false;
    std::size_t wanted_;
    std::vector<std::thread> threads_;  // last: started once the rest is ready
};
