#pragma once

#include <string>
#include <string_view>

// The window's CR LF texts with plain line feeds, for terminals and files.
std::string ToLineFeeds(std::string_view text);

// Text whose lines end with LF or CR LF as the window's CR LF text; a lone CR
// is kept as it is.
std::string ToCrLf(std::string_view text);
