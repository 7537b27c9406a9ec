/*
 * Runs corrections and the writing of figure folders on Qt's global thread pool and hands back
 * futures. A start function moves its inputs into a task; the two corrections share startRun(),
 * which joins progress reporting with the conversion of exceptions into messages. The task adds a
 * single result to its promise whether it succeeded, failed or was stopped, so the receiver tells
 * these apart by the outcome's fields.
 */
#include "correction_worker.h"

#include "calculation_error.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <new>

namespace {

// The message of the failure that run throws, empty when it throws none.
template <typename Run>
QString failureOf(Run&& run)
{
    // The order of the handlers matters: std::bad_alloc derives from std::exception and would get
    // the general message if it came later. A CalculationError's text is passed on without a
    // prefix.
    try {
        run();
    } catch (const CalculationError& e) {
        return QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("The correction needs more memory than there is; correct fewer clusters at once.");
    } catch (const std::exception& e) {
        return QStringLiteral("The correction failed: ") + QString::fromStdString(e.what());
    } catch (...) {
        // Anything else would reach the window through the future and throw out of its slot.
        return QStringLiteral("The correction failed for a reason it cannot name.");
    }
    return {};
}

// A report that sets promise's progress (its range 0 .. kCorrectionProgressSteps)
// to the whole percent of the steps done, only when that grows: a million
// clusters would otherwise post a million progress events.
template <typename Outcome>
ProgressReport percentReport(QPromise<Outcome>& promise)
{
    promise.setProgressRange(0, kCorrectionProgressSteps);
    return [&promise, shown = 0](std::size_t done, std::size_t total) mutable {
        // With no steps there is no share to report, and the division below would be by zero.
        if (total == 0)
            return;
        // Multiplying first keeps the whole percent: of 3 steps, 1 gives 33, 2 gives 66 and 3
        // gives 100. Dividing first would give 0 until the last step. With 1000 steps, the first
        // nine stay at 0 and post nothing, and the tenth posts 1.
        const auto percent = static_cast<int>(done * kCorrectionProgressSteps / total);
        if (percent > shown) {
            shown = percent;
            promise.setProgressValue(percent);
        }
    };
}

// Runs correct(progress) on a thread of Qt's global pool; its batch (nullopt
// once stopped) or its failure's message becomes the outcome.
template <typename Batch, typename Correct>
QFuture<RunOutcome<Batch>> startRun(Correct correct)
{
    // The report made in here refers to the promise, so it must not be used after the task has
    // ended.
    return QtConcurrent::run([correct = std::move(correct)](QPromise<RunOutcome<Batch>>& promise) {
        RunOutcome<Batch> outcome;
        const ProgressReport progress = percentReport(promise);
        outcome.error = failureOf([&] {
            // A stopped run returns nullopt, which leaves the batch null and the error empty; a
            // failure leaves the batch null too but sets the error.
            std::optional<Batch> batch = correct(progress);
            if (batch)
                outcome.batch = std::make_shared<const Batch>(std::move(*batch));
        });
        // Outside failureOf(), so a failed run delivers its outcome as well.
        promise.addResult(std::move(outcome));
    });
}

}  // namespace

QFuture<CorrectionRunOutcome> StartCorrection(CorrectionFiles files, Tracer tracer, CorrectionModel model,
                                              std::optional<ReplicateSetup> replicates, std::stop_token stop)
{
    // The function returns while the task may still be waiting for a thread, so the task has to
    // own its inputs; references to the parameters would dangle.
    return startRun<CheckedBatch>([files = std::move(files), tracer = std::move(tracer), model = std::move(model),
                                   replicates = std::move(replicates),
                                   stop = std::move(stop)](const ProgressReport& progress) {
        return CorrectFiles(files, tracer, model, replicates, stop, progress);
    });
}

QFuture<TwoTracerRunOutcome> StartTwoTracerCorrection(CorrectionFiles files, std::array<TracerLabel, 2> tracers,
                                                      CorrectionModel model, std::optional<ReplicateSetup> replicates,
                                                      std::stop_token stop)
{
    // Differs from StartCorrection() only in taking two labelled tracers and in its batch type;
    // progress, failures and stopping go through the same startRun().
    return startRun<CheckedTwoTracerBatch>([files = std::move(files), tracers = std::move(tracers),
                                            model = std::move(model), replicates = std::move(replicates),
                                            stop = std::move(stop)](const ProgressReport& progress) {
        return CorrectTwoTracerFiles(files, tracers, model, replicates, stop, progress);
    });
}

QFuture<FigureFolderRunOutcome> StartFigureFolder(std::vector<NamedFigure> figures, FigureFormat format,
                                                  std::filesystem::path folder, std::stop_token stop)
{
    return QtConcurrent::run([figures = std::move(figures), format, folder = std::move(folder),
                              stop = std::move(stop)](QPromise<FigureFolderRunOutcome>& promise) {
        FigureFolderRunOutcome outcome;
        const ProgressReport progress = percentReport(promise);
        try {
            // Assigned only when the call returns. After an exception, written keeps its initial
            // value and the error says what happened.
            outcome.written = WriteFigureFolder(figures, kDefaultFigureSize, format, folder, stop, progress);
        } catch (const std::bad_alloc&) {
            outcome.error = QStringLiteral("The figures need more memory than there is; the files written so far "
                                           "are whole.");
        } catch (const std::exception& e) {
            outcome.error = QStringLiteral("Writing the figures failed: ") + QString::fromStdString(e.what());
        } catch (...) {
            outcome.error = QStringLiteral("Writing the figures failed for a reason it cannot name.");
        }
        promise.addResult(std::move(outcome));
    });
}
