#pragma once

#include <cstdint>
#include <limits>

// Bounds on the rounding of IEEE double arithmetic, for the checks that decide
// whether a result computed in another order can differ.

// Half the distance from 1.0 to the next double: one rounding to nearest moves a
// value by at most this fraction of itself (short of underflow).
inline constexpr double kUnitRoundoff = std::numeric_limits<double>::epsilon() / 2;

// The relative error bound of a value made from exact inputs by this many
// roundings, each a product or a sum of non-negative terms (Higham's gamma_k:
// k u / (1 - k u)); +infinity once k u reaches 1, where no bound holds.
inline double RoundingBound(std::uint64_t roundings)
{
    const double k = static_cast<double>(roundings) * kUnitRoundoff;
    return k < 1 ? k / (1 - k) : std::numeric_limits<double>::infinity();
}
