#include "parallel_uncertainty.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "fit_warnings.h"
#include "job_count.h"
#include "replicate_centre.h"
#include "replicate_summary.h"
#include "worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

namespace {

// The replicates are cut into pieces, each a run of consecutive replicates of
// one cluster: a whole cluster when there are many clusters, smaller runs when
// a few (or one) would leave workers idle. This many pieces per worker keep
// the last ones to finish from holding the others up for long.
constexpr std::size_t kPiecesPerJob = 8;
// A worker hands the values of its replicates to the cluster's summary once
// it holds this many (or its piece is done): few enough to add no memory to
// speak of, enough that the workers of one cluster seldom wait for each other.
constexpr std::size_t kValuesPerHandover = 8192;

struct ClusterWork {
    std::mutex mutex;                         // guards summary and problem while its pieces are drawn
    std::optional<ReplicateSummary> summary;  // from the cluster's admission to its finish
    std::once_flag prepared;                  // centre and the summary's references, by the first piece drawn
    std::vector<double> centre;               // the cluster its replicates are drawn from
    std::string problem;                      // why its replicates could not be drawn
    std::string refusal;                      // set before any work: its summary alone would need too much
    std::size_t quantities = 0;
    bool checksFit = false;  // its summary keeps the largest scaled residua
    std::size_t bytes = 0;   // what its summary may hold
    bool admitted = false;  // guarded by UncertaintyRun::admission_
    std::atomic<std::size_t> remaining{0};
};

std::size_t divideRoundingUp(std::size_t a, std::size_t b)
{
    return (a + b - 1) / b;
}

// Everything the workers share. The workers of a cluster hand their values
// to its summary under its mutex; the worker that finishes a cluster's last
// piece (its remaining count's release and acquire make the others' work
// visible to it) summarizes it and gives its room back.
class UncertaintyRun {
public:
    UncertaintyRun(ReplicateClusters& clusters, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                   int jobs, std::size_t summaryBytes)
        : clusters_(clusters), noise_(noise), seed_(seed), replicates_(replicates), room_(summaryBytes),
          work_(clusters.size())
    {
        std::size_t largest = 1;
        for (std::size_t c = 0; c < work_.size(); ++c) {
            ClusterWork& work = work_[c];
            const ReplicateCentres centres = clusters.centres(c);
            work.quantities = centres.fractions.size() + centres.enrichments.size();
            work.checksFit = clusters.checksFit(c);
            work.bytes = ReplicateSummaryBytes(work.quantities, replicates, work.checksFit);
            try {
                CheckReplicateSummaryMemory(work.quantities, replicates, summaryBytes, work.checksFit);
                largest = std::max(largest, work.bytes);
            } catch (const CalculationError& e) {
                work.refusal = e.what();
            }
        }
        // Where the summaries of few clusters fit at once, each is cut into
        // more pieces, so that the workers share those few.
        const std::size_t together = std::max<std::size_t>(1, summaryBytes / largest);
        const std::size_t wanted = static_cast<std::size_t>(jobs) * kPiecesPerJob;
        const auto count = static_cast<std::size_t>(replicates);
        const std::size_t perCluster =
            std::clamp<std::size_t>(divideRoundingUp(wanted, std::min(clusters.size(), together)), 1, count);
        pieceSize_ = divideRoundingUp(count, perCluster);
        piecesPerCluster_ = divideRoundingUp(count, pieceSize_);
        for (ClusterWork& work : work_)
            work.remaining = piecesPerCluster_;
    }

    std::size_t pieces() const { return clusters_.size() * piecesPerCluster_; }
    std::size_t total() const { return clusters_.size() * static_cast<std::size_t>(replicates_); }
    std::size_t done() const { return done_.load(std::memory_order_relaxed); }
    bool complete() const { return finished_.load() == clusters_.size(); }

    // Draws pieces until none is left or stop is requested.
    void work(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            const std::size_t index = next_.fetch_add(1);
            if (index >= pieces())
                return;
            const std::size_t c = index / piecesPerCluster_;
            if (!draw(c, index % piecesPerCluster_, stop))
                return;
            if (work_[c].remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
                finish(c);
        }
    }

private:
    // False when stopped before the piece's last replicate.
    bool draw(std::size_t c, std::size_t p, std::stop_token stop)
    {
        ClusterWork& work = work_[c];
        const std::size_t first = p * pieceSize_;
        const std::size_t last = std::min(static_cast<std::size_t>(replicates_), first + pieceSize_);
        if (!work.refusal.empty()) {
            done_.fetch_add(last - first, std::memory_order_relaxed);
            return true;
        }
        if (!admit(c, stop))
            return false;
        std::call_once(work.prepared, [&] { prepare(c); });
        if (work.centre.empty()) {
            done_.fetch_add(last - first, std::memory_order_relaxed);
            return true;
        }
        const std::size_t handover =
            std::max<std::size_t>(1, kValuesPerHandover / std::max<std::size_t>(work.quantities, 1));
        ReplicateValues values;
        for (std::size_t r = first; r < last; ++r) {
            if (stop.stop_requested())
                return false;
            clusters_.addReplicate(
                c, NoisyCluster(work.centre, noise_, ReplicateSeed(seed_, clusters_.number(c), r)), values);
            done_.fetch_add(1, std::memory_order_relaxed);
            if (static_cast<std::size_t>(values.replicates()) >= handover || r + 1 == last) {
                const std::lock_guard lock(work.mutex);
                work.summary->add(values);
                values.clear();
            }
        }
        return true;
    }

