#pragma once

#include "correction_batch.h"
#include "share_attribution.h"
#include "simulation_report.h"

#include <string>

// A corrected cluster's fitted values split by species and source
// (ExplainCluster), as the correction report shows them.

// The columns of the tab-separated explanation, in this order.
inline constexpr const char* kExplanationTsvHeader =
    "sample\tmetabolite\tderivative\tisotopologue\tfitted\tspecies\tsource\tshare";

// The text report's table, lines ending with LF: a heading line, a header of
// the sources (ShareSourceName), then per position j and fit species k that
// puts something there "position<TAB>fitted<TAB>k<TAB>its part<TAB>" and the
// part of each source, in the unit of the measured values (6 significant
// digits); the position as PeakName names it (M+2, C2N1), the fit species as
// PeakTsvName names its own peak (2, C2N1). @pre explanation is of a cluster
// corrected with patterns
std::string ExplanationText(const SpeciesPatterns& patterns, const ClusterExplanation& explanation);

// The rows of the explanation under kExplanationTsvHeader, lines ending with
// LF: one per position j, fit species k and source with a share other than 0;
// isotopologue j and species k as PeakTsvName names them, fitted the
// position's fitted value, source its ShareSourceName, share its part of
// fitted (numbers that read back exactly). The names are the cluster's, a tab
// or line break in them a blank. @pre as ExplanationText
std::string ExplanationTsvRows(const BatchCluster& cluster, const SpeciesPatterns& patterns,
                               const ClusterExplanation& explanation);
