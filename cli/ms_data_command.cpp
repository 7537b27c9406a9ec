/*
 * Runs the ms-data command: checks the method and the number of files, reads both files, then fits
 * or peels and prints one report. Wrong usage is thrown to the caller before a file is opened,
 * while a CalculationError from reading or calculating becomes a message on err and the exit code
 * for a failed calculation.
 */
#include "commands.h"

#include "calculation_error.h"
#include "checked_output.h"
#include "line_breaks.h"
#include "message_text.h"
#include "ms_data.h"
#include "ms_nnls.h"
#include "number_text.h"
#include "option_scanner.h"
#include "option_table.h"
#include "text_file.h"

#include <array>
#include <cstdint>
#include <ostream>

namespace {

constexpr std::size_t kMsDataFileCount = 2;
// In the order of the command's words: index 0 is the native file and 1 the labeled one, here and
// in columns and shownNames below.
constexpr std::array<const char*, kMsDataFileCount> kMsDataFileNames = {"The native MS data file",
                                                                       "The labeled MS data file"};
constexpr char kDecimalMark = '.';
constexpr int kPercentDecimals = 2;

// The fit's report, laid out like the peeling's: every species 0..R with its
// share of the fitted amounts, then the misfit.
std::string nnlsReport(const LabeledSpeciesFit& fit)
{
    // Each share is rounded on its own, so the printed ones need not add up to 100: three equal
    // shares show as 33.33, together 99.99.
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
    const ScannedWords scanned = ScanWords(args, CommandOptions("ms-data"));
    const std::string method = scanned.valueOr("--method", "peeling");
    if (method != "peeling" && method != "nnls")
        throw UsageError{"unknown method " + InputExcerpt(method) + " (peeling or nnls)"};
    const std::vector<std::string>& files = scanned.values;
    if (files.size() != kMsDataFileCount)
        throw UsageError{"ms-data needs a native and a labeled file"};
    try {
        // Both columns are read before the native intensity at M is looked at.
        std::vector<std::string> columns;
        std::vector<std::string> shownNames;
        for (std::size_t i = 0; i < kMsDataFileCount; ++i) {
            shownNames.push_back(std::string(kMsDataFileNames[i]) + " " + PathForMessage(files[i]));
            // The columns are handed on with CR LF line ends, whichever of the two the file has.
            // The same shown name goes to the file reader and, through names, to the column
            // readers.
            columns.push_back(ToCrLf(ReadTextFile(files[i], kMaxMsDataFileBytes, shownNames[i])));
        }
        const MsColumnNames names = {shownNames[0], shownNames[1]};
        if (method == "nnls") {
            const LabeledSpeciesFit fit =
                FitLabeledSpeciesNnls(ReadMsColumn(columns[0], kMsRowCount, kDecimalMark, names.native),
                                      ReadMsColumn(columns[1], kMsRowCount, kDecimalMark, names.labeled));
            out << nnlsReport(fit) << '\n';
        } else {
            const MsDataResult result =
                CalculateFromMsDataTexts(columns[0], columns[1], kMsRowCount, kDecimalMark, names);
            // The peeling report is turned to plain line feeds here; nnlsReport writes them from
            // the start.
            out << ToLineFeeds(result.report) << '\n';
        }
    } catch (const CalculationError& e) {
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    // Outside the try, so whatever the flush throws goes to the caller and is not reported as a
    // failed calculation.
    FlushChecked(out);
    return kExitOk;
}
