#pragma once

#include "isotope_table.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The first table line of every symbol that a formula can name (a capital
// letter, optionally one lower-case letter), found in one step instead of a
// walk over the lines: made once per parsed table.
class SymbolIndex {
public:
    SymbolIndex() = default;  // of a table without lines
    explicit SymbolIndex(const std::vector<ElementRow>& ElementInfo);

    // What StringToIndices gives an atom of symbol: the number (from 1) of the
    // first line whose symbol equals it exactly, 0 where none does ("Cl " and
    // "cl" are no symbols a formula can name, so no line is found for them).
    std::int16_t lineOf(std::string_view symbol) const;

private:
    static constexpr std::size_t kLetters = 26;
    // One slot per capital letter, followed by none or one of 26 lower-case letters.
    static constexpr std::size_t kSlots = kLetters * (kLetters + 1);
    static constexpr std::size_t kNoSlot = kSlots;

    static std::size_t slotOf(std::string_view symbol);

    std::array<std::int16_t, kSlots> lines_{};
};
