#include "parallel_uncertainty.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "job_count.h"
#include "replicate_summary.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The replicates are cut into pieces, each a run of consecutive replicates of
// one cluster: a whole cluster when there are many clusters, smaller runs when
// a few (or one) would leave workers idle. This many pieces per worker keep
// the last ones to finish from holding the others up for long.
constexpr std::size_t kPiecesPerJob = 8;

struct Piece {
    ReplicateValues values;
    std::string problem;  // why the cluster's replicates could not be drawn
};

struct ClusterWork {
    std::vector<Piece> pieces;
    std::atomic<std::size_t> remaining{0};
};

std::size_t divideRoundingUp(std::size_t a, std::size_t b)
{
    return (a + b - 1) / b;
}

// Everything the workers share. Each piece is written by the worker that
// draws it; the worker that finishes a cluster's last piece (its remaining
// count's release and acquire make the others' pieces visible to it) gathers
// them in order, summarizes and frees them.
class UncertaintyRun {
public:
    UncertaintyRun(ReplicateClusters& clusters, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                   int jobs)
        : clusters_(clusters), noise_(noise), seed_(seed), replicates_(static_cast<std::size_t>(replicates)),
          work_(clusters.size())
    {
        const std::size_t wanted = static_cast<std::size_t>(jobs) * kPiecesPerJob;
        const std::size_t perCluster =
            std::clamp<std::size_t>(divideRoundingUp(wanted, clusters.size()), 1, replicates_);
        pieceSize_ = divideRoundingUp(replicates_, perCluster);
        piecesPerCluster_ = divideRoundingUp(replicates_, pieceSize_);
        for (ClusterWork& work : work_) {
            work.pieces.resize(piecesPerCluster_);
            work.remaining = piecesPerCluster_;
        }
    }

    std::size_t pieces() const { return clusters_.size() * piecesPerCluster_; }
    std::size_t total() const { return clusters_.size() * replicates_; }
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
        Piece& piece = work_[c].pieces[p];
        const std::size_t first = p * pieceSize_;
        const std::size_t last = std::min(replicates_, first + pieceSize_);
        std::vector<double> clean;
        try {
            clean = clusters_.clean(c);
        } catch (const CalculationError& e) {
            piece.problem = e.what();
            done_.fetch_add(last - first, std::memory_order_relaxed);
            return true;
        }
        for (std::size_t r = first; r < last; ++r) {
            if (stop.stop_requested())
                return false;
            clusters_.addReplicate(c, NoisyCluster(clean, noise_, ReplicateSeed(seed_, clusters_.number(c), r)),
                                   piece.values);
            done_.fetch_add(1, std::memory_order_relaxed);
        }
        return true;
    }

    void finish(std::size_t c)
    {
        std::vector<Piece> pieces = std::move(work_[c].pieces);
        const auto failed =
            std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.problem.empty(); });
        if (failed != pieces.end()) {
            clusters_.fail(c, failed->problem);
        } else {
            ReplicateValues values = std::move(pieces.front().values);
            for (std::size_t p = 1; p < pieces.size(); ++p)
                values.append(std::move(pieces[p].values));
            try {
                clusters_.finish(c, std::move(values));
            } catch (const CalculationError& e) {
                clusters_.fail(c, e.what());
            }
        }
        ++finished_;
    }

    ReplicateClusters& clusters_;
    MeasurementNoise noise_;
    std::uint64_t seed_;
    std::size_t replicates_;
    std::size_t pieceSize_ = 1;
    std::size_t piecesPerCluster_ = 1;
    std::vector<ClusterWork> work_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> finished_{0};
};

// One tracer's clusters: their species patterns and corrections.
class OneTracerClusters : public ReplicateClusters {
public:
    explicit OneTracerClusters(std::span<const UncertaintyCluster> clusters)
        : clusters_(clusters), results_(clusters.size())
    {
    }

    std::size_t size() const override { return clusters_.size(); }
    std::uint64_t number(std::size_t c) const override { return clusters_[c].cluster; }
    std::vector<double> clean(std::size_t c) const override
    {
        return FittedCluster(*clusters_[c].patterns, *clusters_[c].correction);
    }
    void addReplicate(std::size_t c, const std::vector<double>& noisy, ReplicateValues& values) const override
    {
        values.add(CorrectNoisyReplicate(*clusters_[c].patterns, noisy));
    }
    void finish(std::size_t c, ReplicateValues values) override
    {
        results_[c].uncertainty = SummarizeReplicates(*clusters_[c].correction, std::move(values));
    }
    void fail(std::size_t c, std::string problem) override { results_[c].problem = std::move(problem); }

    std::vector<ClusterUncertainty> takeResults() { return std::move(results_); }

private:
    std::span<const UncertaintyCluster> clusters_;
    std::vector<ClusterUncertainty> results_;
};

}  // namespace

std::optional<std::vector<ClusterUncertainty>> EstimateUncertainties(std::span<const UncertaintyCluster> clusters,
                                                                     const MeasurementNoise& noise, int replicates,
                                                                     std::uint64_t seed, int jobs,
                                                                     const ProgressReport& progress,
                                                                     std::stop_token stop)
{
    OneTracerClusters run(clusters);
    if (!RunReplicates(run, noise, replicates, seed, jobs, progress, stop))
        return std::nullopt;
    return run.takeResults();
}

bool RunReplicates(ReplicateClusters& clusters, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                   int jobs, const ProgressReport& progress, std::stop_token stop)
{
    CheckReplicateSettings(noise, replicates);
    if (jobs < kMinJobs || jobs > kMaxJobs)
        throw CalculationError("The number of jobs, " + std::to_string(jobs) + ", lies outside "
                               + std::to_string(kMinJobs) + " to " + std::to_string(kMaxJobs) + ".");
    if (clusters.size() == 0)
        return true;

    const int workers = WorkerCount(jobs);
    UncertaintyRun run(clusters, noise, replicates, seed, workers);
    // The workers end on the caller's stop, on the stop of the caller's
    // StopScope (within the fit of a replicate too) and on a failure of their own.
    std::stop_source end;
    const std::stop_callback follow(stop, [&end] { end.request_stop(); });
    const std::stop_callback followScope(CurrentStop(), [&end] { end.request_stop(); });
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t exited = 0;
    std::exception_ptr failure;
    const auto worker = [&] {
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
        {
            const std::lock_guard lock(mutex);
            ++exited;
        }
        ended.notify_one();
    };

    // Declared last, so that they are joined before anything they use goes.
    std::vector<std::jthread> threads;
    const std::size_t wanted = std::min(static_cast<std::size_t>(workers), run.pieces());
    threads.reserve(wanted);
    try {
        while (threads.size() < wanted)
            threads.emplace_back(worker);
    } catch (...) {
        // The system gives fewer threads than asked: those that started do the work.
        if (threads.empty())
            throw;
    }
    try {
        std::size_t reported = 0;
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, kUncertaintyProgressInterval, [&] { return exited == threads.size(); })) {
            const std::size_t done = run.done();
            if (progress && done > reported) {
                lock.unlock();
                progress(done, run.total());
                lock.lock();
                reported = done;
            }
        }
    } catch (...) {
        end.request_stop();
        throw;
    }
    threads.clear();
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
