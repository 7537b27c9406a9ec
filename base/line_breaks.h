#pragma once

#include <string>
#include <string_view>
#include <vector>

// The line break of every multi-line text of the window: carriage return, line feed.
inline constexpr std::string_view kCrLf = "\r\n";

// The text cut at every CR LF pair: n pairs give n + 1 lines (the last one empty
// when the text ends with CR LF), an empty text no line. A lone CR or LF stays
// inside its line: "1\n2\r\n3" gives "1\n2" and "3".
std::vector<std::string> SplitAtCrLf(std::string_view text);

// The CR LF text with plain line feeds, for terminals and files: every CR LF
// pair becomes LF; a lone CR or LF stays.
std::string ToLineFeeds(std::string_view text);

// Text whose lines end with LF or CR LF as a CR LF text: every LF without a CR
// before it gets one; a lone CR is kept as it is.
std::string ToCrLf(std::string_view text);
