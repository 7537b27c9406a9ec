#include "number_text.h"

#include "calculation_error.h"
#include "message_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr int kSignificantDigits = 15;
// Fixed notation of a double with up to 15 decimals needs at most
// 309 integer digits, a sign, a point and the decimals.
constexpr std::size_t kNumberBufferSize = 400;
constexpr int kRangeDigits = 2;  // of the ends of the range of doubles, in messages
constexpr char kRangeDecimalMark = '.';

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape [+-]digits[sep digits][(e|E)[+-]digits] with at least one
// mantissa digit, handing put what from_chars is to read, character by
// character: '.' as the mark and no leading '+'. False when the shape does not fit.
template <typename Put>
bool scanNumber(std::string_view text, char decimalSeparator, const Put& put)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            put('-');
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        put(text[i++]);
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == decimalSeparator) {
        put('.');
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            put(text[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        put('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            put(text[i++]);
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            put(text[i++]);
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

// The number text rewritten for from_chars; nullopt when the shape does not fit.
std::optional<std::string> canonicalNumber(std::string_view text, char decimalSeparator)
{
    std::string out;
    out.reserve(text.size());
    if (!scanNumber(text, decimalSeparator, [&out](char c) { out.push_back(c); }))
        return std::nullopt;
    return out;
}

// Whether from_chars reads text as it stands, as it does most numbers: the shape
// fits, '.' is the mark and no '+' leads ("1E5" reads as "1e5").
bool readsAsItStands(std::string_view text, char decimalSeparator)
{
    constexpr char kPoint = '.';
    return decimalSeparator == kPoint && !text.empty() && text.front() != '+'
           && scanNumber(text, decimalSeparator, [](char) {});
}

// x as NumberToText writes it: its digits rounded to 15 significant ones,
// trailing zeros dropped, and the power of ten of the first digit.
struct DecimalDigits {
    bool negative = false;
    std::string digits;  // "15" for 0.15
    int exponent = 0;    // -1 for 0.15
};

DecimalDigits decimalDigits(double x)
{
    std::array<char, kNumberBufferSize> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                       std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    DecimalDigits d;
    std::size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    const std::size_t e = text.find('e');
    for (; i < e; ++i)
        if (isDigit(text[i]))
            d.digits.push_back(text[i]);
    const char* exponentStart = text.data() + e + 1;
    if (*exponentStart == '+')
        ++exponentStart;
    std::from_chars(exponentStart, text.data() + text.size(), d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Adds one to a string of decimal digits ("199" gives "200", "9" gives "10").
void incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// When the text of x ends exactly in a 5 one place after the last decimal
// kept (0.15 at one decimal), x rounded to its even neighbour; nullopt when
// the text is no such half. The binary value of 0.15 lies below the half and
// that of 0.05 above it, but the user reads both as halves.
std::optional<double> decimalTie(double x, int decimals)
{
    constexpr char kHalfDigit = '5';
    const DecimalDigits d = decimalDigits(x);
    const int lastDecimal = static_cast<int>(d.digits.size()) - 1 - d.exponent;
    if (lastDecimal != decimals + 1 || d.digits.back() != kHalfDigit)
        return std::nullopt;
    // The digits before the 5, read as a whole number, count units of the
    // last decimal kept: 18.75 at one decimal gives 187 tenths.
    std::string kept = d.digits.substr(0, d.digits.size() - 1);
    if (kept.empty())
        kept.push_back('0');  // not = "0": GCC 12 warns falsely (-Wrestrict) at -O3
    if ((kept.back() - '0') % 2 != 0)
        incrementDigits(kept);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "-" + string at -O3.
    std::string text = d.negative ? "-" : "";
    text += kept;
    text += "e-";
    text += std::to_string(decimals);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded == 0 ? 0.0 : rounded;
}

// x rounded to n decimals as x * 10^n rounded to a whole number and divided by
// 10^n, where that is sure to be what the decimal rounding below gives: far
// from a half, both the exact x * 10^n and its 15-digit text round to the same
// whole number, as the product is off by at most one rounding (2^-53 of it) and
// the text by 5e-14 of it, both far inside kHalfMargin; the whole number and
// 10^n are exact doubles, so the division rounds once, to the double nearest to
// the decimal, as reading the decimal's text does. nullopt near a half.
std::optional<double> roundedByScaling(double x, int decimals)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr double kMaxScaled = 0x1p52;  // whole numbers below it and their neighbours are exact
    constexpr double kHalf = 0.5;
    constexpr double kHalfMargin = 1e-12;  // relative to the scaled value, and at least this
    if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen)))
        return std::nullopt;
    const double power = kPowersOfTen[decimals];
    const double scaled = x * power;
    if (!(std::abs(scaled) < kMaxScaled))
        return std::nullopt;
    const double whole = std::nearbyint(scaled);
    if (!(std::abs(scaled - whole) < kHalf - kHalfMargin * std::max(1.0, std::abs(scaled))))
        return std::nullopt;
    const double rounded = whole / power;
    return rounded == 0 ? 0.0 : rounded;
}

// For a number text in from_chars form (canonicalNumber's) whose value lies
// outside the range of a double: roughly the power of ten of its first
// significant digit, positive for too large and at most 0 for too small.
// nullopt for a text that from_chars reads.
std::optional<long long> decimalOrder(const std::string& canonical)
{
    double ignored = 0;
    if (std::from_chars(canonical.data(), canonical.data() + canonical.size(), ignored).ec
        != std::errc::result_out_of_range)
        return std::nullopt;
    const std::size_t e = canonical.find('e');
    const std::string_view mantissa = std::string_view(canonical).substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    long long order = first < point ? static_cast<long long>(point - first)
                                    : -static_cast<long long>(first - point - 1);
    if (e == std::string::npos)
        return order;
    long long exponent = 0;
    const char* exponentStart = canonical.data() + e + 1;
    const char* end = canonical.data() + canonical.size();
    if (exponentStart < end && *exponentStart == '+')
        ++exponentStart;
    if (std::from_chars(exponentStart, end, exponent).ec != std::errc())
        return *exponentStart == '-' ? -1 : 1;  // an exponent beyond long long decides alone
    return order + exponent;
}

template <typename Int>
Int toInt(double x, const char* rangeText)
{
    const double rounded = std::nearbyint(x);  // the default rounding mode: halves to even
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min())
          && rounded <= static_cast<double>(std::numeric_limits<Int>::max())))
        throw CalculationError("The value " + NumberToText(x, '.') + " lies outside the range "
                               + rangeText + ".");
    return static_cast<Int>(rounded);
}

}  // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

