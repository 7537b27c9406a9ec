#include "composition_walk.h"

#include "calculation_error.h"
#include "number_text.h"
#include "pattern.h"
#include "rounding_error.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

// The walk follows a branch while the product of the abundances chosen so far is
// above kAbundanceThreshold. That product is, up to rounding, the same for every
// ordering of the same isotope choices, and with abundances of at most 1 it never
// grows along a branch. So the branches alive after d atoms are, exactly, the
// orderings of the compositions of the first d atoms whose product is above the
// threshold, and their number is a sum of multinomial coefficients. This walks
// the compositions depth by depth, keeping those above the threshold, and counts.
//
// Rounding: the walk multiplies its abundances in path order, this code in the
// order of one path per composition. Each of the two products of d factors lies
// within RoundingBound(d) of the exact product of the composition, so a product
// farther than twice that from the threshold falls on the same side of it in
// every ordering. A composition closer than that leaves the calculation to the
// walk itself (nullopt), which decides it path by path as always.

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
// Below this, a count times the atoms of a line (at most 32767) stays below 2^63.
constexpr std::uint64_t kCountsWithoutOverflow = std::uint64_t{1} << 48;
// Composition cells held for one depth; beyond this, grouping would hold more
// memory than the walk needs, because nearly every ordering is its own composition.
constexpr std::size_t kMaxCompositionCells = std::size_t{1} << 24;
// Room for the compositions of one depth made at the start: small molecules
// stay within it, so their walk allocates once instead of at every growth.
constexpr std::size_t kInitialCompositions = 64;
// The guard band around the threshold, in units of one product's rounding bound:
// two products (the walk's and this one) each within one bound of the exact value,
// and a margin for the rounding of the band itself.
constexpr double kThresholdBandFactor = 4;

// Counts of orderings can pass 2^64 long before the walk's limits are checked;
// they saturate, which every limit below 2^64 - 1 still catches.
std::uint64_t addCounts(std::uint64_t a, std::uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }

std::uint64_t multiplyCounts(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > kSaturated / b ? kSaturated : a * b;
}

// The orderings of a composition after one more atom of a line that had `atoms`
// atoms, `same` of them with the new atom's isotope: count * (atoms + 1) / (same + 1),
// a whole number. Where count * (atoms + 1) would pass 2^64: with
// g = gcd(count, same + 1), (same + 1) / g is coprime to count / g and so divides
// atoms + 1, so both quotients are exact and only the last product can overflow.
std::uint64_t withOneMoreAtom(std::uint64_t count, std::uint64_t atoms, std::uint64_t same)
{
    if (count == kSaturated)
        return kSaturated;
    // The usual case: the product fits, as a line has at most 2^15 atoms.
    if (count < kCountsWithoutOverflow)
        return same == 0 ? count * (atoms + 1) : count * (atoms + 1) / (same + 1);
    const std::uint64_t g = std::gcd(count, same + 1);
    return multiplyCounts(count / g, (atoms + 1) / ((same + 1) / g));
}

// One table line of the formula and where its isotope counts stand in a composition.
struct Line {
    const double* cells = nullptr;  // mass, abundance, mass, abundance ...
    int isotopes = 0;
    std::size_t offset = 0;
    std::uint64_t atomsSoFar = 0;
};

bool groupable(const Line& line)
{
    for (int i = 0; i < line.isotopes; ++i) {
        const double mass = line.cells[2 * i];
        const double abundance = line.cells[2 * i + 1];
        if (!(std::floor(mass) == mass && std::abs(mass) <= kMaxGroupedMass))
            return false;
        if (!(abundance >= 0 && abundance <= 1 && (abundance == 0 || abundance >= kMinGroupedAbundance)))
            return false;
    }
    return true;
}

// One composition above the threshold: its product, mass and orderings.
struct Composition {
    double abundance;
    std::int64_t mass;
    std::uint64_t orderings;
    // Of the line being walked: the highest isotope its atoms hold in this
    // composition (0 when none) and how many of them hold it.
    std::uint16_t highest;
    std::uint16_t atHighest;
};

