#include "composition_walk.h"

#include "calculation_error.h"
#include "ordering_counts.h"
#include "pattern.h"
#include "rounding_error.h"

#include <algorithm>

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
// of both. The multisets of the line alone (CompositionLines, which keeps them
// for the next walks) stand in order of falling q; for each P, those alive are
// the first ones (a product of non-negative factors falls with each of them,
// also when rounded), and only their orderings are added, until the run ends:
// only then are the compositions made. Each product p * q of d factors takes at
// most d - 1 roundings, as a product along one path does, so the bounds above
// hold.

namespace {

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

// The band around the threshold for products of compositions of this many atoms.
double bandFor(std::size_t atoms) { return kThresholdBandFactor * RoundingBound(atoms + 1) * kAbundanceThreshold; }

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
    CompositionLines lines(ElementInfo, IsotopeData);
    CompositionWalker walker;
    CompositionWalkResult result;
    const std::optional<CompositionWalkCounts> counts = walker.Walk(runs, lines, limits, result.Leaves);
    if (!counts)
        return std::nullopt;
    static_cast<CompositionWalkCounts&>(result) = *counts;
    return result;
}

void CompositionWalker::Compositions::enlarge(std::size_t compositions, std::size_t width)
{
    // Only ever enlarged, by half at least, so that room is made seldom and
    // never given back between walks.
    rows.resize(std::max(compositions, rows.size() + rows.size() / 2));
    counts.resize(rows.size() * width);
}

bool CompositionWalker::addLines(std::span<const AtomRun> runs, const CompositionLines& lines)
{
    // The slots of the last walk's lines are all that is set: they are cleared,
    // instead of the whole table's.
    for (const Line& line : lines_)
        lineSlot_[static_cast<std::size_t>(line.line)] = -1;
    lines_.clear();
    runLine_.clear();
    width_ = 0;
    if (lineSlot_.size() < lines.lineCount() + 1)
        lineSlot_.resize(lines.lineCount() + 1, -1);

    for (const AtomRun& run : runs) {
        if (run.line < 1 || static_cast<std::size_t>(run.line) > lines.lineCount() || run.atoms < 1)
            return false;
        int& slot = lineSlot_[static_cast<std::size_t>(run.line)];
        if (slot < 0) {
            if (!lines.groupable(run.line))
                return false;
            Line entry;
            entry.line = run.line;
            entry.isotopes = lines.isotopes(run.line);
            entry.abundances = lines.abundances(run.line);
            entry.masses = lines.masses(run.line);
            entry.offset = width_;
            width_ += static_cast<std::size_t>(entry.isotopes);
            slot = static_cast<int>(lines_.size());
            lines_.push_back(entry);
        }
        runLine_.push_back(static_cast<std::size_t>(slot));
    }
    return true;
}

// The steps of one more atom, made by the orderings of the compositions: one
// child per isotope. True when the atom is the formula's last; its children are
// the leaves.
bool CompositionWalker::countAtom(const Line& line, bool lastAtom, CompositionWalkCounts& counts,
                                  const EnumerationLimits& limits)
{
    const std::uint64_t children = MultiplyCounts(current().orderings, static_cast<std::uint64_t>(line.isotopes));
    counts.steps = AddCounts(counts.steps, children);
    if (counts.steps > limits.maxCalls)
        throw CalculationError(TooLargeMessage(limits));
    if (lastAtom)
        counts.LeafCount = children;
    return lastAtom;
}

