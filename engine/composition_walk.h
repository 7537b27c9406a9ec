#pragma once

#include "enumeration.h"
#include "isotope_table.h"

#include <cstdint>
#include <optional>
#include <vector>

// The walk of EnumerateIsotopes done once per isotope composition instead of
// once per ordering of identical atoms: whether a branch is followed depends only
// on how many atoms of each table line took each isotope, so the leaves of one
// composition and their number follow by arithmetic (C20 has 2^20 leaves on 21
// compositions).

// What the grouped walk gives for a formula whose walk stays within its limits.
struct CompositionWalkResult {
    // One row per mass that a leaf has, ascending: the mass and the summed
    // abundance of its leaves; empty when no leaf is reached.
    std::vector<LeafRow> Leaves;
    std::uint64_t LeafCount = 0;       // the walk's leaves, exactly
    std::uint64_t steps = 0;           // the walk's steps (its first call included), exactly
    // Any order of adding the walk's own leaf abundances gives sums within this
    // fraction of the bins here (both are within their rounding error of the exact sums).
    double relativeError = 0;
};

// Whole-number isotope masses up to this magnitude, so that the sums of up to
// 32767 of them stay exact in a double, in whatever order they are added.
inline constexpr double kMaxGroupedMass = 1e9;

// Smaller positive abundances leave the grouped walk to EnumerateIsotopes: above
// it, a followed branch (above kAbundanceThreshold) times any abundance stays a
// normal double, for which the rounding bounds used here hold.
inline constexpr double kMinGroupedAbundance = 1e-250;

// The leaves of EnumerateIsotopes(1, atomCount, 0.0, 1.0, ...) grouped by
// composition. Throws CalculationError with TooLargeMessage(limits) exactly when
// that walk would stop at its limits, and TooManyPatternRowsMessage() when its
// leaves span more than kMaxPatternRows mass steps. Returns nullopt where it
// cannot promise the walk's leaf set and counts: an isotope mass that is not a
// whole number within kMaxGroupedMass, an abundance outside 0..1 or positive
// below kMinGroupedAbundance, a running abundance within rounding distance of
// kAbundanceThreshold, or too many compositions to hold.
// @pre atomCount >= 1 and AtomIndex names a line of ElementInfo for every atom.
std::optional<CompositionWalkResult> WalkCompositions(std::int16_t atomCount,
                                                      const std::vector<ElementRow>& ElementInfo,
                                                      const std::vector<IsotopeRow>& IsotopeData,
                                                      const std::vector<std::int16_t>& AtomIndex,
                                                      const EnumerationLimits& limits);