    // The cluster's centre and its summary's references, or its problem (and
    // no centre). Runs once, before any of the cluster's replicates.
    void prepare(std::size_t c)
    {
        ClusterWork& work = work_[c];
        try {
            const std::vector<double> fractions = work.summary->references.fractions;
            std::vector<double> fitted = clusters_.clean(c, fractions);
            std::vector<double> variances(fitted.size());
            for (std::size_t j = 0; j < fitted.size(); ++j) {
                const double sd = IsUnmeasured(fitted[j]) ? 0 : noise_.sd * (noise_.absolute ? 1.0 : fitted[j]);
                variances[j] = sd * sd;
            }
            const MatrixColumns columns = clusters_.columns(c);
            const std::optional<std::vector<double>> reduced =
                columns.empty() ? std::nullopt : ReplicateCentreFractions(columns, fractions, variances);
            if (reduced) {
                std::vector<double> centre = clusters_.clean(c, *reduced);
                ReplicateValues values;
                clusters_.addReplicate(c, centre, values);
                // A centre that cannot be corrected (it always can: it is a
                // fit's cluster) would leave the replicates without references.
                if (values.corrected == 1) {
                    ReplicateCentres& references = work.summary->references;
                    for (std::size_t k = 0; k < references.fractions.size() && k < values.fractions.size(); ++k)
                        references.fractions[k] = values.fractions[k].front();
                    for (std::size_t t = 0; t < references.enrichments.size() && t < values.enrichments.size(); ++t)
                        if (!values.enrichments[t].empty())
                            references.enrichments[t] = values.enrichments[t].front();
                    fitted = std::move(centre);
                }
            }
            work.centre = std::move(fitted);
        } catch (const CalculationError& e) {
            const std::lock_guard lock(work.mutex);
            work.problem = e.what();
        }
    }

    // Waits until the cluster's summary fits beside those of the clusters
    // being worked on (or none is), then makes it; false when stopped first.
    bool admit(std::size_t c, std::stop_token stop)
    {
        ClusterWork& work = work_[c];
        std::unique_lock lock(admission_);
        if (!roomFreed_.wait(lock, stop, [&] {
                return work.admitted || inFlight_ == 0 || used_ + work.bytes <= room_;
            }))
            return false;
        if (!work.admitted) {
            work.summary.emplace(clusters_.centres(c), replicates_, work.checksFit);
            work.admitted = true;
            used_ += work.bytes;
            ++inFlight_;
        }
        return true;
    }

    void finish(std::size_t c)
    {
        ClusterWork& work = work_[c];
        if (!work.refusal.empty()) {
            clusters_.fail(c, work.refusal);
        } else if (!work.problem.empty()) {
            clusters_.fail(c, work.problem);
        } else {
            try {
                clusters_.finish(c, std::move(*work.summary));
            } catch (const CalculationError& e) {
                clusters_.fail(c, e.what());
            }
        }
        work.summary.reset();
        std::vector<double>().swap(work.centre);
        {
            const std::lock_guard lock(admission_);
            if (work.admitted) {
                used_ -= work.bytes;
                --inFlight_;
            }
        }
        roomFreed_.notify_all();
        ++finished_;
    }

    ReplicateClusters& clusters_;
    MeasurementNoise noise_;
    std::uint64_t seed_;
    int replicates_;
    std::size_t room_;  // for the summaries of the clusters being worked on
    std::size_t pieceSize_ = 1;
    std::size_t piecesPerCluster_ = 1;
    std::vector<ClusterWork> work_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> finished_{0};
    std::mutex admission_;  // guards used_, inFlight_ and every ClusterWork's admitted
    std::condition_variable_any roomFreed_;
    std::size_t used_ = 0;
    std::size_t inFlight_ = 0;
};

// Corrected clusters of any tracers: their species patterns and corrections.
class CorrectedClusters : public ReplicateClusters {
public:
    explicit CorrectedClusters(std::span<const UncertaintyCluster> clusters)
        : clusters_(clusters), results_(clusters.size())
    {
    }

