#pragma once

#include "atom_runs.h"
#include "isotope_table.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Checks of the table values a formula uses, made before a calculation starts:
// values that would make no pattern or a silently wrong one are refused with
// the file line that holds them.

// From 2^53 on a double cannot count masses in steps of 1 exactly.
inline constexpr long long kMaxExactStepMassWhole = 1LL << 53;
inline constexpr double kMaxExactStepMass = static_cast<double>(kMaxExactStepMassWhole);

// AtomIndex: the table line (from 1) of every atom, in formula order, as
// CheckAtomIndices accepts them. Throws CalculationError naming the table and
// the file line for the first atom whose line looks typed with decimal commas,
// gives an isotope a negative abundance, has abundances that add up beyond the
// range of a double, or a mass of magnitude kMaxExactStepMass or more; and when
// the heaviest masses of all atoms add up to kMaxExactStepMass or more.
// @pre every entry of AtomIndex names a line of ElementInfo.
void CheckIsotopeNumbers(const std::vector<std::int16_t>& AtomIndex, const std::vector<ElementRow>& ElementInfo,
                         const std::vector<IsotopeRow>& IsotopeData, const std::string& tableName);

// The same for the atoms of runs, in their order. @pre every run names a line of
// ElementInfo.
void CheckIsotopeNumbers(std::span<const AtomRun> runs, const std::vector<ElementRow>& ElementInfo,
                         const std::vector<IsotopeRow>& IsotopeData, const std::string& tableName);

// The walk multiplies one abundance of every atom, and a row of the pattern
// adds such products. Throws CalculationError naming the line with the largest
// abundance sum when the product over all atoms of their lines' abundance sums
// passes the largest double (C,12,1e200,13,1e200 for C2), so that no product
// and no sum can become infinite. @pre as CheckIsotopeNumbers, which passed.
void CheckAbundanceProducts(const std::vector<std::int16_t>& AtomIndex, const std::vector<ElementRow>& ElementInfo,
                            const std::vector<IsotopeRow>& IsotopeData, const std::string& tableName);

// What the two checks need of one table line, worked out from the line alone.
struct LineCheckValues {
    bool sound = false;  // none of the faults of a single line that CheckIsotopeNumbers refuses
    double heaviestMagnitude = 0;  // of its isotope masses
    double abundanceSum = 0;
    double abundanceSumLogarithm = 0;
};

// The values of every line of table, in its order: made once for a table that
// many calculations use.
std::vector<LineCheckValues> LineCheckValuesOf(const IsotopeTable& table);

// CheckIsotopeNumbers, then CheckAbundanceProducts, on the atoms of runs, with
// lines[b] the values of table row b (LineCheckValuesOf): the same verdicts and
// messages, without working out any line again.
// @pre every run names a line of table and has at least one atom.
void CheckIsotopeRuns(std::span<const AtomRun> runs, const IsotopeTable& table,
                      std::span<const LineCheckValues> lines, const std::string& tableName);
