// Cost of the confidence of a batch: clusters of metabolites from C2 to C20
// (noisy, about half the species absent, measured to M+n+2, as
// correction_bench's), each corrected and then 1,000 noisy replicates of its
// fit corrected again, on one worker thread and on one per processor. The
// whole batch of 10,000 clusters is 10^7 corrections; on one thread a slice
// of 500 clusters is timed and `seconds_for_10000` extrapolates it. One large
// cluster (C100, 1,000 replicates) shows that a single cluster also spreads
// over every worker. Wall-clock time: the work is on the workers.
// BM_UncertaintyMemory measures the peak memory of a million replicates of C100.
// BM_UncertaintyJobsMemory measures the memory that the workers of one long
// cluster (C1000, every species present, 1,024 replicates) take above what
// the process held before, with one job per processor and with kMaxJobs:
// jobs beyond the processors start no thread, so both take the same.
// Run on demand: build/bench/uncertainty_bench
#include "bench_formulas.h"
#include "bench_clusters.h"
#include "bench_memory.h"
#include "correction.h"
#include "isotope_table.h"
#include "job_count.h"
#include "parallel_uncertainty.h"
#include "simulation.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kReplicates = 1'000;
constexpr int kWholeBatch = 10'000;
constexpr int kSlice = 500;
constexpr int kEveryProcessor = 0;  // as a benchmark argument: DefaultJobCount()
constexpr std::uint64_t kSeed = 1;
const MeasurementNoise kNoise{kBenchRelativeNoise, false};

// The corrected clusters of a batch, with what their UncertaintyClusters point to.
struct CorrectedBatch {
    std::deque<SpeciesPatterns> patterns;
    std::deque<ClusterCorrection> corrections;
    std::vector<UncertaintyCluster> clusters;
};

void add(CorrectedBatch& batch, const SpeciesPatterns& patterns, std::mt19937_64& random)
{
    batch.corrections.push_back(*CorrectCluster(patterns, NoisyBenchCluster(patterns, random)));
    batch.clusters.push_back({&patterns, &batch.corrections.back(), batch.clusters.size()});
}

CorrectedBatch metaboliteBatch(int clusters)
{
    const IsotopeTable table = LoadIsotopeTable(kBenchTable);
    CorrectedBatch batch;
    for (const BenchMetabolite& metabolite : kBenchMetabolites)
        batch.patterns.push_back(BuildSpeciesPatterns(table, "table", {metabolite.formula, "", std::nullopt}, Tracer{}));
    std::mt19937_64 random(1);
    for (int c = 0; c < clusters; ++c)
        add(batch, batch.patterns[static_cast<std::size_t>(c) % std::size(kBenchMetabolites)], random);
    return batch;
}

int jobsOf(const benchmark::State& state, int argument)
{
    const auto jobs = static_cast<int>(state.range(argument));
    return jobs == kEveryProcessor ? DefaultJobCount() : jobs;
}

// Times the estimate of every cluster of batch and reports its figures.
void timeEstimates(benchmark::State& state, const CorrectedBatch& batch, int jobs)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto results = EstimateUncertainties(batch.clusters, kNoise, kReplicates, kSeed, jobs);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::size_t estimated = 0;
        for (const ClusterUncertainty& result : *results)
            estimated += result.uncertainty ? 1 : 0;
        if (estimated != batch.clusters.size())
            state.SkipWithError("a cluster could not be estimated");
        state.SetIterationTime(seconds);
    }
    const double corrections = static_cast<double>(batch.clusters.size()) * kReplicates;
    state.counters["jobs"] = jobs;
    state.counters["clusters"] = static_cast<double>(batch.clusters.size());
    state.counters["us_per_correction"] = seconds / corrections * 1e6;
    state.counters["seconds_for_10000"] = seconds * kWholeBatch / static_cast<double>(batch.clusters.size());
}

void BM_UncertaintyBatch(benchmark::State& state)
{
    timeEstimates(state, metaboliteBatch(static_cast<int>(state.range(0))), jobsOf(state, 1));
}

void BM_UncertaintyOneLargeCluster(benchmark::State& state)
{
    const IsotopeTable table = LoadIsotopeTable(kBenchTable);
    CorrectedBatch batch;
    batch.patterns.push_back(BuildSpeciesPatterns(table, "table", {"C100", "", std::nullopt}, Tracer{}));
    std::mt19937_64 random(1);
    add(batch, batch.patterns.front(), random);
    timeEstimates(state, batch, jobsOf(state, 0));
}

