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
//
// A run of atoms of one line whose atoms stand nowhere else in the formula is
// walked as a whole: a composition after t atoms of the run is a composition P
// from before the run and a multiset m of t isotopes of the line, with the
// product p(P) * q(m), the orderings o(P) * t! / (m_1! ... m_k!), and the mass
// of both. The multisets of the line alone are walked once per depth; for each
// P, those alive are the first ones of m in order of falling q (a product of
// non-negative factors falls with each of them, also when rounded), and only
// their orderings are added, until the run ends: only then are the
// compositions made. Each product p * q of d factors takes at most d - 1
// roundings, as a product along one path does, so the bounds above hold.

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
// A multiset of a line's isotopes whose product is at most this is dead in
// every composition (the other factors are at most 1) and far from the band:
// it is not kept.
constexpr double kDeadMultiset = kAbundanceThreshold / 2;
// Levels of multisets up to this length are put in order by insertion.
constexpr std::size_t kShortLevel = 32;
// The guard band around the threshold, in units of one product's rounding bound:
// two products (the walk's and this one) each within one bound of the exact value,
// and a margin for the rounding of the band itself.
constexpr double kThresholdBandFactor = 4;

// Counts of orderings can pass 2^64 long before the walk's limits are checked;
// they saturate, which every limit below 2^64 - 1 still catches.
std::uint64_t addCounts(std::uint64_t a, std::uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }

