#pragma once

#include "isotope_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A branch is followed only while its running abundance is above this.
inline constexpr double kAbundanceThreshold = 1e-6;

// One isotopologue: column 0 its mass, column 1 its abundance.
using LeafRow = std::array<double, 2>;

// Bounds on one enumeration, far above any small molecule (glucose with the
// natural table needs under 2000 leaves), so that a table written in percent
// (nothing is ever pruned) or a huge formula stops instead of exhausting memory:
// 5e6 leaves are 80 MB here and as much again once sorted.
struct EnumerationLimits {
    std::size_t maxLeaves = 5'000'000;
    std::uint64_t maxCalls = 60'000'000;
};

// The message of a walk stopped at limits: what it would need and the likely cause.
std::string TooLargeMessage(const EnumerationLimits& limits);

// kAbundanceThreshold as messages write it: "1e-6".
std::string AbundanceThresholdText();

// Appends to Leaves every isotope choice of atoms depth..atomCount, in the order
// of a depth-first walk (the first atom's isotope varying slowest, each atom's
// isotopes in table order): masses add, abundances multiply, and a step whose
// incoming abundance is not above kAbundanceThreshold makes no children.
// AtomIndex[d - 1] is the table line (from 1) of atom d. Returns the number of
// steps (calls of the recursive form, the first one included).
// @pre every AtomIndex entry of atoms depth..atomCount names a line of ElementInfo.
// Throws CalculationError when limits would be passed.
std::uint64_t EnumerateIsotopes(std::int16_t depth, std::int16_t atomCount, double mass, double abundance,
                                const std::vector<ElementRow>& ElementInfo,
                                const std::vector<IsotopeRow>& IsotopeData,
                                const std::vector<std::int16_t>& AtomIndex,
                                std::vector<LeafRow>& Leaves, const EnumerationLimits& limits = {});
