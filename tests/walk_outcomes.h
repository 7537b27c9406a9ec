#pragma once

// The calculation done leaf by leaf (EnumerateIsotopes, BinPattern) and by
// composition (WalkCompositions), side by side, for the tests and the fuzzers that
// hold the second to the first; and the whole calculation atom by atom, to hold
// the engine to. Uses no test framework.

#include "calculation_error.h"
#include "composition_walk.h"
#include "engine.h"
#include "enumeration.h"
#include "formula_parser.h"
#include "isotope_checks.h"
#include "isotope_table.h"
#include "pattern.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a calculation shows: the pattern or the message, and the walk's counts.
struct WalkOutcome {
    std::vector<PatternRow> pattern;
    std::string message;  // empty when the pattern was made; kNoLeafOutcome when none is left
    std::uint64_t leaves = 0;
    std::uint64_t steps = 0;
    std::vector<LeafRow> merged;  // leaves of equal mass merged, ascending
    double relativeError = 0;     // by composition: how far its sums may lie from the walk's
};

inline constexpr const char* kNoLeafOutcome = "no leaf";

struct WalkInput {
    IsotopeTable table;
    std::vector<std::int16_t> AtomIndex;
    std::int16_t atomCount = 0;
};

// @pre every symbol of formula is on a line of table.
inline WalkInput WalkInputOf(const IsotopeTable& table, const std::string& formula)
{
    const ParsedFormula parsed = ParseFormula(formula);
    return {table, StringToIndices(parsed.AtomSymbols, table.ElementInfo),
            static_cast<std::int16_t>(parsed.AtomSymbols.size())};
}

inline WalkOutcome OutcomeByWalk(const WalkInput& in, const EnumerationLimits& limits)
{
    WalkOutcome out;
    try {
        std::vector<LeafRow> leaves;
        out.steps = EnumerateIsotopes(1, in.atomCount, 0.0, 1.0, in.table.ElementInfo, in.table.IsotopeData,
                                      in.AtomIndex, leaves, limits);
        out.leaves = leaves.size();
        if (leaves.empty()) {
            out.message = kNoLeafOutcome;
            return out;
        }
        out.pattern = BinPattern(leaves);
        out.merged = MergeEqualMasses(leaves);
    } catch (const CalculationError& e) {
        out.message = e.what();
    }
    return out;
}

// nullopt where the composition walk hands the calculation to the walk, as the
// engine then does.
inline std::optional<WalkOutcome> OutcomeByComposition(const WalkInput& in, const EnumerationLimits& limits)
{
    WalkOutcome out;
    try {
        const std::optional<CompositionWalkResult> grouped =
            WalkCompositions(in.atomCount, in.table.ElementInfo, in.table.IsotopeData, in.AtomIndex, limits);
        if (!grouped)
            return std::nullopt;
        out.leaves = grouped->LeafCount;
        out.steps = grouped->steps;
        out.merged = grouped->Leaves;
        out.relativeError = grouped->relativeError;
        if (grouped->LeafCount == 0) {
            out.message = kNoLeafOutcome;
            return out;
        }
        const std::vector<LeafRow> bins = MassSteps(grouped->Leaves);
        out.pattern = NormalizePattern(bins);
        if (!PercentsAreSettled(bins, grouped->relativeError))
            return std::nullopt;
    } catch (const CalculationError& e) {
        out.message = e.what();
    }
    return out;
}

