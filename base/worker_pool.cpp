/*
 * Hands one task at a time to a fixed set of threads and blocks the caller until the copies that
 * started have returned. run publishes the task and its counts under mutex_, the threads waiting
 * in serve take copies and count them off, and the last to finish wakes the caller, who meanwhile
 * does its own steps and ticks. A failure from either side goes through fail and is rethrown by
 * run. forEach builds on run with a shared counter.
 */
#include "worker_pool.h"

#include "calculation_stop.h"
#include "job_count.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

WorkerPool::WorkerPool(int jobs) : wanted_(static_cast<std::size_t>(WorkerCount(jobs))) {}

void WorkerPool::start()
{
    threads_.reserve(wanted_);
    try {
        while (threads_.size() < wanted_)
            threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
        // The system gives fewer threads than asked: those that started do the work.
        if (threads_.empty())
            throw;
    }
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under mutex_, so that a thread which has just tested its wait condition cannot fall
        // asleep after missing the notification.
        closing_ = true;
    }
    given_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void WorkerPool::serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        given_.wait(lock, [this] { return closing_ || toStart_ > 0; });
        if (toStart_ == 0)
            return;
        --toStart_;
        // The reference stays valid without the lock: it leads to run's argument, and run does not
        // return while running_ still counts this copy.
        const std::function<void()>& task = *task_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure)
            fail(failure);
        // Its work is done: the copies that have not started would find none.
        running_ -= toStart_ + 1;
        // With 4 copies handed out and 2 taken, the first to return takes 2 + 1 off running_ and
        // leaves 1, for the other copy still at work.
        toStart_ = 0;
        if (running_ == 0)
            ended_.notify_all();
    }
}

void WorkerPool::fail(std::exception_ptr failure)
{
    if (!failure_)
        failure_ = std::move(failure);
    end_.request_stop();
}

void WorkerPool::run(std::size_t count, const std::function<void()>& task, std::stop_source end,
                     std::chrono::milliseconds interval, const std::function<void()>& tick)
{
    if (count == 0)
        return;
    if (threads_.empty())
        start();
    count = std::min(count, threads_.size());
    if (inRun_) {
        // A step beside a run that needs the pool itself does the work alone:
        // a task ends once no work is left, so one copy does all of it.
        task();
        return;
    }
    std::unique_lock lock(mutex_);
    task_ = &task;
    toStart_ = count;
    running_ = count;
    failure_ = nullptr;
    end_ = std::move(end);
    lock.unlock();
    given_.notify_all();
    inRun_ = true;
    // Called with lock released, since the threads need mutex_ to take and finish copies
    // meanwhile. A failure is kept, not thrown, because task must outlive the copies still
    // running.
    const auto callerWork = [&](const std::function<void()>& work) {
        try {
            work();
        } catch (...) {
            lock.lock();
            fail(std::current_exception());
            lock.unlock();
        }
    };
    auto nextTick = std::chrono::steady_clock::now() + interval;
    lock.lock();
    while (running_ > 0) {
        if (beside_ && !failure_) {
            lock.unlock();
            bool more = false;
            callerWork([&] { more = beside_(); });
            if (!more)
                beside_ = nullptr;
            lock.lock();
        } else {
            ended_.wait_until(lock, nextTick, [this] { return running_ == 0; });
        }
        if (running_ > 0 && tick && !failure_ && std::chrono::steady_clock::now() >= nextTick) {
            lock.unlock();
            callerWork(tick);
            lock.lock();
            nextTick = std::chrono::steady_clock::now() + interval;
        }
    }
    inRun_ = false;
    task_ = nullptr;
    end_ = std::stop_source(std::nostopstate);
    if (const std::exception_ptr failure = std::exchange(failure_, nullptr)) {
        beside_ = nullptr;
        std::rethrow_exception(failure);
    }
}

void WorkerPool::finishBeside()
{
    while (beside_ && beside_()) {
    }
    beside_ = nullptr;
}

void WorkerPool::forEach(std::size_t count, const std::function<void(std::size_t)>& each,
                         std::chrono::milliseconds interval, const std::function<void()>& tick)
{
    std::atomic<std::size_t> next{0};
    std::stop_source end;
    const std::stop_callback followScope(CurrentStop(), [&end] { end.request_stop(); });
    const std::function<void()> task = [&] {
        const StopScope scope(end.get_token());
        // fetch_add gives an index to one thread only: with count 3, the indices 0, 1 and 2 are
        // worked on, and a thread that draws 3 or more leaves the loop.
        for (std::size_t i; !end.stop_requested() && (i = next.fetch_add(1)) < count;)
            each(i);
    };
    run(count, task, end, interval, tick);
    ThrowIfStopped();  // a stop between two of them leaves the rest undone
}
