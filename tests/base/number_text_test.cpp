#include "calculation_error.h"
#include "number_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

struct TextCase {
    double value;
    char separator;
    const char* text;
};

TEST(NumberToText, WritesNumbersAsTheWindowShowsThem)
{
    const TextCase cases[] = {
        {14, '.', "14"},                         // whole number: digits only
        {-3, '.', "-3"},                         // sign in front
        {0.5, '.', "0.5"},                       // integer part always written
        {1.1, ',', "1,1"},                       // the locale's separator
        {100.0, '.', "100"},                     // no trailing zeros
        {-0.0, '.', "0"},                        // negative zero is plain 0
        {1.0 / 3.0, '.', "0.333333333333333"},   // 15 significant digits
        {123456789012345.0, '.', "123456789012345"},
        {0.0001, '.', "0.0001"},
        {0.00001, '.', "1e-05"},                 // exponent form for tiny values
        {1e15, '.', "1e+15"},                    // and for huge ones
        {std::numeric_limits<double>::infinity(), '.', "inf"},
        {-std::numeric_limits<double>::infinity(), '.', "-inf"},
        {std::nan(""), '.', "nan"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberToText(c.value, c.separator), c.text);
    }
}

TEST(NumberToText, KeepsAsManySignificantDigitsAsAsked)
{
    EXPECT_EQ(NumberToText(1234.5678, '.', 6), "1234.57");
    EXPECT_EQ(NumberToText(0.000123456789, ',', 3), "0,000123");
    EXPECT_EQ(NumberToText(2, '.', 6), "2");  // no trailing zeros
}

TEST(RoundTripNumberText, ReadsBackAsExactlyTheSameDouble)
{
    const double values[] = {
        0.1,                    // shortest form, not 0.1000000000000000055511
        0.1 + 0.2,              // needs all 17 digits: 0.30000000000000004
        1.0 / 3.0,
        -2.5e-300,              // far below the fixed form
        6.02214076e23,
        std::numeric_limits<double>::denorm_min(),
    };
    for (double value : values) {
        const std::string text = RoundTripNumberText(value);
        SCOPED_TRACE(text);
        const auto back = TextToNumber(text, '.');
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, value);
    }
    EXPECT_EQ(RoundTripNumberText(0.1), "0.1");
    EXPECT_EQ(RoundTripNumberText(-0.0), "0");
}

TEST(TextToNumber, ReadsNumbersWithTheGivenSeparator)
{
    const TextCase cases[] = {
        {12, '.', "12"},
        {0.9893, '.', "0.9893"},
        {0.9893, ',', "0,9893"},
        {30, '.', "  30 "},      // blanks around the number
        {-0.5, '.', "-.5"},      // no integer digits
        {5, '.', "+5"},
        {5, '.', "5."},
        {1500, '.', "1.5e3"},
        {1500, ',', "1,5E+3"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = TextToNumber(c.text, c.separator);
        ASSERT_TRUE(value.has_value());
        EXPECT_DOUBLE_EQ(*value, c.value);
    }
}

TEST(TextToNumber, RejectsWhatIsNotOneNumber)
{
    const struct {
        const char* text;
        char separator;
    } cases[] = {
        {"", '.'},           // empty
        {"   ", '.'},        // blanks only
        {"abc", '.'},        // no digits
        {"1,5", '.'},        // the other separator
        {"1.5", ','},        // the other separator
        {"1.2.3", '.'},      // two separators
        {"1 2", '.'},        // blank inside
        {"\t1", '.'},        // a tab is not a blank
        {"1e", '.'},         // exponent without digits
        {"1e400", '.'},      // beyond a double
        {"inf", '.'},        // no words
        {"nan", '.'},
        {"0x10", '.'},       // no hexadecimal
        {"-", '.'},
        {".", '.'},
        {"12abc", '.'},      // trailing text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(TextToNumber(c.text, c.separator).has_value());
    }
}

TEST(DecimalSeparatorHint, NamesTheExpectedMarkOnlyWhenTheOtherOneWouldRead)
{
    const struct {
        const char* text;
        char separator;
        const char* hint;
    } cases[] = {
        {"0.5", ',', " Use ',' as the decimal separator: 0,5."},   // a point under a comma locale
        {"6,9", '.', " Use '.' as the decimal separator: 6.9."},   // a comma where '.' is expected
        {" -1.5e3 ", ',', " Use ',' as the decimal separator: -1,5e3."},
        {"0,5", ',', ""},    // a number as it is
        {"abc", ',', ""},    // no number with either mark
        {"1.2.3", ',', ""},  // not one number with '.' either
        {"", '.', ""},
        {"0.5", ';', ""},    // a mark other than '.' and ','
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalSeparatorHint(c.text, c.separator), c.hint);
    }
}

