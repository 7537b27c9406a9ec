/*
 * Calculates the native pattern first, because the labeled calculation takes its base mass and its
 * carbon and X counts from the native state. The same calculator then gives the pattern of each
 * isotopologue that CalculateLabeledMixture asks for.
 */
#include "mixture_calculation.h"

#include "line_breaks.h"

namespace {

constexpr char kDecimalMark = '.';

}  // namespace

// The break goes before each word but the first, so the column has no trailing one. An empty word
// still takes its line, which keeps later fractions at their label counts.
std::string FractionsColumn(const std::vector<std::string>& words, std::size_t first)
{
    std::string fractions;
    for (std::size_t b = first; b < words.size(); ++b)
        fractions += (b == first ? "" : std::string(kCrLf)) + words[b];
    return fractions;
}

MixtureCalculation CalculateMixture(PatternCalculator& calculator, const std::string& formula,
                                    const std::string& fractions)
{
    const PatternCalculator::Result native = calculator.calculate(formula);
    MixtureCalculation result;
    result.native = NativeStateOf(native.Pattern, native.AtomCountC, native.AtomCountX, kDecimalMark);
    result.nativeCutMayChange = native.cutMayChange;
    const LabeledMixtureInput input{
        .molecule = formula,
        .fractions = fractions,
        .BaseMass = result.native.BaseMass,
        .CarbonCount = result.native.CarbonCount,
        .XCount = result.native.XCount,
        .decimalSeparator = kDecimalMark,
    };
    const PatternSource patternOf = [&calculator](const std::string& isotopologue) {
        return calculator.calculate(isotopologue).Pattern;
    };
    result.mixture = CalculateLabeledMixture(patternOf, input);
    return result;
}
