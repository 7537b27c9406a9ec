#pragma once

#include "correction.h"
#include "simulation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The texts of a simulation, lines ending with LF, '.' as the decimal mark.

// Peak p as the TSV names it: "3" for one tracer's M+3, "C2N1" for several.
std::string PeakTsvName(const SpeciesPatterns& patterns, std::size_t p);

// The cluster of the patterns' peaks as fractions of 1: text "M+k<TAB>value"
// lines (PeakName) under "isotopologue<TAB>intensity"; TSV the same header and
// "k<TAB>value" rows (PeakTsvName) with values that read back exactly.
std::string SimulatedClusterText(const SpeciesPatterns& patterns, const std::vector<double>& cluster);
std::string SimulatedClusterTsv(const SpeciesPatterns& patterns, const std::vector<double>& cluster);

// Why replicates can lack a tracer's mean enrichment.
inline constexpr const char* kUndefinedEnrichmentReason =
    "a peak measured as one, which holds species of different counts, takes an amount, so that their mean "
    "enrichment is not defined";

// How the replicates were made, for the text's heading.
// The seed of the replicates' noise when none is given.
inline constexpr std::uint64_t kDefaultSeed = 1;
// How many replicates a correction's confidence draws when not told.
inline constexpr int kDefaultCorrectReplicates = 1000;

struct ReplicateSetup {
    MeasurementNoise noise;
    int replicates = 0;
    std::uint64_t seed = 0;
};

// "standard deviation 2 % of each value", "standard deviation 0.001 of the
// cluster's sum of 1": the noise in words.
std::string NoiseText(const MeasurementNoise& noise);

// One recovered quantity of a precision estimate as a report names it.
struct PrecisionRow {
    std::string name;     // in the text: "0", "C2N1", "mean enrichment C"
    std::string tsvName;  // the TSV's quantity: "fraction_0", "fraction_C2N1", "mean_enrichment_C"
    double trueValue = 0;
    std::optional<Spread> recovered;  // none where the replicates give no value to summarize
    std::string noValue;              // then why, in place of the text's mean and sd
};

// A precision estimate of any tracers: the species' fractions, then the mean
// enrichments, over the corrected replicates.
struct PrecisionReport {
    std::vector<PrecisionRow> rows;
    int corrected = 0;
    int uncorrected = 0;
};

// The rows of a precision estimate of patterns: one per fit species (its
// PeakTsvName; fraction_<name> in the TSV), then each tracer's mean
// enrichment (EnrichmentName, EnrichmentColumn) where it has a true one,
// which says why it has no mean and sd where some replicates have none.
PrecisionReport PrecisionReportOf(const SpeciesPatterns& patterns, const ReplicatePrecision& precision);

// The precision estimate: text with a heading naming noise, replicates and
// seed (and the replicates left out), then "name, true, mean, sd" per row in
// percent; TSV the header "quantity, true, mean, sd, corrected_replicates" and
// a row per row, values as fractions of 1, mean and sd empty where there are none.
std::string PrecisionText(const PrecisionReport& report, const ReplicateSetup& setup);
std::string PrecisionTsv(const PrecisionReport& report);

