#include "least_squares_spread.h"

#include "calculation_stop.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

void HouseholderReflection::apply(std::vector<double>& y, RowRange& rows) const
{
    if (scale == 0 || last() <= rows.first || rows.last <= first)
        return;
    if (y.size() < last())
        y.resize(last(), 0.0);
    double dot = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        dot += v[i] * y[first + i];
    const double t = scale * dot;
    for (std::size_t i = 0; i < v.size(); ++i)
        y[first + i] -= t * v[i];
    rows = {std::min(rows.first, first), std::max(rows.last, last())};
}

std::vector<HouseholderReflection> HouseholderQr(MatrixColumns& columns)
{
    std::vector<RowRange> rows(columns.size());
    for (std::size_t j = 0; j < columns.size(); ++j)
        rows[j] = NonzeroRows(columns[j]);
    std::vector<HouseholderReflection> steps;
    steps.reserve(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        std::vector<double>& column = columns[k];
        const std::size_t last = std::max(rows[k].last, k + 1);
        if (column.size() < last)
            column.resize(last, 0.0);
        HouseholderReflection step{k, std::vector<double>(column.begin() + static_cast<std::ptrdiff_t>(k),
                                                          column.begin() + static_cast<std::ptrdiff_t>(last)),
                                   0};
        double norm = 0;
        for (double x : step.v)
            norm += x * x;
        norm = std::sqrt(norm);
        // The reflection takes the column's rows from k on to ∓ their norm at row k, the sign
        // opposite to the entry's own so that v loses no digits.
        const double diagonal = step.v.front() > 0 ? -norm : norm;
        step.v.front() -= diagonal;
        double vv = 0;
        for (double x : step.v)
            vv += x * x;
        step.scale = vv > 0 ? 2 / vv : 0;
        for (std::size_t j = k + 1; j < columns.size(); ++j)
            step.apply(columns[j], rows[j]);
        column[k] = diagonal;
        std::fill(column.begin() + static_cast<std::ptrdiff_t>(k) + 1, column.end(), 0.0);
        steps.push_back(std::move(step));
    }
    return steps;
}

std::vector<double> CoefficientDeviations(MatrixColumns columns, const std::vector<double>& variances)
{
    const std::size_t p = columns.size();
    const std::vector<HouseholderReflection> steps = HouseholderQr(columns);
    // With A = Q₁ R, the coefficients are R⁻¹ Q₁ᵀ y, and the variance of
    // coefficient k is |Σ^½ Q₁ w|² for w = R⁻ᵀ e_k: a forward substitution
    // from row k on, over R's band, then Q₁'s reflections on w. Where the
    // variances are all equal Q₁ leaves the norm alone.
    std::vector<std::size_t> top(p);
    bool diagonalZero = false;
    for (std::size_t j = 0; j < p; ++j) {
        top[j] = std::min(NonzeroRows(columns[j]).first, j);
        diagonalZero = diagonalZero || columns[j][j] == 0;
    }
    const bool equal = std::adjacent_find(variances.begin(), variances.end(), std::not_equal_to<double>())
                       == variances.end();
    std::vector<double> deviations(p, std::numeric_limits<double>::infinity());
    if (diagonalZero)
        return deviations;
    for (std::size_t k = 0; k < p; ++k) {
        ThrowIfStopped();
        std::vector<double> w(p, 0.0);
        w[k] = 1 / columns[k][k];
        for (std::size_t i = k + 1; i < p; ++i) {
            double sum = 0;
            for (std::size_t j = std::max(k, top[i]); j < i; ++j)
                sum += columns[i][j] * w[j];
            w[i] = -sum / columns[i][i];
        }
        double variance = 0;
        if (equal && !variances.empty()) {
            for (double x : w)
                variance += x * x;
            variance *= variances.front();
        } else {
            RowRange rows{k, p};
            for (std::size_t s = steps.size(); s-- > 0;)
                steps[s].apply(w, rows);
            for (std::size_t j = rows.first; j < std::min(rows.last, variances.size()); ++j)
                variance += variances[j] * w[j] * w[j];
        }
        deviations[k] = std::sqrt(variance);
    }
    return deviations;
}
