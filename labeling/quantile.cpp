/*
 * Reads a quantile from sorted values by interpolating between two neighbours.
 */
#include "quantile.h"

#include <cmath>

double SortedQuantile(const std::vector<double>& values, double p)
{
    const double h = static_cast<double>(values.size() - 1) * p;
    const double below = std::floor(h);
    const auto i = static_cast<std::size_t>(below);
    // At p = 1 or with a single value there is no right neighbour to interpolate with.
    if (i + 1 >= values.size())
        return values.back();
    return values[i] + (h - below) * (values[i + 1] - values[i]);
}
