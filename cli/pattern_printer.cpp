#include "pattern_printer.h"

#include "checked_output.h"
#include "commands.h"
#include "formula_batch.h"
#include "line_breaks.h"
#include "message_text.h"
#include "native_calculation.h"
#include "number_text.h"

#include <ostream>

namespace {

constexpr const char* kTsvHeader = "formula\tmass\tpercent";
constexpr const char* kFormulaHeading = "Formula: ";
constexpr char kListDecimalMark = '.';

}  // namespace

PatternPrinter::PatternPrinter(OutputFormat format, bool nameFormulas, std::ostream& out)
    : format_(format), nameFormulas_(nameFormulas), out_(out)
{
}

void PatternPrinter::print(const std::string& formula, const std::vector<PatternRow>& rows,
                           const std::string& listText)
{
    if (format_ == OutputFormat::Text) {
        printText(formula, ToLineFeeds(listText));
        return;
    }
    // Control bytes that the formula parser lets pass are written out, not sent
    // to the terminal; a tab would also start a new column.
    const std::string label = InputExcerpt(formula, kMaxFormulaLineBytes);
    if (first_)
        out_ << kTsvHeader << '\n';
    // Read by programs: every digit that the value has, unlike the list.
    for (const PatternRow& row : rows)
        out_ << label << '\t' << RoundTripNumberText(row.mass) << '\t' << RoundTripNumberText(row.percent) << '\n';
    first_ = false;
    FlushChecked(out_);
}

void PatternPrinter::printNativeList(const std::string& formula, const std::vector<PatternRow>& pattern)
{
    text_.clear();
    startText(formula);
    AppendNativeResultText(text_, pattern, kListDecimalMark, "\n");
    endText();
}

void PatternPrinter::printText(const std::string& formula, std::string_view lines)
{
    text_.clear();
    startText(formula);
    text_ += lines;
    endText();
}

void PatternPrinter::startText(const std::string& formula)
{
    if (!first_)
        text_ += '\n';
    if (nameFormulas_)
        text_.append(kFormulaHeading).append(InputExcerpt(formula, kMaxFormulaLineBytes)).append("\n");
}

void PatternPrinter::endText()
{
    text_ += '\n';
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    first_ = false;
    FlushChecked(out_);
}

void PrintCutNote(std::ostream& err, const std::string& subject, const std::string& note)
{
    // One write: standard error writes every insertion at once.
    std::string line(kMessagePrefix);
    if (!subject.empty())
        line.append(subject).append(": ");
    line.append(note).append("\n");
    err << line;
}
