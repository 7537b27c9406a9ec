#pragma once

#include <string>
#include <vector>

// File names for a folder of figures, made from the names of what each
// figure shows (sample, metabolite, derivative ...).

// The parts that are not empty joined by "_", every byte other than an ASCII
// letter, digit, "-" or "." replaced by "_" (so "/", blanks and any non-ASCII
// character included), a leading "." as well (no hidden files, no "..");
// at most kMaxFigureStemBytes bytes; "figure" when nothing is left.
std::string SafeFileStem(const std::vector<std::string>& parts);

inline constexpr std::size_t kMaxFigureStemBytes = 100;

// stems made unique, in their order: a stem that an earlier one already has
// (compared without regard to case, for file systems that do not tell case
// apart) gets "-2", "-3" ... , the first free one.
std::vector<std::string> UniqueFileStems(const std::vector<std::string>& stems);

// text with the ASCII capitals made small, whatever the locale; other bytes as they are.
std::string AsciiLowerCase(std::string text);
