#include "form1.h"

#include "calculation_error.h"
#include "engine.h"
#include "example_table.h"
#include "isotope_table.h"
#include "message_text.h"
#include "user_prompts.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* kProgramVersion = ISOTOPE_VERSION;
// One command a line: the box wraps long lines at their hyphens.
constexpr const char* kHelpCommands =
    "isotope-calculator --help\n"
    "isotope-pattern --help";

// Where the help is: the installed README, or in a build tree the sources'.
std::string helpWhere(const std::filesystem::path& readme)
{
    const std::string file = readme.empty() ? std::string("README.md of the sources") : PathForMessage(readme);
    return "Help: " + file + ", and in a terminal\n" + kHelpCommands;
}

// Whether the calculations will find a table at path, asked of the file
// system when the box opens: the user may have put one there since the start.
// A file is read as a calculation reads it: one that cannot be opened or
// holds no table is there but of no use.
std::string tableState(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_regular_file(status)) {
        try {
            LoadIsotopeTable(path);
        } catch (const CalculationError& e) {
            return std::string("The file is there, but the calculations cannot read it: ") + e.what();
        }
        return "The file is there.";
    }
    if (std::filesystem::exists(status))
        return "Something other than a regular file is there: the calculations cannot read it.";
    return "There is no file there: every calculation will say so." + MissingTableHint(path);
}

}  // namespace

void Form1::ShowAbout()
{
    const std::filesystem::path& table = engine_.tablePath();
    const std::string text = std::string(kWindowProgramName) + " " + kProgramVersion + "\n" + kWindowCaption
                             + "\n\nThe isotope table, read again at every calculation:\n" + PathForMessage(table)
                             + "\n" + tableState(table) + "\n\n" + helpWhere(helpFile_);
    prompts_.showAbout(this, QString::fromUtf8("About ") + QString::fromUtf8(kMessageTitle),
                       QString::fromStdString(text));
}
