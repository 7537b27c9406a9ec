#include "installed_files.h"

#include <system_error>

namespace {

// Where the install rules put the example table and the README, relative to
// the programs' directory; the build derives them from the install directories.
constexpr const char* kExampleTableFromPrograms = ISOTOPE_EXAMPLE_TABLE_FROM_PROGRAMS;
constexpr const char* kReadmeFromPrograms = ISOTOPE_README_FROM_PROGRAMS;
constexpr const char* kSourceTableFromBuild = ISOTOPE_SOURCE_TABLE_FROM_BUILD;

// The regular file at relative of programDirectory; empty when there is none.
std::filesystem::path installedFile(const std::filesystem::path& programDirectory, const char* relative)
{
    if (programDirectory.empty())
        return {};
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(programDirectory / relative, error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return {};
    return file;
}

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
    return installedFile(programDirectory, kExampleTableFromPrograms);
}

std::filesystem::path ExampleTableFor(const std::filesystem::path& programDirectory)
{
    std::filesystem::path table = InstalledExampleTable(programDirectory);
    return table.empty() ? installedFile(programDirectory, kSourceTableFromBuild) : table;
}

std::filesystem::path InstalledReadme(const std::filesystem::path& programDirectory)
{
    return installedFile(programDirectory, kReadmeFromPrograms);
}
