#include "commands.h"

#include "calculation_error.h"
#include "figure_content.h"
#include "figure_file.h"
#include "figure_options.h"
#include "figure_session.h"
#include "mixture_calculation.h"
#include "pattern_calculator.h"
#include "pattern_options.h"

#include <algorithm>
#include <ostream>

namespace {

constexpr const char* kKinds = "native or mixture";

// The one formula of a figure: the word itself, or the one line of standard input for "-".
FormulaInput oneFormula(const std::string& word, std::istream& in)
{
    const std::vector<FormulaInput> formulas = ReadFormulas({word}, in);
    if (formulas.empty())
        throw UsageError{"plot found no formula on standard input"};
    if (formulas.size() > 1)
        throw UsageError{"plot draws one formula per figure, and standard input holds "
                         + std::to_string(formulas.size()) + "; run it once for each"};
    return formulas.front();
}

FigureContent nativeContent(const PatternOptions& options, const FormulaInput& input)
{
    PatternCalculator calculator(options.table, options.exact);
    const PatternCalculator::Result native = calculator.calculate(input.formula);
    return NativeFigure(input.formula, NativeStateOf(native.Pattern, native.AtomCountC, native.AtomCountX, '.'));
}

FigureContent mixtureContent(const PatternOptions& options, const FormulaInput& input)
{
    PatternCalculator calculator(options.table, options.exact);
    const MixtureCalculation result =
        CalculateMixture(calculator, input.formula, FractionsColumn(options.positional, 1));
    return MixtureFigure(input.formula, result.native, result.mixture.values);
}

}  // namespace

int RunPlot(const std::vector<std::string>& args, std::istream& in, std::ostream& err)
{
    if (args.empty())
        throw UsageError{std::string("plot needs what to draw: ") + kKinds};
    std::vector<std::string> words = args;
    const FigureOptions figure = TakeFigureOptions(words);
    if (std::find(words.begin(), words.end(), "--format") != words.end())
        throw UsageError{"plot takes no --format: the extension of -o FILE chooses SVG or PNG"};
    PatternOptions options = ParsePatternOptions(words);
    if (options.positional.empty())
        throw UsageError{std::string("plot needs what to draw: ") + kKinds};
    const std::string kind = options.positional.front();
    options.positional.erase(options.positional.begin());

    bool mixture = false;
    if (kind == "native") {
        if (options.positional.size() != 1)
            throw UsageError{"plot native needs one formula (or - to read it from standard input)"};
    } else if (kind == "mixture") {
        if (options.positional.size() < 2)
            throw UsageError{"plot mixture needs a formula (or -) and at least one fraction"};
        mixture = true;
    } else {
        throw UsageError{"plot draws " + std::string(kKinds) + ", not " + kind};
    }
    const FormulaInput input = oneFormula(options.positional.front(), in);

    FigureContent content;
    try {
        content = mixture ? mixtureContent(options, input) : nativeContent(options, input);
    } catch (const CalculationError& e) {
        err << "isotope-pattern: " << DescribeInput(input) << ": " << e.what() << '\n';
        return kExitCalculationFailed;
    }
    try {
        const FigureSession session;
        WriteFigure(content, figure.size, figure.format, figure.output);
    } catch (const CalculationError& e) {
        err << "isotope-pattern: " << e.what() << '\n';
        return kExitCalculationFailed;
    }
    return kExitOk;
}
