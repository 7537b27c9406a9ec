#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Lines of a text file: split at CR LF, CR and LF; a break at the very end
// makes no further line ("a\r\nb\n" gives "a", "b"; "" gives none).
std::vector<std::string_view> SplitLines(std::string_view content);

// The line of content that starts at start, without its break, moving start
// past the break; one line at a time as SplitLines cuts them.
// @pre start < content.size()
std::string_view TakeLine(std::string_view content, std::size_t& start);

// The fields of one line between separators: "a,,b" at ',' gives "a", "", "b";
// a line without the separator is one field.
std::vector<std::string_view> SplitFields(std::string_view line, char separator);

// The same into fields, whose storage is kept.
void SplitFieldsInto(std::string_view line, char separator, std::vector<std::string_view>& fields);
