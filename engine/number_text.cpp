/*
 * Turns doubles into text and text into doubles through to_chars and from_chars, so the locale's
 * decimal mark plays no part, and rounds doubles to a number of decimals or to integers. Strict
 * reading trims blanks, rewrites the text into the form from_chars takes, then insists that all of
 * it is consumed; the separator hint is built by running that same reading under both marks. Text
 * that cannot be read gives an empty optional, while an integer out of range throws
 * CalculationError. The functions share no state, so they can be called in any order.
 */
#include "number_text.h"

#include "calculation_error.h"
#include "message_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// A decimal of up to 15 significant digits survives the trip through a double, so 0.1 prints as
// 0.1, and 0.1 + 0.2 prints as 0.3.
constexpr int kSignificantDigits = 15;
// Fixed notation of a double with up to 15 decimals needs at most
// 309 integer digits, a sign, a point and the decimals.
constexpr std::size_t kNumberBufferSize = 400;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape [+-]digits[sep digits][(e|E)[+-]digits] with at least one
// mantissa digit, and returns it rewritten for from_chars ('.' as the mark,
// no '+'); nullopt when the shape does not fit.
std::optional<std::string> canonicalNumber(std::string_view text, char decimalSeparator)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            out.push_back('-');
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        out.push_back(text[i++]);
        ++mantissaDigits;
    }
    // Digits on both sides of the mark go into one count, so "5." and ".5" pass while a lone mark
    // is refused.
    if (i < text.size() && text[i] == decimalSeparator) {
        out.push_back('.');
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            out.push_back(text[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        out.push_back('e');
        ++i;
        // Unlike a leading plus, one in the exponent is kept, because from_chars accepts it there.
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            out.push_back(text[i++]);
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            out.push_back(text[i++]);
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left over refuses the whole text: "1.2.3" stops at its second mark and does not
    // read as 1.2.
    if (i != text.size())
        return std::nullopt;
    return out;
}

template <typename Int>
Int toInt(double x, const char* rangeText)
{
    const double rounded = std::nearbyint(x);  // the default rounding mode: halves to even
    // Written as a negated "inside" test so that NaN, which fails both comparisons, throws as
    // well.
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min())
          && rounded <= static_cast<double>(std::numeric_limits<Int>::max())))
        throw CalculationError("The value " + NumberToText(x, '.') + " lies outside the range "
                               + rangeText + ".");
    return static_cast<Int>(rounded);
}

}  // namespace

// Strips spaces only; a tab stays and makes TextToNumber refuse the text.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string NumberToText(double x, char decimalSeparator)
{
    return NumberToText(x, decimalSeparator, kSignificantDigits);
}

std::string NumberToText(double x, char decimalSeparator, int significantDigits)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";
    // Also catches negative zero, which to_chars would write as "-0".
    if (x == 0)
        return "0";
    std::array<char, kNumberBufferSize> buffer{};
    // General notation turns to an exponent from 10^significantDigits upwards and below 0.0001:
    // with 15 digits, 1e15 becomes "1e+15".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                      std::chars_format::general, significantDigits);
    std::string text(buffer.data(), result.ptr);
    for (char& c : text)
        if (c == '.')
            c = decimalSeparator;
    return text;
}

std::string RoundTripNumberText(double x)
{
    if (!std::isfinite(x))
        return NumberToText(x, '.');
    if (x == 0)
        return "0";
    std::array<char, kNumberBufferSize> buffer{};
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // such as 0.30000000000000004 for 0.1 + 0.2.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
    return std::string(buffer.data(), result.ptr);
}

std::optional<double> TextToNumber(std::string_view text, char decimalSeparator)
{
    const auto canonical = canonicalNumber(TrimBlanks(text), decimalSeparator);
    if (!canonical)
        return std::nullopt;
    double value = 0;
    const char* first = canonical->data();
    const char* last = first + canonical->size();
    const auto result = std::from_chars(first, last, value);
    // A well-formed number can still fail here: 1e400 is out of range for a double.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string DecimalSeparatorHint(std::string_view text, char decimalSeparator)
{
    constexpr char kPoint = '.';
    constexpr char kComma = ',';
    if (decimalSeparator != kPoint && decimalSeparator != kComma)
        return {};
    const char other = decimalSeparator == kPoint ? kComma : kPoint;
    // A hint needs a text that fails with the expected mark and reads with the other: "0,5" gets
    // one when '.' is expected, "1,234.5" fails under both and gets none.
    if (TextToNumber(text, decimalSeparator) || !TextToNumber(text, other))
        return {};
    std::string corrected(TrimBlanks(text));
    for (char& c : corrected)
        if (c == other)
            c = decimalSeparator;
    return std::string(" Use '") + decimalSeparator + "' as the decimal separator: " + InputExcerpt(corrected) + ".";
}

// Reads only an unsigned number at the very start, without exponent: "12.5abc" gives 12.5, "1e5"
// gives 1, and "-3", " 3" and ".5" give 0.
double LeadingValue(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    if (end == 0)
        return 0;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end]))
            ++end;
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    return value;
}

// With one decimal, 0.25 is an exact tie and gives 0.2; 0.35 is stored slightly below the half and
// gives 0.3, where scaling by 10 would reach 3.5 and give 0.4.
double RoundHalfEven(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    // Fixed notation with a precision rounds the exact binary value, ties to
    // even; scaling by 10^n first would round twice and invent halves.
    std::array<char, kNumberBufferSize> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                       std::chars_format::fixed, decimals);
    double rounded = 0;
    std::from_chars(buffer.data(), written.ptr, rounded);
    // Turns negative zero into plain zero, as when -0.04 is rounded to one decimal.
    return rounded == 0 ? 0.0 : rounded;
}

std::int16_t ToInt16(double x) { return toInt<std::int16_t>(x, "-32768 to 32767"); }

std::int32_t ToInt32(double x) { return toInt<std::int32_t>(x, "-2147483648 to 2147483647"); }