// The compositions of one more atom of line, where the line's atoms stand in
// more than one run: each composition carries the isotope counts of every line.
// The isotopes of a line stand in order of falling abundance, so the children of
// a parent fall in abundance too: after the first one below the band, none is
// followed. False where the calculation is left to the walk.
bool CompositionWalker::growInterleaved(const Line& line, double band)
{
    const double below = kAbundanceThreshold - band;
    const double above = kAbundanceThreshold + band;
    const Compositions& parents = current();
    Compositions& children = next();
    const std::size_t width = width_;
    std::size_t made = 0;
    std::uint64_t orderingsSum = 0;
    for (std::size_t s = 0; s < parents.size; ++s) {
        children.makeRoom(made + static_cast<std::size_t>(line.isotopes), width);
        const IsotopeMultiset& parent = parents.rows[s];
        const std::uint16_t* counts = parents.counts.data() + s * width + line.offset;
        // Each composition is made once, from the parent that lacks one atom of
        // its last isotope of this line: a child takes no isotope before the
        // last one that the parent's atoms of this line already hold.
        int lowest = line.isotopes - 1;
        while (lowest > 0 && counts[lowest] == 0)
            --lowest;
        for (int i = lowest; i < line.isotopes; ++i) {
            const double product = parent.abundance * line.abundances[i];
            if (!(product > above)) {
                if (product >= below)
                    return false;
                break;
            }
            if (made == maxRows_)
                return false;
            const std::uint64_t orderings = WithOneMoreAtom(parent.orderings, line.atomsSoFar, counts[i]);
            children.rows[made] = {product, parent.mass + line.masses[i], orderings, 0, 0};
            std::uint16_t* childCounts = children.counts.data() + made * width;
            std::copy(counts - line.offset, counts - line.offset + width, childCounts);
            ++childCounts[line.offset + static_cast<std::size_t>(i)];
            ++made;
            orderingsSum = AddCounts(orderingsSum, orderings);
        }
    }
    children.size = made;
    children.orderings = orderingsSum;
    current_ = 1 - current_;
    return true;
}

// The orderings of the compositions times the multisets that are above the
// threshold, into alive; with keep, those products become the compositions.
// False where the calculation is left to the walk.
bool CompositionWalker::combine(std::span<const IsotopeMultiset> multisets, double band, bool keep,
                                std::uint64_t& alive)
{
    const double below = kAbundanceThreshold - band;
    const double above = kAbundanceThreshold + band;
    const Compositions& parents = current();
    Compositions& children = next();
    std::size_t made = 0;
    alive = 0;
    for (std::size_t s = 0; s < parents.size; ++s) {
        const IsotopeMultiset& parent = parents.rows[s];
        if (keep)
            children.makeRoom(made + multisets.size(), 0);
        for (const IsotopeMultiset& multiset : multisets) {
            const double product = parent.abundance * multiset.abundance;
            if (!(product > above)) {
                if (product >= below)
                    return false;
                break;
            }
            const std::uint64_t orderings = MultiplyCounts(parent.orderings, multiset.orderings);
            alive = AddCounts(alive, orderings);
            if (keep) {
                if (made == maxRows_)
                    return false;
                children.rows[made++] = {product, parent.mass + multiset.mass, orderings, 0, 0};
            }
        }
    }
    if (keep) {
        children.size = made;
        children.orderings = alive;
        current_ = 1 - current_;
    }
    return true;
}

// The atoms of one run, d the atoms walked before it; lastRun when the
// formula's last atom ends it, whose children are counted as leaves, the
// compositions left as they are before it. False where the calculation is left
// to the walk.
bool CompositionWalker::walkRun(const Line& line, std::int16_t atoms, bool lastRun, std::size_t d,
                                CompositionLines& lines, CompositionWalkCounts& counts,
                                const EnumerationLimits& limits)
{
    // The compositions are made after the last atom of the run that is not a leaf.
    const auto made = static_cast<std::uint64_t>(lastRun ? atoms - 1 : atoms);
    // Only multisets that the largest composition so far carries to the lowest
    // edge of the band of the run are made: no composition carries the others
    // into the band or above it. With no composition alive, none are made.
    double largest = 0;
    for (std::size_t s = 0; s < current().size; ++s)
        largest = std::max(largest, current().rows[s].abundance);
    const double lowestBelow = kAbundanceThreshold - bandFor(d + static_cast<std::size_t>(atoms));
    std::span<const IsotopeMultiset> multisets = CompositionLines::Empty();
    std::uint64_t alive = current().orderings;
    for (std::uint64_t t = 0; t < static_cast<std::uint64_t>(atoms); ++t) {
        // alive: the orderings of the compositions of the d + t atoms so far
        // above the threshold, each a step that makes one child per isotope.
        const std::uint64_t children = MultiplyCounts(alive, static_cast<std::uint64_t>(line.isotopes));
        counts.steps = AddCounts(counts.steps, children);
        if (counts.steps > limits.maxCalls)
            throw CalculationError(TooLargeMessage(limits));
        if (lastRun && t + 1 == static_cast<std::uint64_t>(atoms)) {
            counts.LeafCount = children;
            break;
        }
        const std::optional<std::span<const IsotopeMultiset>> larger =
            lines.Multisets(line.line, t + 1, multisets, largest, lowestBelow, maxRows_, scratch_[(t + 1) % 2]);
        if (!larger)
            return false;
        multisets = *larger;
        if (!combine(multisets, bandFor(d + t + 1), t + 1 == made, alive))
            return false;
    }
    return true;
}

