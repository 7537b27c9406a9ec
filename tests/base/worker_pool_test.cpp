#include "worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The same threads serve one run after another, each run's copies of its task
// at once: here every copy waits until all of them have started.
TEST(WorkerPool, RunsEachTaskOnItsThreadsAtOnceRunAfterRun)
{
    WorkerPool pool(3);
    ASSERT_GE(pool.threads(), 1U);
    for (int run = 0; run < 50; ++run) {
        const std::size_t count = 1 + static_cast<std::size_t>(run) % pool.threads();
        std::mutex mutex;
        std::condition_variable all;
        std::size_t started = 0;
        pool.run(count, [&] {
            std::unique_lock lock(mutex);
            ++started;
            all.notify_all();
            all.wait(lock, [&] { return started == count; });
        });
        EXPECT_EQ(started, count) << "run " << run;
    }
}

// A failing task asks the others to end and is rethrown once those started
// have returned; so is a failing tick, and what the caller does alongside.
// The pool serves the next run after each.
TEST(WorkerPool, AFailureEndsTheRunOnceEveryTaskHasReturned)
{
    WorkerPool pool(4);
    std::atomic<std::size_t> started{0};
    std::atomic<std::size_t> returned{0};
    std::stop_source end;
    const auto task = [&] {
        if (started++ == 0)
            throw std::runtime_error("first");
        while (!end.stop_requested())
            std::this_thread::yield();
        ++returned;
    };
    EXPECT_THROW(pool.run(pool.threads(), task, end), std::runtime_error);
    EXPECT_EQ(returned, started - 1);
    EXPECT_TRUE(end.stop_requested());

    std::stop_source ticked;
    int ticks = 0;
    EXPECT_THROW(pool.run(
                     1,
                     [&] {
                         while (!ticked.stop_requested())
                             std::this_thread::yield();
                     },
                     ticked, std::chrono::milliseconds(1),
                     [&] {
                         if (++ticks == 3)
                             throw std::logic_error("tick");
                     }),
                 std::logic_error);
    EXPECT_EQ(ticks, 3);

    // The caller's steps beside the runs: done between them, until one says
    // none is left; one that throws ends its run so too.
    std::atomic<int> steps{0};
    pool.beside([&] { return ++steps < 5; });
    std::stop_source waiting;
    pool.run(1, [&] {
        while (steps < 5)
            std::this_thread::yield();
    });
    EXPECT_EQ(steps, 5);
    pool.beside([]() -> bool { throw std::out_of_range("beside"); });
    EXPECT_THROW(pool.run(
                     1,
                     [&] {
                         while (!waiting.stop_requested())
                             std::this_thread::yield();
                     },
                     waiting),
                 std::out_of_range);
    pool.beside([&] { return ++steps < 8; });
    pool.finishBeside();
    EXPECT_EQ(steps, 8);

    std::vector<int> seen(1000, 0);
    pool.forEach(seen.size(), [&](std::size_t i) { ++seen[i]; });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1000) << "each index once";
}

}  // namespace
