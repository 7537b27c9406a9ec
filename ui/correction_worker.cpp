#include "correction_worker.h"

#include "calculation_error.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <new>

namespace {

CorrectionRunOutcome run(const CorrectionFiles& files, const Tracer& tracer, std::stop_token stop)
{
    CorrectionRunOutcome outcome;
    try {
        std::optional<CorrectionBatch> batch = CorrectFiles(files, tracer, stop);
        if (batch)
            outcome.batch = std::make_shared<const CorrectionBatch>(std::move(*batch));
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

QFuture<CorrectionRunOutcome> StartCorrection(CorrectionFiles files, Tracer tracer, std::stop_token stop)
{
    return QtConcurrent::run([files = std::move(files), tracer = std::move(tracer), stop = std::move(stop)] {
        return run(files, tracer, stop);
    });
}
