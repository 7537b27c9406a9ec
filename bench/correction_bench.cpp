// Cost of the natural-abundance correction: a batch of 10,000 measured clusters
// of metabolites from C2 to C20 corrected as `isotope-pattern correct` does it
// (table read once, each metabolite's species patterns built once, every
// cluster fitted and the TSV report written), and one cluster's fit alone.
// The goal is under 1 s for the batch on one core. Run on demand:
// build/bench/correction_bench
#include "correction.h"
#include "correction_batch.h"
#include "correction_report.h"
#include "isotope_table.h"
#include "number_text.h"
#include "simulation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kTable = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt";

struct Metabolite {
    const char* name;
    const char* formula;
};

// Central carbon metabolites, amino and fatty acids from 2 to 20 carbons.
const Metabolite kMetabolites[] = {
    {"glycine", "C2H5NO2"},        {"pyruvate", "C3H4O3"},     {"lactate", "C3H6O3"},
    {"alanine", "C3H7NO2"},        {"serine", "C3H7NO3"},      {"succinate", "C4H6O4"},
    {"malate", "C4H6O5"},          {"aspartate", "C4H7NO4"},   {"glutamate", "C5H9NO4"},
    {"glutamine", "C5H10N2O3"},    {"citrate", "C6H8O7"},      {"glucose", "C6H12O6"},
    {"glucose-6-P", "C6H13O9P"},   {"sedoheptulose", "C7H14O7"}, {"phenylalanine", "C9H11NO2"},
    {"tryptophan", "C11H12N2O2"},  {"myristate", "C14H28O2"},  {"palmitate", "C16H32O2"},
    {"stearate", "C18H36O2"},      {"arachidonate", "C20H32O2"},
};
constexpr int kClusters = 10'000;
constexpr int kExtraPeaks = 2;          // measured past M+n, as one does
constexpr double kRelativeNoise = 0.01; // 1 % of each value, so that some amounts hit their bound of 0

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
    std::uniform_real_distribution<double> share(0, 1);
    std::normal_distribution<double> noise(0, kRelativeNoise);
    std::vector<SpeciesPatterns> patterns;
    for (const Metabolite& metabolite : kMetabolites) {
        texts.metabolites += std::string(metabolite.name) + "\t" + metabolite.formula + "\n";
        patterns.push_back(BuildSpeciesPatterns(table, "table", {metabolite.formula, "", std::nullopt}, Tracer{}));
    }
    for (int c = 0; c < kClusters; ++c) {
        const std::size_t m = static_cast<std::size_t>(c) % std::size(kMetabolites);
        const std::string sample = "sample" + std::to_string(c / static_cast<int>(std::size(kMetabolites)));
        std::vector<double> fractions(patterns[m].species.size());
        for (double& fraction : fractions)
            fraction = share(random) < 0.5 ? 0 : share(random);  // half the species absent
        fractions.front() += 1;
        const std::vector<double> cluster =
            SimulateCluster(patterns[m], fractions, patterns[m].labelable + kExtraPeaks);
        for (std::size_t j = 0; j < cluster.size(); ++j)
            texts.measurements += sample + "\t" + kMetabolites[m].name + "\t\t" + std::to_string(j) + "\t"
                                  + RoundTripNumberText(1e6 * cluster[j] * (1 + noise(random))) + "\n";
    }
    return texts;
}

void BM_CorrectBatch(benchmark::State& state)
{
    const BatchTexts texts = batchTexts();
    std::size_t corrected = 0;
    for (auto _ : state) {
        const IsotopeTable table = LoadIsotopeTable(kTable);
        const CorrectionBatch batch = CorrectBatch(
            table, kTable.string(), Tracer{},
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

// One noisy cluster of arachidonate (21 species, 23 positions) fitted alone.
void BM_CorrectCluster(benchmark::State& state)
{
    const IsotopeTable table = LoadIsotopeTable(kTable);
    const SpeciesPatterns patterns = BuildSpeciesPatterns(table, "table", {"C20H32O2", "", std::nullopt}, Tracer{});
    std::vector<double> fractions(patterns.species.size(), 0.0);
    fractions[0] = 0.4;
    fractions[2] = 0.2;
    fractions[20] = 0.4;
    std::vector<double> cluster = SimulateCluster(patterns, fractions, patterns.labelable + kExtraPeaks);
    std::mt19937_64 random(2);
    std::normal_distribution<double> noise(0, kRelativeNoise);
    for (double& value : cluster)
        value *= 1 + noise(random);
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectCluster(patterns, cluster));
}

}  // namespace

BENCHMARK(BM_CorrectBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectCluster)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
