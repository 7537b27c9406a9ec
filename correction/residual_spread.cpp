#include "residual_spread.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Rows first .. last - 1 (last excluded) where a column may be nonzero.
struct RowRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// One Householder reflection I - 2 v vᵀ / vᵀv acting on rows first .. first + v.size() - 1.
struct Reflection {
    std::size_t first = 0;
    std::vector<double> v;
    double scale = 0;  // 2 / vᵀv, 0 for a column that is 0 already

    std::size_t last() const { return first + v.size(); }

    void apply(std::vector<double>& y, RowRange& rows) const
    {
        if (scale == 0 || last() <= rows.first || rows.last <= first)
            return;
        double dot = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
            dot += v[i] * y[first + i];
        const double t = scale * dot;
        for (std::size_t i = 0; i < v.size(); ++i)
            y[first + i] -= t * v[i];
        rows = {std::min(rows.first, first), std::max(rows.last, last())};
    }
};

RowRange nonzeroRows(const std::vector<double>& column)
{
    RowRange rows{0, column.size()};
    while (rows.first < rows.last && column[rows.first] == 0)
        ++rows.first;
    while (rows.last > rows.first && column[rows.last - 1] == 0)
        --rows.last;
    return rows;
}

// The reflections of the QR factorization Q R of the columns (m rows): Q =
// H₀ H₁ … H_{p-1}. The species' patterns are bands, and each reflection is
// applied only where it meets a column, so that a long cluster costs its
// band's width, not all its rows, per column.
std::vector<Reflection> householderSteps(MatrixColumns a)
{
    std::vector<RowRange> rows(a.size());
    for (std::size_t j = 0; j < a.size(); ++j)
        rows[j] = nonzeroRows(a[j]);
    std::vector<Reflection> steps;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const std::vector<double>& column = a[k];
        const std::size_t last = std::max(rows[k].last, k + 1);
        Reflection step{k, std::vector<double>(column.begin() + static_cast<std::ptrdiff_t>(k),
                                               column.begin() + static_cast<std::ptrdiff_t>(last)),
                        0};
        double norm = 0;
        for (double x : step.v)
            norm += x * x;
        norm = std::sqrt(norm);
        step.v.front() += step.v.front() > 0 ? norm : -norm;
        double vv = 0;
        for (double x : step.v)
            vv += x * x;
        step.scale = vv > 0 ? 2 / vv : 0;
        for (std::size_t j = k + 1; j < a.size(); ++j)
            step.apply(a[j], rows[j]);
        steps.push_back(std::move(step));
    }
    return steps;
}

// Column i of Q (m rows): the reflections applied to the unit vector e_i, the last first.
std::vector<double> qColumn(const std::vector<Reflection>& steps, std::size_t m, std::size_t i)
{
    std::vector<double> e(m, 0.0);
    e[i] = 1;
    RowRange rows{i, i + 1};
    for (std::size_t k = steps.size(); k-- > 0;)
        steps[k].apply(e, rows);
    return e;
}

// Σ_i variances[i] b_i b_iᵀ for the rows b_i of the basis (its columns given).
std::vector<std::vector<double>> weightedGram(const MatrixColumns& basis, const std::vector<double>& variances)
{
    const std::size_t r = basis.size();
    std::vector<std::vector<double>> gram(r, std::vector<double>(r, 0.0));
    for (std::size_t a = 0; a < r; ++a)
        for (std::size_t b = a; b < r; ++b) {
            double sum = 0;
            for (std::size_t i = 0; i < variances.size(); ++i)
                sum += variances[i] * basis[a][i] * basis[b][i];
            gram[a][b] = gram[b][a] = sum;
        }
    return gram;
}

// bᵀ G b for row j of the basis.
double quadraticForm(const MatrixColumns& basis, const std::vector<std::vector<double>>& gram, std::size_t j)
{
    double sum = 0;
    for (std::size_t a = 0; a < basis.size(); ++a) {
        double row = 0;
        for (std::size_t b = 0; b < basis.size(); ++b)
            row += gram[a][b] * basis[b][j];
        sum += basis[a][j] * row;
    }
    return sum;
}

}  // namespace

std::vector<double> ResiduumDeviations(const MatrixColumns& columns, const std::vector<double>& variances)
{
    const std::size_t m = variances.size();
    const std::size_t p = columns.size();
    const std::vector<Reflection> steps = householderSteps(columns);
    // With Q = [Q₁ Q₂] (Q₁ the first p columns), H = Q₁Q₁ᵀ and I - H = Q₂Q₂ᵀ:
    // whichever of the two bases is narrower gives the diagonal in fewer steps.
    const bool complement = m - p <= p;
    MatrixColumns basis;
    for (std::size_t i = complement ? p : 0; i < (complement ? m : p); ++i)
        basis.push_back(qColumn(steps, m, i));
    const std::vector<std::vector<double>> gram = weightedGram(basis, variances);
    std::vector<double> deviations(m, 0.0);
    for (std::size_t j = 0; j < m; ++j) {
        double variance = quadraticForm(basis, gram, j);
        if (!complement) {
            // (I - H) Σ (I - H) at (j, j) = v_j (1 - 2 H_jj) + (H Σ H)_jj.
            double leverage = 0;
            for (const std::vector<double>& q : basis)
                leverage += q[j] * q[j];
            variance += variances[j] * (1 - 2 * leverage);
        }
        deviations[j] = std::sqrt(std::max(variance, 0.0));
    }
    return deviations;
}
