#include "composition_lines.h"

#include "number_text.h"
#include "ordering_counts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace {

// Levels up to this length are put in order by insertion: they are short and
// made nearly in order.
constexpr std::size_t kShortLevel = 32;

bool groupableIsotope(double mass, double abundance)
{
    return std::floor(mass) == mass && std::abs(mass) <= kMaxGroupedMass && abundance >= 0 && abundance <= 1
           && (abundance == 0 || abundance >= kMinGroupedAbundance);
}

// Falling product; ties in the order of the other fields, so that the order of
// the multisets of a size does not depend on which of them were made.
bool falling(const IsotopeMultiset& a, const IsotopeMultiset& b)
{
    if (a.abundance != b.abundance)
        return a.abundance > b.abundance;
    return std::tie(a.mass, a.orderings, a.highest, a.atHighest)
           < std::tie(b.mass, b.orderings, b.highest, b.atHighest);
}

void sortFalling(std::vector<IsotopeMultiset>& level)
{
    if (level.size() > kShortLevel) {
        std::sort(level.begin(), level.end(), falling);
        return;
    }
    for (auto next = level.begin() + (level.empty() ? 0 : 1); next < level.end(); ++next)
        for (auto at = next; at > level.begin() && falling(*at, *(at - 1)); --at)
            std::iter_swap(at, at - 1);
}

// The children of the multisets of previous (of `atoms` isotopes each, in order
// of falling product) whose product passes keep, appended to scratch; false
// where there would be more than limit. keep must fail for every product below
// one it fails: a child's product is at most its parent's (each factor is at
// most 1, also when rounded), so past the first parent that fails, no parent
// and no child can pass.
template <class Keep>
bool appendChildren(const double* abundances, const std::int64_t* masses, int isotopes, std::uint64_t atoms,
                    std::span<const IsotopeMultiset> previous, Keep keep, std::size_t limit,
                    std::vector<IsotopeMultiset>& scratch)
{
    for (const IsotopeMultiset& multiset : previous) {
        if (!keep(multiset.abundance))
            break;
        // The children of a multiset take no isotope before its last one, so
        // that each multiset is made once; the empty one holds none. The
        // isotopes fall in abundance, so the children do too.
        const int lowest = atoms == 0 ? 0 : multiset.highest;
        const std::uint16_t atLowest = atoms == 0 ? 0 : multiset.atHighest;
        for (int i = lowest; i < isotopes; ++i) {
            const double product = multiset.abundance * abundances[i];
            if (!keep(product))
                break;
            if (scratch.size() == limit)
                return false;
            const std::uint16_t same = i == lowest ? atLowest : 0;
            scratch.push_back({product, multiset.mass + masses[i], WithOneMoreAtom(multiset.orderings, atoms, same),
                               static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(same + 1)});
        }
    }
    return true;
}

}  // namespace

CompositionLines::CompositionLines(const std::vector<ElementRow>& ElementInfo,
                                   const std::vector<IsotopeRow>& IsotopeData, std::size_t keptLimit)
    : lines_(ElementInfo.size()), keptLimit_(keptLimit)
{
    for (std::size_t row = 0; row < ElementInfo.size(); ++row) {
        Line& line = lines_[row];
        // A parsed table holds at most kIsotopeCells numbers per line; any other
        // count is a line the walk leaves alone.
        const double count = ElementInfo[row].isotopeCount;
        if (!(count >= 0 && count <= static_cast<double>(kIsotopeCells) / 2))
            continue;
        line.isotopes = ToInt16(count);
        line.first = abundances_.size();
        line.groupable = line.isotopes >= 1;
        const IsotopeRow& cells = IsotopeData[row];
        for (int i = 0; i < line.isotopes; ++i) {
            const double mass = cells[static_cast<std::size_t>(2 * i)];
            const double abundance = cells[static_cast<std::size_t>(2 * i + 1)];
            line.groupable = line.groupable && groupableIsotope(mass, abundance);
            // In order of falling abundance, after those of equal abundance.
            std::size_t at = abundances_.size();
            while (at > line.first && abundances_[at - 1] < abundance)
                --at;
            abundances_.insert(abundances_.begin() + static_cast<std::ptrdiff_t>(at), abundance);
            masses_.insert(masses_.begin() + static_cast<std::ptrdiff_t>(at),
                           line.groupable ? static_cast<std::int64_t>(mass) : 0);
        }
    }
}

std::span<const IsotopeMultiset> CompositionLines::Empty()
{
    static constexpr std::array<IsotopeMultiset, 1> kEmpty = {{{1.0, 0, 1, 0, 0}}};
    return kEmpty;
}

bool CompositionLines::keepNextSize(Line& line, std::vector<IsotopeMultiset>& scratch)
{
    const std::size_t size = line.keptEnds.size() + 1;
    const std::size_t begin = size <= 2 ? 0 : line.keptEnds[size - 3];
    const std::span<const IsotopeMultiset> previous =
        size == 1 ? Empty() : std::span<const IsotopeMultiset>(line.kept.data() + begin, line.kept.size() - begin);
    scratch.clear();
    if (!appendChildren(abundances_.data() + line.first, masses_.data() + line.first, line.isotopes, size - 1,
                        previous, [](double product) { return product > kDeadMultiset; }, keptLimit_ - kept_,
                        scratch))
        return false;
    sortFalling(scratch);
    line.kept.insert(line.kept.end(), scratch.begin(), scratch.end());
    line.keptEnds.push_back(line.kept.size());
    kept_ += scratch.size();
    return true;
}

std::optional<std::span<const IsotopeMultiset>> CompositionLines::Multisets(std::int16_t number, std::uint64_t size,
                                                                            std::span<const IsotopeMultiset> previous,
                                                                            double largest, double below,
                                                                            std::size_t limit,
                                                                            std::vector<IsotopeMultiset>& scratch)
{
    Line& line = lines_[static_cast<std::size_t>(number - 1)];
    // Those no composition can carry to `below` are left out, and so are their
    // children: a walk past the last composition alive makes nothing.
    const auto needed = [largest, below](double product) {
        return product > kDeadMultiset && largest * product >= below;
    };
    // The sizes are kept whole, one after the other, while the room lasts.
    if (size == line.keptEnds.size() + 1 && !line.full && !keepNextSize(line, scratch))
        line.full = true;
    if (size <= line.keptEnds.size()) {
        // A kept size is given whole: the walk stops at the first multiset that
        // is not needed anyway, and finding it here would cost a search per size.
        const std::size_t begin = size == 1 ? 0 : line.keptEnds[size - 2];
        const std::span<const IsotopeMultiset> kept(line.kept.data() + begin, line.keptEnds[size - 1] - begin);
        if (kept.size() <= limit)
            return kept;
        const auto end = std::partition_point(kept.begin(), kept.end(),
                                              [&needed](const IsotopeMultiset& m) { return needed(m.abundance); });
        if (static_cast<std::size_t>(end - kept.begin()) > limit)
            return std::nullopt;
        return std::span<const IsotopeMultiset>(kept.begin(), end);
    }

    scratch.clear();
    if (!appendChildren(abundances_.data() + line.first, masses_.data() + line.first, line.isotopes, size - 1,
                        previous, needed, limit, scratch))
        return std::nullopt;
    sortFalling(scratch);
    return std::span<const IsotopeMultiset>(scratch);
}
