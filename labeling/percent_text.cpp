#include "percent_text.h"

#include <array>
#include <charconv>

namespace {

constexpr double kPercent = 100;
constexpr std::size_t kBufferSize = 400;  // the longest fixed text of a double, with 15 decimals

}  // namespace

std::string FixedPercentText(double fraction, int decimals, char decimalMark)
{
    std::array<char, kBufferSize> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fraction * kPercent,
                                       std::chars_format::fixed, decimals);
    std::string text(buffer.data(), written.ptr);
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);  // "-0.00": a tiny negative value is no negative percentage
    for (char& c : text)
        if (c == '.')
            c = decimalMark;
    return text;
}
