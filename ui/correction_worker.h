#pragma once

#include "correction_batch.h"
#include "correction_files.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <stop_token>

// What a correction run off the user-interface thread gives: the batch, or
// the message of the failure that abandoned it (batch then null); a run that
// was asked to stop gives neither.
struct CorrectionRunOutcome {
    std::shared_ptr<const CorrectionBatch> batch;
    QString error;
};

// Runs CorrectFiles on a thread of Qt's global pool with copies of files and
// tracer. Touches no widget and lets no exception out: every failure becomes
// the outcome's error. stop is honoured between files and before the
// correction; a batch already being corrected runs to its end.
QFuture<CorrectionRunOutcome> StartCorrection(CorrectionFiles files, Tracer tracer, std::stop_token stop);
