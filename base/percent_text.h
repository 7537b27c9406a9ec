#pragma once

#include <string>

// A fraction of 1 as a percentage with exactly `decimals` decimals (0 to 15),
// rounded to nearest, decimalMark between the whole and the decimal digits:
// 0.50014 at 2 gives "50.01", 0.5 at 1 "50.0"; a value that rounds to 0 reads
// without a sign ("0.00").
std::string FixedPercentText(double fraction, int decimals, char decimalMark = '.');

// As FixedPercentText, but a value that is not 0 and would read as 0 at that
// many decimals gets as many as show its first kSmallPercentDigits significant
// digits (at most 15): 1e-6 at 2 gives "0.00010", not "0.00".
std::string ReadablePercentText(double fraction, int decimals, char decimalMark = '.');

// The decimals ReadablePercentText writes fraction with: decimals, or more for
// a value that is not 0 and would read as 0.
int ReadablePercentDecimals(double fraction, int decimals);

inline constexpr int kSmallPercentDigits = 2;
