#pragma once

#include "atom_runs.h"
#include "composition_lines.h"
#include "enumeration.h"
#include "isotope_table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The walk of EnumerateIsotopes done once per isotope composition instead of
// once per ordering of identical atoms: whether a branch is followed depends only
// on how many atoms of each table line took each isotope, so the leaves of one
// composition and their number follow by arithmetic (C20 has 2^20 leaves on 21
// compositions).

// The walk's counts, as the grouped walk gives them for a formula whose walk
// stays within its limits.
struct CompositionWalkCounts {
    std::uint64_t LeafCount = 0;  // the walk's leaves, exactly
    std::uint64_t steps = 0;      // the walk's steps (its first call included), exactly
    // Any order of adding the walk's own leaf abundances gives sums within this
    // fraction of the leaf rows (both are within their rounding error of the exact sums).
    double relativeError = 0;
};

// The counts with the leaves: one row per mass that a leaf has, ascending, the
// mass and the summed abundance of its leaves; empty when no leaf is reached.
struct CompositionWalkResult : CompositionWalkCounts {
    std::vector<LeafRow> Leaves;
};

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

// WalkCompositions for the atoms of runs, keeping its working room from walk to
// walk: an engine that walks again and again allocates nothing once its walks
// have held as many compositions.
class CompositionWalker {
public:
    // WalkCompositions of the atoms of runs on the table that lines was made
    // from, with its counts, messages and nullopt; the leaf rows go into Leaves,
    // which is written only when the counts are returned (and emptied first).
    // lines keeps the multisets made for the walks after this one. A run that
    // names no line of lines, or has no atom, gives nullopt.
    std::optional<CompositionWalkCounts> Walk(std::span<const AtomRun> runs, CompositionLines& lines,
                                              const EnumerationLimits& limits, std::vector<LeafRow>& Leaves);

private:
    // One table line of the formula, for one walk.
    struct Line {
        std::int16_t line = 0;  // of the table, from 1
        int isotopes = 0;
        const double* abundances = nullptr;   // in the order of CompositionLines
        const std::int64_t* masses = nullptr;
        std::size_t offset = 0;  // of its isotope counts in a composition's counts
        std::uint64_t atomsSoFar = 0;
    };
    // The compositions above the threshold after the atoms walked so far. Where
    // a line's atoms stand in more than one run of the formula (CH3COOH), the
    // isotope counts of every line, width_ per composition, beside them: a run
    // of a line met before continues from its counts.
    struct Compositions {
        std::vector<IsotopeMultiset> rows;  // room: the first `size` rows hold them
        std::vector<std::uint16_t> counts;
        std::size_t size = 0;
        std::uint64_t orderings = 0;  // of all of them, saturated
        // Room for this many compositions (and their counts, width each).
        void makeRoom(std::size_t compositions, std::size_t width)
        {
            if (rows.size() < compositions || counts.size() < compositions * width)
                enlarge(compositions, width);
        }
        void enlarge(std::size_t compositions, std::size_t width);
    };

    bool addLines(std::span<const AtomRun> runs, const CompositionLines& lines);
    Compositions& current() { return compositions_[current_]; }
    Compositions& next() { return compositions_[1 - current_]; }
    bool countAtom(const Line& line, bool lastAtom, CompositionWalkCounts& counts,
                   const EnumerationLimits& limits);
    bool growInterleaved(const Line& line, double band);
    bool combine(std::span<const IsotopeMultiset> multisets, double band, bool keep, std::uint64_t& alive);
    bool walkRun(const Line& line, std::int16_t atoms, bool lastRun, std::size_t d, CompositionLines& lines,
                 CompositionWalkCounts& counts, const EnumerationLimits& limits);
    void bin(std::uint64_t LeafCount, std::size_t atoms, CompositionWalkCounts& counts,
             std::vector<LeafRow>& Leaves);

    std::vector<Line> lines_;
    std::vector<int> lineSlot_;  // per table line (from 1): its index in lines_, -1 for none
    std::vector<std::size_t> runLine_;  // per run: its index in lines_
    std::size_t width_ = 0;
    std::size_t maxRows_ = 0;
    Compositions compositions_[2];
    int current_ = 0;  // which of compositions_ holds the compositions; the other is room for the next
    std::vector<IsotopeMultiset> scratch_[2];  // multisets not kept, by the parity of their size
    std::vector<double> binSums_;
    std::vector<unsigned char> binReached_;
};
