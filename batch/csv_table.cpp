/*
 * Turns separated text into a CsvTable whose strings are copies of its own. TsvTable finds the
 * separator and splits the lines; ReadCsvTable then copies the header and the trimmed records out
 * of it, and the lookups work on those copies with columns counted from 0. Messages count columns
 * from 1.
 */
#include "csv_table.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"
#include "tsv_table.h"

#include <algorithm>

namespace {

constexpr char kSemicolon = ';';
constexpr char kDecimalComma = ',';

// Gives one string per header column, so each kept record has exactly as many fields as the
// header.
std::vector<std::string> trimmed(const TsvTable& table, const TsvRecord& record)
{
    std::vector<std::string> fields;
    for (std::size_t column = 0; column < table.header().size(); ++column)
        fields.emplace_back(TrimBlanks(table.field(record, column)));
    return fields;
}

}  // namespace

const std::string& CsvTable::field(const CsvLine& line, std::size_t column) const
{
    // Static because a reference is returned, which has to outlive the call. A field that is found
    // refers into line, so the caller must keep line alive.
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
    try {
        // The file name can be empty: the message that would carry it is dropped with the
        // exception.
        const TsvTable table(text, "");
        return table.header().empty() ? std::string() : table.header().front();
    } catch (const CalculationError&) {
        return {};
    }
}

CsvTable ReadCsvTable(std::string_view text, std::string fileName)
{
    const TsvTable read(text, fileName);
    CsvTable table;
    table.fileName = std::move(fileName);
    table.separator = read.separator();
    table.decimalSeparator = read.separator() == kSemicolon ? kDecimalComma : '.';
    table.header = {read.headerLine(), read.header()};
    TsvRecord record;
    for (TsvCursor cursor = read.firstRecord(); read.next(cursor, record);) {
        std::vector<std::string> fields = trimmed(read, record);
        if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); }))
            continue;
        // Keeps the record's own line number, so messages still point at the right line after
        // blank ones were skipped.
        table.records.push_back({record.lineNumber, std::move(fields)});
    }
    return table;
}
