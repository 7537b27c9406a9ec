// How the correction's fit grows with the molecule: one noisy cluster of Cn
// (n + 1 species, measured at M+0 .. M+n+2) corrected, for n from 10 to 1000,
// and the species patterns that the correction builds once per molecule. The
// fit's goal is a cost that grows no faster than n³, with C1000 in well under
// 5 s. Run on demand: build/bench/fit_bench
#include "correction.h"
#include "isotope_table.h"
#include "simulation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kTable = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt";
constexpr int kExtraPeaks = 2;           // measured past M+n, as one does
constexpr double kRelativeNoise = 0.01;  // 1 % of each value
constexpr double kAbsentShare = 0.5;     // about half the species are not in the sample

SpeciesPatterns carbonChain(int carbons)
{
    const IsotopeTable table = LoadIsotopeTable(kTable);
    std::string formula(1, 'C');  // not "C" + ...: GCC 12 warns falsely (-Wrestrict) at -O3
    formula += std::to_string(carbons);
    return BuildSpeciesPatterns(table, "table", {formula, "", std::nullopt}, Tracer{});
}

// A cluster of random species fractions with 1 % noise on every value.
std::vector<double> noisyCluster(const SpeciesPatterns& patterns)
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> share(0, 1);
    std::normal_distribution<double> noise(0, kRelativeNoise);
    std::vector<double> fractions(patterns.species.size());
    for (double& fraction : fractions)
        fraction = share(random) < kAbsentShare ? 0 : share(random);
    fractions.front() += 1;
    std::vector<double> cluster = SimulateCluster(patterns, fractions, patterns.labelable + kExtraPeaks);
    for (double& value : cluster)
        value *= 1 + noise(random);
    return cluster;
}

void BM_CorrectChain(benchmark::State& state)
{
    const SpeciesPatterns patterns = carbonChain(static_cast<int>(state.range(0)));
    const std::vector<double> cluster = noisyCluster(patterns);
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectCluster(patterns, cluster));
    state.SetComplexityN(state.range(0));
}

void BM_SpeciesPatternsOfChain(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(carbonChain(static_cast<int>(state.range(0))));
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_CorrectChain)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNCubed);
BENCHMARK(BM_SpeciesPatternsOfChain)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
