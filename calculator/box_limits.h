#pragma once

#include <cstddef>
#include <optional>
#include <string>

// How much text a multi-line box of the window takes from the user. No real
// use comes near (a fractions column holds one line per carbon, an MS column 15
// lines), and a box this full still answers at once: laying out one line of
// 100,000 characters takes well under a second.
inline constexpr std::size_t kMaxBoxLines = 10000;
inline constexpr std::size_t kMaxBoxCharacters = 100000;

// A box's text, measured in characters (line breaks not counted) and lines.
struct BoxSize {
    std::size_t characters = 0;
    std::size_t lines = 1;  // an empty box has one empty line
};

// The message that refuses an input which would make a box hold more than
// kMaxBoxLines lines or kMaxBoxCharacters characters; nothing when it fits.
std::optional<std::string> BoxInputRefusal(const BoxSize& after);
