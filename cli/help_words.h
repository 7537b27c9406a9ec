#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Words of the help texts that no line break may part, as the wrapping of
// help_text.cpp reads them.

// Stands for a blank that no line break may replace, until the text is wrapped.
inline constexpr char kKeptBlank = '\x1f';

// text whose words stay on one line.
std::string KeptTogether(std::string text);

// "16 MB", on one line; bytes in whole mebibytes, rounded down.
std::string MegabytesText(std::uintmax_t bytes);

// "0 ... 32767", on one line.
template <typename Whole>
std::string RangeText(Whole lowest, Whole highest)
{
    return KeptTogether(std::to_string(lowest) + " ... " + std::to_string(highest));
}
