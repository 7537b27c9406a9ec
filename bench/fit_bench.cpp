// How the correction's fit grows with the molecule: one noisy cluster of Cn
// (n + 1 species, measured at M+0 .. M+n+2) corrected, for n from 10 to 1000,
// and the species patterns that the correction builds once per molecule. The
// fit's goal is a cost that grows no faster than n³, with C1000 in well under
// 5 s. Run on demand: build/bench/fit_bench
#include "bench_clusters.h"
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

SpeciesPatterns carbonChain(int carbons)
{
    const IsotopeTable table = LoadIsotopeTable(kTable);
    std::string formula(1, 'C');  // not "C" + ...: GCC 12 warns falsely (-Wrestrict) at -O3
    formula += std::to_string(carbons);
    return BuildSpeciesPatterns(table, "table", {formula, "", std::nullopt}, Tracer{});
}

std::vector<double> noisyCluster(const SpeciesPatterns& patterns)
{
    std::mt19937_64 random(1);
    return NoisyBenchCluster(patterns, random);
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
