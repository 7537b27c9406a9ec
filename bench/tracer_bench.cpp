// Cost of correcting several tracers at once. BM_ThreeTracerBatch: a batch of
// 1,000 clusters of five amino acids labeled by 13C, 15N and 2H, resolved at
// Orbitrap 140,000 at m/z 200 (36 to 120 species each), corrected and its TSV
// report formatted on one core; the goal is under 10 s. BM_TwoTracerBatchMemory:
// the peak memory of 64 MB of alanine clusters of 13C and 15N (eight rows
// each), corrected as correct streams them, against the goal of 4 times the
// measurements plus 100 MB (1.42 GB when the batch of two tracers was held
// whole). BM_TandemBatch: 10,000 MS/MS clusters at low resolution of three
// molecules and their product ions (8 to 12 species, named x.y), from the
// metabolites table's fragment and neutral_loss columns, corrected and their
// TSV formatted on one core.
// Run on demand: build/bench/tracer_bench
#include "bench_clusters.h"
#include "bench_memory.h"
#include "discarding_sink.h"
#include "correction_batch.h"
#include "correction_files.h"
#include "correction_model.h"
#include "correction_report.h"
#include "isotope_table.h"
#include "number_text.h"
#include "text_file.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kTable =
    std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples" / "isotopes-15N-exact.txt";
// 99 % 2H beside the table's 99 % 13C and 15N.
constexpr const char* kDeuteriumLine = "D,1.00782503223,0.01,2.01410177812,0.99\n";

constexpr int kThreeTracerClusters = 1000;
constexpr const char* kAminoAcids[] = {"glycine", "alanine", "serine", "aspartate", "glutamate"};

CorrectionModel orbitrap140000(std::vector<Tracer> tracers)
{
    CorrectionModel model;
    model.tracers = std::move(tracers);
    model.resolution = Resolution{140000, 200, ResolutionFormula::Orbitrap, 1};
    return model;
}

const BenchMetabolite& metabolite(const char* name)
{
    for (const BenchMetabolite& m : kBenchMetabolites)
        if (std::string(m.name) == name)
            return m;
    return kBenchMetabolites[0];
}

struct Tables {
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    std::string metabolites = "name\tformula\n";
};

// Each cluster the peaks of random species fractions (half of the species
// absent) with 1 % noise, named by the peaks' names, the molecules in turn.
void addClusters(Tables& tables, const std::vector<SpeciesPatterns>& patterns, const std::vector<std::string>& names,
                 int clusters)
{
    std::mt19937_64 random(1);
    std::normal_distribution<double> noise(0, kBenchRelativeNoise);
    for (int c = 0; c < clusters; ++c) {
        const std::size_t m = static_cast<std::size_t>(c) % names.size();
        const SpeciesPatterns& own = patterns[m];
        const std::vector<double> cluster = SimulateCluster(own, RandomSpeciesFractions(own.species.size(), random),
                                                            static_cast<int>(own.peaks.size()) - 1);
        for (std::size_t p = 0; p < cluster.size(); ++p)
            tables.measurements += "s" + std::to_string(c) + "\t" + names[m] + "\t" + own.peaks[p].name + "\t"
                                   + RoundTripNumberText(1e6 * cluster[p] * (1 + noise(random))) + "\n";
    }
}

Tables threeTracerTables(const IsotopeTable& table, const CorrectionModel& model)
{
    Tables tables;
    std::vector<SpeciesPatterns> patterns;
    for (const char* name : kAminoAcids) {
        tables.metabolites += std::string(name) + "\t" + metabolite(name).formula + "\n";
        patterns.push_back(BuildModelPatterns(table, "table", {metabolite(name).formula, "", std::nullopt}, model));
    }
    addClusters(tables, patterns, std::vector<std::string>(std::begin(kAminoAcids), std::end(kAminoAcids)),
                kThreeTracerClusters);
    return tables;
}

