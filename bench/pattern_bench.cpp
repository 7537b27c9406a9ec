// Cost of one pattern: the whole calculation (table load included) and the
// enumeration alone, for formulas from a sugar to the heavy-isotope extremes.
// Run on demand: build/bench/pattern_bench
#include "engine.h"
#include "formula_parser.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

const std::filesystem::path kTable = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt";

const char* const kFormulas[] = {"C6H12O6", "C10H16N5O13P3", "C21H27N7O14P2", "S20", "Br20"};

void BM_CalculateIsotopePattern(benchmark::State& state)
{
    const std::string formula = kFormulas[state.range(0)];
    Engine engine(kTable);
    for (auto _ : state) {
        engine.CalculateIsotopePattern(formula);
        benchmark::DoNotOptimize(engine.Pattern.data());
    }
    state.SetLabel(formula);
    state.counters["leaves"] = static_cast<double>(engine.LeafCount());
    state.counters["rows"] = static_cast<double>(engine.Pattern.size());
}

void BM_EnumerateIsotopes(benchmark::State& state)
{
    const std::string formula = kFormulas[state.range(0)];
    const IsotopeTable table = LoadIsotopeTable(kTable);
    const ParsedFormula parsed = ParseFormula(formula);
    const std::vector<std::int16_t> AtomIndex = StringToIndices(parsed.AtomSymbols, table.ElementInfo);
    const auto n = static_cast<std::int16_t>(parsed.AtomSymbols.size());
    std::vector<LeafRow> Leaves;
    std::uint64_t calls = 0;
    for (auto _ : state) {
        Leaves.clear();
        calls = EnumerateIsotopes(1, n, 0.0, 1.0, table.ElementInfo, table.IsotopeData, AtomIndex, Leaves);
        benchmark::DoNotOptimize(Leaves.data());
    }
    state.SetLabel(formula);
    state.counters["leaves"] = static_cast<double>(Leaves.size());
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["time_per_call"] = benchmark::Counter(
        static_cast<double>(calls), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BinPattern(benchmark::State& state)
{
    const std::string formula = kFormulas[state.range(0)];
    Engine engine(kTable);
    engine.CalculateIsotopePattern(formula);
    // Leaves are sorted after a calculation; start every round from enumeration order.
    const IsotopeTable table = LoadIsotopeTable(kTable);
    const ParsedFormula parsed = ParseFormula(formula);
    const std::vector<std::int16_t> AtomIndex = StringToIndices(parsed.AtomSymbols, table.ElementInfo);
    std::vector<LeafRow> enumerated;
    EnumerateIsotopes(1, static_cast<std::int16_t>(parsed.AtomSymbols.size()), 0.0, 1.0, table.ElementInfo,
                      table.IsotopeData, AtomIndex, enumerated);
    std::vector<LeafRow> Leaves;
    std::vector<LeafRow> SortedLeaves;
    for (auto _ : state) {
        Leaves = enumerated;
        benchmark::DoNotOptimize(BinPattern(Leaves, SortedLeaves).data());
    }
    state.SetLabel(formula);
    state.counters["leaves"] = static_cast<double>(enumerated.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(enumerated.size()));
}

}  // namespace

BENCHMARK(BM_CalculateIsotopePattern)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerateIsotopes)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BinPattern)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
