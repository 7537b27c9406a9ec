#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as the user reads and types them. The decimal separator is always an
// argument: the window passes its locale's, the command line and the isotope
// table use '.'. Nothing here depends on the process's C locale.

// A number as text: whole numbers as their digits ("-3", "14"), other values
// with at most 15 significant digits and no trailing zeros ("0.5", "1.1");
// exponent form ("1e-05", "1e+15") outside 1e-4 <= |x| < 1e15. "-0" reads "0";
// infinities and NaN read "inf", "-inf" and "nan".
std::string NumberToText(double x, char decimalSeparator);
// The same appended to text, which keeps its storage: no allocation once it has room.
void AppendNumberText(std::string& text, double x, char decimalSeparator);

// The same with at most significantDigits (1 to 17) significant digits:
// 1234.5678 at 6 gives "1234.57".
std::string NumberToText(double x, char decimalSeparator, int significantDigits);

// The shortest text that reads back as exactly x, '.' as the decimal mark:
// "0.1", "0.30000000000000004", "1e-05"; "-0" reads "0". For files that other
// programs read again. Infinities and NaN read as in NumberToText.
std::string RoundTripNumberText(double x);

// A whole text as a double: blanks (' ') around the number are allowed, then an
// optional sign, digits with at most one decimalSeparator, and an optional
// exponent ("1.5e3"). Empty, blank-only, other texts, "inf"/"nan" and values
// beyond the range of a double give nullopt.
std::optional<double> TextToNumber(std::string_view text, char decimalSeparator);

// For a text that TextToNumber refuses with decimalSeparator but would read
// with the other mark ('.' and ',' swapped): a sentence for a message saying
// which mark is expected, " Use ',' as the decimal separator: 0,5." for "0.5"
// and ','. Empty for every other text.
std::string DecimalSeparatorHint(std::string_view text, char decimalSeparator);

// Why TextToNumber refuses text: its shape is no number ("abc", "6.9" with
// ','), or it is one beyond the range of a double ("1e400", "1e-400").
enum class NumberTextFault { NotANumber, TooLarge, TooSmall };
// @pre TextToNumber(text, decimalSeparator) fails.
NumberTextFault NumberFault(std::string_view text, char decimalSeparator);

// Why TextToNumber refuses text, as a sentence that ends a message naming
// where the text stands: "\"6.9\" is not a number. Use ',' as the decimal
// separator: 6,9." (DecimalSeparatorHint), or that it is a number too large
// ("1e400") or too small ("1e-400") for a double. The text is quoted as
// InputExcerpt shows it. @pre TextToNumber(text, decimalSeparator) fails.
std::string NotANumberReason(std::string_view text, char decimalSeparator);

// text without the blanks (' ' only; tabs stay) at its start and end.
std::string_view TrimBlanks(std::string_view text);

// The largest double (1.8e+308) and the smallest of full precision
// (2.2e-308) in two digits, for messages of a number beyond the range of numbers.
std::string LargestNumberText();
std::string SmallestNumberText();

// The number formed by the leading digits of text, '.' as decimal point;
// "007" gives 7, "12ab" 12, "abc" 0. A run too long for a double gives +inf.
double LeadingValue(std::string_view text);

// x rounded to n decimals (0 <= n <= 15). A value that NumberToText writes as
// an exact half goes to the even neighbour (18.75 -> 18.8 and 0.15 -> 0.2 at
// n = 1, 0.125 -> 0.12 at n = 2), whichever side of the half its binary value
// lies; every other value goes to its nearest neighbour. Infinities and NaN
// come back unchanged.
double RoundHalfEven(double x, int decimals);

// The nearest 16-bit (32-bit) integer, halves to even (2.5 -> 2, 3.5 -> 4,
// -0.5 -> 0). Throws CalculationError when the rounded value is out of range
// or x is NaN; callers with a more specific limit check it first.
std::int16_t ToInt16(double x);
std::int32_t ToInt32(double x);
