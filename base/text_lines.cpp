/*
 * Cuts text into lines and lines into fields, handing out views into the caller's text, so the
 * text must outlive them. SplitLines repeats TakeLine and SplitFields wraps SplitFieldsInto, which
 * keeps each cutting rule in one place.
 */
#include "text_lines.h"

std::vector<std::string_view> SplitLines(std::string_view content)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < content.size();)
        lines.push_back(TakeLine(content, start));
    return lines;
}

std::string_view TakeLine(std::string_view content, std::size_t& start)
{
    std::size_t end = start;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n')
        ++end;
    const std::string_view line = content.substr(start, end - start);
    if (end < content.size() && content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n')
        ++end;
    // Without a final break this passes the end: "ab" leaves start at 3, so callers must test
    // start < size.
    start = end + 1;
    return line;
}

std::vector<std::string_view> SplitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    SplitFieldsInto(line, separator, fields);
    return fields;
}

void SplitFieldsInto(std::string_view line, char separator, std::vector<std::string_view>& fields,
                     std::size_t maxFields)
{
    fields.clear();
    std::size_t start = 0;
    while (fields.size() < maxFields) {
        const std::size_t found = line.find(separator, start);
        if (found == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, found - start));
        // After a trailing separator start equals line.size(), and the next round adds an empty
        // last field: "a," gives "a" and "".
        start = found + 1;
    }
}