// The peak memory of a million replicates of C100 (half unlabeled, half
// U-13C100, measured exactly, absolute noise 0.001), in a child process of
// its own: the replicates' figures are kept in a summary of their 2.5 %
// smallest and largest values, not as every copy.
struct ReplicateMemory {
    double peakMegabytes = 0;
    double seconds = 0;
};

void BM_UncertaintyMemory(benchmark::State& state)
{
    constexpr int kManyReplicates = 1'000'000;
    constexpr int kCarbons = 100;
    const int jobs = jobsOf(state, 0);
    std::optional<ReplicateMemory> figures;
    for (auto _ : state) {
        figures = MeasureInChild<ReplicateMemory>([jobs]() -> std::optional<ReplicateMemory> {
            const IsotopeTable table = LoadIsotopeTable(kBenchTable);
            const SpeciesPatterns patterns =
                BuildSpeciesPatterns(table, "table", {"C100H202", "", std::nullopt}, Tracer{});
            std::vector<double> fractions(kCarbons + 1, 0.0);
            fractions.front() = fractions.back() = 1;
            const ClusterCorrection correction =
                *CorrectCluster(patterns, SimulateCluster(patterns, fractions, kCarbons));
            const UncertaintyCluster one{&patterns, &correction, 0};
            const auto start = std::chrono::steady_clock::now();
            const auto results =
                EstimateUncertainties(std::span(&one, 1), MeasurementNoise{0.001, true}, kManyReplicates, kSeed, jobs);
            if (!results || !results->front().uncertainty)
                return std::nullopt;
            return ReplicateMemory{PeakMegabytesSoFar(),
                                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
        });
        state.SetIterationTime(figures ? figures->seconds : 0);
    }
    if (!figures)
        state.SkipWithError("the replicates did not run through");
    else
        state.counters["peak_MB"] = figures->peakMegabytes;
    state.counters["jobs"] = jobs;
}

// The process's resident memory now, in MB (Linux: /proc/self/statm).
double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_UncertaintyJobsMemory(benchmark::State& state)
{
    constexpr int kCarbons = 1000;
    constexpr int kReplicatesForEveryJob = kMaxJobs;  // one piece of work for each job at least
    const IsotopeTable table = LoadIsotopeTable(kBenchTable);
    CorrectedBatch batch;
    batch.patterns.push_back(
        BuildSpeciesPatterns(table, "table", {"C" + std::to_string(kCarbons), "", std::nullopt}, Tracer{}));
    const SpeciesPatterns& patterns = batch.patterns.front();
    batch.corrections.push_back(
        *CorrectCluster(patterns, SimulateCluster(patterns, std::vector<double>(kCarbons + 1, 1.0), kCarbons)));
    batch.clusters.push_back({&patterns, &batch.corrections.back(), 0});
    const int jobs = jobsOf(state, 0);
    double above = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        const auto start = std::chrono::steady_clock::now();
        // The workers hold their fits throughout: the resident memory sampled
        // at each progress report finds their peak.
        const auto results = EstimateUncertainties(batch.clusters, kNoise, kReplicatesForEveryJob, kSeed, jobs,
                                                   [&](std::size_t, std::size_t) {
                                                       above = std::max(above, residentMegabytes() - before);
                                                   });
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!results || !results->front().uncertainty)
            state.SkipWithError("the cluster could not be estimated");
        state.SetIterationTime(seconds);
    }
    state.counters["jobs"] = jobs;
    state.counters["processors"] = DefaultJobCount();
    state.counters["workers_MB"] = above;
}

}  // namespace

BENCHMARK(BM_UncertaintyBatch)
    ->ArgNames({"clusters", "jobs"})
    ->Args({kSlice, 1})
    ->Args({kSlice, kEveryProcessor})
    ->Args({kWholeBatch, kEveryProcessor})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_UncertaintyOneLargeCluster)
    ->ArgNames({"jobs"})
    ->Arg(1)
    ->Arg(kEveryProcessor)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_UncertaintyMemory)
    ->ArgNames({"jobs"})
    ->Arg(kEveryProcessor)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_UncertaintyJobsMemory)
    ->ArgNames({"jobs"})
    ->Arg(kEveryProcessor)
    ->Arg(kMaxJobs)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