// "" when grouped shows what walk shows: the same message or pattern, the same
// counts, the same leaf masses, and sums within the bound the check relies on.
inline std::string WalkOutcomeDifference(const WalkOutcome& walk, const WalkOutcome& grouped)
{
    if (grouped.message != walk.message)
        return "message \"" + grouped.message + "\" instead of \"" + walk.message + "\"";
    if (grouped.pattern != walk.pattern)
        return "another pattern";
    if (!walk.message.empty() && walk.message != kNoLeafOutcome)
        return "";  // stopped at a limit: no counts to compare
    if (grouped.leaves != walk.leaves || grouped.steps != walk.steps)
        return std::to_string(grouped.leaves) + " leaves and " + std::to_string(grouped.steps) + " steps instead of "
               + std::to_string(walk.leaves) + " and " + std::to_string(walk.steps);
    if (grouped.merged.size() != walk.merged.size())
        return "another number of leaf masses";
    for (std::size_t r = 0; r < walk.merged.size(); ++r) {
        if (grouped.merged[r][0] != walk.merged[r][0])
            return "another leaf mass in row " + std::to_string(r);
        if (!(std::abs(grouped.merged[r][1] - walk.merged[r][1]) <= grouped.relativeError * grouped.merged[r][1]))
            return "the sum of mass row " + std::to_string(r) + " beyond the rounding bound";
    }
    return "";
}

// The engine's calculation of formula on table done step by step as its steps
// are defined, atom by atom: ParseFormula, StringToIndices, CheckAtomIndices,
// CheckIsotopeNumbers, CheckAbundanceProducts, EnumerateIsotopes, BinPattern.
inline WalkOutcome OutcomeAtomByAtom(const IsotopeTable& table, const std::string& formula,
                                     const std::string& tableName, const EnumerationLimits& limits)
{
    WalkInput in;
    try {
        const ParsedFormula parsed = ParseFormula(formula);
        in = {table, StringToIndices(parsed.AtomSymbols, table.ElementInfo),
              static_cast<std::int16_t>(parsed.AtomSymbols.size())};
        CheckAtomIndices(parsed.AtomSymbols, in.AtomIndex, table.ElementInfo, tableName);
        CheckIsotopeNumbers(in.AtomIndex, table.ElementInfo, table.IsotopeData, tableName);
        CheckAbundanceProducts(in.AtomIndex, table.ElementInfo, table.IsotopeData, tableName);
    } catch (const CalculationError& e) {
        WalkOutcome out;
        out.message = e.what();
        return out;
    }
    return OutcomeByWalk(in, limits);
}

// What engine shows for formula: its pattern or message (kNoLeafOutcome for the
// one that no leaf is left), its leaf count and leaf rows.
inline WalkOutcome OutcomeOfEngine(Engine& engine, const std::string& formula)
{
    WalkOutcome out;
    try {
        engine.CalculateIsotopePattern(formula);
        out.pattern = engine.Pattern;
        out.leaves = engine.LeafCount();
        out.merged = engine.Leaves;
    } catch (const CalculationError& e) {
        out.message = e.what();
        if (out.message.rfind("No isotopologue is left", 0) == 0)
            out.message = kNoLeafOutcome;
        if (!engine.Pattern.empty() || !engine.Leaves.empty() || engine.LeafCount() != 0)
            out.message += " (with a result left behind)";
    }
    return out;
}

// "" when the engine shows what the calculation atom by atom shows: the same
// message or pattern to the byte, the same leaf count and leaf masses, and leaf
// sums that differ only in the last digits (the order of adding them).
inline std::string EngineOutcomeDifference(const WalkOutcome& atomByAtom, const WalkOutcome& engine)
{
    constexpr double kSumTolerance = 1e-9;
    if (engine.message != atomByAtom.message)
        return "message \"" + engine.message + "\" instead of \"" + atomByAtom.message + "\"";
    if (engine.pattern != atomByAtom.pattern)
        return "another pattern";
    if (!atomByAtom.message.empty())
        return "";
    if (engine.leaves != atomByAtom.leaves)
        return std::to_string(engine.leaves) + " leaves instead of " + std::to_string(atomByAtom.leaves);
    if (engine.merged.size() != atomByAtom.merged.size())
        return "another number of leaf masses";
    for (std::size_t r = 0; r < atomByAtom.merged.size(); ++r) {
        if (engine.merged[r][0] != atomByAtom.merged[r][0])
            return "another leaf mass in row " + std::to_string(r);
        if (!(std::abs(engine.merged[r][1] - atomByAtom.merged[r][1]) <= kSumTolerance * atomByAtom.merged[r][1]))
            return "another sum in mass row " + std::to_string(r);
    }
    return "";
}
