#pragma once

#include "cluster_groups.h"

#include <string>
#include <string_view>
#include <vector>

// The groups of samples of a correction (GroupClusters) as a report.

// The columns of the tab-separated group report, in this order.
inline constexpr const char* kGroupTsvHeader =
    "group\tmetabolite\tderivative\tisotopologue\tisotopologue_fraction_mean\tisotopologue_fraction_sd\t"
    "isotopologue_fraction_count\tmean_enrichment_mean\tmean_enrichment_sd\tmean_enrichment_count";

// One row per group, metabolite and species k (isotopologue k) under
// kGroupTsvHeader, lines ending with LF: the fraction's mean, sample standard
// deviation (empty for one sample) and count, then the same of the mean
// enrichment on every row of the group (empty without one); fractions of 1
// that read back exactly. Names with a tab or line break get a blank instead.
std::string GroupTsv(const std::vector<ClusterGroup>& groups);

// For reading: per group a heading naming the column's value, the metabolite
// and derivative and how many samples it holds, then "M+k<TAB>mean<TAB>sd"
// in percent with 2 decimals ("-" for the sd of one sample) and the mean
// enrichment's; a blank line between groups, lines ending with LF.
std::string GroupText(const std::vector<ClusterGroup>& groups, std::string_view column);
