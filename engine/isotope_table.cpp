#include "isotope_table.h"

#include "calculation_error.h"
#include "example_table.h"
#include "number_text.h"
#include "text_lines.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

constexpr char kTableDecimalSeparator = '.';
constexpr char kFieldSeparator = ',';

std::string lineMessage(const std::string& fileName, std::size_t lineNumber, const std::string& what)
{
    return "The isotope table " + fileName + " cannot be used: line " + std::to_string(lineNumber)
           + " " + what;
}

std::string badFieldText(std::string_view symbol, std::size_t fieldNumber, std::string_view field)
{
    std::string text = "(";
    text += symbol;
    text += "): number field " + std::to_string(fieldNumber);
    if (field.empty()) {
        text += " is empty.";
    } else {
        text += " \"";
        text += field;
        text += "\" is not a number.";
    }
    return text + " Numbers use '.' as the decimal mark.";
}

}  // namespace

IsotopeTable ParseIsotopeTable(std::string_view content, const std::string& fileName)
{
    const std::vector<std::string_view> lines = SplitLines(content);
    if (lines.empty())
        throw CalculationError("The isotope table " + fileName + " is empty.");
    if (lines.size() > kMaxTableLines)
        throw CalculationError("The isotope table " + fileName + " has more than "
                               + std::to_string(kMaxTableLines) + " lines.");

    IsotopeTable table;
    table.ElementInfo.resize(lines.size());
    table.IsotopeData.resize(lines.size(), IsotopeRow{});
    for (std::size_t b = 0; b < lines.size(); ++b) {
        const std::size_t lineNumber = b + 1;
        if (lines[b].empty())
            throw CalculationError(lineMessage(fileName, lineNumber, "is empty."));
        const std::vector<std::string_view> fields = SplitFields(lines[b], kFieldSeparator);
        const std::size_t numberFields = fields.size() - 1;
        if (numberFields > kIsotopeCells)
            throw CalculationError(lineMessage(fileName, lineNumber,
                                               "has " + std::to_string(numberFields)
                                                   + " number fields; at most "
                                                   + std::to_string(kIsotopeCells) + " are allowed."));
        for (std::size_t j = 1; j <= numberFields; ++j) {
            const auto value = TextToNumber(fields[j], kTableDecimalSeparator);
            if (!value)
                throw CalculationError(lineMessage(fileName, lineNumber, badFieldText(fields[0], j, fields[j])));
            table.IsotopeData[b][j - 1] = *value;
        }
        table.ElementInfo[b].symbol = std::string(fields[0]);
        table.ElementInfo[b].isotopeCount = static_cast<double>(numberFields) / 2;
    }
    return table;
}

IsotopeTable LoadIsotopeTable(const std::filesystem::path& path)
{
    const std::string fileName = path.string();
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        throw CalculationError("The isotope table " + fileName + " is a directory, not a file.");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CalculationError("The isotope table " + fileName
                               + " is missing or cannot be read. Put the table there: one line per "
                                 "element, for example C,12,0.9893,13,0.0107"
                               + MissingTableHint(path));
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        throw CalculationError("The isotope table " + fileName + " cannot be read.");
    return ParseIsotopeTable(content.str(), fileName);
}

std::filesystem::path DefaultIsotopeTablePath()
{
#ifdef _WIN32
    return std::filesystem::path("c:\\") / kIsotopeTableFileName;
#else
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "/";
    }
    return std::filesystem::path(home) / kIsotopeTableFileName;
#endif
}
