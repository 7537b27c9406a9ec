#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// The text of the file that word names, or all of in for the word "-", at most
// maxBytes either way. A file is read with ReadTextFile, what ("The measurements
// file") and its name starting each message. Throws CalculationError as
// ReadTextFile does, and for standard input that cannot be read or holds more
// than maxBytes.
std::string ReadInputText(const std::string& word, std::istream& in, std::uintmax_t maxBytes,
                          const std::string& what);
