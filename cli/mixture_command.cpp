#include "commands.h"

#include "calculation_error.h"
#include "engine.h"
#include "labeled_mixture.h"
#include "number_text.h"
#include "pattern_options.h"
#include "pattern_printer.h"

#include <ostream>

namespace {

constexpr char kDecimalMark = '.';
constexpr const char* kCrLf = "\r\n";

// The window's labeled calculation right after a native one of formula.
LabeledMixtureResult calculateMixture(Engine& engine, const std::string& formula, const std::string& fractions)
{
    engine.CalculateIsotopePattern(formula);
    const LabeledMixtureInput input{
        .molecule = formula,
        .fractions = fractions,
        .BaseMass = ToInt16(engine.Pattern.front().mass),
        .CarbonCount = engine.AtomCountC,
        .XCount = engine.AtomCountX,
        .decimalSeparator = kDecimalMark,
    };
    return CalculateLabeledMixture(engine, input);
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
        fractions += (b == 1 ? "" : kCrLf) + options.positional[b];

    Engine engine(options.table);
    PatternPrinter printer(options.format, out);
    int exitCode = kExitOk;
    for (const FormulaInput& input : ReadFormulas({options.positional.front()}, in)) {
        try {
            const LabeledMixtureResult result = calculateMixture(engine, input.formula, fractions);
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
