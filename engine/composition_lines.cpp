#include "composition_lines.h"

#include "number_text.h"
#include "ordering_counts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Levels up to this length are put in order by insertion: they are short and
// made nearly in order.
constexpr std::size_t kShortLevel = 32;

bool groupableIsotope(double mass, double abundance)
{
    return std::floor(mass) == mass && std::abs(mass) <= kMaxGroupedMass && abundance >= 0 && abundance <= 1
           && (abundance == 0 || abundance >= kMinGroupedAbundance);
}

bool falling(const IsotopeMultiset& a, const IsotopeMultiset& b) { return a.abundance > b.abundance; }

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

std::optional<std::span<const IsotopeMultiset>> CompositionLines::Multisets(std::int16_t number, std::uint64_t size,
                                                                            std::span<const IsotopeMultiset> previous,
                                                                            std::size_t limit,
                                                                            std::vector<IsotopeMultiset>& scratch)
{
    Line& line = lines_[static_cast<std::size_t>(number - 1)];
    if (size <= line.keptEnds.size()) {
        const std::size_t begin = size == 1 ? 0 : line.keptEnds[size - 2];
        const std::span<const IsotopeMultiset> kept(line.kept.data() + begin, line.keptEnds[size - 1] - begin);
        if (kept.size() > limit)
            return std::nullopt;
        return kept;
    }

    const double* const abundances = abundances_.data() + line.first;
    const std::int64_t* const masses = masses_.data() + line.first;
    const std::uint64_t atoms = size - 1;  // of each multiset of previous
    scratch.clear();
    for (const IsotopeMultiset& multiset : previous) {
        // The children of a multiset take no isotope before its last one, so
        // that each multiset is made once; the empty one holds none. The
        // isotopes fall in abundance, so the children do too.
        const int lowest = atoms == 0 ? 0 : multiset.highest;
        const std::uint16_t atLowest = atoms == 0 ? 0 : multiset.atHighest;
        for (int i = lowest; i < line.isotopes; ++i) {
            const double product = multiset.abundance * abundances[i];
            if (!(product > kDeadMultiset))
                break;
            if (scratch.size() == limit)
                return std::nullopt;
            const std::uint16_t same = i == lowest ? atLowest : 0;
            scratch.push_back({product, multiset.mass + masses[i], WithOneMoreAtom(multiset.orderings, atoms, same),
                               static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(same + 1)});
        }
    }
    sortFalling(scratch);

    // Kept where the sizes before it are, and within the room for all lines.
    if (size != line.keptEnds.size() + 1 || kept_ + scratch.size() > keptLimit_)
        return std::span<const IsotopeMultiset>(scratch);
    line.kept.insert(line.kept.end(), scratch.begin(), scratch.end());
    line.keptEnds.push_back(line.kept.size());
    kept_ += scratch.size();
    return std::span<const IsotopeMultiset>(line.kept.data() + line.kept.size() - scratch.size(), scratch.size());
}
