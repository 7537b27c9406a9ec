// Cost of the natural-abundance correction: a batch of 10,000 measured clusters
// of metabolites from C2 to C20 corrected as `isotope-pattern correct` does it
// (table read once, each metabolite's species patterns built once, every
// cluster fitted and the TSV report written), the same batch read from files
// and checked for fit warnings as the correction window does it (CorrectFiles
// with a progress report), and one cluster's fit alone.
// The goal is under 1 s for the batch on one core. BM_BatchMemory measures
// the peak memory of a large batch (made in memory, 64 and 256 MB of
// measurements, shape 0 to 6 as BatchShape lists them) against its goal of
// 4 times the measurements plus 100 MB, corrected one cluster at a time
// (pool 0) and on a pool of every processor (pool 1). BM_CorrectCommand runs
// the batch as `correct --format tsv` does, on one thread (jobs 1) and on
// every processor (jobs 0), without a noise level (replicates 0) and with
// 2, 10 and 100 replicates per cluster; the ratio of the two jobs counts is
// the speed the pool gives.
// Run on demand: build/bench/correction_bench
#include "bench_clusters.h"
#include "bench_memory.h"
#include "discarding_sink.h"
#include "correction.h"
#include "correction_batch.h"
#include "correction_files.h"
#include "commands.h"
#include "correction_report.h"
#include "job_count.h"
#include "worker_pool.h"
#include "isotope_table.h"
#include "number_text.h"
#include "simulation.h"
#include "tsv_table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kTable = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt";

constexpr int kClusters = 10'000;

// The three tables of a batch, with measured areas simulated from random
// species fractions and noise.
struct BatchTexts {
    std::string measurements = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    std::string metabolites = "name\tformula\n";
};

BatchTexts batchTexts()
{
    const IsotopeTable table = LoadIsotopeTable(kTable);
    BatchTexts texts;
    std::mt19937_64 random(1);
    std::normal_distribution<double> noise(0, kBenchRelativeNoise);
    std::vector<SpeciesPatterns> patterns;
    for (const BenchMetabolite& metabolite : kBenchMetabolites) {
        texts.metabolites += std::string(metabolite.name) + "\t" + metabolite.formula + "\n";
        patterns.push_back(BuildSpeciesPatterns(table, "table", {metabolite.formula, "", std::nullopt}, Tracer{}));
    }
    for (int c = 0; c < kClusters; ++c) {
        const std::size_t m = static_cast<std::size_t>(c) % std::size(kBenchMetabolites);
        const std::string sample = "sample" + std::to_string(c / static_cast<int>(std::size(kBenchMetabolites)));
        const std::vector<double> fractions = RandomSpeciesFractions(patterns[m].species.size(), random);
        const std::vector<double> cluster =
            SimulateCluster(patterns[m], fractions, patterns[m].tracers.front().labelable + kBenchExtraPeaks);
        for (std::size_t j = 0; j < cluster.size(); ++j)
            texts.measurements += sample + "\t" + kBenchMetabolites[m].name + "\t\t" + std::to_string(j) + "\t"
                                  + RoundTripNumberText(1e6 * cluster[j] * (1 + noise(random))) + "\n";
    }
    return texts;
}

// The batch's tables written to a folder of their own, removed with it.
class BatchFolder {
public:
    BatchFolder()
    {
        const BatchTexts texts = batchTexts();
        std::filesystem::create_directories(folder_);
        std::ofstream(measurements(), std::ios::binary) << texts.measurements;
        std::ofstream(metabolites(), std::ios::binary) << texts.metabolites;
    }
    ~BatchFolder() { std::filesystem::remove_all(folder_); }
    BatchFolder(const BatchFolder&) = delete;
    BatchFolder& operator=(const BatchFolder&) = delete;

    std::filesystem::path measurements() const { return folder_ / "measurements.tsv"; }
    std::filesystem::path metabolites() const { return folder_ / "metabolites.tsv"; }

private:
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("correction-bench-" + std::to_string(getpid()));
};

