#pragma once

#include "cluster_groups.h"

#include <string>
#include <string_view>
#include <vector>

// The groups of samples of a correction (GroupClusters) as a report.

// The columns of the tab-separated group report of tracers, in this order:
// group, metabolite, derivative, isotopologue, isotopologue_fraction_mean, _sd
// and _count, then the mean, sd and count of each tracer's mean enrichment
// (mean_enrichment_mean ... for one tracer, mean_enrichment_C_mean ... for
// several); no line break.
std::string GroupTsvHeader(const std::vector<Tracer>& tracers);

// One row per group, metabolite and fit species (isotopologue k for one
// tracer's species k, the peak's name for several) under GroupTsvHeader,
// lines ending with LF: the fraction's mean, sample standard deviation (empty
// for one sample) and count, then the same of each mean enrichment on every
// row of the group (empty without one); fractions of 1 that read back
// exactly. Names with a tab or line break get a blank instead.
std::string GroupTsv(const std::vector<ClusterGroup>& groups, const std::vector<Tracer>& tracers);

// For reading: per group a heading naming the column's value, the metabolite
// and derivative and how many samples it holds, then "M+k<TAB>mean<TAB>sd"
// (the peak's name for several tracers) in percent with 2 decimals ("-" for
// the sd of one sample) and each mean enrichment's (EnrichmentName); a blank
// line between groups, lines ending with LF.
std::string GroupText(const std::vector<ClusterGroup>& groups, std::string_view column);
