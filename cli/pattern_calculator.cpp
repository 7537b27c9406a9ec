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
        engine_.CalculateIsotopePattern(formula);
        // The engine's Leaves are the sums per mass that its Pattern was normalized from.
        return {engine_.Pattern, UnroundedPattern(MassSteps(engine_.Leaves)), engine_.AtomCountC,
                engine_.AtomCountX, engine_.CutMayChangePattern()};
    }
    if (!table_)
        table_ = LoadIsotopeTable(tablePath_);
    ExactPatternResult exact = ExactPattern(*table_, formula, tablePath_.string());
    std::vector<PatternRow> unrounded = UnroundedPattern(exact.Abundances);
    return {std::move(exact.Pattern), std::move(unrounded), exact.AtomCountC, exact.AtomCountX};
}

std::optional<std::string> PatternCalculator::cutNote(const std::string& formula,
                                                      const std::vector<PatternRow>& listed, bool cutMayChange) const
{
    if (exact_ || !cutMayChange)
        return std::nullopt;
    // The table that the engine has just read for the pattern.
    return CutNote(engine_.isotopeTable(), formula, listed, kDecimalMark);
}
