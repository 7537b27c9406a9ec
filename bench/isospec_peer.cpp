// IsoSpec's binned distribution on the formulas of the exact pattern, in
// process and from its own element table, as the peer of the exact pattern:
// nominal masses, bins of 1, the distribution to a total of 1 - 1e-12 (the
// exact pattern drops the ends below 1e-12 of the total). The small protein is
// left out: its fine structure to that total takes IsoSpec minutes.
#include "bench_formulas.h"
#include "isospec_formula.h"

#include <IsoSpec++/fixedEnvelopes.h>
#include <IsoSpec++/isoSpec++.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr double kTotalProbability = 1 - 1e-12;
constexpr double kBinWidth = 1;
constexpr bool kNominalMasses = true;

void binned(benchmark::State& state, const std::string& typed)
{
    const std::string formula = IsoSpecFormula(typed);
    std::size_t bins = 0;
    for (auto _ : state) {
        IsoSpec::FixedEnvelope envelope =
            IsoSpec::FixedEnvelope::Binned(IsoSpec::Iso(formula, kNominalMasses), kTotalProbability, kBinWidth);
        bins = envelope.confs_no();
        benchmark::DoNotOptimize(envelope.probs());
    }
    state.SetLabel(typed);
    state.counters["bins"] = static_cast<double>(bins);
}

void BM_IsoSpecBinned(benchmark::State& state) { binned(state, kBenchFormulas[state.range(0)]); }
void BM_IsoSpecBinnedCarbons(benchmark::State& state) { binned(state, kBenchCarbons[state.range(0)]); }

}  // namespace

BENCHMARK(BM_IsoSpecBinned)->DenseRange(0, kLastBenchFormula - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsoSpecBinnedCarbons)->DenseRange(0, kLastBenchCarbons)->Unit(benchmark::kMicrosecond);
