#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

// A table file of the fuzzer's own in the temporary directory, named by process
// so that parallel fuzzer jobs do not share it, and removed when the process
// ends: libFuzzer ends a run with exit(), which destroys objects of static
// storage duration. Make one such object per fuzzer.
class FuzzTableFile {
public:
    explicit FuzzTableFile(std::string_view name)
        : path_(std::filesystem::temp_directory_path()
                / (std::string(name) + "-" + std::to_string(getpid()) + ".txt"))
    {
    }
    ~FuzzTableFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    FuzzTableFile(const FuzzTableFile&) = delete;
    FuzzTableFile& operator=(const FuzzTableFile&) = delete;

    // Replaces the file's content and returns its path.
    const std::filesystem::path& write(std::string_view content) const
    {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
        return path_;
    }

private:
    std::filesystem::path path_;
};
