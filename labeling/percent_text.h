#pragma once

#include <string>

// A fraction of 1 as a percentage with exactly `decimals` decimals (0 to 15),
// rounded to nearest, decimalMark between the whole and the decimal digits:
// 0.50014 at 2 gives "50.01", 0.5 at 1 "50.0"; a value that rounds to 0 reads
// without a sign ("0.00").
std::string FixedPercentText(double fraction, int decimals, char decimalMark = '.');
