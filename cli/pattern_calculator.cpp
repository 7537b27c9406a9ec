#include "pattern_calculator.h"

#include "exact_pattern.h"

#include <utility>

PatternCalculator::PatternCalculator(std::filesystem::path table, bool exact)
    : tablePath_(std::move(table)), exact_(exact), engine_(tablePath_)
{
}

PatternCalculator::Result PatternCalculator::calculate(const std::string& formula)
{
    if (!exact_) {
        engine_.CalculateIsotopePattern(formula);
        return {engine_.Pattern, engine_.AtomCountC, engine_.AtomCountX};
    }
    if (!table_)
        table_ = LoadIsotopeTable(tablePath_);
    ExactPatternResult exact = ExactPattern(*table_, formula, tablePath_.string());
    return {std::move(exact.Pattern), exact.AtomCountC, exact.AtomCountX};
}
