#pragma once

#include "enumeration.h"
#include "isotope_table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The lines of a table as the composition walk takes them, worked out once per
// parsed table: each line's isotopes in order of falling abundance and whether
// the walk can group its atoms; and the multisets of a line's isotopes, size by
// size, made when a walk first needs them and kept for the walks after it (the
// calculations on one table meet the same lines and atom counts again and again).

// Whole-number isotope masses up to this magnitude, so that the sums of up to
// 32767 of them stay exact in a double, in whatever order they are added.
inline constexpr double kMaxGroupedMass = 1e9;

// Smaller positive abundances leave the grouped walk to EnumerateIsotopes: above
// it, a followed branch (above kAbundanceThreshold) times any abundance stays a
// normal double, for which the rounding bounds of the walk hold.
inline constexpr double kMinGroupedAbundance = 1e-250;

// Multisets whose product is at most this are never kept: with every other
// factor at most 1, such a multiset is below the threshold in every composition,
// and far from the band around it.
inline constexpr double kDeadMultiset = kAbundanceThreshold / 2;

// Multisets kept for all lines of a table together (2 MB); a line's sizes
// beyond are made again at every walk that needs them.
inline constexpr std::size_t kMaxKeptMultisets = std::size_t{1} << 16;

// A multiset of isotopes, or a composition of the atoms walked: the product of
// its abundances (multiplied along one path), its mass and its orderings; and of
// the line last walked, the last of its isotopes (in the line's order) that it
// holds and how many of its atoms hold that one.
struct IsotopeMultiset {
    double abundance;
    std::int64_t mass;
    std::uint64_t orderings;
    std::uint16_t highest;
    std::uint16_t atHighest;
};

class CompositionLines {
public:
    CompositionLines() = default;  // of a table without lines
    // keptLimit: how many multisets are kept, all lines together.
    CompositionLines(const std::vector<ElementRow>& ElementInfo, const std::vector<IsotopeRow>& IsotopeData,
                     std::size_t keptLimit = kMaxKeptMultisets);

    // Lines are numbered from 1, as AtomIndex numbers them. @pre 1 <= line <= lineCount()
    std::size_t lineCount() const { return lines_.size(); }
    // At least one isotope, each with a whole-number mass within kMaxGroupedMass
    // and an abundance of 0 or from kMinGroupedAbundance to 1.
    bool groupable(std::int16_t line) const { return at(line).groupable; }
    int isotopes(std::int16_t line) const { return at(line).isotopes; }
    // The line's isotopes in order of falling abundance (ties in table order).
    const double* abundances(std::int16_t line) const { return abundances_.data() + at(line).first; }
    const std::int64_t* masses(std::int16_t line) const { return masses_.data() + at(line).first; }

    // The multisets of `size` (from 1) isotopes of line that are still needed,
    // in order of falling product q (ties in a fixed order), each made from the
    // one that lacks one atom of its last isotope: all those whose q is above
    // kDeadMultiset and has largest * q >= below (as doubles: no factor up to
    // largest carries the others to `below`), and after them, where the size is
    // kept, the rest of it. previous holds those of size - 1 as this returned
    // them with the same largest and below (Empty() for size 1); those not kept
    // are made from it in scratch, which must not hold previous. nullopt where
    // more than limit are needed. The result stays valid until the next call.
    // @pre groupable(line)
    std::optional<std::span<const IsotopeMultiset>> Multisets(std::int16_t line, std::uint64_t size,
                                                              std::span<const IsotopeMultiset> previous,
                                                              double largest, double below, std::size_t limit,
                                                              std::vector<IsotopeMultiset>& scratch);

    // The one multiset of size 0: product 1, mass 0, one ordering.
    static std::span<const IsotopeMultiset> Empty();

private:
    struct Line {
        int isotopes = 0;
        bool groupable = false;
        std::size_t first = 0;  // of its isotopes in abundances_ and masses_
        // The multisets of sizes 1, 2 ... kept, one after the other; those of
        // size s end at keptEnds[s - 1].
        std::vector<IsotopeMultiset> kept;
        std::vector<std::size_t> keptEnds;
        bool full = false;  // a size did not fit in the room left: none after it is kept
    };
    const Line& at(std::int16_t line) const { return lines_[static_cast<std::size_t>(line - 1)]; }
    // The multisets of the next size of line, all those above kDeadMultiset,
    // into scratch and kept; false where they do not fit in the room left.
    bool keepNextSize(Line& line, std::vector<IsotopeMultiset>& scratch);

    std::vector<Line> lines_;
    std::vector<double> abundances_;
    std::vector<std::int64_t> masses_;
    std::size_t kept_ = 0;  // of all lines
    std::size_t keptLimit_ = kMaxKeptMultisets;
};
