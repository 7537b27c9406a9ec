#include "residual_spread.h"

#include "least_squares_spread.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Column i of Q (m rows): the reflections applied to the unit vector e_i, the last first.
std::vector<double> qColumn(const std::vector<HouseholderReflection>& steps, std::size_t m, std::size_t i)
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
    MatrixColumns factored = columns;
    const std::vector<HouseholderReflection> steps = HouseholderQr(factored);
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
