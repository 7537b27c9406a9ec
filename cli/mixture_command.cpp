#include "commands.h"

#include "formula_batch.h"
#include "mixture_calculation.h"
#include "pattern_calculator.h"
#include "pattern_options.h"
#include "pattern_printer.h"

int RunMixture(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const PatternOptions options = ParsePatternOptions(args);
    if (options.positional.size() < 2)
        throw UsageError{"mixture needs a formula (or -) and at least one fraction"};

    // The fractions column as the window holds it: one line per label count.
    const std::string fractions = FractionsColumn(options.positional, 1);

    PatternCalculator calculator(options.table, options.exact);
    const std::vector<std::string> formulaWords = {options.positional.front()};
    PatternPrinter printer(options.format, MayGiveSeveralFormulas(formulaWords), out);
    return RunFormulaBatch(formulaWords, in, err, [&](const FormulaInput& input) {
        const LabeledMixtureResult result = CalculateMixture(calculator, input.formula, fractions).mixture;
        std::vector<PatternRow> rows;
        for (const MixtureValue& value : result.values)
            rows.push_back({static_cast<double>(value.mass), value.value});
        printer.print(input.formula, rows, result.resultText);
    });
}
