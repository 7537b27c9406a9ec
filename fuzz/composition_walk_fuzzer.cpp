// Random tables and formulas through the walk and through the composition walk:
// wherever the second gives a result, it must be the first one's, to the byte,
// with the same counts and messages. A walker kept from input to input, on
// lines that keep few or many multisets, walks two formulas of each table and
// must give what a fresh walk gives. A difference ends the run.
#include "atom_runs.h"
#include "composition_lines.h"
#include "composition_walk.h"
#include "walk_outcomes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr const char* kSymbols[] = {"A", "B", "D", "E"};
constexpr int kMaxIsotopes = 6;
constexpr int kMaxTerms = 6;
constexpr int kMaxAtomsPerTerm = 40;
constexpr int kLightestMass = -3;
constexpr int kHeaviestMass = 40;
constexpr std::size_t kMostKeptMultisets = 200;
// Abundances that meet the threshold or a rounding step in few products, beside
// arbitrary ones: 0.001 cubed is 1e-9, 0.15 / 0.8 is 18.75 %.
constexpr double kPlainAbundances[] = {0, 1, 0.5, 0.1, 0.01, 0.001, 0.8, 0.15, 0.25, 0.75, 0.9893, 0.0107};

double abundance(FuzzedDataProvider& data)
{
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return data.PickValueInArray(kPlainAbundances);
    case 1:
        return data.ConsumeFloatingPointInRange(0.0, 1.0);
    case 2:
        return data.ConsumeFloatingPointInRange(0.0, 1e-3);
    default:
        return data.ConsumeFloatingPointInRange(0.0, 2.0);  // above 1: left to the walk
    }
}

std::string tableText(FuzzedDataProvider& data)
{
    std::string table;
    char number[64];
    for (const char* symbol : kSymbols) {
        table += symbol;
        const int isotopes = data.ConsumeIntegralInRange(1, kMaxIsotopes);
        for (int i = 0; i < isotopes; ++i) {
            double mass = data.ConsumeIntegralInRange(kLightestMass, kHeaviestMass);
            if (data.ConsumeIntegralInRange(0, 15) == 0)
                mass += 0.5;  // not a whole number: left to the walk
            std::snprintf(number, sizeof number, ",%.17g,%.17g", mass, abundance(data));
            table += number;
        }
        if (data.ConsumeBool() && data.ConsumeIntegralInRange(0, 7) == 0)
            table += ",5";  // an odd count of numbers: a last isotope of abundance 0
        table += "\n";
    }
    return table;
}

std::string formulaText(FuzzedDataProvider& data)
{
    std::string formula;
    const int terms = data.ConsumeIntegralInRange(1, kMaxTerms);
    for (int t = 0; t < terms; ++t)
        formula += std::string(data.PickValueInArray(kSymbols))
                   + std::to_string(data.ConsumeIntegralInRange(1, kMaxAtomsPerTerm));
    return formula;
}

[[noreturn]] void report(const std::string& table, const std::string& formula, const std::string& difference)
{
    std::fprintf(stderr, "%s\nformula %s\n%s\n", table.c_str(), formula.c_str(), difference.c_str());
    __builtin_trap();
}

// The walker's room, kept from input to input as an engine keeps it.
CompositionWalker walker;

// walker on lines must give what a fresh walk gives, to the bit.
void compareKeptWalk(CompositionLines& lines, const WalkInput& in, const EnumerationLimits& limits,
                     const std::string& table, const std::string& formula)
{
    std::vector<AtomRun> runs;
    AtomRunsOf(std::span(in.AtomIndex).first(static_cast<std::size_t>(in.atomCount)), runs);
    std::vector<LeafRow> Leaves;
    std::string kept;
    std::string fresh;
    std::optional<CompositionWalkCounts> counts;
    std::optional<CompositionWalkResult> result;
    try {
        counts = walker.Walk(runs, lines, limits, Leaves);
    } catch (const CalculationError& e) {
        kept = e.what();
    }
    try {
        result = WalkCompositions(in.atomCount, in.table.ElementInfo, in.table.IsotopeData, in.AtomIndex, limits);
    } catch (const CalculationError& e) {
        fresh = e.what();
    }
    if (kept != fresh)
        report(table, formula, "kept walk: message \"" + kept + "\" instead of \"" + fresh + "\"");
    if (counts.has_value() != result.has_value())
        report(table, formula, "kept walk: answered where the fresh walk did not, or the other way");
    if (counts && (counts->LeafCount != result->LeafCount || counts->steps != result->steps
                   || counts->relativeError != result->relativeError || Leaves != result->Leaves))
        report(table, formula, "kept walk: other counts or leaves");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const std::string table = tableText(data);
    const std::string formula = formulaText(data);
    const std::string second = formulaText(data);
    // Small bounds keep each run fast; the stopping path is the same.
    const EnumerationLimits limits = {data.ConsumeIntegralInRange<std::size_t>(1, 20'000),
                                      data.ConsumeIntegralInRange<std::uint64_t>(1, 200'000)};
    const std::size_t keptLimit = data.ConsumeIntegralInRange<std::size_t>(0, kMostKeptMultisets);

    IsotopeTable parsed;
    try {
        parsed = ParseIsotopeTable(table, "t.txt");
    } catch (const CalculationError&) {
        return 0;
    }
    CompositionLines lines(parsed.ElementInfo, parsed.IsotopeData, keptLimit);
    for (const std::string& text : {formula, second}) {
        const WalkInput in = WalkInputOf(parsed, text);
        compareKeptWalk(lines, in, limits, table, text);
        const std::optional<WalkOutcome> grouped = OutcomeByComposition(in, limits);
        if (!grouped)
            continue;
        const std::string difference = WalkOutcomeDifference(OutcomeByWalk(in, limits), *grouped);
        if (!difference.empty())
            report(table, text, difference);
    }
    return 0;
}
