#pragma once

#include <cstdint>
#include <limits>
#include <numeric>

// Counts of orderings of isotope choices, for the composition walk: whole
// numbers that can pass 2^64 long before the walk's limits are checked, so they
// saturate at kSaturatedCount, which every limit below 2^64 - 1 still catches.

inline constexpr std::uint64_t kSaturatedCount = std::numeric_limits<std::uint64_t>::max();

inline std::uint64_t AddCounts(std::uint64_t a, std::uint64_t b)
{
    return a > kSaturatedCount - b ? kSaturatedCount : a + b;
}

inline std::uint64_t MultiplyCounts(std::uint64_t a, std::uint64_t b)
{
    constexpr unsigned kHalfBits = 32;
    if (((a | b) >> kHalfBits) == 0)
        return a * b;  // the usual case, without a division
    return b != 0 && a > kSaturatedCount / b ? kSaturatedCount : a * b;
}

// The orderings of a multiset after one more atom of a line that had `atoms`
// atoms, `same` of them with the new atom's isotope: count * (atoms + 1) / (same + 1),
// a whole number. Where count * (atoms + 1) would pass 2^64: with
// g = gcd(count, same + 1), (same + 1) / g is coprime to count / g and so divides
// atoms + 1, so both quotients are exact and only the last product can overflow.
inline std::uint64_t WithOneMoreAtom(std::uint64_t count, std::uint64_t atoms, std::uint64_t same)
{
    // Below this, count times the atoms of a line (at most 2^15) stays below 2^63.
    constexpr std::uint64_t kCountsWithoutOverflow = std::uint64_t{1} << 48;
    if (count == kSaturatedCount)
        return kSaturatedCount;
    if (count < kCountsWithoutOverflow)
        return same == 0 ? count * (atoms + 1) : count * (atoms + 1) / (same + 1);
    const std::uint64_t g = std::gcd(count, same + 1);
    return MultiplyCounts(count / g, (atoms + 1) / ((same + 1) / g));
}
