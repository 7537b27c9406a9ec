/*
 * Converts between per-atom line numbers and runs of equal neighbours in one pass each, keeping
 * atom order.
 */
#include "atom_runs.h"

void AtomRunsOf(std::span<const std::int16_t> AtomIndex, std::vector<AtomRun>& runs)
{
    runs.clear();
    for (const std::int16_t line : AtomIndex) {
        // Starts at zero because the increment below also counts this atom: {1, 1} gives (1, 1),
        // then (1, 2).
        if (runs.empty() || runs.back().line != line)
            runs.push_back({line, 0});
        ++runs.back().atoms;
    }
}

void AtomIndexOf(std::span<const AtomRun> runs, std::vector<std::int16_t>& AtomIndex)
{
    AtomIndex.clear();
    // A run of zero atoms adds no entry.
    for (const AtomRun& run : runs)
        AtomIndex.insert(AtomIndex.end(), static_cast<std::size_t>(run.atoms), run.line);
}
