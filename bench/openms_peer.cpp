// OpenMS's isotope pattern generators on the same formulas, in process and from
// its own element table (no file), as the peer that the README's speed table
// compares with. Built into pattern_bench when libopenms-dev is installed.
#include "bench_formulas.h"

#include <OpenMS/CHEMISTRY/EmpiricalFormula.h>
#include <OpenMS/CHEMISTRY/ISOTOPEDISTRIBUTION/CoarseIsotopePatternGenerator.h>
#include <OpenMS/CHEMISTRY/ISOTOPEDISTRIBUTION/IsotopeDistribution.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Every isotope peak (a largest isotope of 0 sets no bound), nominal masses.
constexpr OpenMS::Size kAllIsotopes = 0;

// The formula parsed and its coarse (nominal-mass) distribution computed.
void coarse(benchmark::State& state, const std::string& formula)
{
    const OpenMS::CoarseIsotopePatternGenerator generator(kAllIsotopes);
    std::size_t peaks = 0;
    for (auto _ : state) {
        const OpenMS::IsotopeDistribution distribution = generator.run(OpenMS::EmpiricalFormula(formula));
        peaks = distribution.size();
        benchmark::DoNotOptimize(distribution.begin());
    }
    state.SetLabel(formula);
    state.counters["peaks"] = static_cast<double>(peaks);
}

void BM_OpenMSCoarse(benchmark::State& state) { coarse(state, kBenchFormulas[state.range(0)]); }
void BM_OpenMSCoarseCarbons(benchmark::State& state) { coarse(state, kBenchCarbons[state.range(0)]); }

}  // namespace

BENCHMARK(BM_OpenMSCoarse)->DenseRange(0, kLastBenchFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenMSCoarseCarbons)->DenseRange(0, kLastBenchCarbons)->Unit(benchmark::kMicrosecond);
