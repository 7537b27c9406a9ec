#pragma once

#include "calculation_error.h"
#include "correction.h"
#include "correction_batch.h"
#include "correction_model.h"
#include "correction_options.h"
#include "cluster_notes.h"
#include "correction_uncertainty.h"
#include "isotope_table.h"
#include "simulation.h"
#include "simulation_report.h"
#include "share_attribution.h"
#include "species_pattern_cache.h"
#include "whole_file.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What correct reports beside the corrected values: how sure each value is,
// or without a noise level what the residua say of the noise, where the fit
// cannot follow the data, and what the fitted values are made of.

// "0.02" is 2 % of each value, "0.001abs" an absolute 0.001 of the cluster's
// sum of 1. Throws UsageError for anything else or a negative level.
MeasurementNoise ParseNoiseOption(const std::string& text);

// That correct's options beyond the correction itself fit its words, before
// any file is read: --replicates and --seed need --noise, --group-by a batch,
// --explain the text format (the TSV's explanation goes to --explain-file).
// Throws UsageError.
void CheckCorrectExtraWords(const CorrectionOptions& options);

// The replicates of correct's --noise SD, --replicates R (default
// kDefaultCorrectReplicates) and --seed; nullopt without --noise. Throws
// UsageError for a bad noise.
std::optional<ReplicateSetup> CorrectReplicateSetup(const CorrectionOptions& options);

// The corrected clusters grouped by the value of column in the measurements
// (text, named measurementsName), written to out as GroupText or GroupTsv. A
// cluster whose rows give the column different values is left out of every
// group, its reason written to err. Returns whether one was. Throws
// CalculationError when the measurements have no such column.
bool WriteGroups(std::string_view measurements, const std::string& measurementsName, const std::string& column,
                 std::vector<BatchCluster> clusters, const std::vector<Tracer>& tracers, OutputFormat format,
                 std::ostream& out, std::ostream& err);

// The explanation's TSV file (kExplanationTsvHeader, then each cluster's
// rows), written as the clusters are corrected and put in the place of path
// whole once the run is done (WholeFileWriter): until then, and when the run
// stops or the write fails, path holds what it held.
class ExplanationFile {
public:
    // Makes the new file beside path and writes the header. Throws
    // CalculationError with the system's reason when it cannot.
    explicit ExplanationFile(const std::string& path);

    // Adds a cluster's rows; a failure to write them is kept for finish().
    void add(std::string_view rows);

    // Puts the file in place. Throws CalculationError with the system's
    // reason, of the first failure.
    void finish();

private:
    // The message of a failure to write the file.
    CalculationError failed(const FileWriteFailure& failure) const;

    std::string path_;
    WholeFileWriter writer_;
};