void BM_CorrectBatch(benchmark::State& state)
{
    const BatchTexts texts = batchTexts();
    std::size_t corrected = 0;
    for (auto _ : state) {
        const IsotopeTable table = LoadIsotopeTable(kTable);
        const CorrectionBatch batch = CorrectBatch(
            table, kTable.string(),
            {texts.measurements, "measurements", texts.metabolites, "metabolites", std::nullopt, ""});
        const std::string report = CorrectionTsv(batch);
        benchmark::DoNotOptimize(report.data());
        corrected = 0;
        for (const BatchCluster& cluster : batch.clusters)
            corrected += cluster.outcome == ClusterOutcome::Corrected;
    }
    state.counters["clusters"] = kClusters;
    state.counters["corrected"] = static_cast<double>(corrected);
    state.counters["time_per_cluster"] =
        benchmark::Counter(kClusters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The window's run: files read, every cluster corrected and its fit checked,
// progress reported after each cluster, on the pool as correct runs; against
// BM_CorrectBatch, the cost of the warnings (without the report's writing),
// and with 100 replicates per cluster against BM_CorrectCommand's.
void BM_CorrectFiles(benchmark::State& state)
{
    const std::optional<ReplicateSetup> replicates =
        state.range(0) == 0 ? std::nullopt
                            : std::optional<ReplicateSetup>(ReplicateSetup{{0.01, false}, static_cast<int>(state.range(0)), 1});
    const BatchFolder folder;
    const CorrectionFiles files{kTable, folder.measurements(), folder.metabolites(), std::nullopt};
    std::size_t reports = 0;
    std::size_t warned = 0;
    for (auto _ : state) {
        const std::optional<CheckedBatch> checked =
            CorrectFiles(files, {}, replicates, {}, [&reports](std::size_t, std::size_t) { ++reports; });
        warned = 0;
        for (const std::vector<FitWarning>& warnings : checked->warnings)
            warned += warnings.empty() ? 0 : 1;
    }
    state.counters["clusters"] = kClusters;
    state.counters["warned"] = static_cast<double>(warned);
    state.counters["time_per_cluster"] =
        benchmark::Counter(kClusters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(reports);
}

// The batch through the correct command, its TSV report kept in memory.
void BM_CorrectCommand(benchmark::State& state)
{
    const int jobs = state.range(0) == 0 ? DefaultJobCount() : static_cast<int>(state.range(0));
    const auto replicates = static_cast<int>(state.range(1));
    const BatchFolder folder;
    std::vector<std::string> args = {"--table", kTable.string(), "--format", "tsv", "--metabolites",
                                     folder.metabolites().string(), folder.measurements().string(),
                                     "--jobs", std::to_string(jobs)};
    if (replicates > 0)
        args.insert(args.end(), {"--noise", "0.01", "--replicates", std::to_string(replicates)});
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        RunCorrect(args, in, out, err);
        bytes = out.str().size();
    }
    state.counters["threads"] = WorkerCount(jobs);
    state.counters["report_bytes"] = static_cast<double>(bytes);
}

// One noisy cluster of arachidonate (21 species, 23 positions) fitted alone.
void BM_CorrectCluster(benchmark::State& state)
{
    const IsotopeTable table = LoadIsotopeTable(kTable);
    const SpeciesPatterns patterns = BuildSpeciesPatterns(table, "table", {"C20H32O2", "", std::nullopt}, Tracer{});
    std::vector<double> fractions(patterns.species.size(), 0.0);
    fractions[0] = 0.4;
    fractions[2] = 0.2;
    fractions[20] = 0.4;
    std::vector<double> cluster = SimulateCluster(patterns, fractions, patterns.tracers.front().labelable + kBenchExtraPeaks);
    std::mt19937_64 random(2);
    std::normal_distribution<double> noise(0, kBenchRelativeNoise);
    for (double& value : cluster)
        value *= 1 + noise(random);
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectCluster(patterns, cluster));
}

// How the rows of a large batch stand: one-row clusters, 7-row clusters whose
// rows stand together, the same sorted by isotopologue (all M+0 rows, then
// all M+1 ...), standing together but for the first cluster's M+6, moved to
// the end, so that every other cluster waits for it, and one glucose cluster
// whose first row carries the rest of the file as empty fields; the 7-row
// clusters as a wide table (a row per sample, a column per isotopologue) and
// as El-MAVEN's export (a row per compound and label, the most columns a
// table may have, each a sample).
enum class BatchShape {
    OneRowClusters,
    SevenRowClusters,
    ByIsotopologue,
    FirstClusterLast,
    EmptyFieldsRow,
    Wide,
    ElMaven
};

// Measurements of about megabytes MB: one-row clusters of water (no carbon,
// so one position is its whole cluster) for millions of samples, or glucose
// M+0 .. M+6 clusters, one per sample.
std::string largeMeasurements(BatchShape shape, std::size_t megabytes)
{
    const std::string header = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    const std::size_t bytes = megabytes * kMegabyte;
    std::string text = header;
    text.reserve(bytes + kMegabyte);
    if (shape == BatchShape::OneRowClusters) {
        for (std::size_t sample = 0; text.size() < bytes; ++sample)
            text += std::to_string(sample) + "\twater\t\t0\t1\n";
        return text;
    }
    const char* glucoseAreas[] = {"465120", "31790", "6710", "402", "771", "28250", "466890"};
    if (shape == BatchShape::Wide) {
        text = "sample\tmetabolite\tM+0\tM+1\tM+2\tM+3\tM+4\tM+5\tM+6\n";
        for (std::size_t sample = 0; text.size() < bytes; ++sample) {
            text += std::to_string(sample) + "\tglucose";
            for (const char* area : glucoseAreas)
                text += std::string("\t") + area;
            text += '\n';
        }
        return text;
    }
    if (shape == BatchShape::ElMaven) {
        const std::size_t samples = kMaxTableColumns - 4;
        text = "isotopeLabel,compound,formula,parent";
        for (std::size_t sample = 0; sample < samples; ++sample)
            text += ",s" + std::to_string(sample);
        text += '\n';
        for (std::size_t compound = 0; text.size() < bytes; ++compound)
            for (std::size_t j = 0; j < std::size(glucoseAreas); ++j) {
                text += (j == 0 ? std::string("C12 PARENT") : "C13-label-" + std::to_string(j)) + ",glucose"
                        + std::to_string(compound) + ",C6H12O6,181.07";
                for (std::size_t sample = 0; sample < samples; ++sample)
                    text += std::string(",") + glucoseAreas[j];
                text += '\n';
            }
        return text;
    }
    const auto row = [&](std::size_t sample, std::size_t j) {
        return std::to_string(sample) + "\tglucose\t\t" + std::to_string(j) + "\t" + glucoseAreas[j] + "\n";
    };
    if (shape == BatchShape::EmptyFieldsRow) {
        std::string rest;
        for (std::size_t j = 1; j < std::size(glucoseAreas); ++j)
            rest += row(0, j);
        text += row(0, 0);
        text.pop_back();
        text.append(bytes - std::min(bytes, text.size() + rest.size() + 1), '\t');
        text += '\n';
        text += rest;
        return text;
    }
    std::size_t samples = 0;
    for (std::size_t size = text.size(); size < bytes; ++samples)
        for (std::size_t j = 0; j < std::size(glucoseAreas); ++j)
            size += row(samples, j).size();
    const std::size_t last = std::size(glucoseAreas) - 1;
    if (shape == BatchShape::ByIsotopologue) {
        for (std::size_t j = 0; j <= last; ++j)
            for (std::size_t sample = 0; sample < samples; ++sample)
                text += row(sample, j);
        return text;
    }
    for (std::size_t sample = 0; sample < samples; ++sample)
        for (std::size_t j = 0; j <= last; ++j)
            if (shape != BatchShape::FirstClusterLast || sample != 0 || j != last)
                text += row(sample, j);
    if (shape == BatchShape::FirstClusterLast)
        text += row(0, last);
    return text;
}

// Each run in a child process of its own, so that its peak is not another case's.
void BM_BatchMemory(benchmark::State& state)
{
    const auto shape = static_cast<BatchShape>(state.range(0));
    const auto megabytes = static_cast<std::size_t>(state.range(1));
    const bool pooled = state.range(2) != 0;
    MeasureBatchMemory(state, [&] {
        std::optional<WorkerPool> pool;
        if (pooled)
            pool.emplace(DefaultJobCount());
        const IsotopeTable table = LoadIsotopeTable(kTable);
        const std::string measurements = largeMeasurements(shape, megabytes);
        const std::string metabolites = "name\tformula\nwater\tH2O\nglucose\tC6H12O6\n";
        DiscardingSink sink;
        return BatchFigures(measurements, [&]() -> std::optional<double> {
            const std::size_t clusters = CorrectBatch(
                table, kTable.string(), {measurements, "measurements", metabolites, "metabolites", std::nullopt, ""},
                sink, {}, {}, pool ? &*pool : nullptr);
            return sink.failed == 0 ? std::optional<double>(static_cast<double>(clusters)) : std::nullopt;
        });
    });
}

}  // namespace

BENCHMARK(BM_BatchMemory)
    ->ArgNames({"shape", "MB", "pool"})
    ->ArgsProduct({{static_cast<int>(BatchShape::OneRowClusters), static_cast<int>(BatchShape::SevenRowClusters),
                    static_cast<int>(BatchShape::ByIsotopologue), static_cast<int>(BatchShape::FirstClusterLast),
                    static_cast<int>(BatchShape::EmptyFieldsRow), static_cast<int>(BatchShape::Wide),
                    static_cast<int>(BatchShape::ElMaven)},
                   {64, 256},
                   {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_CorrectBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectFiles)->ArgName("replicates")->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorrectCluster)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CorrectCommand)
    ->ArgNames({"jobs", "replicates"})
    ->ArgsProduct({{1, 0}, {0, 2, 10, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
