#include "correction_run.h"

#include "calculation_error.h"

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
        // Anything else would reach the window and throw out of its slot.
        return QStringLiteral("The correction failed for a reason it cannot name.");
    }
    return {};
}

}  // namespace

CorrectionOutcome RunCorrection(const CorrectionRequest& request, std::stop_token stop, const ProgressReport& progress)
{
    CorrectionOutcome outcome{request, nullptr, {}};
    outcome.error = failureOf([&] {
        // Nothing once the run was stopped.
        if (std::optional<CheckedBatch> corrected
            = CorrectFiles(request.files, request.model, request.replicates, stop, progress))
            outcome.batch = std::make_shared<const CheckedBatch>(std::move(*corrected));
    });
    return outcome;
}
