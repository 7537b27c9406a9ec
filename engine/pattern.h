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

// Sorts Leaves by mass (QuickSort) and sums the abundances per mass step of 1.0
// from the smallest leaf mass to the largest (a leaf between two steps adds to
// none), normalized so the largest sum is 100, one decimal. Leaves stay sorted.
// @pre Leaves is not empty. Throws CalculationError beyond 32767 rows or when
// no row has a positive sum.
std::vector<PatternRow> BinPattern(std::vector<LeafRow>& Leaves);

// Rows of equal mass of sortedLeaves as one row, their abundances added in the
// order they stand: {{14, a}, {15, b}, {15, c}} gives {{14, a}, {15, b + c}}.
std::vector<LeafRow> MergeEqualMasses(const std::vector<LeafRow>& sortedLeaves);

// One bin per mass step of 1.0 from the first mass of mergedLeaves (ascending,
// one row per mass) to the last: the abundance of the row of that mass, 0 where
// there is none; a row between two steps adds to none. Throws CalculationError
// beyond kMaxPatternRows bins. @pre mergedLeaves is not empty.
std::vector<LeafRow> MassSteps(const std::vector<LeafRow>& mergedLeaves);
// The same into bins, which keeps its storage.
void MassSteps(const std::vector<LeafRow>& mergedLeaves, std::vector<LeafRow>& bins);

// Each bin (mass, summed abundance) as its percent of the largest sum:
// RoundHalfEven((sum / maximum) * 100, 1). Throws CalculationError when no sum
// is positive.
std::vector<PatternRow> NormalizePattern(const std::vector<LeafRow>& bins);
// The same into pattern, which keeps its storage and is left as it was when
// the call throws.
void NormalizePattern(const std::vector<LeafRow>& bins, std::vector<PatternRow>& pattern);

// Each bin as its percent of the largest sum before NormalizePattern rounds it,
// (sum / maximum) * 100: 1/3 of the largest gives 33.33333333333333. Throws
// CalculationError when no sum is positive.
std::vector<PatternRow> UnroundedPattern(const std::vector<LeafRow>& bins);

// True when NormalizePattern gives the same percentages for every set of sums
// that lie within relativeError of the sums in bins, each bin on its own: no
// percentage is nearer a rounding step of its last decimal than the sums can move
// it. False also when relativeError is too large to tell. @pre no sum is negative.
bool PercentsAreSettled(const std::vector<LeafRow>& bins, double relativeError);

// The message for a pattern that would pass kMaxPatternRows rows.
std::string TooManyPatternRowsMessage();
