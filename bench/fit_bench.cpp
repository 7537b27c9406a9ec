// How the correction's fit grows with the molecule: one noisy cluster of Cn
// (n + 1 species, measured at M+0 .. M+n+2) corrected, for n from 10 to 1000,
// and the species patterns that the correction builds once per molecule. The
// fit's goal is a cost that grows no faster than n³, with C1000 in well under
// 5 s. Two tracers (13C and 15N) at their species limit, resolved at 10^12 so
// that every peak stands apart: the patterns, and the fit of a cluster in
// which every species is present alike, each well under 5 s.
// Run on demand: build/bench/fit_bench
#include "bench_clusters.h"
#include "correction.h"
#include "isotope_table.h"
#include "simulation.h"
#include "correction_model.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::filesystem::path kTable = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt";
const std::filesystem::path kTwoTracerTable =
    std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples" / "isotopes-15N-exact.txt";

// Molecules of two tracers with about kMaxSpecies species: 45 x 44, 667 x 3
// and 2001 x 1.
constexpr const char* kTwoTracerFormulas[] = {"C44H10N43", "C666H10N2", "C2000H10"};
constexpr double kApartResolution = 1e12;
constexpr double kResolutionAt = 200;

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

SpeciesPatterns twoTracerPatterns(int formula)
{
    const IsotopeTable table = LoadIsotopeTable(kTwoTracerTable);
    CorrectionModel model;
    model.tracers = {{"C", "X"}, {"N", "Z"}};
    model.resolution = Resolution{kApartResolution, kResolutionAt, ResolutionFormula::Orbitrap, 1};
    return BuildModelPatterns(table, "table", {kTwoTracerFormulas[formula], "", std::nullopt}, model);
}

void BM_TwoTracerPatternsAtTheLimit(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(twoTracerPatterns(static_cast<int>(state.range(0))));
    state.SetLabel(kTwoTracerFormulas[state.range(0)]);
}

void BM_CorrectTwoTracersAtTheLimit(benchmark::State& state)
{
    const SpeciesPatterns patterns = twoTracerPatterns(static_cast<int>(state.range(0)));
    std::vector<double> measured(patterns.peaks.size(), 0.0);
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p)
        for (const std::vector<double>& column : patterns.species)
            measured[p] += column[p];
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectCluster(patterns, measured));
    state.SetLabel(kTwoTracerFormulas[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_CorrectChain)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNCubed);
BENCHMARK(BM_SpeciesPatternsOfChain)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoTracerPatternsAtTheLimit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectTwoTracersAtTheLimit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
