#pragma once

#include "progress.h"
#include "simulation.h"
#include "two_tracer_species.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How precisely noisy measurements of a cluster labeled by two tracers recover
// its species, as SimulateReplicates tells it for one tracer. A merged peak's
// species count as one, as the correction fits them.

struct TwoTracerPrecision {
    std::vector<double> trueFractions;                     // per peak of the patterns, summing to 1
    std::array<std::optional<double>, 2> trueEnrichments;  // per tracer; none without a labelable atom
    std::vector<Spread> fractions;                         // per peak, over the corrected replicates
    // Per tracer with a true enrichment, where every corrected replicate has one.
    std::array<std::optional<Spread>, 2> enrichments;
    // Per tracer: the corrected replicates without a mean enrichment (a peak
    // measured as one, holding species of different counts, took an amount).
    std::array<int, 2> withoutEnrichment{};
    int corrected = 0;    // replicates with a result
    int uncorrected = 0;  // replicates whose correction failed or had no result
};

// The cluster of the named species fractions (SimulateTwoTracerCluster)
// measured `replicates` times with noise, replicate r being NoisyCluster(clean,
// noise, ReplicateSeed(seed, 0, r)) (one deviate per peak in their order), each
// corrected at every peak with CorrectTwoTracerCluster, on `jobs` threads with
// the same figures for any number. progress as RunReplicates. Throws
// CalculationError as SimulateTwoTracerCluster, CheckSimulatedReplicates and
// RunReplicates, when the noise-free cluster does not correct, and when fewer
// than kMinReplicates replicates could be corrected.
TwoTracerPrecision SimulateTwoTracerReplicates(const TwoTracerPatterns& patterns,
                                               const std::array<std::string, 2>& elements,
                                               const std::vector<std::pair<std::string, double>>& fractions,
                                               const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                               int jobs, const ProgressReport& progress = {});
