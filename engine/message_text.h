#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How messages quote what the user typed or a file holds, so that a message
// stays one readable line of reasonable length whatever the input is.

// Characters of input that a message quotes at most; longer input is cut and "…" appended.
inline constexpr std::size_t kMaxQuotedCharacters = 60;

// input as a message may show it: at most kMaxQuotedCharacters characters
// (UTF-8 sequences count as one and are never cut), then "…" when there was
// more; control characters and bytes that are not UTF-8 written as escapes
// ("\0", "\t", "\r", "\n", "\x1b"). "C6H12O6" stays "C6H12O6".
std::string InputExcerpt(std::string_view input);

// input whole, escaped as InputExcerpt does but never cut: for the user's own
// file names, which a message must show in full to be found again.
std::string EscapedInput(std::string_view input);
