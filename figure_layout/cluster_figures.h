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

// What makes a corrected cluster's figure: CorrectionFigure, TandemHeatMapFigure.
using ClusterFigureMaker = FigureContent (*)(const BatchCluster&);

// The figure of each corrected cluster of clusters, in their order, named
// SafeFileStem({sample, metabolite, derivative}); a cluster without a
// correction (failed, not detected) has none. figure makes each figure
// (CorrectionFigure, or TandemHeatMapFigure for MS/MS clusters). Throws
// CalculationError as figure does.
std::vector<NamedFigure> CorrectedClusterFigures(const std::vector<BatchCluster>& clusters,
                                                 ClusterFigureMaker figure = CorrectionFigure);

