#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// A directory of its own for one test, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path()
                / ("isotope-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes content byte for byte (no line-ending translation) and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view content) const
    {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        return file;
    }

private:
    std::filesystem::path path_;
};

// A file's bytes as they are (no line-ending translation); "" when it cannot be read.
inline std::string FileContents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    for (char c; in.get(c);)
        bytes.push_back(c);
    return bytes;
}

// The names in directory, sorted: what a write left there, temporary files included.
inline std::vector<std::string> NamesIn(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The isotope figures the tests reason with: C (12, 0.99) (13, 0.01) and
// H (1, 0.99999) (2, 0.00001): CH2 gives the three rows 14, 15, 16.
inline constexpr const char* kCH2Table = "C,12,0.99,13,0.01\r\nH,1,0.99999,2,0.00001\r\n";

// The natural table that the project ships.
inline std::filesystem::path NaturalTablePath()
{
    return std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt";
}

// The same table with exact isotope masses, for high resolution.
inline std::filesystem::path ExactTablePath()
{
    return std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable_exact.txt";
}
