#pragma once

#include "correction.h"
#include "correction_uncertainty.h"
#include "quantity_summary.h"
#include "simulation.h"

#include <cstddef>
#include <optional>
#include <vector>

// The pieces of an uncertainty estimate that do not depend on how its
// replicates are run: one cluster's replicates summarized on one thread or
// in pieces on many, in any order, give the same figures bit for bit.

// Throws CalculationError for sd negative or not finite and replicates
// outside kMinReplicates .. kMaxReplicates, saying which.
void CheckReplicateSettings(const MeasurementNoise& noise, int replicates);

// The cluster that these fractions of the fit species (one tracer: species
// 0 .. n; several: one per peak, a merged peak's species in equal shares)
// show over the peaks that correction fitted, as fractions of a sum of 1;
// with correction's own fractions, the cluster it fitted; a peak it did not
// measure (its residuum NaN) is NaN. Throws CalculationError as
// SimulateCluster. @pre correction = CorrectCluster(patterns, ...).
std::vector<double> FittedCluster(const SpeciesPatterns& patterns, const ClusterCorrection& correction,
                                  const std::vector<double>& fractions);

// The corrected values of some replicates, before they go into a
// ReplicateSummary: a few at a time, so that no run holds them all.
struct ReplicateValues {
    std::vector<std::vector<double>> fractions;    // per species, one value per corrected replicate
    std::vector<std::vector<double>> enrichments;  // per tracer, one per corrected replicate with an enrichment
    // With the fit warnings' scales, one per corrected replicate: its LargestScaledResiduum.
    std::vector<double> largestResidua;
    int corrected = 0;
    int uncorrected = 0;

    // Keeps the next replicate's values; nullopt counts as uncorrected.
    void add(const std::optional<ClusterCorrection>& replicate);
    // Keeps the next corrected replicate's fractions and each tracer's mean enrichment (where it has one).
    void add(const std::vector<double>& replicateFractions, const TracerValues& meanEnrichments);
    int replicates() const { return corrected + uncorrected; }
    // Forgets every value, keeping the room they took.
    void clear();
};

// One value per quantity of a cluster's replicates: its fractions, then its
// mean enrichments (0 for a tracer without one). The values the figures are
// centred on are the cluster's corrected ones; the references are those of
// the cluster the replicates were drawn from (ReplicateCentreFractions).
struct ReplicateCentres {
    std::vector<double> fractions;
    std::vector<double> enrichments;
};

// Every replicate of one cluster, summarized as they come in.
struct ReplicateSummary {
    // Room for `replicates` replicates (the run's count) of these
    // quantities, drawn from the corrected cluster itself until references
    // are given; with checksFit, for the fit warnings' limit too.
    ReplicateSummary(const ReplicateCentres& centres, int replicates, bool checksFit = false);

    // Takes in every value of values.
    void add(const ReplicateValues& values);

    std::vector<QuantitySummary> fractions;    // per species
    std::vector<QuantitySummary> enrichments;  // per tracer
    // With checksFit, the replicates' largest scaled residua, keeping the
    // ReplicateWarningRank(replicates) largest.
    std::optional<QuantitySummary> largestResidua;
    ReplicateCentres references;               // the values of the cluster the replicates were drawn from
    int corrected = 0;
    int uncorrected = 0;
};

// The most memory a run may give the summaries of its clusters at once: the
// interval of a quantity keeps the 2.5 % smallest and largest of its
// replicates (C100 with a million replicates needs 41 MB).
inline constexpr std::size_t kReplicateSummaryBytes = std::size_t{64} << 20;

// What a ReplicateSummary of `quantities` quantities over `replicates`
// replicates (checksFit as its own) may hold at most.
std::size_t ReplicateSummaryBytes(std::size_t quantities, int replicates, bool checksFit = false);

// Throws CalculationError where ReplicateSummaryBytes is above limit, naming
// the limit and the most replicates that keep within it.
void CheckReplicateSummaryMemory(std::size_t quantities, int replicates, std::size_t limit = kReplicateSummaryBytes,
                                 bool checksFit = false);

// Of n corrected copies of a cluster, the rank (1: the largest) of the
// LargestScaledResiduum that bounds the fit warnings: the
// kFalseWarningShare (n + 1)-th largest, at least the largest. Were the
// measured cluster one more copy, its own largest scaled residuum would lie
// beyond the r-th largest of n copies in r / (n + 1) of clusters: from 199
// copies on at most kFalseWarningShare, with fewer 1 / (n + 1).
std::size_t ReplicateWarningRank(int corrected);

// Throws CalculationError for fewer than kMinReplicates corrected replicates
// in summary, saying how many of all were.
void CheckCorrectedReplicates(const ReplicateSummary& summary);

// Each of fractions (a correction's) with the sample standard deviation and
// the 95 % interval of its replicates in summary (as Uncertainty states it,
// with summary.references as the values they were drawn around).
// Throws CalculationError for fewer than kMinReplicates corrected
// replicates, saying how many of all were.
std::vector<Uncertainty> SummarizeFractions(const std::vector<double>& fractions, const ReplicateSummary& summary);

// The same for tracer's mean enrichment; none without a value, and none unless
// every corrected replicate has one: the replicates without one (a peak measured
// as one holding species of different counts got an amount) are no random share
// of them, and the rest alone would give a biased spread.
std::optional<Uncertainty> SummarizeEnrichment(const std::optional<double>& value, const ReplicateSummary& summary,
                                               std::size_t tracer);

// The value of each of correction's fractions and of its enrichment with the
// replicates' sample standard deviation and 95 % interval, and with
// summary.largestResidua the fit warnings' limit (the
// ReplicateWarningRank-th largest of them). Throws
// CalculationError for fewer than kMinReplicates corrected replicates, saying
// how many of all were.
CorrectionUncertainty SummarizeReplicates(const ClusterCorrection& correction, const ReplicateSummary& summary);

// The centres of a correction's replicates: its fractions and its mean enrichment.
ReplicateCentres CorrectionCentres(const ClusterCorrection& correction);
