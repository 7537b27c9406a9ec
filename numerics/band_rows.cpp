/*
 * Trims a column's zeros from both ends, keeping those between nonzero entries.
 */
#include "band_rows.h"

RowRange NonzeroRows(const std::vector<double>& column)
{
    RowRange rows{0, column.size()};
    while (rows.first < rows.last && column[rows.first] == 0)
        ++rows.first;
    // {0, 3, 0, 5, 0} gives first 1, last 4.
    while (rows.last > rows.first && column[rows.last - 1] == 0)
        --rows.last;
    return rows;
}
