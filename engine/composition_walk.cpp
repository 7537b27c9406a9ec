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
// stay within it, so a first walk allocates once instead of at every growth.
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

bool groupable(double mass, double abundance)
{
    return std::floor(mass) == mass && std::abs(mass) <= kMaxGroupedMass && abundance >= 0 && abundance <= 1
           && (abundance == 0 || abundance >= kMinGroupedAbundance);
}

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
    std::vector<AtomRun> runs;
    AtomRunsOf(std::span(AtomIndex).first(n), runs);
    CompositionWalker walker;
    CompositionWalkResult result;
    const std::optional<CompositionWalkCounts> counts =
        walker.Walk(runs, ElementInfo, IsotopeData, limits, result.Leaves);
    if (!counts)
        return std::nullopt;
    static_cast<CompositionWalkCounts&>(result) = *counts;
    return result;
}

bool CompositionWalker::addLines(std::span<const AtomRun> runs, const std::vector<ElementRow>& ElementInfo,
                                 const std::vector<IsotopeRow>& IsotopeData)
{
    // The slots of the last walk's lines are all that is set: they are cleared,
    // instead of the whole table's.
    for (const Line& line : lines_)
        lineSlot_[static_cast<std::size_t>(line.line)] = -1;
    lines_.clear();
    runLine_.clear();
    abundances_.clear();
    masses_.clear();
    width_ = 0;
    if (lineSlot_.size() < ElementInfo.size() + 1)
        lineSlot_.resize(ElementInfo.size() + 1, -1);

    for (const AtomRun& run : runs) {
        if (run.line < 1 || static_cast<std::size_t>(run.line) > ElementInfo.size() || run.atoms < 1)
            return false;
        const auto row = static_cast<std::size_t>(run.line - 1);
        int& slot = lineSlot_[static_cast<std::size_t>(run.line)];
        if (slot < 0) {
            Line entry;
            entry.line = run.line;
            entry.isotopes = ToInt16(ElementInfo[row].isotopeCount);
            entry.first = abundances_.size();
            entry.offset = width_;
            if (entry.isotopes < 1)
                return false;
            const IsotopeRow& cells = IsotopeData[row];
            for (int i = 0; i < entry.isotopes; ++i) {
                const double mass = cells[static_cast<std::size_t>(2 * i)];
                const double abundance = cells[static_cast<std::size_t>(2 * i + 1)];
                if (!groupable(mass, abundance))
                    return false;
                // Insertion in order of falling abundance, after those of equal abundance.
                std::size_t at = abundances_.size();
                while (at > entry.first && abundances_[at - 1] < abundance)
                    --at;
                abundances_.insert(abundances_.begin() + static_cast<std::ptrdiff_t>(at), abundance);
                masses_.insert(masses_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::int64_t>(mass));
            }
            width_ += static_cast<std::size_t>(entry.isotopes);
            slot = static_cast<int>(lines_.size());
            lines_.push_back(entry);
        }
        runLine_.push_back(static_cast<std::size_t>(slot));
    }
    return true;
}