std::uint64_t multiplyCounts(std::uint64_t a, std::uint64_t b)
{
    constexpr unsigned kHalfBits = 32;
    if (((a | b) >> kHalfBits) == 0)
        return a * b;  // the usual case, without a division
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

// The compositions of one more atom of line, from current_ into next_, where
// the line's atoms stand in more than one run: each composition carries the
// isotope counts of every line. The isotopes of a line stand in order of
// falling abundance, so the children of a parent fall in abundance too: after
// the first one below the band, none is followed. False where the calculation
// is left to the walk.
bool CompositionWalker::growInterleaved(const Line& line, double band)
{
    const double below = kAbundanceThreshold - band;
    const double above = kAbundanceThreshold + band;
    const double* const abundances = abundances_.data() + line.first;
    const std::int64_t* const masses = masses_.data() + line.first;
    const int isotopes = line.isotopes;
    const std::size_t width = width_;
    std::size_t made = 0;
    std::uint64_t orderingsSum = 0;
    for (std::size_t s = 0; s < current_.size; ++s) {
        next_.makeRoom(made + static_cast<std::size_t>(isotopes), width);
        const Composition& parent = current_.rows[s];
        const std::uint16_t* counts = current_.counts.data() + s * width;
        // Each composition is made once, from the parent that lacks one atom of
        // its last isotope of this line: a child takes no isotope before the
        // last one that the parent's atoms of this line already hold.
        int lowest = isotopes - 1;
        while (lowest > 0 && counts[line.offset + static_cast<std::size_t>(lowest)] == 0)
            --lowest;
        for (int i = lowest; i < isotopes; ++i) {
            const double product = parent.abundance * abundances[i];
            if (!(product > above)) {
                if (product >= below)
                    return false;
                break;
            }
            if (made == maxRows_)
                return false;
            const std::uint16_t same = counts[line.offset + static_cast<std::size_t>(i)];
            const std::uint64_t orderings = withOneMoreAtom(parent.orderings, line.atomsSoFar, same);
            next_.rows[made] = {product, parent.mass + masses[i], orderings, 0, 0};
            std::uint16_t* childCounts = next_.counts.data() + made * width;
            std::copy(counts, counts + width, childCounts);
            ++childCounts[line.offset + static_cast<std::size_t>(i)];
            ++made;
            orderingsSum = addCounts(orderingsSum, orderings);
        }
    }
    next_.size = made;
    next_.orderings = orderingsSum;
    return true;
}

// The multisets of t + 1 isotopes of line from those of t in level_, into
// nextLevel_, in order of falling product. False beyond the limit of compositions.
bool CompositionWalker::growMultisets(const Line& line, std::uint64_t t)
{
    const double* const abundances = abundances_.data() + line.first;
    const std::int64_t* const masses = masses_.data() + line.first;
    const int isotopes = line.isotopes;
    std::size_t made = 0;
    for (std::size_t s = 0; s < level_.size; ++s) {
        nextLevel_.makeRoom(made + static_cast<std::size_t>(isotopes), 0);
        const Composition& multiset = level_.rows[s];
        // As the compositions above: a multiset is made from the one that lacks
        // one of its last isotope. The empty one holds none.
        const int lowest = t == 0 ? 0 : multiset.highest;
        for (int i = lowest; i < isotopes; ++i) {
            const double product = multiset.abundance * abundances[i];
            if (!(product > kDeadMultiset))
                break;
            if (made == maxRows_)
                return false;
            const std::uint16_t same = t != 0 && i == lowest ? multiset.atHighest : 0;
            nextLevel_.rows[made++] = {product, multiset.mass + masses[i],
                                       withOneMoreAtom(multiset.orderings, t, same), static_cast<std::uint16_t>(i),
                                       static_cast<std::uint16_t>(same + 1)};
        }
    }
    nextLevel_.size = made;
    // A level is short and made nearly in order: insertion, unless it is long.
    const auto first = nextLevel_.rows.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(made);
    const auto falling = [](const Composition& a, const Composition& b) { return a.abundance > b.abundance; };
    if (made > kShortLevel) {
        std::sort(first, last, falling);
        return true;
    }
    for (auto next = first + (made > 0 ? 1 : 0); next < last; ++next)
        for (auto at = next; at > first && falling(*at, *(at - 1)); --at)
            std::iter_swap(at, at - 1);
    return true;
}

// The orderings of the compositions of current_ times the multisets of
// level_ that are above the threshold, into alive; with keep, those
// compositions themselves into next_. False where the calculation is left to
// the walk.
bool CompositionWalker::combine(double band, bool keep, std::uint64_t& alive)
{
    const double below = kAbundanceThreshold - band;
    const double above = kAbundanceThreshold + band;
    const Composition* const multisets = level_.rows.data();
    const std::size_t count = level_.size;
    std::size_t made = 0;
    alive = 0;
    for (std::size_t s = 0; s < current_.size; ++s) {
        const Composition& parent = current_.rows[s];
        if (keep)
            next_.makeRoom(made + count, 0);
        for (std::size_t j = 0; j < count; ++j) {
            const double product = parent.abundance * multisets[j].abundance;
            if (!(product > above)) {
                if (product >= below)
                    return false;
                break;
            }
            const std::uint64_t orderings = multiplyCounts(parent.orderings, multisets[j].orderings);
            alive = addCounts(alive, orderings);
            if (keep) {
                if (made == maxRows_)
                    return false;
                next_.rows[made++] = {product, parent.mass + multisets[j].mass, orderings, 0, 0};
            }
        }
    }
    if (keep) {
        next_.size = made;
        next_.orderings = alive;
        std::swap(current_, next_);
    }
    return true;
}

void CompositionWalker::Compositions::enlarge(std::size_t compositions, std::size_t width)
{
    // Only ever enlarged, by half at least, so that room is made seldom and
    // never given back between walks.
    rows.resize(std::max(compositions, rows.size() + rows.size() / 2));
    counts.resize(rows.size() * width);
}

// The steps of one more atom, made by the orderings of current_: one child per
// isotope. True when the atom is the formula's last; its children are the leaves.
bool CompositionWalker::countAtom(const Line& line, bool lastAtom, CompositionWalkCounts& counts,
                                  const EnumerationLimits& limits) const
{
    const std::uint64_t children = multiplyCounts(current_.orderings, static_cast<std::uint64_t>(line.isotopes));
    counts.steps = addCounts(counts.steps, children);
    if (counts.steps > limits.maxCalls)
        throw CalculationError(TooLargeMessage(limits));
    if (lastAtom)
        counts.LeafCount = children;
    return lastAtom;
}

// The atoms of one run, d the atoms walked before it; lastRun when the
// formula's last atom ends it, whose children are counted as leaves and
// current_ left with the compositions before it. False where the calculation
// is left to the walk.
bool CompositionWalker::walkRun(const Line& line, std::int16_t atoms, bool lastRun, std::size_t d,
                                CompositionWalkCounts& counts, const EnumerationLimits& limits)
{
    // The compositions are made after the last atom of the run that is not a leaf.
    const auto made = static_cast<std::uint64_t>(lastRun ? atoms - 1 : atoms);
    level_.makeRoom(1, 0);
    level_.rows[0] = {1.0, 0, 1, 0, 0};  // the empty multiset
    level_.size = 1;
    std::uint64_t alive = current_.orderings;
    for (std::uint64_t t = 0; t < static_cast<std::uint64_t>(atoms); ++t) {
        // alive: the orderings of the compositions of the d + t atoms so far
        // above the threshold, each a step that makes one child per isotope.
        const std::uint64_t children = multiplyCounts(alive, static_cast<std::uint64_t>(line.isotopes));
        counts.steps = addCounts(counts.steps, children);
        if (counts.steps > limits.maxCalls)
            throw CalculationError(TooLargeMessage(limits));
        if (lastRun && t + 1 == static_cast<std::uint64_t>(atoms)) {
            counts.LeafCount = children;
            break;
        }
        if (!growMultisets(line, t))
            return false;
        std::swap(level_, nextLevel_);
        const double band = kThresholdBandFactor * RoundingBound(d + t + 2) * kAbundanceThreshold;
        if (!combine(band, t + 1 == made, alive))
            return false;
    }
    return true;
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
        const bool lastRun = r + 1 == runs.size();
        // An atom whose one isotope has abundance 1 changes no product (x * 1
        // is x exactly, in the walk as here) and no count of orderings: it only
        // adds its mass, and the compositions stay as they are.
        if (line.isotopes == 1 && abundances_[line.first] == 1.0) {
            std::int64_t addedMass = 0;
            for (std::int16_t atom = 0; atom < runs[r].atoms; ++atom, ++d) {
                if (countAtom(line, d + 1 == n, counts, limits))
                    break;
                addedMass += masses_[line.first];
                ++line.atomsSoFar;
            }
            for (std::size_t s = 0; s < current_.size; ++s)
                current_.rows[s].mass += addedMass;
        } else if (!interleaved) {
            if (!walkRun(line, runs[r].atoms, lastRun, d, counts, limits))
                return std::nullopt;
            d += static_cast<std::size_t>(runs[r].atoms);
        } else {
            for (std::int16_t atom = 0; atom < runs[r].atoms; ++atom, ++d) {
                if (countAtom(line, d + 1 == n, counts, limits))
                    break;
                const double band = kThresholdBandFactor * RoundingBound(d + 2) * kAbundanceThreshold;
                if (!growInterleaved(line, band))
                    return std::nullopt;
                std::swap(current_, next_);
                ++line.atomsSoFar;
            }
        }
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
