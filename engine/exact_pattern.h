#pragma once

#include "atom_runs.h"
#include "enumeration.h"
#include "formula_parser.h"
#include "isotope_table.h"
#include "pattern.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The exact nominal-mass pattern: the isotope distribution of every element's
// atoms taken together (no branch of any abundance is cut, unlike
// EnumerateIsotopes), then the product over the elements, binned in steps of 1
// from the lightest mass. Rows whose abundance is below kExactTrimFraction of the
// total are dropped from both ends; inside, every mass step has its row.

// Ends of a distribution below this share of its total are dropped; what is
// dropped stays far below the last decimal of any percentage.
inline constexpr double kExactTrimFraction = 1e-12;

// Table masses larger than this in magnitude are refused, so that the sums of up
// to 32767 masses stay exact in a double.
inline constexpr double kMaxExactMass = 1e9;

struct ExactPatternResult {
    std::vector<PatternRow> Pattern;  // ascending mass, percent of the largest row, one decimal
    std::vector<LeafRow> Abundances;  // what Pattern is normalized from, as ExactAbundances gives it
    std::int16_t AtomCountC = 0;
    std::int16_t AtomCountX = 0;
};

// The summed abundance of every mass step (column 0 mass, column 1 abundance),
// the abundances of each element scaled to a total of 1, so the rows add up to
// about 1. Every isotope used must have a whole-number mass and an abundance of
// at least 0. Throws CalculationError (tableName goes into the messages) for a
// symbol on no table line, an element without isotopes, a mass that is not a
// whole number or beyond kMaxExactMass, a negative abundance, an element whose
// abundances are all 0, and a pattern of more than kMaxPatternRows rows.
std::vector<LeafRow> ExactAbundances(const IsotopeTable& table, const std::vector<std::string>& AtomSymbols,
                                     const std::string& tableName);

// Parses formula as CalculateIsotopePattern does and returns its exact pattern,
// normalized as BinPattern does, with the formula's AtomCountC and AtomCountX.
// Throws CalculationError with the engine's messages for an incorrect formula or
// a missing symbol, and those of ExactAbundances.
ExactPatternResult ExactPattern(const IsotopeTable& table, std::string_view formula,
                                const std::string& tableName);

// The exact pattern of one formula after another, with working room kept from
// one to the next, so that a pattern like the last allocates nothing.
struct ExactWork;
class ExactPatternMaker {
public:
    ExactPatternMaker();
    ~ExactPatternMaker();
    ExactPatternMaker(const ExactPatternMaker&) = delete;
    ExactPatternMaker& operator=(const ExactPatternMaker&) = delete;

    // ExactPattern(table, formula, tableName), with the same rows, counts and
    // messages; valid until the next call.
    const ExactPatternResult& Result(const IsotopeTable& table, std::string_view formula,
                                     const std::string& tableName);
    // What the last Result gave (empty after one that failed).
    const ExactPatternResult& Last() const;
    // Its Pattern alone.
    const std::vector<PatternRow>& Pattern(const IsotopeTable& table, std::string_view formula,
                                           const std::string& tableName);
    // The same for the atoms of runs, a formula's atoms that the checks of the
    // engine (CheckIsotopeRuns) have passed: the same rows, without parsing or
    // checking again. Throws CalculationError for what the exact pattern alone
    // refuses (a mass that is not a whole number, say).
    const std::vector<PatternRow>& Pattern(const IsotopeTable& table, std::span<const AtomRun> runs,
                                           const std::string& tableName);

private:
    std::unique_ptr<ExactWork> work_;
};

// The same with the table read from tablePath first (LoadIsotopeTable's errors).
ExactPatternResult ExactPattern(const std::filesystem::path& tablePath, std::string_view formula);
