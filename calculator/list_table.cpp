/*
 * Rewrites the window's result lists as tab-separated text through one shared routine that takes
 * the separator and header row of each kind and silently drops lines that do not fit.
 */
#include "list_table.h"

#include "line_breaks.h"
#include "list_separators.h"

#include <vector>

namespace {

constexpr const char* kPatternHeaderRow = "mass\tpercent\n";
constexpr const char* kSpeciesHeaderRow = "species\tpercent\n";
constexpr char kCellSeparator = '\t';
constexpr char kRowEnd = '\n';

// Rows of the lines that hold separator once, between two non-empty numbers.
std::string rowsOf(std::string_view text, std::string_view separator, const char* headerRow)
{
    // The header goes in first, so text without a usable line still yields it.
    std::string table = headerRow;
    for (const std::string& line : SplitAtCrLf(text)) {
        const std::size_t at = line.find(separator);
        // For "14  -  100", at is 2 and 2 + 5 is below the length 10, so both sides hold text;
        // whether they are numbers is not checked.
        if (at == std::string::npos || at == 0 || at + separator.size() == line.size())
            continue;
        const std::string_view first = std::string_view(line).substr(0, at);
        const std::string_view second = std::string_view(line).substr(at + separator.size());
        if (second.find(separator) != std::string_view::npos)
            continue;
        table += first;
        table += kCellSeparator;
        table += second;
        table += kRowEnd;
    }
    return table;
}

}  // namespace

std::string PatternListAsTable(std::string_view listText)
{
    return rowsOf(listText, kPatternRowSeparator, kPatternHeaderRow);
}

std::string SpeciesReportAsTable(std::string_view reportText)
{
    return rowsOf(reportText, kSpeciesSeparator, kSpeciesHeaderRow);
}
