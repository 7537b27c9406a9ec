/*
 * Runs the native command: one calculator and one printer, built after the words are checked,
 * serve the whole batch, and RunFormulaBatch hands its formulas to PrintNativeFormula.
 * severalFormulas goes to both the printer and the cut note.
 */
#include "commands.h"

#include "formula_batch.h"
#include "native_formula.h"
#include "pattern_calculator.h"
#include "pattern_options.h"
#include "pattern_printer.h"

int RunNative(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const PatternOptions options = ParsePatternOptions(args);
    if (options.positional.empty())
        throw UsageError{"native needs at least one formula, or - to read them from standard input"};

    PatternCalculator calculator(options.table, options.exact);
    const bool severalFormulas = MayGiveSeveralFormulas(options.positional);
    PatternPrinter printer(options.format, severalFormulas, out);
    return RunFormulaBatch(options.positional, in, err, [&](const FormulaInput& input) {
        PrintNativeFormula(calculator, printer, input, severalFormulas, err);
    });
}
