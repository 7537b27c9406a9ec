#include "isotope_table.h"

#include "calculation_error.h"
#include "decimal_comma_reading.h"
#include "example_table.h"
#include "message_text.h"
#include "number_text.h"
#include "text_file.h"
#include "text_lines.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

constexpr char kTableDecimalSeparator = '.';
constexpr char kFieldSeparator = ',';
// Editors on Windows start a UTF-8 file with this.
constexpr std::string_view kUtf8ByteOrderMark = "\xef\xbb\xbf";

// what carries on the sentence after the line number, so it starts with a verb or a bracket.
std::string lineMessage(const std::string& fileName, std::size_t lineNumber, const std::string& what)
{
    return "The isotope table " + fileName + " cannot be used: line " + std::to_string(lineNumber)
           + " " + what;
}

std::string badFieldText(std::string_view symbol, std::size_t fieldNumber, std::string_view field)
{
    std::string text = "(" + InputExcerpt(symbol) + "): number field " + std::to_string(fieldNumber);
    if (field.empty())
        return text + " is empty. Numbers use '.' as the decimal mark.";
    text += " " + NotANumberReason(field, kTableDecimalSeparator);
    // For 1e999 the reason already says that the number is too large, so advice on the decimal
    // mark would mislead.
    if (NumberFault(field, kTableDecimalSeparator) == NumberTextFault::NotANumber)
        text += " Numbers use '.' as the decimal mark.";
    return text;
}

}  // namespace

IsotopeTable ParseIsotopeTable(std::string_view content, const std::string& fileName)
{
    if (content.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        content.remove_prefix(kUtf8ByteOrderMark.size());
    // An empty line holds no element (a blank line at the end is a common
    // leftover): it is skipped, and the rows keep their file line numbers.
    struct TableLine {
        std::string_view text;
        std::size_t fileLine;
    };
    // Line by line, so that a file of millions of empty lines costs nothing beyond its bytes.
    std::vector<TableLine> lines;
    std::size_t fileLine = 0;
    for (std::size_t start = 0; start < content.size();) {
        const std::string_view text = TakeLine(content, start);
        ++fileLine;
        if (text.empty())
            continue;
        if (lines.size() == kMaxTableLines)
            throw CalculationError("The isotope table " + fileName + " has more than "
                                   + std::to_string(kMaxTableLines) + " lines that are not empty.");
        lines.push_back({text, fileLine});
    }
    if (lines.empty())
        throw CalculationError("The isotope table " + fileName + " is empty.");

    IsotopeTable table;
    table.ElementInfo.resize(lines.size());
    table.IsotopeData.resize(lines.size(), IsotopeRow{});
    for (std::size_t b = 0; b < lines.size(); ++b) {
        const std::size_t lineNumber = lines[b].fileLine;
        // Counted before the line is split: a line of millions of commas is refused
        // without a view of each of its fields.
        const std::string_view text = lines[b].text;
        const auto numberFields = static_cast<std::size_t>(std::count(text.begin(), text.end(), kFieldSeparator));
        if (numberFields > kIsotopeCells)
            throw CalculationError(lineMessage(fileName, lineNumber,
                                               "has " + std::to_string(numberFields)
                                                   + " number fields; at most "
                                                   + std::to_string(kIsotopeCells) + " are allowed."));
        const std::vector<std::string_view> fields = SplitFields(text, kFieldSeparator);
        for (std::size_t j = 1; j <= numberFields; ++j) {
            const auto value = TextToNumber(fields[j], kTableDecimalSeparator);
            if (!value)
                throw CalculationError(lineMessage(fileName, lineNumber, badFieldText(fields[0], j, fields[j])));
            table.IsotopeData[b][j - 1] = *value;
        }
        ElementRow& row = table.ElementInfo[b];
        row.symbol = std::string(fields[0]);
        row.isotopeCount = static_cast<double>(numberFields) / 2;
        row.fileLine = lineNumber;
        row.decimalCommaReading = DecimalCommaReading(fields);
    }
    return table;
}

namespace {

constexpr std::string_view kMissingTableAdvice =
    "Put the table there: one line per element, for example C,12,0.9893,13,0.0107";

constexpr std::string_view kNoSuchTableAdvice = "No file is there: check the path given.";

std::string tableWhat(const std::string& fileName) { return "The isotope table " + fileName; }

std::string_view readTableInto(const std::filesystem::path& path, std::string_view what, std::string& buffer,
                               std::optional<FileStamp>* stamp = nullptr)
{
    try {
        return ReadTextFileInto(path, kMaxTableFileBytes, what, kMissingTableAdvice, buffer, stamp);
    } catch (const CalculationError&) {
        // The hint asks the file system whether the file is there, so it is made
        // only once reading has failed: read again, for the failure with the hint.
        // A table of another name than the program's own was named by the
        // user: the advice is to check the name, not to put a table there.
        std::error_code ignored;
        const bool ownName = path.filename() == kIsotopeTableFileName;
        const std::string advice = !ownName && !std::filesystem::exists(path, ignored)
                                       ? std::string(kNoSuchTableAdvice)
                                       : std::string(kMissingTableAdvice) + MissingTableHint(path);
        return ReadTextFileInto(path, kMaxTableFileBytes, what, advice, buffer, stamp);
    }
}

}  // namespace

std::string ReadIsotopeTableFile(const std::filesystem::path& path, const std::string& fileName)
{
    std::string content;
    // The read fills content before resize runs, which then cuts it to the number of bytes read.
    content.resize(readTableInto(path, tableWhat(fileName), content).size());
    return content;
}

IsotopeTableFile::IsotopeTableFile(std::filesystem::path path, std::chrono::nanoseconds settleTime)
    : path_(std::move(path)), fileName_(PathForMessage(path_)), what_(tableWhat(fileName_)), settleTime_(settleTime)
{
}

std::string_view IsotopeTableFile::Read()
{
    stamp_.reset();
    ++reads_;
    std::optional<FileStamp> stamp;
    const std::string_view content = readTableInto(path_, what_, buffer_, &stamp);
    // Taken after the read: a change time before it minus the settle time was
    // stamped before the read began, and any later change stamps a newer time.
    if (stamp && StampIsSettled(*stamp, FileClockNow(), settleTime_))
        stamp_ = stamp;
    return content;
}

bool IsotopeTableFile::Unchanged() const
{
    return stamp_ && FileStampOf(path_) == stamp_;
}

IsotopeTable LoadIsotopeTable(const std::filesystem::path& path)
{
    const std::string fileName = PathForMessage(path);
    return ParseIsotopeTable(ReadIsotopeTableFile(path, fileName), fileName);
}

std::filesystem::path DefaultIsotopeTablePath()
{
#ifdef _WIN32
    // The backslash makes this the root of the drive; "c:" alone would mean the current directory
    // on it.
    return std::filesystem::path("c:\\") / kIsotopeTableFileName;
#else
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, since joining it would give a path relative to the working
    // directory. The user's password entry is asked next, and "/" is the last resort.
    if (home == nullptr || *home == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "/";
    }
    return std::filesystem::path(home) / kIsotopeTableFileName;
#endif
}