// The batch of tables corrected under model and its TSV formatted, once per iteration.
void timeBatch(benchmark::State& state, const IsotopeTable& table, const Tables& tables, const CorrectionModel& model,
               int clusters)
{
    std::size_t failed = 0;
    for (auto _ : state) {
        DiscardingSink sink(model.tracers.size());
        CorrectBatch(table, "table", {tables.measurements, "measurements", tables.metabolites, "metabolites",
                                      std::nullopt, ""},
                     sink, model);
        failed = sink.failed;
        benchmark::DoNotOptimize(sink.bytes);
    }
    if (failed != 0)
        state.SkipWithError("a cluster failed");
    state.counters["clusters"] = clusters;
    state.counters["time_per_cluster"] = benchmark::Counter(
        clusters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ThreeTracerBatch(benchmark::State& state)
{
    const std::string text = ReadTextFile(kTable, kMaxMeasurementFileBytes, "the table") + kDeuteriumLine;
    const IsotopeTable table = ParseIsotopeTable(text, "table");
    const CorrectionModel model = orbitrap140000({{"C", "X"}, {"N", "Z"}, {"H", "D"}});
    const Tables tables = threeTracerTables(table, model);
    timeBatch(state, table, tables, model, kThreeTracerClusters);
}

constexpr int kTandemClusters = 10000;
struct TandemMolecule {
    const char* name;
    const char* formula;
    const char* fragment;
    const char* neutralLoss;
};
// Glutamate's C3 and C2 halves, citrate's loss of CO2 and H2O, aspartate's loss of CO2 (as written, not as measured).
constexpr TandemMolecule kTandemMolecules[] = {{"glutamate", "C5H9NO4", "C3H5NO2", "C2H4O2"},
                                               {"citrate", "C6H8O7", "C5H6O4", "CH2O3"},
                                               {"aspartate", "C4H7NO4", "C3H7NO2", "CO2"}};

Tables tandemTables(const IsotopeTable& table, const CorrectionModel& model)
{
    Tables tables;
    tables.metabolites = "name\tformula\tfragment\tneutral_loss\n";
    std::vector<SpeciesPatterns> patterns;
    for (const TandemMolecule& m : kTandemMolecules) {
        tables.metabolites += std::string(m.name) + "\t" + m.formula + "\t" + m.fragment + "\t" + m.neutralLoss + "\n";
        patterns.push_back(BuildModelPatterns(table, "table", {m.formula, "", std::nullopt, m.fragment, m.neutralLoss},
                                              model));
    }
    std::vector<std::string> names;
    for (const TandemMolecule& m : kTandemMolecules)
        names.emplace_back(m.name);
    addClusters(tables, patterns, names, kTandemClusters);
    return tables;
}

void BM_TandemBatch(benchmark::State& state)
{
    const IsotopeTable table = LoadIsotopeTable(kTable);
    CorrectionModel model;
    model.tandem = true;
    const Tables tables = tandemTables(table, model);
    timeBatch(state, table, tables, CorrectionModel{}, kTandemClusters);  // MS/MS from the metabolites' columns
}

// README's alanine of 13C and 15N, its eight peaks in one cluster per sample.
std::string twoTracerMeasurements(std::size_t megabytes)
{
    const char* peaks[][2] = {{"C0N0", "385906"}, {"C0N1", "1410"},   {"C1N0", "16426"}, {"C1N1", "178"},
                              {"C2N0", "193512"}, {"C2N1", "12350"}, {"C3N0", "5973"},  {"C3N1", "384246"}};
    std::string text = "sample\tmetabolite\tisotopologue\tarea\n";
    text.reserve(megabytes * kMegabyte + kMegabyte);
    for (std::size_t sample = 0; text.size() < megabytes * kMegabyte; ++sample)
        for (const auto& [peak, area] : peaks)
            text += "s" + std::to_string(sample) + "\talanine\t" + peak + "\t" + area + "\n";
    return text;
}

// In a child process of its own, so that its peak is not another case's.
void BM_TwoTracerBatchMemory(benchmark::State& state)
{
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    MeasureBatchMemory(state, [&] {
        const IsotopeTable table = LoadIsotopeTable(kTable);
        const std::string measurements = twoTracerMeasurements(megabytes);
        const CorrectionModel model = orbitrap140000({{"C", "X"}, {"N", "Z"}});
        DiscardingSink sink(model.tracers.size());
        return BatchFigures(measurements, [&]() -> std::optional<double> {
            const std::size_t clusters =
                CorrectBatch(table, "table", {measurements, "measurements", "name\tformula\nalanine\tC3H7NO2\n",
                                              "metabolites", std::nullopt, ""},
                             sink, model);
            return sink.failed == 0 ? std::optional<double>(static_cast<double>(clusters)) : std::nullopt;
        });
    });
}

}  // namespace

BENCHMARK(BM_ThreeTracerBatch)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TandemBatch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TwoTracerBatchMemory)->ArgName("MB")->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