std::optional<CompositionWalkCounts> CompositionWalker::Walk(std::span<const AtomRun> runs, CompositionLines& lines,
                                                             const EnumerationLimits& limits,
                                                             std::vector<LeafRow>& Leaves)
{
    if (runs.empty() || !addLines(runs, lines))
        return std::nullopt;
    std::size_t n = 0;
    for (const AtomRun& run : runs)
        n += static_cast<std::size_t>(run.atoms);
    // Some line's atoms stand in more than one run.
    const bool interleaved = runs.size() > lines_.size();
    const std::size_t width = interleaved ? width_ : 0;
    maxRows_ = kMaxCompositionCells / std::max<std::size_t>(width_, 1);
    for (Compositions& level : compositions_)
        level.makeRoom(kInitialCompositions, width);
    Compositions& start = current();
    start.rows[0] = CompositionLines::Empty().front();
    std::fill_n(start.counts.begin(), width, std::uint16_t{0});
    start.size = 1;
    start.orderings = 1;

    CompositionWalkCounts counts;
    counts.steps = 1;
    std::size_t d = 0;  // the atoms walked
    for (std::size_t r = 0; r < runs.size(); ++r) {
        Line& line = lines_[runLine_[r]];
        if (line.isotopes == 1 && line.abundances[0] == 1.0) {
            // An atom whose one isotope has abundance 1 changes no product (x * 1
            // is x exactly, in the walk as here) and no count of orderings: it
            // only adds its mass, and the compositions stay as they are.
            std::int64_t addedMass = 0;
            for (std::int16_t atom = 0; atom < runs[r].atoms; ++atom, ++d) {
                if (countAtom(line, d + 1 == n, counts, limits))
                    break;
                addedMass += line.masses[0];
                ++line.atomsSoFar;
            }
            Compositions& compositions = current();
            for (std::size_t s = 0; s < compositions.size; ++s)
                compositions.rows[s].mass += addedMass;
        } else if (!interleaved) {
            if (!walkRun(line, runs[r].atoms, r + 1 == runs.size(), d, lines, counts, limits))
                return std::nullopt;
            d += static_cast<std::size_t>(runs[r].atoms);
        } else {
            for (std::int16_t atom = 0; atom < runs[r].atoms; ++atom, ++d) {
                if (countAtom(line, d + 1 == n, counts, limits))
                    break;
                if (!growInterleaved(line, bandFor(d + 1)))
                    return std::nullopt;
                ++line.atomsSoFar;
            }
        }
    }
    if (counts.LeafCount > limits.maxLeaves)
        throw CalculationError(TooLargeMessage(limits));
    if (counts.steps == kSaturatedCount || counts.LeafCount == kSaturatedCount)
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
    const auto [lightestIsotope, heaviestIsotope] = std::minmax_element(last.masses, last.masses + last.isotopes);
    const std::span<const IsotopeMultiset> compositions(current().rows.data(), current().size);
    std::int64_t lightest = compositions.front().mass;
    std::int64_t heaviest = lightest;
    for (const IsotopeMultiset& composition : compositions) {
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
    for (const IsotopeMultiset& composition : compositions) {
        const auto orderings = static_cast<double>(composition.orderings);
        for (int i = 0; i < last.isotopes; ++i) {
            const auto bin = static_cast<std::size_t>(composition.mass + last.masses[i] - lightest);
            binSums_[bin] += orderings * (composition.abundance * last.abundances[i]);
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
