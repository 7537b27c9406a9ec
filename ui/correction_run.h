#pragma once

#include "correction_files.h"
#include "correction_request.h"
#include "progress.h"

#include <QString>

#include <memory>
#include <stop_token>
#include <variant>

// A corrected batch as the correction window shows it: of one tracer or of two.
using CorrectedBatch = std::variant<CheckedBatch, CheckedTwoTracerBatch>;

// What a correction run gives: the batch corrected, or the message of the
// failure that abandoned it (batch then null); a run that was asked to stop
// gives neither. request is what was corrected.
struct CorrectionOutcome {
    CorrectionRequest request;
    std::shared_ptr<const CorrectedBatch> batch;
    QString error;
};

// Corrects request's files: CorrectFiles for one tracer, CorrectTwoTracerFiles
// for two, with its replicates (none: no confidence). Touches no widget and lets
// no exception out: every failure, and a tracer count of neither, becomes the
// outcome's error. stop and progress are honoured and told as those functions
// honour and tell them.
CorrectionOutcome RunCorrection(const CorrectionRequest& request, std::stop_token stop,
                                const ProgressReport& progress);
