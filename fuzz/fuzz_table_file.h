#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>

// A table file of the fuzzer's own, in the temporary directory, named by process
// so that parallel fuzzer jobs do not share it.
inline std::filesystem::path writeFuzzTable(std::string_view name, std::string_view content)
{
    const auto path = std::filesystem::temp_directory_path()
                      / (std::string(name) + "-" + std::to_string(getpid()) + ".txt");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}
