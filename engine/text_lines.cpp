/*
 * Cuts text into lines and lines into fields as views of the caller's characters, which must
 * outlive the result.
 */
#include "text_lines.h"

std::vector<std::string_view> SplitLines(std::string_view content)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = start;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n')
            ++end;
        lines.push_back(content.substr(start, end - start));
        // Steps over the LF of a CR LF, which is one break; "a\n\rb" has two and gives an empty
        // line between.
        if (end < content.size() && content[end] == '\r' && end + 1 < content.size()
            && content[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> SplitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = line.find(separator, start);
        // The rest is a field even when empty: "a," gives "a" and "".
        if (found == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, found - start));
        start = found + 1;
    }
}