namespace {

// Below this, a number of tenths has its tenth within the 15 significant
// digits; every list value (a mass, a percent at one decimal) is far below.
constexpr double kTenthsTextBound = 1e13;
constexpr int kTenths = 10;
constexpr double kHalfTenth = 0.5;
constexpr std::size_t kTenthsTextSize = 32;  // a sign, 13 digits, the mark and a tenth

// Appends the text of x where x is the double nearest a whole number of tenths
// k / 10 below kTenthsTextBound: x lies within half a unit of its last bit of
// k / 10, far inside the 15 significant digits, so those digits are k / 10's
// and the general format, its trailing zeros dropped, writes k / 10 itself.
// False, and nothing appended, for any other x.
bool appendTenthsText(std::string& text, double x, char decimalSeparator)
{
    if (!(std::abs(x) < kTenthsTextBound))
        return false;
    // Any whole number near x * 10 will do: the test below takes only k / 10 itself.
    const double scaled = x * kTenths;
    const auto tenths = static_cast<long long>(scaled < 0 ? scaled - kHalfTenth : scaled + kHalfTenth);
    if (static_cast<double>(tenths) / kTenths != x)
        return false;
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    std::array<char, kTenthsTextSize> buffer;  // NOLINT: written before it is read
    char* at = buffer.data();
    if (tenths < 0)
        *at++ = '-';
    at = std::to_chars(at, buffer.data() + buffer.size(), magnitude / kTenths).ptr;
    if (const long long tenth = magnitude % kTenths; tenth != 0) {
        *at++ = decimalSeparator;
        *at++ = static_cast<char>('0' + tenth);
    }
    text.append(buffer.data(), at);
    return true;
}

}  // namespace

