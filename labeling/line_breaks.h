#pragma once

#include <string_view>

// The line break of every multi-line text of the window.
inline constexpr std::string_view kCrLf = "\r\n";
