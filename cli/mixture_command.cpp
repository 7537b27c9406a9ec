#include "commands.h"

#include "formula_batch.h"
#include "labeled_mixture.h"
#include "line_breaks.h"
#include "native_calculation.h"
#include "pattern_calculator.h"
#include "pattern_options.h"
#include "pattern_printer.h"


namespace {

constexpr char kDecimalMark = '.';

// The window's labeled calculation right after a native one of formula, every
// pattern from calculator.
LabeledMixtureResult calculateMixture(PatternCalculator& calculator, const std::string& formula,
                                      const std::string& fractions)
{
    const PatternCalculator::Result native = calculator.calculate(formula);
    const NativeState state = NativeStateOf(native.Pattern, native.AtomCountC, native.AtomCountX, kDecimalMark);
    const LabeledMixtureInput input{
        .molecule = formula,
        .fractions = fractions,
        .BaseMass = state.BaseMass,
        .CarbonCount = state.CarbonCount,
        .XCount = state.XCount,
        .decimalSeparator = kDecimalMark,
    };
    const PatternSource patternOf = [&calculator](const std::string& isotopologue) {
        return calculator.calculate(isotopologue).Pattern;
    };
    return CalculateLabeledMixture(patternOf, input);
}

}  // namespace

int RunMixture(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const PatternOptions options = ParsePatternOptions(args);
    if (options.positional.size() < 2)
        throw UsageError{"mixture needs a formula (or -) and at least one fraction"};

    // The fractions column as the window holds it: one line per label count.
    std::string fractions;
    for (std::size_t b = 1; b < options.positional.size(); ++b)
        fractions += (b == 1 ? "" : std::string(kCrLf)) + options.positional[b];

    PatternCalculator calculator(options.table, options.exact);
    const std::vector<std::string> formulaWords = {options.positional.front()};
    PatternPrinter printer(options.format, MayGiveSeveralFormulas(formulaWords), out);
    return RunFormulaBatch(formulaWords, in, err, [&](const FormulaInput& input) {
        const LabeledMixtureResult result = calculateMixture(calculator, input.formula, fractions);
        std::vector<PatternRow> rows;
        for (const MixtureValue& value : result.values)
            rows.push_back({static_cast<double>(value.mass), value.value});
        printer.print(input.formula, rows, result.resultText);
    });
}
