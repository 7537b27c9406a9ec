#include "tsv_table.h"

#include "calculation_error.h"
#include "number_text.h"
#include "text_lines.h"

namespace {

constexpr char kTab = '\t';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// UTF-16 text starts with its byte order mark, or, without one, shows a zero
// byte beside every ASCII character; no UTF-8 table holds either.
bool looksLikeUtf16(std::string_view content)
{
    return content.starts_with(kUtf16LittleEndianMark) || content.starts_with(kUtf16BigEndianMark)
           || content.find('\0') != std::string_view::npos;
}

}  // namespace

TsvTable::TsvTable(std::string_view content, std::string fileName) : fileName_(std::move(fileName))
{
    if (looksLikeUtf16(content))
        throw CalculationError("The table " + fileName_
                               + " is not UTF-8 text: it holds zero bytes, as UTF-16 (\"Unicode text\") does. "
                                 "Save it as tab-separated UTF-8 text.");
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    content_ = content;
    TsvRecord header;
    TsvCursor cursor;
    if (!next(cursor, header))
        throw CalculationError("The table " + fileName_ + " is empty: it needs a header row naming its columns.");
    headerLine_ = header.lineNumber;
    if (header.fields.size() > kMaxTableColumns)
        throw CalculationError(fileName_ + ", line " + std::to_string(headerLine_) + ": the header has more than "
                               + std::to_string(kMaxTableColumns)
                               + " columns, more than a table may have (as many as a spreadsheet holds).");
    for (std::string_view name : header.fields)
        header_.emplace_back(TrimBlanks(name));
    fieldLimit_ = header_.size();
    first_ = cursor;
}

bool TsvTable::next(TsvCursor& cursor, TsvRecord& record) const
{
    while (cursor.offset < content_.size()) {
        const std::size_t offset = cursor.offset;
        const std::string_view line = TakeLine(content_, cursor.offset);
        ++cursor.lineNumber;
        if (isBlank(line))
            continue;
        record.lineNumber = cursor.lineNumber;
        record.offset = offset;
        SplitFieldsInto(line, kTab, record.fields, fieldLimit_);
        return true;
    }
    return false;
}

std::vector<TsvRecord> TsvTable::records() const
{
    std::vector<TsvRecord> records;
    TsvCursor cursor = first_;
    for (TsvRecord record; next(cursor, record);)
        records.push_back(record);
    return records;
}

std::optional<std::size_t> TsvTable::findColumn(std::string_view name) const
{
    std::optional<std::size_t> found;
    for (std::size_t c = 0; c < header_.size(); ++c) {
        if (header_[c] != name)
            continue;
        if (found)
            throw CalculationError(fileName_ + ", line " + std::to_string(headerLine_) + ": columns "
                                   + std::to_string(*found + 1) + " and " + std::to_string(c + 1)
                                   + " are both named " + std::string(name) + ".");
        found = c;
    }
    return found;
}

std::size_t TsvTable::column(std::string_view name) const
{
    const std::optional<std::size_t> found = findColumn(name);
    if (!found)
        throw CalculationError(fileName_ + ", line " + std::to_string(headerLine_) + ": the header has no column "
                               + std::string(name) + " (columns are separated by tabs).");
    return *found;
}

std::string_view TsvTable::field(const TsvRecord& record, std::size_t column) const
{
    return column < record.fields.size() ? record.fields[column] : std::string_view();
}

std::string TsvTable::place(std::size_t lineNumber, std::size_t column) const
{
    return fileName_ + ", line " + std::to_string(lineNumber) + ", column " + std::to_string(column + 1) + " ("
           + header_[column] + ")";
}

std::string TsvField(std::string_view text)
{
    std::string field(text);
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return field;
}
