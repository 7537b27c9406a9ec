#pragma once

#include "correction.h"
#include "correction_batch.h"
#include "correction_options.h"
#include "correction_uncertainty.h"
#include "isotope_table.h"
#include "simulation.h"
#include "simulation_report.h"
#include "species_pattern_cache.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What correct reports beside the corrected values: how sure each value is,
// or without a noise level what the residua say of the noise, and where the
// fit cannot follow the data.

// "0.02" is 2 % of each value, "0.001abs" an absolute 0.001 of the cluster's
// sum of 1. Throws UsageError for anything else or a negative level.
MeasurementNoise ParseNoiseOption(const std::string& text);

// That correct's options beyond the correction itself fit its words, before
// any file is read: --replicates and --seed need --noise, --group-by a batch.
// Throws UsageError.
void CheckCorrectExtraWords(const CorrectionOptions& options);

// The replicates of correct's --noise SD, --replicates R (default
// kDefaultCorrectReplicates) and --seed; nullopt without --noise. Throws
// UsageError for a bad noise.
inline constexpr int kDefaultCorrectReplicates = 1000;
std::optional<ReplicateSetup> CorrectReplicateSetup(const CorrectionOptions& options);

// What one corrected cluster adds to the report.
struct ClusterNotes {
    std::optional<CorrectionUncertainty> uncertainty;  // with a noise level
    // The text report's lines after the cluster's table: the confidence, or
    // without a noise level the noise that the residua show; then a
    // "warning: " line per position that the fit cannot follow (FitWarnings).
    std::string text;
    // For standard error, without the cluster's name: the warnings, and why
    // there is no confidence where the replicates could not give one.
    std::vector<std::string> problems;
};

// The notes of each cluster of a correction: its species patterns built
// again (kept in a cache) for the clusters that were corrected.
class ClusterNoteMaker {
public:
    // jobs: how many threads may draw a cluster's replicates; today they are
    // drawn on one, whatever it says.
    ClusterNoteMaker(const IsotopeTable& table, std::string tableName, Tracer tracer,
                     std::optional<ReplicateSetup> replicates, int jobs = 1);

    // The notes of the cluster numbered `number` (from 0, in the order of the
    // batch's clusters: the replicates' seeds depend on it); none for a
    // cluster that was not corrected.
    ClusterNotes notes(const BatchCluster& cluster, std::size_t number);

    bool replicated() const { return replicates_.has_value(); }

private:
    const SpeciesPatterns& patterns(const LabeledMolecule& molecule);

    const IsotopeTable& table_;
    std::string tableName_;
    Tracer tracer_;
    std::optional<ReplicateSetup> replicates_;
    int jobs_;
    SpeciesPatternCache cache_;
};

// The corrected clusters grouped by the value of column in the measurements
// (text, named measurementsName), written to out as GroupText or GroupTsv. A
// cluster whose rows give the column different values is left out of every
// group, its reason written to err. Returns whether one was. Throws
// CalculationError when the measurements have no such column.
bool WriteGroups(std::string_view measurements, const std::string& measurementsName, const std::string& column,
                 std::vector<BatchCluster> clusters, OutputFormat format, std::ostream& out, std::ostream& err);
