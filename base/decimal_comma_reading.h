#pragma once

#include <string>
#include <string_view>
#include <vector>

// Recognizes a table line typed with decimal commas, which the comma between
// the fields cuts apart: "C,12,0,9893,13,0,0107" reads as the isotopes
// (12, 0), (9893, 13) and (0, 107).

// Abundances of one line add up to 1 within this when they make sense.
inline constexpr double kAbundanceSumTolerance = 0.01;

// fields: a line split at its commas, the symbol first. The line rewritten with
// '.' as the decimal mark ("C,12,0.9893,13,0.0107") when it looks written with
// decimal commas: its abundances as written are not fractions of 1 adding up to
// 1, while with every "0" abundance field joined to the digits after it as a
// decimal ("0,9893" as 0.9893) all masses are whole numbers and the abundances
// fractions of 1 that add up to 1. Empty otherwise.
std::string DecimalCommaReading(const std::vector<std::string_view>& fields);
