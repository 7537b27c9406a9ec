#pragma once

#include "correction_files.h"
#include "correction_model.h"
#include "simulation_report.h"
#include "two_tracer_species.h"

#include <optional>
#include <vector>

// What a correction run corrects, as the correction window's settings give it:
// the files, the tracers in their order (one or two; each with the model's
// tracer options), the model, and the replicates of the confidence (none
// without a noise level).
struct CorrectionRequest {
    CorrectionFiles files;
    std::vector<TracerLabel> tracers;
    CorrectionModel model;
    std::optional<ReplicateSetup> replicates;
};
