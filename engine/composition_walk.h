#pragma once

#include "atom_runs.h"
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

// WalkCompositions for the atoms of runs, keeping its working room from walk to
// walk: an engine that walks again and again allocates nothing once its walks
// have held as many compositions.
class CompositionWalker {
public:
    // WalkCompositions of the atoms of runs, with its counts, messages and
    // nullopt; the leaf rows go into Leaves, which is written only when the
    // counts are returned (and then emptied first). @pre every run has at least
    // one atom; a run that names no line of ElementInfo gives nullopt.
    std::optional<CompositionWalkCounts> Walk(std::span<const AtomRun> runs, const std::vector<ElementRow>& ElementInfo,
                                              const std::vector<IsotopeRow>& IsotopeData,
                                              const EnumerationLimits& limits, std::vector<LeafRow>& Leaves);

private:
    // One table line of the formula: its isotopes, in order of falling abundance,
    // and where its isotope counts stand in a composition.
    struct Line {
        std::int16_t line = 0;  // of the table, from 1
        int isotopes = 0;
        std::size_t first = 0;   // of its isotopes in abundances_ and masses_
        std::size_t offset = 0;  // of its counts in a composition's counts
        std::uint64_t atomsSoFar = 0;
    };
    // One composition above the threshold: its product, mass and orderings.
    struct Composition {
        double abundance;
        std::int64_t mass;
        std::uint64_t orderings;
        // Of the line being walked: the last of its isotopes (in the line's
        // order) that its atoms hold in this composition, and how many hold it.
        std::uint16_t highest;
        std::uint16_t atHighest;
    };
    // The compositions above the threshold at one depth. Where a line's atoms
    // stand in more than one run of the formula (CH3COOH), the isotope counts of
    // every line, `width` per composition, beside them: a run of a line met
    // before continues from its counts.
    struct Compositions {
        std::vector<Composition> rows;  // room: the first `size` rows hold them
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

    bool addLines(std::span<const AtomRun> runs, const std::vector<ElementRow>& ElementInfo,
                  const std::vector<IsotopeRow>& IsotopeData);
    bool growInterleaved(const Line& line, double band);
    bool growMultisets(const Line& line, std::uint64_t t);
    bool combine(double band, bool keep, std::uint64_t& alive);
    bool countAtom(const Line& line, bool lastAtom, CompositionWalkCounts& counts,
                   const EnumerationLimits& limits) const;
    bool walkRun(const Line& line, std::int16_t atoms, bool lastRun, std::size_t d, CompositionWalkCounts& counts,
                 const EnumerationLimits& limits);
    void bin(std::uint64_t LeafCount, std::size_t atoms, CompositionWalkCounts& counts,
             std::vector<LeafRow>& Leaves);

    std::vector<Line> lines_;
    std::vector<int> lineSlot_;  // per table line (from 1): its index in lines_, -1 for none
    std::vector<std::size_t> runLine_;  // per run: its index in lines_
    std::vector<double> abundances_;
    std::vector<std::int64_t> masses_;
    std::size_t width_ = 0;
    std::size_t maxRows_ = 0;
    Compositions current_;
    Compositions next_;
    // The multisets of a run's line alone, as compositions of the run's atoms so far.
    Compositions level_;
    Compositions nextLevel_;
    std::vector<double> binSums_;
    std::vector<unsigned char> binReached_;
};
