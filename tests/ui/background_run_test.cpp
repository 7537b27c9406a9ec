/*
 * Checks BackgroundRun through a whole run, a stopped run and a run destroyed midway. A test
 * starts a CountingWork closure, which loops away from the test's thread, and then waits in the Qt
 * event loop, because the ending arrives on the application's thread through that loop. The work
 * reports back through atomics it shares with the test, while the endings write to plain locals of
 * the test. Those locals must therefore stay alive until the ending has run or the run is
 * destroyed.
 */
#include "background_run.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Only a failing test spends this long: qWaitFor returns as soon as its condition holds.
constexpr int kTimeoutMilliseconds = 60000;
constexpr std::size_t kSteps = 1000;

// Work that counts to kSteps, telling its progress, or goes on until it is
// asked to stop; it notes that it saw the stop and when it has ended.
struct CountingWork {
    bool untilStopped = false;
    // Held by pointer, so that the copy captured by work() sets the same flags that the test
    // reads.
    std::shared_ptr<std::atomic<bool>> sawStop = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);

    BackgroundRun::Work work(std::function<void()> ending) const
    {
        // Captures a copy of the struct, so the closure does not depend on the CountingWork
        // outliving it.
        return [*this, ending](std::stop_token stop, const ProgressReport& progress) -> BackgroundRun::Ending {
            for (std::size_t step = 1; untilStopped || step <= kSteps; ++step) {
                if (stop.stop_requested()) {
                    *sawStop = true;
                    break;
                }
                // Without an end there is no total to report against: step would pass kSteps.
                if (!untilStopped)
                    progress(step, kSteps);
                std::this_thread::yield();
            }
            *ended = true;
            return ending;
        };
    }
};

TEST(BackgroundRun, EndsOnItsOwnThreadWithThePercentsInBetween)
{
    BackgroundRun run;
    std::vector<int> percents;
    QObject::connect(&run, &BackgroundRun::progressed, [&percents](int percent) { percents.push_back(percent); });
    const CountingWork counting;
    QThread* endedOn = nullptr;
    // Starts as true, so that only an ending that saw the run over can clear it.
    bool runningAtTheEnd = true;
    run.start(counting.work([&] {
        endedOn = QThread::currentThread();
        runningAtTheEnd = run.running();
    }));
    EXPECT_TRUE(run.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedOn != nullptr; }, kTimeoutMilliseconds));
    EXPECT_EQ(endedOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(runningAtTheEnd) << "the ending is called once the run is over";
    EXPECT_FALSE(run.stopRequested());
    EXPECT_FALSE(*counting.sawStop);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LE(percents.back(), kRunProgressSteps);
}

TEST(BackgroundRun, AStoppedRunEndsThroughItsEnding)
{
    BackgroundRun run;
    CountingWork counting;
    counting.untilStopped = true;
    bool ended = false;
    run.start(counting.work([&ended] { ended = true; }));
    run.stop();
    EXPECT_TRUE(run.stopRequested());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kTimeoutMilliseconds));
    EXPECT_TRUE(*counting.sawStop);
    EXPECT_FALSE(run.running());
}

// As when the window is destroyed with its run still going: the work is
// stopped and waited for, and its ending, which would touch the window, never runs.
TEST(BackgroundRun, DestroyedItStopsTheWorkWaitsForItAndCallsNoEnding)
{
    CountingWork counting;
    counting.untilStopped = true;
    bool endingCalled = false;
    {
        BackgroundRun run;
        run.start(counting.work([&endingCalled] { endingCalled = true; }));
        QTest::qWait(10);
    }
    EXPECT_TRUE(*counting.sawStop);
    EXPECT_TRUE(*counting.ended) << "the run was destroyed before its work had ended";
    // Would deliver an ending still queued for this thread, so the next check can notice it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(endingCalled);
}

}  // namespace
