/*
 * Calculates one formula and prints it, as the native list for text output and with unrounded
 * values for other formats, then writes a cut note to err if there is one.
 */
#include "native_formula.h"

#include "native_calculation.h"

#include <optional>
#include <string>

void PrintNativeFormula(PatternCalculator& calculator, PatternPrinter& printer, const FormulaInput& input,
                        bool nameInput, std::ostream& err)
{
    // Has to come before unroundedPattern, which is not told the formula.
    const PatternCalculator::Result result = calculator.calculate(input.formula);
    if (printer.format() == OutputFormat::Text)
        printer.printNativeList(input.formula, result.Pattern);
    else
        printer.print(input.formula, calculator.unroundedPattern(), {});
    if (const std::optional<std::string> note = calculator.cutNote(input.formula, result.Pattern, result.cutMayChange))
        PrintCutNote(err, nameInput ? DescribeInput(input) : std::string(), *note);
}
