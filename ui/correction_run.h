#pragma once

#include "correction_files.h"
#include "correction_request.h"
#include "progress.h"

#include <QString>

#include <memory>
#include <stop_token>

// What a correction run gives: the batch corrected, of any number of tracers,
// or the message of the failure that abandoned it (batch then null); a run
// that was asked to stop gives neither. request is what was corrected.
struct CorrectionOutcome {
    CorrectionRequest request;
    std::shared_ptr<const CheckedBatch> batch;
    QString error;
};

// Corrects request's files with CorrectFiles, with its replicates (none: no
// confidence). Touches no widget and lets no exception out: every failure
// becomes the outcome's error. stop and progress are honoured and told as
// CorrectFiles honours and tells them.
CorrectionOutcome RunCorrection(const CorrectionRequest& request, std::stop_token stop,
                                const ProgressReport& progress);
