#pragma once

#include "correction.h"
#include "simulation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How sure a corrected cluster's fractions are under a known measurement noise:
// the fitted cluster is measured again many times with that noise (a parametric
// bootstrap) and every replicate corrected. The noise is simulate's
// (MeasurementNoise): relative, sd times each value, or absolute, sd in
// fractions of the cluster's sum of 1. A command line's "--noise 0.01" maps to
// {0.01, false} and "--noise 0.01abs" to {0.01, true}; without it, EstimateNoise
// (residual_noise.h) gives an absolute level from the residua where it can.

// The lower and upper quantile that bound the reported 95 % interval.
inline constexpr double kLowerQuantile = 0.025;
inline constexpr double kUpperQuantile = 0.975;

// One quantity of a cluster: its corrected value and its spread over the
// replicates. The replicates are drawn around the fitted cluster with the
// species that the noise cannot tell from 0 set to 0 (replicate_centre.h);
// r is that cluster's value of the quantity, and q' and q the kLowerQuantile
// and kUpperQuantile of the replicates (type 7, quantile.h). The interval is
// the basic bootstrap interval, value - (q - r) to value - (q' - r): the
// replicates lie around r as the value lies around the truth, the bias that
// the fit's bound of 0 gives it included. Where q' is 0 (the fit holds the
// quantity at 0 in at least 2.5 % of the replicates) or the lower end falls
// below 0, the upper end is at least value + (q - r): the replicates pile up
// at the bound, and the mirror image of their short tail there says nothing
// of the other side; the same at 1 for the lower end. The interval holds the
// value itself (where the bias is larger than the spread, the mirror image
// lies wholly on one side of it, and the interval reaches back to it), and
// both ends lie within 0 .. 1.
struct Uncertainty {
    double value = 0;  // as the correction gave it, a fraction of 1
    double sd = 0;     // sample standard deviation over the corrected replicates
    double low = 0;    // the 95 % interval's lower end
    double high = 0;   // and upper end
};

struct CorrectionUncertainty {
    std::vector<Uncertainty> fractions;  // per fit species, as the correction's fractions
    // Per tracer, where the correction and every corrected replicate have a
    // mean enrichment (a merged peak of different counts that gets an amount
    // leaves a replicate without one: SummarizeEnrichment).
    std::vector<std::optional<Uncertainty>> enrichments;
    // Where the cluster came with the fit warnings' scales (UncertaintyCluster):
    // the limit in those scales that noise alone passes in at most
    // kFalseWarningShare of clusters, FitWarnings' replicateSds.
    std::optional<double> warningSds;
    int corrected = 0;    // replicates with a result
    int uncorrected = 0;  // replicates whose correction failed or had no result
};

// The seed of one replicate of one cluster: a mix of the three (SplitMix64), so
// that replicates can be drawn in any order or on any thread with the same
// numbers, and neighbouring clusters or seeds share no draws.
std::uint64_t ReplicateSeed(std::uint64_t seed, std::uint64_t cluster, std::uint64_t replicate);

// clean (fractions of a sum of 1) plus noise drawn from
// NormalDeviates(replicateSeed), one deviate per value in order (absolute: sd,
// relative: sd times the value).
std::vector<double> NoisyCluster(const std::vector<double>& clean, const MeasurementNoise& noise,
                                 std::uint64_t replicateSeed);

// noisy corrected; nullopt where the correction throws or has no result.
std::optional<ClusterCorrection> CorrectNoisyReplicate(const SpeciesPatterns& patterns, const std::vector<double>& noisy);

// One replicate: clean (fractions of a sum of 1) plus noise drawn from
// NormalDeviates(replicateSeed), one deviate per value in order (absolute: sd,
// relative: sd times the value), corrected. nullopt where the correction throws
// or has no result: noise can leave nothing to correct.
std::optional<ClusterCorrection> CorrectReplicate(const SpeciesPatterns& patterns, const std::vector<double>& clean,
                                                  const MeasurementNoise& noise, std::uint64_t replicateSeed);

// `replicates` replicates of the cluster that correction fitted (its fractions'
// cluster over its positions, SimulateCluster), with the species that the
// noise cannot tell from 0 set to 0 (ReplicateCentreFractions), replicate r drawn with
// ReplicateSeed(seed, cluster, r); cluster is the cluster's number in its
// batch, so a cluster's figures do not depend on which other clusters were
// run. The same arguments give the same result. Throws CalculationError for
// sd negative or not finite, replicates outside 2 .. kMaxReplicates, fewer
// than 2 corrected replicates, and a summary beyond kReplicateSummaryBytes
// (CheckReplicateSummaryMemory). @pre correction = CorrectCluster(patterns, ...).
CorrectionUncertainty EstimateUncertainty(const SpeciesPatterns& patterns, const ClusterCorrection& correction,
                                          const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                          std::uint64_t cluster);

// "50.01 % ± 0.41 (49.2 – 50.8)": the value and its standard deviation in
// percent with 2 decimals, the interval with 1; decimalMark as the decimal mark.
std::string UncertaintyText(const Uncertainty& uncertainty, char decimalMark = '.');
