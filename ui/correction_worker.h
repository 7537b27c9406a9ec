#pragma once

#include "correction_batch.h"
#include "correction_files.h"
#include "figure_folder.h"

#include <QFuture>
#include <QString>

#include <array>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <vector>

// What a correction run off the user-interface thread gives: the batch with
// its fit warnings, or the message of the failure that abandoned it (batch
// then null); a run that was asked to stop gives neither.
template <typename Batch>
struct RunOutcome {
    std::shared_ptr<const Batch> batch;
    QString error;
};
using CorrectionRunOutcome = RunOutcome<CheckedBatch>;
using TwoTracerRunOutcome = RunOutcome<CheckedTwoTracerBatch>;

// The progress range of a run's future: the percent of its steps done.
inline constexpr int kCorrectionProgressSteps = 100;

// Runs CorrectFiles on a thread of Qt's global pool with copies of files,
// tracer, model and replicates (none: no confidence). Touches no widget and
// lets no exception out: every failure becomes the outcome's error. The
// future's progress value (0 .. kCorrectionProgressSteps) changes only when
// another whole percent of CorrectFiles's steps is done, so a QFutureWatcher
// hears of it, queued, at most that often. stop is honoured as CorrectFiles
// honours it, within a fraction of a second.
QFuture<CorrectionRunOutcome> StartCorrection(CorrectionFiles files, Tracer tracer, CorrectionModel model,
                                              std::optional<ReplicateSetup> replicates, std::stop_token stop);

// Runs CorrectTwoTracerFiles as StartCorrection runs CorrectFiles, with the
// replicates (none: no confidence), its progress reported and stop honoured as there.
QFuture<TwoTracerRunOutcome> StartTwoTracerCorrection(CorrectionFiles files, std::array<TracerLabel, 2> tracers,
                                                      CorrectionModel model, std::optional<ReplicateSetup> replicates,
                                                      std::stop_token stop);

// What writing a folder of figures off the user-interface thread gives: what
// WriteFigureFolder did, and the message of a failure that ended it early
// (memory), else empty.
struct FigureFolderRunOutcome {
    FigureFolderOutcome written;
    QString error;
};

// Runs WriteFigureFolder at the figures' default size on a thread of Qt's
// global pool, as StartCorrection runs CorrectFiles: no widget touched, no
// exception let out, the progress value the percent of the files done, stop
// honoured between files. @pre folder exists; the process has its QApplication.
QFuture<FigureFolderRunOutcome> StartFigureFolder(std::vector<NamedFigure> figures, FigureFormat format,
                                                  std::filesystem::path folder, std::stop_token stop);
