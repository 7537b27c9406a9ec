#include "commands.h"

#include "formula_batch.h"
#include "mixture_calculation.h"
#include "pattern_calculator.h"
#include "pattern_options.h"
#include "pattern_printer.h"

#include <optional>
#include <string>

namespace {

// The window notes the cut on the native list only, never on the labeled one;
// the note says so, since the native list is not printed here.
constexpr const char* kNoteSubject = "native pattern";

}  // namespace

int RunMixture(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const PatternOptions options = ParsePatternOptions(args);
    if (options.positional.size() < 2)
        throw UsageError{"mixture needs a formula (or -) and at least one fraction"};

    // The fractions column as the window holds it: one line per label count.
    const std::string fractions = FractionsColumn(options.positional, 1);

    PatternCalculator calculator(options.table, options.exact);
    const std::vector<std::string> formulaWords = {options.positional.front()};
    const bool severalFormulas = MayGiveSeveralFormulas(formulaWords);
    PatternPrinter printer(options.format, severalFormulas, out);
    return RunFormulaBatch(formulaWords, in, err, [&](const FormulaInput& input) {
        const MixtureCalculation calculation = CalculateMixture(calculator, input.formula, fractions);
        const LabeledMixtureResult& result = calculation.mixture;
        std::vector<PatternRow> rows;
        for (std::size_t r = 0; r < result.values.size(); ++r)
            rows.push_back({static_cast<double>(result.values[r].mass), result.unroundedValues[r]});
        printer.print(input.formula, rows, result.resultText);
        if (const std::optional<std::string> note =
                calculator.cutNote(input.formula, calculation.native.NativePattern, calculation.nativeCutMayChange))
            PrintCutNote(err, (severalFormulas ? DescribeInput(input) + ": " : std::string()) + kNoteSubject, *note);
    });
}
