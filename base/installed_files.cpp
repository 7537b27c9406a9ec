#include "installed_files.h"

#include <system_error>

namespace {

// Where the install rules put the example table, relative to the programs'
// directory; the build derives it from the install directories.
constexpr const char* kExampleTableFromPrograms = ISOTOPE_EXAMPLE_TABLE_FROM_PROGRAMS;

}  // namespace

std::filesystem::path RunningProgramDirectory(const char* argv0)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && self.is_absolute())
        return self.parent_path();
    if (argv0 == nullptr)
        return {};
    const std::filesystem::path invoked(argv0);
    if (!invoked.has_parent_path())  // found on PATH: no directory to go by
        return {};
    const std::filesystem::path absolute = std::filesystem::absolute(invoked, error);
    return error ? std::filesystem::path() : absolute.parent_path();
}

std::filesystem::path InstalledExampleTable(const std::filesystem::path& programDirectory)
{
    if (programDirectory.empty())
        return {};
    std::error_code error;
    const std::filesystem::path table =
        std::filesystem::weakly_canonical(programDirectory / kExampleTableFromPrograms, error);
    if (error || !std::filesystem::is_regular_file(table, error))
        return {};
    return table;
}
