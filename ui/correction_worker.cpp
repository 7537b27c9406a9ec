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

CorrectionRunOutcome run(const CorrectionFiles& files, const Tracer& tracer, const CorrectionModel& model,
                         const std::optional<ReplicateSetup>& replicates, std::stop_token stop,
                         QPromise<CorrectionRunOutcome>& promise)
{
    CorrectionRunOutcome outcome;
    int shown = 0;
    // A million clusters would otherwise post a million progress events.
    const ProgressReport progress = [&promise, &shown](std::size_t done, std::size_t total) {
        const auto percent = static_cast<int>(done * kCorrectionProgressSteps / total);
        if (percent > shown) {
            shown = percent;
            promise.setProgressValue(percent);
        }
    };
    outcome.error = failureOf([&] {
        std::optional<CheckedBatch> batch = CorrectFiles(files, tracer, model, replicates, stop, progress);
        if (batch)
            outcome.batch = std::make_shared<const CheckedBatch>(std::move(*batch));
    });
    return outcome;
}

}  // namespace

QFuture<CorrectionRunOutcome> StartCorrection(CorrectionFiles files, Tracer tracer, CorrectionModel model,
                                              std::optional<ReplicateSetup> replicates, std::stop_token stop)
{
    return QtConcurrent::run(
        [files = std::move(files), tracer = std::move(tracer), model = std::move(model),
         replicates = std::move(replicates), stop = std::move(stop)](
            QPromise<CorrectionRunOutcome>& promise) {
            promise.setProgressRange(0, kCorrectionProgressSteps);
            promise.addResult(run(files, tracer, model, replicates, stop, promise));
        });
}

QFuture<TwoTracerRunOutcome> StartTwoTracerCorrection(CorrectionFiles files, std::array<TracerLabel, 2> tracers,
                                                      CorrectionModel model, std::stop_token stop)
{
    return QtConcurrent::run([files = std::move(files), tracers = std::move(tracers), model = std::move(model),
                              stop = std::move(stop)] {
        TwoTracerRunOutcome outcome;
        outcome.error = failureOf([&] {
            std::optional<TwoTracerBatch> batch = CorrectTwoTracerFiles(files, tracers, model, stop);
            if (batch)
                outcome.batch = std::make_shared<const TwoTracerBatch>(std::move(*batch));
        });
        return outcome;
    });
}
