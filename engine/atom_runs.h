#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Atoms of one table line that stand together in a formula, the form in which
// the checks and the composition walk take a formula's atoms: with a table of
// the lines C, H, O, C6H12O6 is (1, 6) (2, 12) (3, 6), and CH3COOH five runs.
struct AtomRun {
    std::int16_t line = 0;  // from 1, as AtomIndex counts
    std::int16_t atoms = 0;

    friend bool operator==(const AtomRun&, const AtomRun&) = default;
};

// AtomIndex as runs, neighbours of one line in one run: {1, 1, 2, 1} gives
// (1, 2) (2, 1) (1, 1). runs keeps its storage.
void AtomRunsOf(std::span<const std::int16_t> AtomIndex, std::vector<AtomRun>& runs);

// runs as AtomIndex, one entry per atom; AtomIndex keeps its storage.
void AtomIndexOf(std::span<const AtomRun> runs, std::vector<std::int16_t>& AtomIndex);
