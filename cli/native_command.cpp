#include "commands.h"

#include "calculation_error.h"
#include "engine.h"
#include "native_calculation.h"
#include "pattern_options.h"
#include "pattern_printer.h"

#include <ostream>

int RunNative(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const PatternOptions options = ParsePatternOptions(args);
    if (options.positional.empty())
        throw UsageError{"native needs at least one formula, or - to read them from standard input"};

    Engine engine(options.table);
    PatternPrinter printer(options.format, out);
    int exitCode = kExitOk;
    for (const FormulaInput& input : ReadFormulas(options.positional, in)) {
        try {
            engine.CalculateIsotopePattern(input.formula);
            printer.print(input.formula, engine.Pattern, NativeResultText(engine.Pattern, '.'));
        } catch (const CalculationError& e) {
            err << "isotope-pattern: " << DescribeInput(input) << ": " << e.what() << '\n';
            exitCode = kExitCalculationFailed;
        }
    }
    return exitCode;
}
