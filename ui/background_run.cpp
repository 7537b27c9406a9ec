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
    // The watcher hears the work's end and progress on this object's thread,
    // and nothing of it once it is gone: the safe way to be told on Qt 6.4, whose
    // then(context, ...) calls into the context from the pool after the end is waited for.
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
