#pragma once

#include <cstddef>
#include <vector>

// Where a column of a banded matrix (a correction's species pattern) may be
// nonzero, so that the factorizations touch only those rows.

// Rows first .. last - 1 (last excluded) where a column may be nonzero.
struct RowRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The rows of column from its first to its last nonzero entry (an empty
// range at its end for a column of zeros).
RowRange NonzeroRows(const std::vector<double>& column);
