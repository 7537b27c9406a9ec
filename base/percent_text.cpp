#include "percent_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr double kPercent = 100;
constexpr std::size_t kBufferSize = 400;  // the longest fixed text of a double, with 15 decimals
constexpr int kMaxDecimals = 15;
constexpr double kHalf = 0.5;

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

int ReadablePercentDecimals(double fraction, int decimals)
{
    const double percent = std::abs(fraction * kPercent);
    // Below half of the last decimal shown the value would round to 0.
    if (percent > 0 && percent < kHalf * std::pow(10.0, -decimals)) {
        const int firstDigit = static_cast<int>(std::floor(std::log10(percent)));  // -4 for 0.0001
        decimals = std::min(kMaxDecimals, std::max(decimals, kSmallPercentDigits - 1 - firstDigit));
    }
    return decimals;
}

std::string ReadablePercentText(double fraction, int decimals, char decimalMark)
{
    return FixedPercentText(fraction, ReadablePercentDecimals(fraction, decimals), decimalMark);
}