// The compositions above the threshold at one depth. Where a line's atoms stand
// in more than one run of the formula (CH3COOH), the isotope counts of every
// line, `width` per composition, beside them: a run of a line met before
// continues from its counts.
struct Compositions {
    std::vector<Composition> rows;
    std::vector<std::uint16_t> counts;

    std::size_t size() const { return rows.size(); }
    void clear()
    {
        rows.clear();
        counts.clear();
    }
};

}  // namespace

std::optional<CompositionWalkResult> WalkCompositions(std::int16_t atomCount,
                                                      const std::vector<ElementRow>& ElementInfo,
                                                      const std::vector<IsotopeRow>& IsotopeData,
                                                      const std::vector<std::int16_t>& AtomIndex,
                                                      const EnumerationLimits& limits)
{
    const auto n = static_cast<std::size_t>(atomCount);
    if (atomCount < 1 || AtomIndex.size() < n)
        return std::nullopt;

    std::vector<Line> lines;
    std::vector<int> lineSlot(ElementInfo.size() + 1, -1);
    std::vector<int> atomLine(n);
    std::size_t width = 0;
    for (std::size_t d = 0; d < n; ++d) {
        const int line = AtomIndex[d];
        if (line < 1 || static_cast<std::size_t>(line) > ElementInfo.size())
            return std::nullopt;
        if (lineSlot[static_cast<std::size_t>(line)] < 0) {
            Line entry;
            entry.cells = IsotopeData[static_cast<std::size_t>(line - 1)].data();
            entry.isotopes = ToInt16(ElementInfo[static_cast<std::size_t>(line - 1)].isotopeCount);
            entry.offset = width;
            if (entry.isotopes < 1 || !groupable(entry))
                return std::nullopt;
            width += static_cast<std::size_t>(entry.isotopes);
            lineSlot[static_cast<std::size_t>(line)] = static_cast<int>(lines.size());
            lines.push_back(entry);
        }
        atomLine[d] = lineSlot[static_cast<std::size_t>(line)];
    }

    // Whether some line's atoms stand in more than one run.
    bool interleaved = false;
    {
        std::vector<bool> seen(lines.size(), false);
        for (std::size_t d = 0; d < n; ++d)
            if (d == 0 || atomLine[d] != atomLine[d - 1]) {
                interleaved = interleaved || seen[static_cast<std::size_t>(atomLine[d])];
                seen[static_cast<std::size_t>(atomLine[d])] = true;
            }
    }
    Compositions current;
    Compositions next;
    for (Compositions* level : {&current, &next}) {
        level->rows.reserve(kInitialCompositions);
        if (interleaved)
            level->counts.reserve(kInitialCompositions * width);
    }
    current.rows.push_back({1.0, 0, 1, 0, 0});
    if (interleaved)
        current.counts.assign(width, 0);

    CompositionWalkResult result;
    result.steps = 1;
    for (std::size_t d = 0;; ++d) {
        // current: the compositions of atoms 1..d above the threshold; each of
        // their orderings is a step that makes one child per isotope of atom d + 1.
        Line& line = lines[static_cast<std::size_t>(atomLine[d])];
        std::uint64_t alive = 0;
        for (const Composition& composition : current.rows)
            alive = addCounts(alive, composition.orderings);
        const std::uint64_t children = multiplyCounts(alive, static_cast<std::uint64_t>(line.isotopes));
        result.steps = addCounts(result.steps, children);
        if (result.steps > limits.maxCalls)
            throw CalculationError(TooLargeMessage(limits));
        if (d + 1 == n) {
            result.LeafCount = children;
            break;
        }

        const double band = kThresholdBandFactor * RoundingBound(d + 2) * kAbundanceThreshold;
        if (d > 0 && atomLine[d] != atomLine[d - 1] && !interleaved)
            for (Composition& composition : current.rows)  // a line's first and only run starts
                composition.highest = composition.atHighest = 0;
        next.clear();
        for (std::size_t s = 0; s < current.size(); ++s) {
            const Composition& parent = current.rows[s];
            // Each composition is made once, from the parent that lacks one atom
            // of its highest isotope of this line: a child takes no isotope below
            // the highest that the parent's atoms of this line already hold.
            const std::uint16_t* counts = interleaved ? current.counts.data() + s * width + line.offset : nullptr;
            int lowest = parent.highest;
            if (interleaved) {
                lowest = line.isotopes - 1;
                while (lowest > 0 && counts[lowest] == 0)
                    --lowest;
            }
            for (int i = lowest; i < line.isotopes; ++i) {
                const double abundance = parent.abundance * line.cells[2 * i + 1];
                if (std::abs(abundance - kAbundanceThreshold) <= band)
                    return std::nullopt;
                if (!(abundance > kAbundanceThreshold))
                    continue;
                if ((next.size() + 1) * std::max<std::size_t>(width, 1) > kMaxCompositionCells)
                    return std::nullopt;
                const std::uint16_t same = interleaved ? counts[i] : i == parent.highest ? parent.atHighest : 0;
                next.rows.push_back({abundance, parent.mass + static_cast<std::int64_t>(line.cells[2 * i]),
                                     withOneMoreAtom(parent.orderings, line.atomsSoFar, same),
                                     static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(same + 1)});
                if (interleaved) {
                    const std::size_t at = next.counts.size();
                    next.counts.insert(next.counts.end(), current.counts.begin() + static_cast<std::ptrdiff_t>(s * width),
                                       current.counts.begin() + static_cast<std::ptrdiff_t>((s + 1) * width));
                    ++next.counts[at + line.offset + static_cast<std::size_t>(i)];
                }
            }
        }
        ++line.atomsSoFar;
        std::swap(current, next);
    }
    if (result.LeafCount > limits.maxLeaves)
        throw CalculationError(TooLargeMessage(limits));
    if (result.steps == kSaturated || result.LeafCount == kSaturated)
        return std::nullopt;
    if (result.LeafCount == 0)
        return result;

    // Every ordering of a composition above the threshold after n - 1 atoms ends
    // in one leaf per isotope of the last atom: no threshold applies at a leaf.
    const Line& last = lines[static_cast<std::size_t>(atomLine[n - 1])];
    std::int64_t lightestIsotope = static_cast<std::int64_t>(last.cells[0]);
    std::int64_t heaviestIsotope = lightestIsotope;
    for (int i = 1; i < last.isotopes; ++i) {
        const auto mass = static_cast<std::int64_t>(last.cells[2 * i]);
        lightestIsotope = std::min(lightestIsotope, mass);
        heaviestIsotope = std::max(heaviestIsotope, mass);
    }
    std::int64_t lightest = current.rows.front().mass;
    std::int64_t heaviest = lightest;
    for (const Composition& composition : current.rows) {
        lightest = std::min(lightest, composition.mass);
        heaviest = std::max(heaviest, composition.mass);
    }
    lightest += lightestIsotope;
    heaviest += heaviestIsotope;
    if (heaviest - lightest >= kMaxPatternRows)
        throw CalculationError(TooManyPatternRowsMessage());

    struct Bin {
        double sum = 0.0;
        bool reached = false;
    };
    const auto span = static_cast<std::size_t>(heaviest - lightest) + 1;
    std::vector<Bin> bins(span);
    std::uint64_t terms = 0;
    for (const Composition& composition : current.rows) {
        const auto orderings = static_cast<double>(composition.orderings);
        for (int i = 0; i < last.isotopes; ++i) {
            const auto bin = static_cast<std::size_t>(composition.mass + static_cast<std::int64_t>(last.cells[2 * i])
                                                      - lightest);
            bins[bin].sum += orderings * (composition.abundance * last.cells[2 * i + 1]);
            bins[bin].reached = true;
            ++terms;
        }
    }
    result.Leaves.reserve(span);
    for (std::size_t bin = 0; bin < span; ++bin)
        if (bins[bin].reached)
            result.Leaves.push_back({static_cast<double>(lightest + static_cast<std::int64_t>(bin)), bins[bin].sum});

    // A leaf of the walk is a product of n roundings, and a sum of L leaves adds
    // at most L - 1 more; here a term is a product of n roundings, one more for
    // the multiplication by its orderings and one for their conversion to double,
    // and a sum adds one per term.
    const double walkError = RoundingBound(n + result.LeafCount);
    const double groupedError = RoundingBound(n + 2 + terms);
    result.relativeError = (walkError + groupedError) / (1 - groupedError);
    return result;
}
