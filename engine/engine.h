#pragma once

#include "atom_runs.h"
#include "composition_walk.h"
#include "enumeration.h"
#include "formula_parser.h"
#include "isotope_checks.h"
#include "isotope_table.h"
#include "pattern.h"
#include "symbol_index.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The isotope pattern engine: its tables and the one calculation entry. The
// program makes one Engine for its run; tests make their own. Every calculation
// replaces the tables; they keep its contents until the next one.
class Engine {
public:
    // tableSettleTime: see IsotopeTableFile (tests pass less than the default).
    explicit Engine(std::filesystem::path tablePath = DefaultIsotopeTablePath(),
                    std::chrono::nanoseconds tableSettleTime = kFileStampSettleTime);

    // Takes the table as the file is now: the table of the last calculation
    // while one stat finds the file unchanged (IsotopeTableFile::Unchanged), else
    // the file read again and parsed when its bytes differ from those of the
    // last table parsed. Then parses formula (the caller's text is not
    // changed), enumerates, sorts and bins. On return Pattern holds the normalized
    // nominal-mass pattern and AtomCountC / AtomCountX the formula's counts.
    // Throws CalculationError with the user's message; Pattern, Leaves and
    // LeafCount are then empty.
    void CalculateIsotopePattern(const std::string& formula);

    const std::filesystem::path& tablePath() const { return tableFile_.path(); }
    // How many times the calculations have read the table file.
    std::uint64_t TableReads() const { return tableFile_.reads(); }

    // How many isotopologues the last calculation's walk reached, exactly, also
    // when they were counted by composition and never stored one by one.
    std::uint64_t LeafCount() const { return leafCount_; }
    // The atoms of a calculation that succeeded as runs of table lines, checked
    // as CheckIsotopeRuns checks them; valid until the next calculation.
    std::span<const AtomRun> Runs() const { return runs_; }
    // Leaves in ascending mass; the same rows as Leaves, not a copy.
    std::span<const LeafRow> SortedLeaves() const { return Leaves; }

    // Whether the exact pattern of the last calculation may print otherwise than
    // Pattern, at a mass of Pattern or beyond (CutMayChangePercents): false where
    // what the 1e-6 cut dropped cannot carry a percentage across a rounding step.
    bool CutMayChangePattern() const { return cutMayChange_; }

    const EnumerationLimits& limits() const { return limits_; }
    void setLimits(const EnumerationLimits& limits) { limits_ = limits; }

    // The table of the last calculation, read only: it is the engine's own, kept
    // for the next calculation to reuse while the file's bytes stay the same.
    const std::vector<ElementRow>& ElementInfo() const { return table_.ElementInfo; }
    const std::vector<IsotopeRow>& IsotopeData() const { return table_.IsotopeData; }
    const IsotopeTable& isotopeTable() const { return table_; }  // both of them

    // The last calculation's isotopologues, those of equal mass in one row (mass,
    // summed abundance), in ascending mass: 3 rows for the 6 leaves of CH2. The
    // sums are the ones the pattern was normalized from.
    std::vector<LeafRow> Leaves;
    std::vector<PatternRow> Pattern;
    std::int16_t AtomCountC = 0;
    std::int16_t AtomCountX = 0;

    // Lets the caller's pending events run; called once a pattern is complete.
    std::function<void()> PumpEvents;

private:
    void loadTable();
    void ComputePattern(const std::string& formula);
    void calculate();
    bool computeByComposition();
    void computeByWalk();
    // cutMayChange_ for the bins of the pattern, within sumError of their exact sums.
    void checkCut(double sumError);

    IsotopeTableFile tableFile_;
    std::string tableName_;  // the path as the checks take it
    IsotopeTable table_;
    // Looked up in table_ by every calculation, made when it is parsed.
    SymbolIndex symbols_;
    std::vector<LineCheckValues> lineChecks_;
    CompositionLines compositionLines_;
    std::string tableBytes_;  // the file content that table_ was parsed from
    bool hasTable_ = false;
    // Whether table_ is the content of the last read of the file, which a failed
    // parse leaves behind.
    bool tableIsLastRead_ = false;
    EnumerationLimits limits_;
    std::uint64_t leafCount_ = 0;
    bool cutMayChange_ = false;
    bool calculating_ = false;

    // Working room of a calculation, kept for the next, so that a calculation
    // like the last allocates nothing; nothing in it is read before it is written.
    FormulaTerms terms_;
    std::vector<AtomRun> runs_;
    CompositionWalker walker_;
    std::vector<LeafRow> bins_;
};
