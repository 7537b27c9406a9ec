#include "background_run.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// A report that sets promise's progress (its range 0 .. kRunProgressSteps) to
// the whole percent of the steps done, only when that grows: a million
// clusters would otherwise post a million progress events.
ProgressReport percentReport(QPromise<BackgroundRun::Ending>& promise)
{
    promise.setProgressRange(0, kRunProgressSteps);
    return [&promise, shown = 0](std::size_t done, std::size_t total) mutable {
        if (total == 0)
            return;
        const auto percent = static_cast<int>(done * kRunProgressSteps / total);
        if (percent > shown) {
            shown = percent;
            promise.setProgressValue(percent);
        }
    };
}

}  // namespace

BackgroundRun::BackgroundRun(QObject* parent) : QObject(parent)
{
    // A watcher, not a continuation: it hears the end and the progress on this
    // object's thread and nothing once it is gone, while Qt 6.4's
    // then(context, ...) posts to the context from the pool thread after
    // waitForFinished has returned, when the context may be being destroyed.
    connect(&watcher_, &QFutureWatcher<Ending>::finished, this, &BackgroundRun::ended);
    connect(&watcher_, &QFutureWatcher<Ending>::progressValueChanged, this, &BackgroundRun::progressed);
}

BackgroundRun::~BackgroundRun()
{
    // Stopped, the work ends within a fraction of a second; no thread of it outlives the run.
    stop_.request_stop();
    watcher_.waitForFinished();
}

void BackgroundRun::start(Work work)
{
    stop_ = std::stop_source();
    running_ = true;
    watcher_.setFuture(QtConcurrent::run(
        [work = std::move(work), stop = stop_.get_token()](QPromise<Ending>& promise) {
            const ProgressReport progress = percentReport(promise);
            promise.addResult(work(stop, progress));
        }));
}

void BackgroundRun::ended()
{
    running_ = false;
    const Ending ending = watcher_.result();
    if (ending)
        ending();
}
