#pragma once

#include <cstddef>
#include <limits>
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

// The same into fields, whose storage is kept; at most maxFields of them, the
// line's first, so that a line of millions of separators costs no more than
// the fields its reader can use.
void SplitFieldsInto(std::string_view line, char separator, std::vector<std::string_view>& fields,
                     std::size_t maxFields = std::numeric_limits<std::size_t>::max());
