#pragma once

#include "correction.h"
#include "correction_uncertainty.h"
#include "progress.h"
#include "simulation.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

// The uncertainty of many corrected clusters (or of one large one) estimated
// on several worker threads, with the same result bit for bit for every
// number of them: each replicate's noise is fixed by ReplicateSeed, and each
// cluster's replicates are summarized in the order of r once all are done.
// A batch estimated in blocks of clusters gets the same figures as in one call.

// One corrected cluster to estimate. @pre patterns and correction are not
// null and stay valid during the call; correction = CorrectCluster(*patterns, ...).
struct UncertaintyCluster {
    const SpeciesPatterns* patterns = nullptr;
    const ClusterCorrection* correction = nullptr;
    std::uint64_t cluster = 0;  // its number in its batch, as EstimateUncertainty's cluster
};

// What one cluster's estimate gave: the uncertainty, or why there is none.
struct ClusterUncertainty {
    std::optional<CorrectionUncertainty> uncertainty;
    std::string problem;  // the CalculationError's message when there is no uncertainty
};

// How often progress hears of the replicates done.
inline constexpr std::chrono::milliseconds kUncertaintyProgressInterval{100};

// For each cluster in order, what EstimateUncertainty(*patterns, *correction,
// noise, replicates, seed, cluster) returns, or the message of the
// CalculationError it throws; computed on `jobs` worker threads (1 ..
// kMaxJobs). A cluster's failure is its own; the others go on. progress is
// called on the calling thread with the replicates done of clusters.size() *
// replicates, every kUncertaintyProgressInterval in which some were done, and
// last with done = total. Returns nullopt when stop is requested before every
// cluster is done; the workers stop between replicates. Throws
// CalculationError, before any work, as CheckReplicateSettings and for jobs
// out of range; anything else a worker throws (as std::bad_alloc) ends the
// run and is rethrown here.
std::optional<std::vector<ClusterUncertainty>> EstimateUncertainties(std::span<const UncertaintyCluster> clusters,
                                                                     const MeasurementNoise& noise, int replicates,
                                                                     std::uint64_t seed, int jobs,
                                                                     const ProgressReport& progress = {},
                                                                     std::stop_token stop = {});
