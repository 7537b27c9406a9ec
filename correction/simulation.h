#pragma once

#include "correction.h"
#include "progress.h"

#include <cstdint>
#include <optional>
#include <vector>

// The forward model of a labeling experiment: the cluster that molecules with
// known species fractions show in a mass spectrometer, and how precisely
// noisy measurements of it recover the fractions.

// Replicates a precision estimate may ask for; each one is a correction, and a
// standard deviation needs two.
inline constexpr int kMinReplicates = 2;
inline constexpr int kMaxReplicates = 1'000'000;

// The species fractions 0..n scaled to a sum of 1; missing ones are 0. Throws
// CalculationError for more than n + 1 fractions, a negative or non-finite one,
// and fractions that are all 0.
std::vector<double> SpeciesFractions(const SpeciesPatterns& patterns, const std::vector<double>& fractions);

// The intensities of M+0 .. M+peaks (0 <= peaks <= kMaxPatternRows) that
// molecules of these species fractions give (SpeciesFractions' rules), as
// fractions of their sum. Throws CalculationError as SpeciesFractions, for
// peaks outside that range, and when nothing falls on M+0 .. M+peaks.
std::vector<double> SimulateCluster(const SpeciesPatterns& patterns, const std::vector<double>& fractions, int peaks);

// The largest standard deviation of the noise: a cluster's values are at most
// 1 and NormalDeviates' below 9 in magnitude, so every noisy value, and the
// deviation as a percentage in a report, is a finite number.
inline constexpr double kMaxNoise = 1e300;

// Noise on each simulated value: a normal deviate with standard deviation sd
// times the value (relative) or sd itself (absolute, in fractions of the
// cluster's sum of 1).
struct MeasurementNoise {
    double sd = 0;
    bool absolute = false;
};

// Mean and sample standard deviation of a recovered quantity over the replicates.
struct Spread {
    double mean = 0;
    double sd = 0;
};

struct ReplicatePrecision {
    std::vector<double> trueFractions;          // species 0..n, summing to 1
    std::optional<double> trueEnrichment;       // none for n = 0
    std::vector<Spread> fractions;              // per species, over the corrected replicates
    std::optional<Spread> enrichment;
    int corrected = 0;                          // replicates with a result
    int uncorrected = 0;                        // replicates whose correction failed or had no result
};

// Mean and sample standard deviation of values, summed in their order
// (Welford's running moments). @pre at least kMinReplicates values
Spread SampleSpread(const std::vector<double>& values);

// Throws CalculationError for sd outside 0 .. kMaxNoise and replicates
// outside kMinReplicates .. kMaxReplicates, saying which.
void CheckSimulatedReplicates(const MeasurementNoise& noise, int replicates);

// Simulates `replicates` noisy measurements of the cluster M+0 .. M+peaks,
// corrects each and summarizes the recovered fractions and mean enrichment.
// The noise comes from NormalDeviates(seed), one deviate per value in order, so
// a seed gives the same result every run. Throws CalculationError as
// SimulateCluster, for peaks below n, sd outside 0 .. kMaxNoise, replicates
// outside 2 .. kMaxReplicates, and when fewer than 2 replicates could be
// corrected. progress hears of every replicate done.
ReplicatePrecision SimulateReplicates(const SpeciesPatterns& patterns, const std::vector<double>& fractions,
                                      int peaks, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                      const ProgressReport& progress = {});