std::string NumberToText(double x, char decimalSeparator)
{
    std::string text;
    AppendNumberText(text, x, decimalSeparator);
    return text;
}

void AppendNumberText(std::string& text, double x, char decimalSeparator)
{
    if (x != 0 && appendTenthsText(text, x, decimalSeparator))
        return;
    text += NumberToText(x, decimalSeparator, kSignificantDigits);
}

std::string NumberToText(double x, char decimalSeparator, int significantDigits)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";
    if (x == 0)
        return "0";
    std::array<char, kNumberBufferSize> buffer{};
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
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
    return std::string(buffer.data(), result.ptr);
}

std::optional<double> TextToNumber(std::string_view text, char decimalSeparator)
{
    // A table has hundreds of numbers: most are read where they stand, without a copy.
    std::string_view number = TrimBlanks(text);
    std::optional<std::string> canonical;
    if (!readsAsItStands(number, decimalSeparator)) {
        canonical = canonicalNumber(number, decimalSeparator);
        if (!canonical)
            return std::nullopt;
        number = *canonical;
    }
    double value = 0;
    const char* first = number.data();
    const char* last = first + number.size();
    const auto result = std::from_chars(first, last, value);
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
    if (TextToNumber(text, decimalSeparator) || !TextToNumber(text, other))
        return {};
    std::string corrected(TrimBlanks(text));
    for (char& c : corrected)
        if (c == other)
            c = decimalSeparator;
    return std::string(" Use '") + decimalSeparator + "' as the decimal separator: " + InputExcerpt(corrected) + ".";
}

NumberTextFault NumberFault(std::string_view text, char decimalSeparator)
{
    if (const auto canonical = canonicalNumber(TrimBlanks(text), decimalSeparator))
        if (const auto order = decimalOrder(*canonical))
            return *order > 0 ? NumberTextFault::TooLarge : NumberTextFault::TooSmall;
    return NumberTextFault::NotANumber;
}

std::string NotANumberReason(std::string_view text, char decimalSeparator)
{
    std::string shown = "\"";
    shown += InputExcerpt(text);
    shown += '"';
    switch (NumberFault(text, decimalSeparator)) {
    case NumberTextFault::TooLarge:
        return shown + " is a number too large for a double (the largest is about 1.8e308).";
    case NumberTextFault::TooSmall:
        return shown + " is a number too small for a double (the smallest above 0 is about 4.9e-324); "
                       "write 0 if nothing is meant.";
    case NumberTextFault::NotANumber:
        break;
    }
    return shown + " is not a number." + DecimalSeparatorHint(text, decimalSeparator);
}

std::string LargestNumberText()
{
    return NumberToText(std::numeric_limits<double>::max(), kRangeDecimalMark, kRangeDigits);
}

std::string SmallestNumberText()
{
    return NumberToText(std::numeric_limits<double>::min(), kRangeDecimalMark, kRangeDigits);
}

double LeadingValue(std::string_view text)
{
    // Up to 15 digits make a whole number that a double holds exactly, which is
    // what from_chars gives for them, so they are added up directly.
    constexpr std::size_t kExactDigits = 15;
    constexpr double kBase = 10;
    std::size_t end = 0;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    if (end == 0)
        return 0;
    if (end <= kExactDigits && (end == text.size() || text[end] != '.')) {
        double value = 0;
        for (std::size_t i = 0; i < end; ++i)
            value = value * kBase + (text[i] - '0');
        return value;
    }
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

double RoundHalfEven(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    if (const auto rounded = roundedByScaling(x, decimals))
        return *rounded;
    if (const auto tie = decimalTie(x, decimals))
        return *tie;
    // Fixed notation with a precision rounds the exact binary value, ties to
    // even; scaling by 10^n first would round twice and invent halves.
    std::array<char, kNumberBufferSize> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                       std::chars_format::fixed, decimals);
    double rounded = 0;
    std::from_chars(buffer.data(), written.ptr, rounded);
    return rounded == 0 ? 0.0 : rounded;
}

std::int16_t ToInt16(double x) { return toInt<std::int16_t>(x, "-32768 to 32767"); }

std::int32_t ToInt32(double x) { return toInt<std::int32_t>(x, "-2147483648 to 2147483647"); }
