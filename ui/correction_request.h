#pragma once

#include "correction_files.h"
#include "correction_model.h"
#include "simulation_report.h"

#include <optional>
#include <vector>

// What a correction run corrects, as the correction window's settings give it:
// the files, the model (the tracers in their order, one to four, and their
// options, the resolution), and the replicates of the confidence (none
// without a noise level).
struct CorrectionRequest {
    CorrectionFiles files;
    CorrectionModel model;
    std::optional<ReplicateSetup> replicates;
};