// The compositions of one more atom of line, from current_ into next_. The
// isotopes of a line stand in order of falling abundance, so the children of a
// parent fall in abundance too: after the first one at or below the band, none
// is followed. False where the calculation is left to the walk.
template <bool kInterleaved>
bool CompositionWalker::grow(const Line& line, bool firstOfRun, double band)
{
    const double below = kAbundanceThreshold - band;
    const double above = kAbundanceThreshold + band;
    const double* const abundances = abundances_.data() + line.first;
    const std::int64_t* const masses = masses_.data() + line.first;
    const int isotopes = line.isotopes;
    const std::uint64_t atoms = line.atomsSoFar;
    const std::size_t width = kInterleaved ? width_ : 0;
    const std::size_t parents = current_.size;
    const Composition* parent = current_.rows.data();
    Composition* rows = next_.rows.data();
    std::size_t made = 0;
    std::uint64_t orderingsSum = 0;
    for (std::size_t s = 0; s < parents; ++s, ++parent) {
        // Room for every child of the parent, so that none needs a check.
        if (next_.rows.size() - made < static_cast<std::size_t>(isotopes)) {
            next_.makeRoom(made + static_cast<std::size_t>(isotopes), width);
            rows = next_.rows.data();
        }
        // Each composition is made once, from the parent that lacks one atom of
        // its last isotope of this line: a child takes no isotope before the
        // last one that the parent's atoms of this line already hold.
        const std::uint16_t* counts = nullptr;
        int lowest = 0;
        std::uint16_t atLowest = 0;
        if constexpr (kInterleaved) {
            counts = current_.counts.data() + s * width;
            lowest = isotopes - 1;
            while (lowest > 0 && counts[line.offset + static_cast<std::size_t>(lowest)] == 0)
                --lowest;
        } else if (!firstOfRun) {
            lowest = parent->highest;
            atLowest = parent->atHighest;
        }
        const double abundance = parent->abundance;
        // The parent's orderings times atoms + 1: those of a child whose isotope
        // no atom of this line held before.
        const std::uint64_t spread = withOneMoreAtom(parent->orderings, atoms, 0);
        for (int i = lowest; i < isotopes; ++i) {
            const double product = abundance * abundances[i];
            if (!(product > above)) {
                if (product >= below)
                    return false;
                break;
            }
            if (made == maxRows_)
                return false;
            std::uint16_t same = 0;
            if constexpr (kInterleaved)
                same = counts[line.offset + static_cast<std::size_t>(i)];
            else if (i == lowest)
                same = atLowest;
            const std::uint64_t orderings = same == 0 ? spread : withOneMoreAtom(parent->orderings, atoms, same);
            rows[made] = {product, parent->mass + masses[i], orderings, static_cast<std::uint16_t>(i),
                          static_cast<std::uint16_t>(same + 1)};
            if constexpr (kInterleaved) {
                std::uint16_t* childCounts = next_.counts.data() + made * width;
                std::copy(counts, counts + width, childCounts);
                ++childCounts[line.offset + static_cast<std::size_t>(i)];
            }
            ++made;
            orderingsSum = addCounts(orderingsSum, orderings);
        }
    }
    next_.size = made;
    next_.orderings = orderingsSum;
    return true;
}

void CompositionWalker::Compositions::makeRoom(std::size_t compositions, std::size_t width)
{
    // Only ever enlarged, by half at least, so that room is made seldom and
    // never given back between walks.
    if (rows.size() < compositions)
        rows.resize(std::max(compositions, rows.size() + rows.size() / 2));
    if (counts.size() < rows.size() * width)
        counts.resize(rows.size() * width);
}

