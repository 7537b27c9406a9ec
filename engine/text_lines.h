#pragma once

#include <string_view>
#include <vector>

// Lines of a text file: split at CR LF, CR and LF; a break at the very end
// makes no further line ("a\r\nb\n" gives "a", "b"; "" gives none).
std::vector<std::string_view> SplitLines(std::string_view content);

// The fields of one line between separators: "a,,b" at ',' gives "a", "", "b";
// a line without the separator is one field.
std::vector<std::string_view> SplitFields(std::string_view line, char separator);
