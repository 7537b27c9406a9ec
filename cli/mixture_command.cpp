#include "commands.h"

#include "calculation_error.h"
#include "mixture_calculation.h"
#include "pattern_calculator.h"
#include "pattern_options.h"
#include "pattern_printer.h"

#include <ostream>

int RunMixture(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const PatternOptions options = ParsePatternOptions(args);
    if (options.positional.size() < 2)
        throw UsageError{"mixture needs a formula (or -) and at least one fraction"};

    // The fractions column as the window holds it: one line per label count.
    const std::string fractions = FractionsColumn(options.positional, 1);

    PatternCalculator calculator(options.table, options.exact);
    PatternPrinter printer(options.format, out);
    int exitCode = kExitOk;
    for (const FormulaInput& input : ReadFormulas({options.positional.front()}, in)) {
        try {
            const LabeledMixtureResult result = CalculateMixture(calculator, input.formula, fractions).mixture;
            std::vector<PatternRow> rows;
            for (const MixtureValue& value : result.values)
                rows.push_back({static_cast<double>(value.mass), value.value});
            printer.print(input.formula, rows, result.resultText);
        } catch (const CalculationError& e) {
            err << "isotope-pattern: " << DescribeInput(input) << ": " << e.what() << '\n';
            exitCode = kExitCalculationFailed;
        }
    }
    return exitCode;
}
