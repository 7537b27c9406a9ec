#include "pattern_calculator.h"

#include "cut_note.h"
#include "exact_pattern.h"

#include <utility>

namespace {

constexpr char kDecimalMark = '.';

}  // namespace

PatternCalculator::PatternCalculator(std::filesystem::path table, bool exact)
    : tablePath_(std::move(table)), exact_(exact), engine_(tablePath_)
{
}

PatternCalculator::Result PatternCalculator::calculate(const std::string& formula)
{
    if (!exact_) {
        engineFormula_.clear();
        engine_.CalculateIsotopePattern(formula);
        engineFormula_ = formula;
        return {engine_.Pattern, engine_.AtomCountC, engine_.AtomCountX, engine_.CutMayChangePattern()};
    }
    if (!table_)
        table_ = LoadIsotopeTable(tablePath_);
    const ExactPatternResult& exact = exactPatterns_.Result(*table_, formula, tablePath_.string());
    return {exact.Pattern, exact.AtomCountC, exact.AtomCountX};
}

std::vector<PatternRow> PatternCalculator::unroundedPattern() const
{
    // The engine's Leaves are the sums per mass that its Pattern was normalized from.
    return UnroundedPattern(exact_ ? exactPatterns_.Last().Abundances : MassSteps(engine_.Leaves));
}

std::optional<std::string> PatternCalculator::cutNote(const std::string& formula,
                                                      const std::vector<PatternRow>& listed, bool cutMayChange)
{
    if (exact_ || !cutMayChange)
        return std::nullopt;
    // The table that the engine has just read for the pattern.
    // The formula that the engine has just calculated needs no parsing again
    // (the mixture's native formula comes after its isotopologues' and does).
    if (formula == engineFormula_)
        return CutNote(notePatterns_, engine_.isotopeTable(), engine_.Runs(), listed, kDecimalMark);
    return CutNote(notePatterns_, engine_.isotopeTable(), formula, listed, kDecimalMark);
}
