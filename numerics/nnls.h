#pragma once

#include "progress.h"

#include <vector>

// A dense matrix as its columns; every column has the same number of rows.
using MatrixColumns = std::vector<std::vector<double>>;

// The x >= 0 that minimizes |A x - b| (Euclidean norm), by the active-set method
// of Lawson and Hanson. A has m rows (the length of b) and n columns; a column
// may stop short of m rows, the rows after it being 0, which gives the same x
// to the last bit as the column padded with 0 and holds no memory for them.
// @pre all entries are finite; no column is longer than b. A column enters the fit only where it adds to the
// span of those already in it; should rounding still bring in a dependent one,
// or the iteration not settle, it throws CalculationError. progress hears of
// every step of the iteration (their number is not known in advance: total 0);
// each step first calls ThrowIfStopped.
std::vector<double> SolveNnls(const MatrixColumns& A, const std::vector<double>& b,
                              const ProgressReport& progress = {});
