#pragma once

#include "correction.h"
#include "correction_uncertainty.h"
#include "nnls.h"
#include "progress.h"
#include "replicate_summary.h"
#include "simulation.h"
#include "worker_pool.h"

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
// cluster's summary gives the same figures whatever the order its replicates
// come in. A batch estimated in blocks of clusters gets the same figures as
// in one call. No run holds its replicates: each worker hands the values of
// a few at a time to its cluster's summary, and the summaries of the
// clusters being worked on hold at most kReplicateSummaryBytes together (a
// cluster waits for room); a cluster whose summary alone would need more
// fails with CheckReplicateSummaryMemory's message, before any of its work.

// One corrected cluster to estimate. @pre patterns and correction are not
// null and stay valid during the call; correction = CorrectCluster(*patterns, ...).
struct UncertaintyCluster {
    const SpeciesPatterns* patterns = nullptr;
    const ClusterCorrection* correction = nullptr;
    std::uint64_t cluster = 0;  // its number in its batch, as EstimateUncertainty's cluster
    // The fit warnings' scales of the measured cluster in the replicates'
    // units (ReplicateResiduumScales under the run's noise), one per
    // position; with them the uncertainty gets the warnings' limit
    // (warningSds) from the replicates' residua.
    std::vector<double> residuumScales = {};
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
// kMaxJobs), at most one per processor (WorkerCount). A cluster's failure is
// its own; the others go on. progress is called on the calling thread with
// the replicates done of clusters.size() * replicates, every
// kUncertaintyProgressInterval in which some were done, and last with done =
// total. Returns nullopt when stop is requested before every cluster is done;
// the workers stop between replicates, within a replicate's fit and while a
// cluster waits for room. The stop of the calling thread's StopScope ends the
// run so too, and then throws CalculationStopped. Throws CalculationError,
// before any work, as CheckReplicateSettings and for jobs out of range;
// anything else a worker throws (as std::bad_alloc) ends the run and is
// rethrown here.
// summaryBytes: the room of the summaries, kReplicateSummaryBytes but in tests.
std::optional<std::vector<ClusterUncertainty>> EstimateUncertainties(std::span<const UncertaintyCluster> clusters,
                                                                     const MeasurementNoise& noise, int replicates,
                                                                     std::uint64_t seed, int jobs,
                                                                     const ProgressReport& progress = {},
                                                                     std::stop_token stop = {},
                                                                     std::size_t summaryBytes = kReplicateSummaryBytes);

// The same on the threads of pool, which the run's caller keeps for many such
// runs; nothing is thrown for jobs.
std::optional<std::vector<ClusterUncertainty>> EstimateUncertainties(std::span<const UncertaintyCluster> clusters,
                                                                     const MeasurementNoise& noise, int replicates,
                                                                     std::uint64_t seed, WorkerPool& pool,
                                                                     const ProgressReport& progress = {},
                                                                     std::stop_token stop = {},
                                                                     std::size_t summaryBytes = kReplicateSummaryBytes);

// The clusters of one run as the workers see them, for any kind of cluster:
// the cluster that species fractions show, the fit's columns, the
// correction of one noisy copy, and its summary. clean, columns, centres and
// addReplicate are called from several threads at once; finish or fail once
// per cluster, on any thread, never twice at once for one cluster.
class ReplicateClusters {
public:
    virtual ~ReplicateClusters() = default;
    virtual std::size_t size() const = 0;
    // Its number in its batch, for ReplicateSeed.
    virtual std::uint64_t number(std::size_t c) const = 0;
    // The values over the cluster's positions, as shares of a sum of 1, that
    // these fractions (one per species of the fit, as the correction's) show;
    // with the correction's own, its fitted cluster. May throw CalculationError.
    virtual std::vector<double> clean(std::size_t c, const std::vector<double>& fractions) const = 0;
    // The fit's columns, one per species of the correction's fractions, over
    // the cluster's positions (ReplicateCentreFractions' columns); none for a
    // cluster whose replicates are drawn from clean as it is.
    virtual MatrixColumns columns(std::size_t c) const = 0;
    // The corrected values the replicates' figures are centred on, one per
    // quantity of the summary: the correction's fractions first.
    virtual ReplicateCentres centres(std::size_t c) const = 0;
    // Whether the summary keeps the replicates' largest scaled residua for the fit warnings' limit.
    virtual bool checksFit(std::size_t) const { return false; }
    // Corrects noisy (clean plus one replicate's noise) and keeps it in values, or counts it as uncorrected.
    virtual void addReplicate(std::size_t c, const std::vector<double>& noisy, ReplicateValues& values) const = 0;
    // Every replicate of the cluster. May throw CalculationError, which goes to fail.
    virtual void finish(std::size_t c, ReplicateSummary summary) = 0;
    // Why the cluster has no summary: the message of a CalculationError of clean or finish.
    virtual void fail(std::size_t c, std::string problem) = 0;
};

// EstimateUncertainties' run for any clusters: every replicate r of cluster c
// is NoisyCluster(centre, noise, ReplicateSeed(seed, number(c), r)), the
// same whatever the number of jobs, where centre is clean(c) of the
// correction's fractions with the species that the noise cannot tell from 0
// set to 0 (ReplicateCentreFractions on columns(c)), and the summary's
// references the corrected values of centre (addReplicate's); progress, stop and what it
// throws as there. Returns false when stopped before every cluster is
// finished.
bool RunReplicates(ReplicateClusters& clusters, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                   int jobs, const ProgressReport& progress = {}, std::stop_token stop = {},
                   std::size_t summaryBytes = kReplicateSummaryBytes);
// The same on the threads of pool; nothing is thrown for jobs.
bool RunReplicates(ReplicateClusters& clusters, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                   WorkerPool& pool, const ProgressReport& progress = {}, std::stop_token stop = {},
                   std::size_t summaryBytes = kReplicateSummaryBytes);
