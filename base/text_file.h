#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The whole content of the regular file at path (symbolic links followed), byte
// for byte. what names the file at the start of every message ("The isotope
// table /home/you/QOB_Isotopetable.txt"); missingAdvice, when given, is added to
// the message for a file that is not there.
// Throws CalculationError when the file is missing or cannot be read, is no
// regular file (the message says what it is: a directory, a named pipe, a
// device ...), or holds more than maxBytes, also when it grows past them while
// it is read. A named pipe or a device is refused without waiting on it.
std::string ReadTextFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string_view what,
                         std::string_view missingAdvice = {});

// The same into buffer, which keeps its storage from call to call: once it has
// held a file as large, reading allocates and clears nothing. Returns the
// content, which stays valid until buffer is changed.
std::string_view ReadTextFileInto(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string_view what,
                                  std::string_view missingAdvice, std::string& buffer);