std::optional<CompositionWalkCounts> CompositionWalker::Walk(std::span<const AtomRun> runs,
                                                             const std::vector<ElementRow>& ElementInfo,
                                                             const std::vector<IsotopeRow>& IsotopeData,
                                                             const EnumerationLimits& limits,
                                                             std::vector<LeafRow>& Leaves)
{
    if (runs.empty() || !addLines(runs, ElementInfo, IsotopeData))
        return std::nullopt;
    std::size_t n = 0;
    for (const AtomRun& run : runs)
        n += static_cast<std::size_t>(run.atoms);
    // Some line's atoms stand in more than one run.
    const bool interleaved = runs.size() > lines_.size();
    const std::size_t width = interleaved ? width_ : 0;
    maxRows_ = kMaxCompositionCells / std::max<std::size_t>(width_, 1);
    for (Compositions* level : {&current_, &next_})
        level->makeRoom(kInitialCompositions, width);
    current_.rows[0] = {1.0, 0, 1, 0, 0};
    std::fill_n(current_.counts.begin(), width, std::uint16_t{0});
    current_.size = 1;
    current_.orderings = 1;

    CompositionWalkCounts counts;
    counts.steps = 1;
    std::size_t d = 0;  // the atoms walked
    for (std::size_t r = 0; r < runs.size(); ++r) {
        Line& line = lines_[runLine_[r]];
        // An atom whose one isotope has abundance 1 changes no product (x * 1
        // is x exactly, in the walk as here) and no count of orderings: it only
        // adds its mass, and the compositions stay as they are.
        const bool onlyAddsMass = line.isotopes == 1 && abundances_[line.first] == 1.0;
        std::int64_t addedMass = 0;
        for (std::int16_t atom = 0; atom < runs[r].atoms; ++atom, ++d) {
            // current_: the compositions of atoms 1..d above the threshold; each
            // of their orderings is a step that makes one child per isotope of
            // atom d + 1.
            const std::uint64_t children =
                multiplyCounts(current_.orderings, static_cast<std::uint64_t>(line.isotopes));
            counts.steps = addCounts(counts.steps, children);
            if (counts.steps > limits.maxCalls)
                throw CalculationError(TooLargeMessage(limits));
            if (d + 1 == n) {
                counts.LeafCount = children;  // the last atom of the last run
                break;
            }
            if (onlyAddsMass) {
                addedMass += masses_[line.first];
            } else {
                const double band = kThresholdBandFactor * RoundingBound(d + 2) * kAbundanceThreshold;
                if (!(interleaved ? grow<true>(line, atom == 0, band) : grow<false>(line, atom == 0, band)))
                    return std::nullopt;
                std::swap(current_, next_);
            }
            ++line.atomsSoFar;
        }
        if (addedMass != 0)
            for (std::size_t s = 0; s < current_.size; ++s)
                current_.rows[s].mass += addedMass;
    }
    if (counts.LeafCount > limits.maxLeaves)
        throw CalculationError(TooLargeMessage(limits));
    if (counts.steps == kSaturated || counts.LeafCount == kSaturated)
        return std::nullopt;
    if (counts.LeafCount == 0) {
        Leaves.clear();
        return counts;
    }
    bin(counts.LeafCount, n, counts, Leaves);
    return counts;
}

void CompositionWalker::bin(std::uint64_t LeafCount, std::size_t atoms, CompositionWalkCounts& counts,
                            std::vector<LeafRow>& Leaves)
{
    // Every ordering of a composition above the threshold after n - 1 atoms ends
    // in one leaf per isotope of the last atom: no threshold applies at a leaf.
    const Line& last = lines_[runLine_.back()];
    const double* abundances = abundances_.data() + last.first;
    const std::int64_t* masses = masses_.data() + last.first;
    const auto [lightestIsotope, heaviestIsotope] = std::minmax_element(masses, masses + last.isotopes);
    const std::span<const Composition> compositions(current_.rows.data(), current_.size);
    std::int64_t lightest = compositions.front().mass;
    std::int64_t heaviest = lightest;
    for (const Composition& composition : compositions) {
        lightest = std::min(lightest, composition.mass);
        heaviest = std::max(heaviest, composition.mass);
    }
    lightest += *lightestIsotope;
    heaviest += *heaviestIsotope;
    if (heaviest - lightest >= kMaxPatternRows)
        throw CalculationError(TooManyPatternRowsMessage());

    const auto span = static_cast<std::size_t>(heaviest - lightest) + 1;
    binSums_.assign(span, 0.0);
    binReached_.assign(span, 0);
    std::uint64_t terms = 0;
    for (const Composition& composition : compositions) {
        const auto orderings = static_cast<double>(composition.orderings);
        for (int i = 0; i < last.isotopes; ++i) {
            const auto bin = static_cast<std::size_t>(composition.mass + masses[i] - lightest);
            binSums_[bin] += orderings * (composition.abundance * abundances[i]);
            binReached_[bin] = 1;
            ++terms;
        }
    }
    Leaves.clear();
    for (std::size_t bin = 0; bin < span; ++bin)
        if (binReached_[bin] != 0)
            Leaves.push_back({static_cast<double>(lightest + static_cast<std::int64_t>(bin)), binSums_[bin]});

    // A leaf of the walk is a product of n roundings, and a sum of L leaves adds
    // at most L - 1 more; here a term is a product of n roundings, one more for
    // the multiplication by its orderings and one for their conversion to double,
    // and a sum adds one per term.
    const double walkError = RoundingBound(atoms + LeafCount);
    const double groupedError = RoundingBound(atoms + 2 + terms);
    counts.relativeError = (walkError + groupedError) / (1 - groupedError);
}
