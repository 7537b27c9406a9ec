/*
 * Splits and converts texts by their CR LF pairs, each function in one pass from front to back.
 */
#include "line_breaks.h"

std::vector<std::string> SplitAtCrLf(std::string_view text)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kCrLf, start);
        if (end == std::string_view::npos) {
            // After a final CR LF, start equals the size of text, which substr accepts, giving the
            // empty last line.
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + kCrLf.size();
    }
}

std::string ToLineFeeds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the last character substr yields a single character, which never equals the pair, so
        // a CR at the end is kept.
        if (text.substr(i, kCrLf.size()) == kCrLf)
            continue;  // the LF of the pair follows
        out.push_back(text[i]);
    }
    return out;
}

std::string ToCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looking back for a CR keeps existing pairs whole: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (text[i] == kCrLf[1] && (i == 0 || text[i - 1] != kCrLf[0]))
            out.push_back(kCrLf[0]);
        out.push_back(text[i]);
    }
    return out;
}
