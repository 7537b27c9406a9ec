#pragma once

#include "correction_batch.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Corrected clusters gathered into groups of samples, such as the samples of
// one condition, with the mean and spread of what the correction found.

// The value of a column of the measurements table for one cluster, or why it has none.
struct ClusterColumnValue {
    std::string value;    // without surrounding blanks
    std::string problem;  // not empty when the cluster's rows give different values
};

// The value of column for each of clusters, read from the measurements table
// (text, named measurementsName in messages) whose rows make the clusters. A
// cluster whose rows disagree gets a problem naming the file, both lines and
// both values; a cluster with no row in the table gets "". Throws
// CalculationError when the table has no header or no such column.
std::vector<ClusterColumnValue> ClusterColumnValues(std::string_view measurements, const std::string& measurementsName,
                                                    std::string_view column, const std::vector<BatchCluster>& clusters);

// Throws CalculationError as ClusterColumnValues does when the measurements
// (text, named measurementsName) have no header or no such column: for a
// check before any cluster is corrected.
void CheckGroupColumn(std::string_view measurements, const std::string& measurementsName, std::string_view column);

// Mean, standard deviation and count of one figure over a group's samples.
struct GroupStatistic {
    double mean = 0;
    std::optional<double> sd;  // the sample standard deviation (n - 1); none for a single sample
    std::size_t count = 0;
};

// The corrected clusters of one value of the column and one metabolite and derivative.
struct ClusterGroup {
    std::string value;
    std::string metabolite;
    std::string derivative;
    LabeledMolecule molecule;
    std::vector<std::size_t> members;       // indices into the clusters, in their order
    std::vector<GroupStatistic> fractions;  // per fit species (one tracer: species 0 .. n)
    // Per tracer; none when no member has one (n = 0).
    std::vector<std::optional<GroupStatistic>> meanEnrichments;
    // The first member's model and patterns, which name the group's species.
    std::shared_ptr<const ModelledPatterns> modelled;
};

// The groups of the Corrected clusters by (values[i], metabolite, derivative)
// and, for several tracers, the peaks they were measured in (a resolving
// power of a cluster's own can merge others), in the order of their first
// member; clusters that are not Corrected are left out. @pre values holds one value per cluster.
std::vector<ClusterGroup> GroupClusters(const std::vector<BatchCluster>& clusters,
                                        const std::vector<std::string>& values);

// GroupClusters by each cluster's value of column (ClusterColumnValues). A
// Corrected cluster whose rows give different values is made Failed first, so
// that no group holds it, and disputed hears of it with the problem. Throws
// CalculationError as ClusterColumnValues does.
std::vector<ClusterGroup> GroupClustersByColumn(
    std::string_view measurements, const std::string& measurementsName, std::string_view column,
    std::vector<BatchCluster>& clusters,
    const std::function<void(const BatchCluster& cluster, const std::string& problem)>& disputed);
