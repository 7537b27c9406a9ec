/*
 * Makes a named figure of each corrected cluster; the outcome is tested before figure is called,
 * because CorrectionFigure and TandemHeatMapFigure throw without a correction.
 */
#include "cluster_figures.h"

#include "figure_file_names.h"

std::vector<NamedFigure> CorrectedClusterFigures(const std::vector<BatchCluster>& clusters,
                                                 ClusterFigureMaker figure)
{
    std::vector<NamedFigure> figures;
    for (const BatchCluster& cluster : clusters)
        if (cluster.outcome == ClusterOutcome::Corrected)
            figures.push_back({SafeFileStem({cluster.sample, cluster.metabolite, cluster.derivative}),
                               figure(cluster)});
    return figures;
}
