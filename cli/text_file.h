#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// The whole file at path as bytes; nullopt when it cannot be opened or read
// (a directory opens but fails on reading).
std::optional<std::string> ReadTextFile(const std::string& path);

// Everything left in the stream (standard input, say); nullopt when reading fails.
std::optional<std::string> ReadAll(std::istream& in);
