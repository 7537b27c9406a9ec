#pragma once

#include "correction_uncertainty.h"
#include "progress.h"
#include "replicate_summary.h"
#include "simulation.h"
#include "two_tracer_batch.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

// How sure the corrected values of clusters labeled by two tracers are under
// a known measurement noise, as EstimateUncertainties has it for one tracer:
// the fitted cluster (FittedTwoTracerCluster) is measured again with that
// noise, one deviate per peak in the order of the peaks, and every replicate
// corrected with CorrectTwoTracerCluster.

struct TwoTracerUncertainty {
    std::vector<Uncertainty> fractions;  // per peak of the patterns, as the correction's fractions
    // Per tracer, where the correction and every corrected replicate have a
    // mean enrichment (a merged peak of different counts that gets an amount
    // leaves a replicate without one: SummarizeEnrichment).
    std::array<std::optional<Uncertainty>, 2> enrichments;
    int corrected = 0;    // replicates with a result
    int uncorrected = 0;  // replicates whose correction failed or had no result
};

// What one cluster's estimate gave: the uncertainty, or why there is none.
struct TwoTracerClusterUncertainty {
    std::optional<TwoTracerUncertainty> uncertainty;
    std::string problem;  // empty for a cluster without a correction, which gets none
};

// noisy (a value per peak of patterns) corrected with CorrectTwoTracerCluster
// at the peaks where measured has a value, and kept in values, or counted as
// uncorrected where the correction throws or has no result.
void AddTwoTracerReplicate(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                           const std::vector<std::optional<double>>& measured, const std::vector<double>& noisy,
                           ReplicateValues& values);

// For each cluster in order (numbered by its place in clusters, for
// ReplicateSeed), the uncertainty of its correction from `replicates`
// replicates drawn with seed, or the reason there is none (fewer than
// kMinReplicates corrected, as for one tracer); on `jobs` threads with the
// same figures for any number. elements: the tracers' elements in their order.
// progress, stop and what it throws (before any work for bad settings or jobs)
// as EstimateUncertainties; nullopt when stopped.
std::optional<std::vector<TwoTracerClusterUncertainty>> EstimateTwoTracerUncertainties(
    std::span<const TwoTracerCluster> clusters, const std::array<std::string, 2>& elements,
    const MeasurementNoise& noise, int replicates, std::uint64_t seed, int jobs, const ProgressReport& progress = {},
    std::stop_token stop = {});
