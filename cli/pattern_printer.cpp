#include "pattern_printer.h"

#include "checked_output.h"
#include "line_breaks.h"
#include "number_text.h"

#include <ostream>

namespace {

constexpr char kDecimalMark = '.';
constexpr const char* kTsvHeader = "formula\tmass\tpercent";
constexpr const char* kFormulaHeading = "Formula: ";

}  // namespace

PatternPrinter::PatternPrinter(OutputFormat format, bool nameFormulas, std::ostream& out)
    : format_(format), nameFormulas_(nameFormulas), out_(out)
{
}

void PatternPrinter::print(const std::string& formula, const std::vector<PatternRow>& rows,
                           const std::string& listText)
{
    if (format_ == OutputFormat::Text) {
        if (!first_)
            out_ << '\n';
        if (nameFormulas_)
            out_ << kFormulaHeading << formula << '\n';
        out_ << ToLineFeeds(listText) << '\n';
    } else {
        if (first_)
            out_ << kTsvHeader << '\n';
        std::string field = formula;  // a tab would start a new column
        for (char& c : field)
            if (c == '\t' || c == '\r' || c == '\n')
                c = ' ';
        for (const PatternRow& row : rows)
            out_ << field << '\t' << NumberToText(row.mass, kDecimalMark) << '\t'
                 << NumberToText(row.percent, kDecimalMark) << '\n';
    }
    first_ = false;
    FlushChecked(out_);
}
