#include "correction_worker.h"

#include "calculation_error.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <new>

namespace {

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
    try {
        std::optional<CheckedBatch> batch = CorrectFiles(files, tracer, model, replicates, stop, progress);
        if (batch)
            outcome.batch = std::make_shared<const CheckedBatch>(std::move(*batch));
    } catch (const CalculationError& e) {
        outcome.error = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        outcome.error = QStringLiteral("The correction needs more memory than there is; correct fewer clusters at once.");
    } catch (const std::exception& e) {
        outcome.error = QStringLiteral("The correction failed: ") + QString::fromStdString(e.what());
    } catch (...) {
        // Anything else would reach the window through the future and throw out of its slot.
        outcome.error = QStringLiteral("The correction failed for a reason it cannot name.");
    }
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
