#include "csv_table.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"
#include "text_lines.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kQuote = '"';

// The fields of one line at separator; false when a quote is left open.
bool splitLine(std::string_view line, char separator, std::vector<std::string>& fields)
{
    fields.assign(1, std::string());
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != kQuote)
                fields.back().push_back(c);
            else if (i + 1 < line.size() && line[i + 1] == kQuote)
                fields.back().push_back(line[++i]);
            else
                quoted = false;
        } else if (c == kQuote) {
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    for (std::string& field : fields)
        field = std::string(TrimBlanks(field));
    return !quoted;
}

bool blank(const std::vector<std::string>& fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

std::string_view withoutMark(std::string_view text)
{
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? text.substr(kByteOrderMark.size()) : text;
}

char separatorOf(std::string_view headerLine) { return headerLine.find(';') != std::string_view::npos ? ';' : ','; }

}  // namespace

const std::string& CsvTable::field(const CsvLine& line, std::size_t column) const
{
    static const std::string kNone;
    // A record keeps the header's columns only: those beyond have no name.
    return column < line.fields.size() && column < header.fields.size() ? line.fields[column] : kNone;
}

std::string CsvTable::place(const CsvLine& line, std::size_t column) const
{
    return fileName + ", line " + std::to_string(line.lineNumber) + ", column " + std::to_string(column + 1) + " ("
           + InputExcerpt(field(header, column)) + ")";
}

std::optional<std::size_t> CsvTable::findColumn(std::string_view name) const
{
    const auto found = std::find(header.fields.begin(), header.fields.end(), name);
    if (found == header.fields.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - header.fields.begin());
}

std::size_t CsvTable::column(std::string_view name) const
{
    const std::optional<std::size_t> found = findColumn(name);
    if (!found)
        throw CalculationError(fileName + ", line " + std::to_string(header.lineNumber) + ": the header has no column "
                               + "\"" + std::string(name) + "\".");
    return *found;
}

std::string CsvFirstHeaderField(std::string_view text)
{
    // One line at a time and its first field only: the text may be any
    // table, of millions of lines or fields.
    text = withoutMark(text);
    for (std::size_t start = 0; start < text.size();) {
        const std::string_view line = TakeLine(text, start);
        const char separator = separatorOf(line);
        const char blanks[] = {' ', '\t', separator, '\0'};
        if (line.find_first_not_of(blanks) == std::string_view::npos)
            continue;
        std::string_view first = line.substr(0, line.find(separator));
        const std::size_t quote = line.find(kQuote);
        if (quote != std::string_view::npos && quote < first.size()) {
            const std::size_t close = line.find(kQuote, quote + 1);
            first = line.substr(0, close == std::string_view::npos ? line.size() : close + 1);
        }
        std::vector<std::string> fields;
        splitLine(first, separator, fields);
        return fields.front();
    }
    return {};
}

CsvTable ReadCsvTable(std::string_view text, std::string fileName)
{
    CsvTable table;
    table.fileName = std::move(fileName);
    bool haveHeader = false;
    std::size_t number = 0;
    std::vector<std::string> fields;
    for (std::string_view line : SplitLines(withoutMark(text))) {
        ++number;
        if (!haveHeader)
            table.separator = separatorOf(line);
        if (!splitLine(line, table.separator, fields))
            throw CalculationError(table.fileName + ", line " + std::to_string(number)
                                   + ": a quoted field is not closed by the line's end (a field of several lines "
                                     "is not read).");
        if (blank(fields))
            continue;
        if (!haveHeader) {
            table.header = {number, fields};
            haveHeader = true;
        } else {
            table.records.push_back({number, fields});
        }
    }
    if (!haveHeader)
        throw CalculationError(table.fileName + " holds no header line.");
    table.decimalSeparator = table.separator == ';' ? ',' : '.';
    return table;
}
