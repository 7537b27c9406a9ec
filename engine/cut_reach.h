#pragma once

#include "atom_runs.h"
#include "enumeration.h"
#include "isotope_table.h"

#include <span>
#include <vector>

// How far the 1e-6 cut can move a pattern: the walk keeps a subset of the
// isotopologues, so every exact sum is its own plus a share of what the cut
// dropped, and the largest moves by no more. Where no percentage can cross a
// rounding step of its printed decimal that way, the exact pattern prints as the
// cut one does and need not be computed.

// The exact pattern as ExactAbundances computes it may be off by this share of
// its total at any mass: its trims at 1e-12 and its roundings stay far below.
inline constexpr double kExactPatternError = 1e-6;

// The sum of the abundances of every isotopologue of the atoms of runs, with
// the isotopes that the walk takes (each line's first ToInt16(isotopeCount)), as
// the walk adds and multiplies them; error bounds its relative rounding error.
// @pre every run names a line of table.
double IsotopologueTotal(std::span<const AtomRun> runs, const IsotopeTable& table, double& error);

// Whether the exact pattern, normalized as NormalizePattern normalizes bins, may
// print a percentage other than NormalizePattern(bins) does, at a mass of bins or
// beyond them (where the cut list has no row, which reads 0). bins: one row per
// mass step, the sums of a subset of the isotopologues, within sumError
// (relative) of their exact sums; total: the sum over all of them, within
// totalError. True also where the bounds cannot tell (a total that is not a
// normal number, or below the sums).
bool CutMayChangePercents(const std::vector<LeafRow>& bins, double sumError, double total, double totalError);
