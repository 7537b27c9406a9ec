/*
 * Interpolates between at most two entries, read in place through a reference.
 */
#include "quantile.h"

double SortedQuantile(const std::vector<double>& values, double p)
{
    return Type7Quantile(values.size(), p, [&values](std::size_t i) { return values[i]; });
}
