/*
 * Turns a symbol into an array slot by arithmetic, the same way for filling and for lookup.
 */
#include "symbol_index.h"

std::size_t SymbolIndex::slotOf(std::string_view symbol)
{
    if (symbol.empty() || symbol.size() > 2 || symbol[0] < 'A' || symbol[0] > 'Z')
        return kNoSlot;
    // Each capital owns 27 slots, its bare letter first: "C" gives 54, "Cl" 54 + 1 + 11 = 66.
    const auto first = static_cast<std::size_t>(symbol[0] - 'A') * (kLetters + 1);
    if (symbol.size() == 1)
        return first;
    if (symbol[1] < 'a' || symbol[1] > 'z')
        return kNoSlot;
    return first + 1 + static_cast<std::size_t>(symbol[1] - 'a');
}

SymbolIndex::SymbolIndex(const std::vector<ElementRow>& ElementInfo)
{
    // A table has at most kMaxTableLines lines, so every line number fits.
    for (std::size_t line = 0; line < ElementInfo.size(); ++line) {
        const std::size_t slot = slotOf(ElementInfo[line].symbol);
        // A slot still 0 is unset, so the first of duplicate symbols keeps its line.
        if (slot != kNoSlot && lines_[slot] == 0)
            lines_[slot] = static_cast<std::int16_t>(line + 1);
    }
}

std::int16_t SymbolIndex::lineOf(std::string_view symbol) const
{
    const std::size_t slot = slotOf(symbol);
    return slot == kNoSlot ? 0 : lines_[slot];
}