TEST(NotANumberReason, SaysWhyTheTextIsNoNumber)
{
    const struct {
        std::string text;
        char separator;
        std::string reason;
    } cases[] = {
        {"abc", '.', "\"abc\" is not a number."},
        {"6.9", ',', "\"6.9\" is not a number. Use ',' as the decimal separator: 6,9."},
        {"1e-400", '.', "\"1e-400\" is a number too small for a double"},
        {"-0,00001e-320", ',', "\"-0,00001e-320\" is a number too small for a double"},
        {"1e400", '.', "\"1e400\" is a number too large for a double"},
        {std::string(400, '9'), '.', "is a number too large for a double"},  // no exponent at all
        {"1e99999999999999999999", '.', "is a number too large for a double"},
        {"1e-99999999999999999999", '.', "is a number too small for a double"},
        {"1,5e-400", '.', "\"1,5e-400\" is not a number."},  // not a number with '.' at all
        {std::string(100, '7') + "x", '.', "\"" + std::string(60, '7') + "\u2026\" is not a number."},
        {std::string("1\0", 2), '.', "\"1\\0\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT(NotANumberReason(c.text, c.separator), ::testing::HasSubstr(c.reason));
    }
}

TEST(LeadingValue, ReadsTheLeadingDigits)
{
    EXPECT_EQ(LeadingValue("007"), 7);
    EXPECT_EQ(LeadingValue("12ab"), 12);
    EXPECT_EQ(LeadingValue("abc"), 0);
    EXPECT_EQ(LeadingValue(""), 0);
    EXPECT_EQ(LeadingValue("2.5x"), 2.5);
    EXPECT_TRUE(std::isinf(LeadingValue(std::string(400, '9'))));
    // Up to 15 digits are exact; longer runs round to the nearest double.
    EXPECT_EQ(LeadingValue("999999999999999"), 999999999999999.0);
    EXPECT_EQ(LeadingValue("12345678901234567"), 12345678901234568.0);
    EXPECT_EQ(LeadingValue("000000000000000000000032767"), 32767);
    EXPECT_EQ(LeadingValue("32767.5"), 32767.5);
}

TEST(RoundHalfEven, WhatReadsAsAHalfGoesToTheEvenNeighbour)
{
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {18.75, 1, 18.8},      // exact half in binary too, 8 is even
        {2.25, 1, 2.2},        // exact half, 2 is even
        {0.125, 2, 0.12},
        {0.375, 2, 0.38},
        {100.5, 0, 100},
        {101.5, 0, 102},
        {0.15, 1, 0.2},        // stored just below the half, read as one: to the even 2
        {0.25, 1, 0.2},
        {0.05, 1, 0},          // stored just above the half: to the even 0
        {0.35, 1, 0.4},        // stored just below
        {0.45, 1, 0.4},        // stored just above
        {2.675, 2, 2.68},      // stored just below
        {1.005, 2, 1.0},       // stored just below, and 0 is even anyway
        {5e-05, 4, 0},         // written "5e-05"
        {0.1 + 0.05, 1, 0.2},  // 0.15000000000000002 is written 0.15
        {-0.15, 1, -0.2},
        {-2.25, 1, -2.2},
        {9.95, 1, 10},         // the even neighbour carries into the next digit
        {0.1500000001, 1, 0.2},  // above the half: the nearest neighbour
        {0.1499999999, 1, 0.1},  // below it
        {83.194675540765, 2, 83.19},
        {-0.001, 2, 0},        // no negative zero
        {-0.05, 1, 0},         // no negative zero from a half either
        {6.875, 2, 6.88},
        {123456789012345680.0, 1, 123456789012345680.0},  // no decimals to round
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.expected);
    }
    EXPECT_FALSE(std::signbit(RoundHalfEven(-0.001, 2)));
    EXPECT_FALSE(std::signbit(RoundHalfEven(-0.05, 1)));
    EXPECT_TRUE(std::isinf(RoundHalfEven(std::numeric_limits<double>::infinity(), 2)));
}

