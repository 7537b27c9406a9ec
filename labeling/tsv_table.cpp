/*
 * Parses a whole tab-separated text once, in the constructor, into a header and a list of records
 * that the other methods only read. Callers turn a column name into an index with findColumn or
 * column, then pass that index with a record to field for the value or to place for an error
 * message.
 */
#include "tsv_table.h"

#include "calculation_error.h"
#include "number_text.h"
#include "text_lines.h"

namespace {

constexpr char kTab = '\t';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

TsvTable::TsvTable(std::string_view content, std::string fileName) : fileName_(std::move(fileName))
{
    // The mark has to go before splitting, or it would stick to the first column name and that
    // column would not be found.
    if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        content.remove_prefix(kByteOrderMark.size());
    const std::vector<std::string_view> lines = SplitLines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isBlank(lines[i]))
            continue;
        const std::vector<std::string_view> fields = SplitFields(lines[i], kTab);
        // Line numbers start at 1, so 0 can stand for no header seen yet.
        if (headerLine_ == 0) {
            headerLine_ = i + 1;
            for (std::string_view name : fields)
                header_.emplace_back(TrimBlanks(name));
            continue;
        }
        records_.push_back({i + 1, std::vector<std::string>(fields.begin(), fields.end())});
    }
    if (headerLine_ == 0)
        throw CalculationError("The table " + fileName_ + " is empty: it needs a header row naming its columns.");
}

std::optional<std::size_t> TsvTable::findColumn(std::string_view name) const
{
    std::optional<std::size_t> found;
    for (std::size_t c = 0; c < header_.size(); ++c) {
        if (header_[c] != name)
            continue;
        // The scan runs on after a match so that a second column of the same name is noticed;
        // duplicates of other names pass.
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
    // The view points into record and is valid only as long as its string is.
    return column < record.fields.size() ? std::string_view(record.fields[column]) : std::string_view();
}

std::string TsvTable::place(const TsvRecord& record, std::size_t column) const
{
    // column must be an index within the header, which is read here without a check; index 1 is
    // shown as column 2.
    return fileName_ + ", line " + std::to_string(record.lineNumber) + ", column " + std::to_string(column + 1)
           + " (" + header_[column] + ")";
}
