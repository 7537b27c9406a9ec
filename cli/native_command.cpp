#include "commands.h"

#include "calculation_error.h"
#include "engine.h"
#include "line_endings.h"
#include "native_calculation.h"

#include <ostream>

int RunNative(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::filesystem::path table = DefaultIsotopeTablePath();
    std::vector<std::string> formulas;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--table") {
            if (i + 1 >= args.size())
                throw UsageError{"--table needs a file name"};
            table = args[++i];
        } else {
            formulas.push_back(args[i]);
        }
    }
    if (formulas.empty())
        throw UsageError{"native needs at least one formula"};

    Engine engine(table);
    int exitCode = kExitOk;
    bool first = true;
    for (const std::string& formula : formulas) {
        try {
            engine.CalculateIsotopePattern(formula);
            if (!first)
                out << '\n';
            out << ToLineFeeds(NativeResultText(engine.Pattern, '.')) << '\n';
            first = false;
        } catch (const CalculationError& e) {
            err << "isotope-pattern: " << formula << ": " << e.what() << '\n';
            exitCode = kExitCalculationFailed;
        }
    }
    return exitCode;
}
