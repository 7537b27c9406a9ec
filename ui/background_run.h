#pragma once

#include "progress.h"

#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <stop_token>

// The progress range of a run: the percent of its steps done.
inline constexpr int kRunProgressSteps = 100;

// One piece of work at a time off the user-interface thread, as the correction
// window corrects a batch or writes a folder of figures: started, told to stop,
// its progress heard in percent, and what it gives back called on this
// object's thread once it has ended (never once this object is gone, whose
// destruction stops the work and waits for it).
class BackgroundRun : public QObject {
    Q_OBJECT

public:
    // What the work gives back: called on this object's thread once it has ended.
    using Ending = std::function<void()>;
    // The work: it honours stop, tells progress how far it has come and lets no exception out.
    using Work = std::function<Ending(std::stop_token stop, const ProgressReport& progress)>;

    explicit BackgroundRun(QObject* parent = nullptr);
    ~BackgroundRun() override;
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Runs work on a thread of Qt's global pool. @pre !running()
    void start(Work work);
    // True from start until the work has ended, its ending called.
    bool running() const { return running_; }
    // Asks the work going to stop; it ends, and its ending is called, as when it finishes.
    void stop() { stop_.request_stop(); }
    // Whether the run going, or the last one, was asked to stop.
    bool stopRequested() const { return stop_.stop_requested(); }

Q_SIGNALS:
    // The work has done another whole percent (0 .. kRunProgressSteps) of its steps.
    void progressed(int percent);

private:
    void ended();

    QFutureWatcher<Ending> watcher_;
    std::stop_source stop_;
    bool running_ = false;
};
