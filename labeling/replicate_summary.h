#pragma once

#include "correction.h"
#include "correction_uncertainty.h"
#include "simulation.h"

#include <optional>
#include <span>
#include <vector>

// The pieces of an uncertainty estimate that do not depend on how its
// replicates are run: one cluster's replicates gathered in the order of r,
// whether on one thread or in pieces on many, give the same summary bit for bit.

// Throws CalculationError for sd negative or not finite and replicates
// outside kMinReplicates .. kMaxReplicates, saying which.
void CheckReplicateSettings(const MeasurementNoise& noise, int replicates);

// The cluster that correction fitted, over its positions, as fractions of a
// sum of 1: the centre the replicates scatter around. Throws CalculationError
// as SimulateCluster. @pre correction = CorrectCluster(patterns, ...).
std::vector<double> FittedCluster(const SpeciesPatterns& patterns, const ClusterCorrection& correction);

// The corrected values of consecutive replicates, in their order.
struct ReplicateValues {
    std::vector<std::vector<double>> fractions;    // per species, one value per corrected replicate
    std::vector<std::vector<double>> enrichments;  // per tracer, one per corrected replicate with an enrichment
    int corrected = 0;
    int uncorrected = 0;

    // Keeps the next replicate's values; nullopt counts as uncorrected.
    void add(const std::optional<ClusterCorrection>& replicate);
    // Keeps the next corrected replicate's fractions and each tracer's mean enrichment (where it has one).
    void add(const std::vector<double>& replicateFractions, std::span<const std::optional<double>> meanEnrichments);
    // Keeps the values of the replicates that follow these, in their order.
    void append(ReplicateValues&& later);
};

// Throws CalculationError for fewer than kMinReplicates corrected replicates
// in values, saying how many of all were.
void CheckCorrectedReplicates(const ReplicateValues& values);

// Each of fractions (a correction's) with the sample standard deviation and
// the 95 % interval of its replicates in values, whose values it takes. Throws
// CalculationError for fewer than kMinReplicates corrected replicates, saying
// how many of all were.
std::vector<Uncertainty> SummarizeFractions(const std::vector<double>& fractions, ReplicateValues& values);

// The same for tracer's mean enrichment; none without a value, and none unless
// every corrected replicate has one: the replicates without one (a peak measured
// as one holding species of different counts got an amount) are no random share
// of them, and the rest alone would give a biased spread.
std::optional<Uncertainty> SummarizeEnrichment(const std::optional<double>& value, ReplicateValues& values,
                                               std::size_t tracer);

// The value of each of correction's fractions and of its enrichment with the
// replicates' sample standard deviation and 95 % interval (sums taken in the
// order of the replicates). Throws CalculationError for fewer than
// kMinReplicates corrected replicates, saying how many of all were.
CorrectionUncertainty SummarizeReplicates(const ClusterCorrection& correction, ReplicateValues values);