    std::size_t size() const override { return clusters_.size(); }
    std::uint64_t number(std::size_t c) const override { return clusters_[c].cluster; }
    std::vector<double> clean(std::size_t c, const std::vector<double>& fractions) const override
    {
        return FittedCluster(*clusters_[c].patterns, *clusters_[c].correction, fractions);
    }
    MatrixColumns columns(std::size_t c) const override
    {
        MatrixColumns columns = FitMatrix(*clusters_[c].patterns, clusters_[c].correction->residua.size());
        ClearUnmeasuredRows(columns, clusters_[c].correction->residua);
        return columns;
    }
    ReplicateCentres centres(std::size_t c) const override { return CorrectionCentres(*clusters_[c].correction); }
    bool checksFit(std::size_t c) const override { return !clusters_[c].residuumScales.empty(); }
    void addReplicate(std::size_t c, const std::vector<double>& noisy, ReplicateValues& values) const override
    {
        const std::optional<ClusterCorrection> replicate = CorrectNoisyReplicate(*clusters_[c].patterns, noisy);
        values.add(replicate);
        if (replicate && checksFit(c))
            values.largestResidua.push_back(LargestScaledResiduum(replicate->residua, clusters_[c].residuumScales));
    }
    void finish(std::size_t c, ReplicateSummary summary) override
    {
        results_[c].uncertainty = SummarizeReplicates(*clusters_[c].correction, summary);
    }
    void fail(std::size_t c, std::string problem) override { results_[c].problem = std::move(problem); }

    std::vector<ClusterUncertainty> takeResults() { return std::move(results_); }

private:
    std::span<const UncertaintyCluster> clusters_;
    std::vector<ClusterUncertainty> results_;
};

// What runReplicates, RunReplicates on some threads, gives for clusters.
template <typename Run>
std::optional<std::vector<ClusterUncertainty>> estimateWith(std::span<const UncertaintyCluster> clusters,
                                                            const Run& runReplicates)
{
    CorrectedClusters run(clusters);
    if (!runReplicates(run))
        return std::nullopt;
    return run.takeResults();
}

}  // namespace

std::optional<std::vector<ClusterUncertainty>> EstimateUncertainties(std::span<const UncertaintyCluster> clusters,
                                                                     const MeasurementNoise& noise, int replicates,
                                                                     std::uint64_t seed, int jobs,
                                                                     const ProgressReport& progress,
                                                                     std::stop_token stop, std::size_t summaryBytes)
{
    return estimateWith(clusters, [&](ReplicateClusters& run) {
        return RunReplicates(run, noise, replicates, seed, jobs, progress, stop, summaryBytes);
    });
}

std::optional<std::vector<ClusterUncertainty>> EstimateUncertainties(std::span<const UncertaintyCluster> clusters,
                                                                     const MeasurementNoise& noise, int replicates,
                                                                     std::uint64_t seed, WorkerPool& pool,
                                                                     const ProgressReport& progress,
                                                                     std::stop_token stop, std::size_t summaryBytes)
{
    return estimateWith(clusters, [&](ReplicateClusters& run) {
        return RunReplicates(run, noise, replicates, seed, pool, progress, stop, summaryBytes);
    });
}

bool RunReplicates(ReplicateClusters& clusters, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                   int jobs, const ProgressReport& progress, std::stop_token stop, std::size_t summaryBytes)
{
    CheckReplicateSettings(noise, replicates);
    if (jobs < kMinJobs || jobs > kMaxJobs)
        throw CalculationError("The number of jobs, " + std::to_string(jobs) + ", lies outside "
                               + std::to_string(kMinJobs) + " to " + std::to_string(kMaxJobs) + ".");
    if (clusters.size() == 0)
        return true;
    WorkerPool pool(jobs);
    return RunReplicates(clusters, noise, replicates, seed, pool, progress, std::move(stop), summaryBytes);
}

bool RunReplicates(ReplicateClusters& clusters, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                   WorkerPool& pool, const ProgressReport& progress, std::stop_token stop, std::size_t summaryBytes)
{
    CheckReplicateSettings(noise, replicates);
    if (clusters.size() == 0)
        return true;

    UncertaintyRun run(clusters, noise, replicates, seed, static_cast<int>(pool.threads()), summaryBytes);
    // The workers end on the caller's stop, on the stop of the caller's
    // StopScope (within the fit of a replicate too) and on a failure of their own.
    std::stop_source end;
    const std::stop_callback follow(stop, [&end] { end.request_stop(); });
    const std::stop_callback followScope(CurrentStop(), [&end] { end.request_stop(); });
    std::mutex mutex;
    std::exception_ptr failure;
    const std::function<void()> worker = [&] {
        try {
            const StopScope scope(end.get_token());
            run.work(end.get_token());
        } catch (...) {
            {
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
            end.request_stop();
        }
    };
    std::size_t reported = 0;
    pool.run(run.pieces(), worker, end, kUncertaintyProgressInterval, [&] {
        const std::size_t done = run.done();
        if (progress && done > reported) {
            progress(done, run.total());
            reported = done;
        }
    });
    // Asked to stop, the run ends with nothing, whatever the workers met on their way out.
    if (stop.stop_requested())
        return false;
    if (failure)
        std::rethrow_exception(failure);
    if (!run.complete())
        throw CalculationStopped{};  // the caller's scope stopped the workers between replicates
    if (progress)
        progress(run.total(), run.total());
    return true;
}
