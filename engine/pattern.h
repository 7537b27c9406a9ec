#pragma once

#include "enumeration.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kMaxPatternRows = 32767;

// One nominal mass of a pattern and its abundance in percent of the largest.
struct PatternRow {
    double mass;
    double percent;

    friend bool operator==(const PatternRow&, const PatternRow&) = default;
};

// Sorts rows low..high (numbered from 1) of Leaves into ascending order of
// column key (0 mass, 1 abundance) with the middle row's value as pivot, the
// middle taken as ToInt32((low + high) / 2): (1, 4) gives 2, (2, 5) gives 4.
// Not stable; equal rows end in the order these partitions give.
void QuickSort(std::vector<LeafRow>& Leaves, std::int32_t low, std::int32_t high, std::int16_t key);

// Sorts Leaves by mass, copies them into SortedLeaves and sums the abundances per
// mass step of 1.0 from the smallest leaf mass to the largest (a leaf between
// two steps adds to none), normalized so the largest sum is 100, one decimal.
// @pre Leaves is not empty. Throws CalculationError beyond 32767 rows or when
// no row has a positive sum.
std::vector<PatternRow> BinPattern(std::vector<LeafRow>& Leaves, std::vector<LeafRow>& SortedLeaves);

// Each bin (mass, summed abundance) as its percent of the largest sum:
// RoundHalfEven((sum / maximum) * 100, 1). Throws CalculationError when no sum
// is positive.
std::vector<PatternRow> NormalizePattern(const std::vector<LeafRow>& bins);

// The message for a pattern that would pass kMaxPatternRows rows.
std::string TooManyPatternRowsMessage();
