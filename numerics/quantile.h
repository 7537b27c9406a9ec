#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// The p-quantile (0 <= p <= 1) of n values by linear interpolation between
// order statistics (Hyndman and Fan's type 7, the default of R and NumPy): at
// h = (n - 1) p it is x[floor h] + (h - floor h) * (x[floor h + 1] - x[floor h]),
// x sorted ascending. {1, 2, 3, 4} gives 1.075 at p = 0.025 and 2.5 at p = 0.5.
// orderStatistic(i) gives x[i]; it is asked for floor h and, where h is not
// whole, floor h + 1 only. @pre n > 0
template <typename OrderStatistic>
double Type7Quantile(std::size_t n, double p, const OrderStatistic& orderStatistic)
{
    const double h = static_cast<double>(n - 1) * p;
    const double below = std::floor(h);
    const auto i = static_cast<std::size_t>(below);
    if (i + 1 >= n)
        return orderStatistic(n - 1);
    const double x = orderStatistic(i);
    return h > below ? x + (h - below) * (orderStatistic(i + 1) - x) : x;
}

// The p-quantile of values sorted ascending. @pre values is not empty and sorted.
double SortedQuantile(const std::vector<double>& values, double p);
