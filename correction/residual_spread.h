#pragma once

#include "nnls.h"

#include <vector>

// How far measurement noise alone moves each residuum of a least-squares fit.

// The standard deviation of each residuum r = (I - H) y of the least-squares
// fit of y on the columns of `columns` (H the projection onto their span),
// when y carries independent noise of these variances (one per row): the root
// of the diagonal of (I - H) Σ (I - H)ᵀ, Σ = diag(variances). A row that the
// fit follows exactly gets 0. The fitted value at a position carries the
// noise of every other position through the fit, which is why this differs
// from the root of that position's own variance. @pre the columns are linearly
// independent (as the columns of a non-negative fit with an amount above 0
// are), as long as `variances`, and fewer than or as many as the rows.
std::vector<double> ResiduumDeviations(const MatrixColumns& columns, const std::vector<double>& variances);
