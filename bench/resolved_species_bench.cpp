// Cost of the species matrices at high resolution: 10,000 clusters of
// metabolites from C2 to C20, each cluster's matrix built from the fine
// structure at Orbitrap 70,000 @ 200 as a correction without caching would, and
// the same clusters at low resolution for comparison. The whole high-resolution
// correction is to take under 3 s on one core. Run on demand:
// build/bench/resolved_species_bench
#include "correction.h"
#include "isotope_table.h"
#include "nominal_species.h"
#include "resolved_species.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>

namespace {

const std::filesystem::path kExactTable
    = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable_exact.txt";

// Metabolites from 2 to 20 carbons with the nitrogen, sulfur and phosphorus
// whose isotopes a high resolution pools or resolves; some as TBDMS derivatives.
const LabeledMolecule kMolecules[] = {
    {"C2H5NO2", "", std::nullopt},           // glycine
    {"C3H7NO2S", "", std::nullopt},          // cysteine
    {"C3H5O6P", "", std::nullopt},           // phosphoenolpyruvate
    {"C3H7NO3", "C12H30Si2", std::nullopt},  // serine, 2 TBDMS
    {"C4H7NO4", "", std::nullopt},           // aspartate
    {"C5H6O5", "", std::nullopt},            // 2-oxoglutarate
    {"C5H11NO2S", "", std::nullopt},         // methionine
    {"C5H9NO4", "C18H45Si3", std::nullopt},  // glutamate, 3 TBDMS
    {"C6H13O9P", "", std::nullopt},          // glucose-6-phosphate
    {"C6H8O7", "", std::nullopt},            // citrate
    {"C7H15O10P", "", std::nullopt},         // sedoheptulose-7-phosphate
    {"C9H11NO2", "", std::nullopt},          // phenylalanine
    {"C10H17N3O6S", "", std::nullopt},       // glutathione
    {"C10H16N5O13P3", "", std::nullopt},     // ATP
    {"C11H12N2O2", "", std::nullopt},        // tryptophan
    {"C15H24N2O17P2", "", std::nullopt},     // UDP-glucose
    {"C16H32O2", "", std::nullopt},          // palmitate
    {"C18H36O2", "", std::nullopt},          // stearate
    {"C20H32O2", "", std::nullopt},          // arachidonate
};
constexpr int kClusters = 10'000;
const Resolution kOrbitrap{70000, 200, ResolutionFormula::Orbitrap, 1};
const Tracer kCarbon{"C", "X"};

template <typename Build>
void buildAll(benchmark::State& state, Build build)
{
    const IsotopeTable table = LoadIsotopeTable(kExactTable);
    for (auto _ : state)
        for (int c = 0; c < kClusters; ++c)
            benchmark::DoNotOptimize(build(table, kMolecules[static_cast<std::size_t>(c) % std::size(kMolecules)]));
    state.counters["clusters"] = kClusters;
    state.counters["time_per_cluster"]
        = benchmark::Counter(kClusters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ResolvedMatrices(benchmark::State& state)
{
    buildAll(state, [](const IsotopeTable& table, const LabeledMolecule& molecule) {
        return BuildResolvedSpeciesPatterns(table, "exact", molecule, kCarbon, {}, kOrbitrap);
    });
}

void BM_NominalMatrices(benchmark::State& state)
{
    buildAll(state, [](const IsotopeTable& table, const LabeledMolecule& molecule) {
        return BuildNominalSpeciesPatterns(table, "exact", molecule, kCarbon, {});
    });
}

}  // namespace

BENCHMARK(BM_ResolvedMatrices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NominalMatrices)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
