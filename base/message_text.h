#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// How messages quote what the user typed or a file holds, so that a message
// stays one readable line of reasonable length whatever the input is.

// Characters of input that a message quotes at most; longer input is cut and "…" appended.
inline constexpr std::size_t kMaxQuotedCharacters = 60;
// The same for a file name, which a message shows whole as long as it is sane.
inline constexpr std::size_t kMaxQuotedPathCharacters = 4096;

// input as a message may show it: at most maxCharacters characters (UTF-8
// sequences count as one and are never cut), then "…" when there was more;
// control characters and bytes that are not UTF-8 written as escapes ("\0",
// "\t", "\r", "\n", "\x1b"). "C6H12O6" stays "C6H12O6".
std::string InputExcerpt(std::string_view input, std::size_t maxCharacters = kMaxQuotedCharacters);

// InputExcerpt of input in double quotes: "\"C6H12O6\"".
std::string QuotedExcerpt(std::string_view input);

// A file name as a message shows it: InputExcerpt of path, up to kMaxQuotedPathCharacters.
std::string PathForMessage(const std::filesystem::path& path);
