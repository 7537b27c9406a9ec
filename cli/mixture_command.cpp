#include "commands.h"

#include "calculation_error.h"
#include "engine.h"
#include "labeled_mixture.h"
#include "line_endings.h"
#include "number_text.h"

#include <optional>
#include <ostream>

namespace {

constexpr char kDecimalMark = '.';
constexpr const char* kCrLf = "\r\n";

}  // namespace

int RunMixture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::filesystem::path table = DefaultIsotopeTablePath();
    std::optional<std::string> formula;
    std::vector<std::string> fractionLines;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--table") {
            if (i + 1 >= args.size())
                throw UsageError{"--table needs a file name"};
            table = args[++i];
        } else if (!formula) {
            formula = args[i];
        } else {
            fractionLines.push_back(args[i]);
        }
    }
    if (!formula || fractionLines.empty())
        throw UsageError{"mixture needs a formula and at least one fraction"};

    // The fractions column as the window holds it: one line per label count.
    std::string fractions;
    for (std::size_t b = 0; b < fractionLines.size(); ++b)
        fractions += (b == 0 ? "" : kCrLf) + fractionLines[b];

    try {
        Engine engine(table);
        engine.CalculateIsotopePattern(*formula);
        const LabeledMixtureInput input{
            .molecule = *formula,
            .fractions = fractions,
            .BaseMass = ToInt16(engine.Pattern.front().mass),
            .CarbonCount = engine.AtomCountC,
            .XCount = engine.AtomCountX,
            .decimalSeparator = kDecimalMark,
        };
        const LabeledMixtureResult result = CalculateLabeledMixture(engine, input);
        out << ToLineFeeds(result.resultText) << '\n';
        return kExitOk;
    } catch (const CalculationError& e) {
        err << "isotope-pattern: " << e.what() << '\n';
        return kExitCalculationFailed;
    }
}
