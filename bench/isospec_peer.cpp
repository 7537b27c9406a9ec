// IsoSpec's binned distribution on the formulas of the exact pattern, in
// process and from its own element table, as the peer of the exact pattern:
// nominal masses, bins of 1, the distribution to a total of 1 - 1e-12 (the
// exact pattern drops the ends below 1e-12 of the total). The small protein is
// left out: its fine structure to that total takes IsoSpec minutes.
#include "bench_formulas.h"

#include <IsoSpec++/fixedEnvelopes.h>
#include <IsoSpec++/isoSpec++.h>

#include <benchmark/benchmark.h>

#include <cctype>
#include <string>

namespace {

constexpr double kTotalProbability = 1 - 1e-12;
constexpr double kBinWidth = 1;
constexpr bool kNominalMasses = true;

// IsoSpec wants a count after every symbol: C27H46O as C27H46O1.
std::string withEveryCount(const std::string& formula)
{
    std::string written;
    for (std::size_t i = 0; i < formula.size(); ++i) {
        written += formula[i];
        const bool symbolEnds = std::isalpha(static_cast<unsigned char>(formula[i]))
                                && (i + 1 == formula.size() || std::isupper(static_cast<unsigned char>(formula[i + 1])));
        if (symbolEnds)
            written += '1';
    }
    return written;
}

void binned(benchmark::State& state, const std::string& typed)
{
    const std::string formula = withEveryCount(typed);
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
