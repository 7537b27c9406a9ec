#include "commands.h"

#include "calculation_error.h"
#include "line_breaks.h"
#include "ms_data.h"
#include "ms_nnls.h"
#include "number_text.h"
#include "text_file.h"

#include <optional>
#include <ostream>

namespace {

constexpr std::size_t kMsDataFileCount = 2;
constexpr char kDecimalMark = '.';
constexpr int kPercentDecimals = 2;

// The fit's report, laid out like the peeling's: every species 0..R with its
// share of the fitted amounts, then the misfit.
std::string nnlsReport(const LabeledSpeciesFit& fit)
{
    std::string text = "% labeled species (non-negative least squares):\n\n";
    for (std::size_t k = 0; k < fit.sharePercent.size(); ++k)
        text += NumberToText(static_cast<double>(k), kDecimalMark) + " x: \t"
                + NumberToText(RoundHalfEven(fit.sharePercent[k], kPercentDecimals), kDecimalMark) + "\n";
    text += "\nresidual: " + NumberToText(RoundHalfEven(fit.residualPercent, kPercentDecimals), kDecimalMark)
            + "% of the labeled intensities";
    return text;
}

}  // namespace

int RunMsData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    bool nnls = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--method") {
            if (i + 1 >= args.size())
                throw UsageError{"--method needs peeling or nnls"};
            const std::string& method = args[++i];
            if (method != "peeling" && method != "nnls")
                throw UsageError{"unknown method " + method + " (peeling or nnls)"};
            nnls = method == "nnls";
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != kMsDataFileCount)
        throw UsageError{"ms-data needs a native and a labeled file"};
    // Both columns are read before the native intensity at M is looked at.
    std::vector<std::string> columns;
    for (const std::string& path : files) {
        const std::optional<std::string> text = ReadTextFile(path);
        if (!text) {
            err << "isotope-pattern: cannot read " << path << '\n';
            return kExitCalculationFailed;
        }
        columns.push_back(ToCrLf(*text));
    }
    try {
        if (nnls) {
            const LabeledSpeciesFit fit = FitLabeledSpeciesNnls(ReadMsColumn(columns[0], kMsRowCount, kDecimalMark),
                                                                ReadMsColumn(columns[1], kMsRowCount, kDecimalMark));
            out << nnlsReport(fit) << '\n';
            return kExitOk;
        }
        const MsDataResult result = CalculateFromMsDataTexts(columns[0], columns[1], kMsRowCount, kDecimalMark);
        out << ToLineFeeds(result.report) << '\n';
        return kExitOk;
    } catch (const CalculationError& e) {
        err << "isotope-pattern: " << e.what() << '\n';
        return kExitCalculationFailed;
    }
}
