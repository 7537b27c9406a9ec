#pragma once

#include "correction_batch.h"
#include "figure_content.h"

#include <string>
#include <vector>

// One figure to write into a folder: the name its file gets there (without
// the extension, as SafeFileStem makes it) and what it shows.
struct NamedFigure {
    std::string stem;
    FigureContent content;
};

// The figure of each corrected cluster of clusters, in their order, named
// SafeFileStem({sample, metabolite, derivative}); a cluster without a
// correction (failed, not detected) has none. Throws CalculationError as
// CorrectionFigure does.
std::vector<NamedFigure> CorrectedClusterFigures(const std::vector<BatchCluster>& clusters);

