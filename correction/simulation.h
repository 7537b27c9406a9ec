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

// The fractions of the species (one tracer: 0..n; several: in the patterns'
// order) scaled to a sum of 1; missing ones are 0. Throws CalculationError for
// more fractions than species, a negative or non-finite one, and fractions
// that are all 0.
std::vector<double> SpeciesFractions(const SpeciesPatterns& patterns, const std::vector<double>& fractions);

// The intensities of peaks 0 .. peaks (0 <= peaks <= kMaxPatternRows; one
// tracer: M+0 .. M+peaks) that molecules of these species fractions give
// (SpeciesFractions' rules), as fractions of their sum. Throws CalculationError as SpeciesFractions, for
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
    std::vector<double> trueFractions;                   // per fit species (FitSpeciesCount), summing to 1
    std::vector<std::optional<double>> trueEnrichments;  // per tracer; none without a labelable atom
    std::vector<Spread> fractions;                       // per fit species, over the corrected replicates
    // Per tracer with a true enrichment, where every corrected replicate has one.
    std::vector<std::optional<Spread>> enrichments;
    // Per tracer: the corrected replicates without a mean enrichment (a peak
    // measured as one, holding species of different counts, took an amount).
    std::vector<int> withoutEnrichment;
    int corrected = 0;    // replicates with a result
    int uncorrected = 0;  // replicates whose correction failed or had no result
};

// Throws CalculationError for sd outside 0 .. kMaxNoise and replicates
// outside kMinReplicates .. kMaxReplicates, saying which.
void CheckSimulatedReplicates(const MeasurementNoise& noise, int replicates);
