// Cost of one pattern: the whole calculation (table load included), reading
// the table file, the walk and the composition walk alone, for formulas from a sugar to a small protein;
// beside them the exact pattern for the same formulas and the labeled mixture of
// the protein. Run on demand: build/bench/pattern_bench (tools/speed-table makes
// the README's table from it).
#include "bench_formulas.h"
#include "calculation_error.h"
#include "checked_output.h"
#include "composition_walk.h"
#include "engine.h"
#include "exact_pattern.h"
#include "formula_parser.h"
#include "labeled_mixture.h"
#include "native_calculation.h"
#include "native_formula.h"
#include "pattern_calculator.h"
#include "pattern_printer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace {

const std::filesystem::path& kTable = kBenchTable;
const auto& kFormulas = kBenchFormulas;
constexpr int kLastFormula = kLastBenchFormula;
constexpr const char* kMixtureFraction = "1";

// Runs one calculation before the timing; a formula beyond the enumeration's
// limits is reported as skipped instead of ending the whole run.
bool enumerationFits(benchmark::State& state, Engine& engine, const std::string& formula)
{
    try {
        engine.CalculateIsotopePattern(formula);
        return true;
    } catch (const CalculationError& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

// The formula's atoms as the engine walks them: the table, the atom lines and count.
struct WalkInput {
    IsotopeTable table;
    std::vector<std::int16_t> AtomIndex;
    std::int16_t atomCount;
};

WalkInput walkInput(const std::string& formula)
{
    IsotopeTable table = LoadIsotopeTable(kTable);
    const ParsedFormula parsed = ParseFormula(formula);
    std::vector<std::int16_t> AtomIndex = StringToIndices(parsed.AtomSymbols, table.ElementInfo);
    return {std::move(table), std::move(AtomIndex), static_cast<std::int16_t>(parsed.AtomSymbols.size())};
}

std::uint64_t enumerate(const WalkInput& input, std::vector<LeafRow>& Leaves)
{
    return EnumerateIsotopes(1, input.atomCount, 0.0, 1.0, input.table.ElementInfo, input.table.IsotopeData,
                             input.AtomIndex, Leaves);
}

void BM_CalculateIsotopePattern(benchmark::State& state)
{
    const std::string formula = kFormulas[state.range(0)];
    Engine engine(kTable);
    if (!enumerationFits(state, engine, formula))
        return;
    for (auto _ : state) {
        engine.CalculateIsotopePattern(formula);
        benchmark::DoNotOptimize(engine.Pattern.data());
    }
    state.SetLabel(formula);
    state.counters["leaves"] = static_cast<double>(engine.LeafCount());
    state.counters["rows"] = static_cast<double>(engine.Pattern.size());
}

// What every native pattern spends on the table file before any calculation:
// opening, reading and closing it, unparsed.
void BM_ReadIsotopeTableFile(benchmark::State& state)
{
    IsotopeTableFile file(kTable);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.Read().data());
}

void BM_EnumerateIsotopes(benchmark::State& state)
{
    const std::string formula = kFormulas[state.range(0)];
    Engine engine(kTable);
    if (!enumerationFits(state, engine, formula))
        return;
    const WalkInput input = walkInput(formula);
    std::vector<LeafRow> Leaves;
    std::uint64_t calls = 0;
    for (auto _ : state) {
        Leaves.clear();
        calls = enumerate(input, Leaves);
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
    if (!enumerationFits(state, engine, formula))
        return;
    // Leaves are sorted after a calculation; start every round from enumeration order.
    std::vector<LeafRow> enumerated;
    enumerate(walkInput(formula), enumerated);
    std::vector<LeafRow> Leaves;
    for (auto _ : state) {
        Leaves = enumerated;
        benchmark::DoNotOptimize(BinPattern(Leaves).data());
    }
    state.SetLabel(formula);
    state.counters["leaves"] = static_cast<double>(enumerated.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(enumerated.size()));
}

// The composition walk as the engine runs it, with its room kept from walk to walk.
void BM_WalkCompositions(benchmark::State& state)
{
    const std::string formula = kFormulas[state.range(0)];
    const WalkInput input = walkInput(formula);
    std::vector<AtomRun> runs;
    AtomRunsOf(input.AtomIndex, runs);
    CompositionLines lines(input.table.ElementInfo, input.table.IsotopeData);
    CompositionWalker walker;
    std::vector<LeafRow> Leaves;
    std::optional<CompositionWalkCounts> counts;
    for (auto _ : state) {
        counts = walker.Walk(runs, lines, {}, Leaves);
        benchmark::DoNotOptimize(Leaves.data());
    }
    state.SetLabel(formula);
    if (!counts) {
        state.SkipWithError("handed to the walk");
        return;
    }
    state.counters["leaves"] = static_cast<double>(counts->LeafCount);
    state.counters["steps"] = static_cast<double>(counts->steps);
}

// The window's labeled calculation: one engine call, table read included, per
// label count with a nonzero fraction, until the first that does not fit.
void BM_LabeledMixture(benchmark::State& state)
{
    Engine engine(kTable);
    engine.CalculateIsotopePattern(kMixtureFormula);
    const NativeState native = NativeStateOf(engine.Pattern, engine.AtomCountC, engine.AtomCountX, '.');
    LabeledMixtureInput input;
    input.molecule = kMixtureFormula;
    for (int b = 0; b <= native.CarbonCount; ++b)
        input.fractions += std::string(kMixtureFraction) + "\r\n";
    input.BaseMass = native.BaseMass;
    input.CarbonCount = native.CarbonCount;
    input.XCount = native.XCount;
    int calls = 0;
    engine.PumpEvents = [&calls] { ++calls; };
    for (auto _ : state) {
        calls = 0;
        try {
            benchmark::DoNotOptimize(CalculateLabeledMixture(engine, input).values.data());
        } catch (const CalculationError&) {
        }
    }
    state.SetLabel(kMixtureFormula);
    state.counters["engine_calls"] = calls;
}

// The exact pattern as the command line would compute it: table file read,
// formula parsed, every element's distribution and their product, normalized.
void BM_ExactPattern(benchmark::State& state)
{
    const std::string formula = kFormulas[state.range(0)];
    std::size_t rows = 0;
    for (auto _ : state) {
        const ExactPatternResult result = ExactPattern(kTable, formula);
        rows = result.Pattern.size();
        benchmark::DoNotOptimize(result.Pattern.data());
    }
    state.SetLabel(formula);
    state.counters["rows"] = static_cast<double>(rows);
}

// The same with the table already in memory, as a batch of formulas (--exact)
// computes one pattern after another, keeping its working room.
void exactLoadedTable(benchmark::State& state, const std::string& formula)
{
    const IsotopeTable table = LoadIsotopeTable(kTable);
    const std::string tableName = kTable.string();
    const auto atoms = static_cast<double>(ParseFormula(formula).AtomSymbols.size());
    ExactPatternMaker maker;
    for (auto _ : state)
        benchmark::DoNotOptimize(maker.Result(table, formula, tableName).Pattern.data());
    state.SetLabel(formula);
    state.counters["atoms"] = atoms;
    state.counters["time_per_atom"] =
        benchmark::Counter(atoms, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ExactPatternLoadedTable(benchmark::State& state) { exactLoadedTable(state, kFormulas[state.range(0)]); }
void BM_ExactPatternCarbons(benchmark::State& state) { exactLoadedTable(state, kBenchCarbons[state.range(0)]); }

// The window's calculation through the command line, one formula of a batch of
// native: the table as the file is (one stat while it is unchanged), the
// pattern, its list written and flushed to /dev/null as the command writes to
// standard output, and the cut note where the cut may change a printed value.
void BM_NativeCommand(benchmark::State& state)
{
    const std::string formula = kFormulas[state.range(0)];
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    {
        DescriptorOutputBuffer outBuffer(fd);
        DescriptorOutputBuffer errBuffer(fd);
        std::ostream out(&outBuffer);
        std::ostream err(&errBuffer);
        PatternCalculator calculator(kTable, false);
        PatternPrinter printer(OutputFormat::Text, true, out);
        const FormulaInput input{formula, 1};
        try {
            PrintNativeFormula(calculator, printer, input, true, err);
        } catch (const CalculationError& e) {
            state.SkipWithError(e.what());
        }
        for (auto _ : state)
            PrintNativeFormula(calculator, printer, input, true, err);
        err.flush();
    }
    ::close(fd);
    state.SetLabel(formula);
}

}  // namespace

BENCHMARK(BM_CalculateIsotopePattern)->DenseRange(0, kLastFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactPattern)->DenseRange(0, kLastFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactPatternLoadedTable)->DenseRange(0, kLastFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactPatternCarbons)->DenseRange(0, kLastBenchCarbons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeCommand)->DenseRange(0, kLastFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadIsotopeTableFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerateIsotopes)->DenseRange(0, kLastFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BinPattern)->DenseRange(0, kLastFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkCompositions)->DenseRange(0, kLastFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabeledMixture)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
