#include "correction_run.h"

#include "calculation_error.h"

#include <exception>
#include <new>
#include <string>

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

// corrected, when set, as the outcome's batch; nothing once the run was stopped.
template <typename Batch>
void keep(std::optional<Batch> corrected, CorrectionOutcome& outcome)
{
    if (corrected)
        outcome.batch = std::make_shared<const CorrectedBatch>(std::move(*corrected));
}

}  // namespace

CorrectionOutcome RunCorrection(const CorrectionRequest& request, std::stop_token stop, const ProgressReport& progress)
{
    CorrectionOutcome outcome{request, nullptr, {}};
    const std::vector<TracerLabel>& tracers = request.tracers;
    outcome.error = failureOf([&] {
        if (tracers.size() == 1)
            keep(CorrectFiles(request.files, tracers.front().tracer, request.model, request.replicates, stop, progress),
                 outcome);
        else if (tracers.size() == 2)
            keep(CorrectTwoTracerFiles(request.files, {tracers[0], tracers[1]}, request.model, request.replicates, stop,
                                       progress),
                 outcome);
        else
            throw CalculationError("The window corrects one tracer or two, not " + std::to_string(tracers.size())
                                   + ".");
    });
    return outcome;
}
