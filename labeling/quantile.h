#pragma once

#include <vector>

// The p-quantile (0 <= p <= 1) of values sorted ascending, by linear
// interpolation between order statistics (Hyndman and Fan's type 7, the
// default of R and NumPy): at h = (n - 1) p it is x[floor h] + (h - floor h) *
// (x[floor h + 1] - x[floor h]). {1, 2, 3, 4} gives 1.075 at p = 0.025 and 2.5 at
// p = 0.5. @pre values is not empty and sorted.
double SortedQuantile(const std::vector<double>& values, double p);
