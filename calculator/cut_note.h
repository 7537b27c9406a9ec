#pragma once

#include "isotope_table.h"
#include "pattern.h"

#include <optional>
#include <string>
#include <vector>

// What the 1e-6 cut of the window's calculation does to a listed pattern, seen
// against the exact pattern, at the one decimal that the list prints.

// The mass whose printed percent is farthest from the exact pattern's.
struct PrintedDifference {
    double mass;
    double listed;  // 0 where the list has no row for the mass
    double exact;   // 0 where the exact pattern has no row for it
};

// The largest printed difference between listed and exact over every mass of
// either (a mass that only one of them has reads 0 in the other; the lightest
// mass wins a tie). Nothing when every value prints as its exact one.
std::optional<PrintedDifference> LargestPrintedDifference(const std::vector<PatternRow>& listed,
                                                         const std::vector<PatternRow>& exact);

// The window's note: "The 1e-6 cut changes this list by up to 0.3 points: mass
// 183 reads 0.7, exact 1. isotope-calculator --exact shows the exact pattern."
std::string CutNoteText(const PrintedDifference& difference, char decimalSeparator);

// The note for listed, the window's list of formula, when its exact pattern from
// table prints differently. Nothing when it prints the same, and nothing when the
// exact pattern cannot be had (a table with masses that are not whole numbers,
// say): the note is an addition, never a failure of its own.
std::optional<std::string> CutNote(const IsotopeTable& table, const std::string& formula,
                                   const std::vector<PatternRow>& listed, char decimalSeparator);