// x rounded to decimals places as its text of 15 significant digits reads: a
// text that ends in a 5 just after the last place kept goes to the even
// neighbour (0.149999999999999990 reads 0.15 and gives 0.2), any other value is
// rounded from its binary value, as reading back its fixed text does.
double decimalRounding(double x, int decimals)
{
    char buffer[400];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
    const std::string text(buffer, written.ptr);
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            digits.push_back(text[i]);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::stoi(text.substr(e + 1));
    double rounded = 0;
    if (static_cast<int>(digits.size()) - 1 - exponent == decimals + 1 && digits.back() == '5') {
        digits.pop_back();
        long long units = digits.empty() ? 0 : std::stoll(digits);  // of the last decimal kept
        if (units % 2 != 0)
            ++units;
        rounded = std::copysign(static_cast<double>(units) / std::pow(10.0, decimals), x);
    } else {
        written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
        std::from_chars(buffer, written.ptr, rounded);
    }
    return rounded == 0 ? 0.0 : rounded;
}

// RoundHalfEven against that reading, on any magnitude and every decimal count,
// and on many values just short of or just past a half, where a rounding by
// scaling would go wrong.
TEST(RoundHalfEven, GivesTheDecimalRoundingOfTheTextItReadsAs)
{
    std::mt19937_64 random(2006);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int kRounds = 200000;
    for (int round = 0; round < kRounds; ++round) {
        const int decimals = static_cast<int>(random() % 13);
        const double power = std::pow(10.0, decimals);
        double x = std::ldexp(unit(random), static_cast<int>(random() % 80) - 40);
        if (round % 2 == 0) {  // a half of the last decimal kept, moved by 1e-17 to 1e-6 of it
            const double half = std::floor(x * power) + 0.5;
            const double offset = half * std::pow(10.0, -17 + 11 * unit(random)) * (round % 4 ? 1 : -1);
            x = (half + offset) / power;
        }
        if (round % 5 == 0)
            x = -x;
        ASSERT_EQ(RoundHalfEven(x, decimals), decimalRounding(x, decimals))
            << RoundTripNumberText(x) << " to " << decimals;
    }
}

TEST(ToInt, RoundsHalvesToEvenAndRejectsOverflow)
{
    EXPECT_EQ(ToInt16(2.5), 2);
    EXPECT_EQ(ToInt16(3.5), 4);
    EXPECT_EQ(ToInt16(-0.5), 0);
    EXPECT_EQ(ToInt16(32767.4), 32767);
    EXPECT_EQ(ToInt16(-32768.5), -32768);  // rounds to the even -32768
    EXPECT_THROW(ToInt16(32767.5), CalculationError);  // rounds to 32768
    EXPECT_THROW(ToInt16(std::nan("")), CalculationError);
    EXPECT_EQ(ToInt32(4.5), 4);
    EXPECT_EQ(ToInt32(2147483647.0), 2147483647);
    EXPECT_THROW(ToInt32(2147483648.0), CalculationError);
}

}  // namespace
