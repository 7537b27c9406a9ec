#pragma once

#include "progress.h"

#include <vector>

// A dense matrix as its columns; every column has the same number of rows.
using MatrixColumns = std::vector<std::vector<double>>;

// The x >= 0 that minimizes |A x - b| (Euclidean norm), by the active-set method
// of Lawson and Hanson. A has m rows (the length of b) and n columns.
// @pre all entries are finite. A column enters the fit only where it adds to the
// span of those already in it; should rounding still bring in a dependent one,
// or the iteration not settle, it throws CalculationError. progress hears of
// every step of the iteration (their number is not known in advance: total 0);
// each step first calls ThrowIfStopped.
std::vector<double> SolveNnls(const MatrixColumns& A, const std::vector<double>& b,
                              const ProgressReport& progress = {});
