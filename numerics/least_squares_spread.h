#pragma once

#include "band_rows.h"
#include "nnls.h"

#include <cstddef>
#include <vector>

// The Householder QR factorization of a least-squares fit's columns, for
// bands (as the correction's species patterns are), and how far measurement
// noise moves the fit's coefficients.

// One Householder reflection I - 2 v vᵀ / vᵀv acting on rows first .. first + v.size() - 1.
struct HouseholderReflection {
    std::size_t first = 0;
    std::vector<double> v;
    double scale = 0;  // 2 / vᵀv, 0 for a column that is 0 already

    std::size_t last() const { return first + v.size(); }

    // Reflects y, whose nonzero entries lie within rows, and widens rows to
    // the ones it changed; a y shorter than the reflection's rows is
    // lengthened with zeros where the reflection meets it.
    void apply(std::vector<double>& y, RowRange& rows) const;
};

// Factors the columns Q R, Q = H₀ H₁ … H_{p-1}, and returns the reflections;
// the columns become R: column j holds R's column j in rows 0 .. j and 0
// below (a column is lengthened with zeros where a reflection reaches past
// it). Each reflection is applied only where it meets a column, so that a
// band costs its width, not all its rows, per column. @pre fewer or as many
// columns as rows.
std::vector<HouseholderReflection> HouseholderQr(MatrixColumns& columns);

// The standard deviation of each coefficient of the least-squares fit of y
// on the columns, when y carries independent noise of these variances (one
// per row): the root of the diagonal of (AᵀA)⁻¹ Aᵀ Σ A (AᵀA)⁻¹, A the
// columns, Σ = diag(variances). Where a column adds nothing to the span of
// the others (a 0 on R's diagonal), the fit does not fix the coefficients:
// each gets infinity. Calls ThrowIfStopped once per column. @pre each column
// no longer than variances, and fewer columns than or as many as the rows.
std::vector<double> CoefficientDeviations(MatrixColumns columns, const std::vector<double>& variances);
