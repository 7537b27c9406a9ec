#include "nnls.h"

#include "calculation_error.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Gradient entries below this multiple of eps times the problem's scale count as 0.
constexpr double kToleranceFactor = 10;
// A pivot below this share of the largest column norm means dependent columns.
constexpr double kRankTolerance = 1e-13;
// Lawson and Hanson's method ends after finitely many steps; rounding can in
// rare cases make it cycle, which this bound stops.
constexpr std::size_t kIterationsPerColumn = 30;

double dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

std::vector<double> residual(const MatrixColumns& A, const std::vector<double>& b, const std::vector<double>& x)
{
    std::vector<double> r = b;
    for (std::size_t j = 0; j < A.size(); ++j)
        if (x[j] != 0)
            for (std::size_t i = 0; i < r.size(); ++i)
                r[i] -= A[j][i] * x[j];
    return r;
}

// Least squares on the columns named by passive, by Householder reflections
// (no normal equations, whose squared condition would cost half the digits).
std::vector<double> solveOnColumns(const MatrixColumns& A, const std::vector<double>& b,
                                   const std::vector<std::size_t>& passive)
{
    const std::size_t m = b.size();
    const std::size_t p = passive.size();
    MatrixColumns R;
    double largestNorm = 0;
    for (std::size_t column : passive) {
        R.push_back(A[column]);
        largestNorm = std::max(largestNorm, std::sqrt(dot(A[column], A[column])));
    }
    std::vector<double> c = b;
    std::vector<double> v(m);
    for (std::size_t k = 0; k < p; ++k) {
        double norm = 0;
        for (std::size_t i = k; i < m; ++i)
            norm += R[k][i] * R[k][i];
        norm = std::sqrt(norm);
        if (k >= m || norm <= kRankTolerance * largestNorm)
            throw CalculationError("The fit failed: two of its species have patterns that cannot be told apart.");
        const double alpha = R[k][k] > 0 ? -norm : norm;
        std::fill(v.begin(), v.end(), 0.0);
        for (std::size_t i = k; i < m; ++i)
            v[i] = R[k][i];
        v[k] -= alpha;
        const double vv = dot(v, v);
        auto reflect = [&](std::vector<double>& y) {
            double t = 0;
            for (std::size_t i = k; i < m; ++i)
                t += v[i] * y[i];
            t = 2 * t / vv;
            for (std::size_t i = k; i < m; ++i)
                y[i] -= t * v[i];
        };
        for (std::size_t j = k + 1; j < p; ++j)
            reflect(R[j]);
        reflect(c);
        R[k][k] = alpha;
    }
    std::vector<double> z(p);
    for (std::size_t k = p; k-- > 0;) {
        double sum = c[k];
        for (std::size_t j = k + 1; j < p; ++j)
            sum -= R[j][k] * z[j];
        z[k] = sum / R[k][k];
    }
    return z;
}

}  // namespace

std::vector<double> SolveNnls(const MatrixColumns& A, const std::vector<double>& b)
{
    const std::size_t n = A.size();
    const std::size_t m = b.size();
    double normA = 0;  // largest column sum of magnitudes
    for (const std::vector<double>& column : A) {
        double sum = 0;
        for (double a : column)
            sum += std::abs(a);
        normA = std::max(normA, sum);
    }
    double normB = 0;
    for (double value : b)
        normB = std::max(normB, std::abs(value));
    const double tolerance = kToleranceFactor * kEpsilon * static_cast<double>(std::max(m, n)) * normA * normB;

    std::vector<double> x(n, 0.0);
    std::vector<bool> isPassive(n, false);
    std::vector<bool> blocked(n, false);  // entered and left at once: not tried again until x moves
    std::size_t steps = 0;
    for (;;) {
        const std::vector<double> r = residual(A, b, x);
        std::size_t entering = n;
        double best = tolerance;
        for (std::size_t j = 0; j < n; ++j) {
            if (isPassive[j] || blocked[j])
                continue;
            const double w = dot(A[j], r);
            if (w > best) {
                best = w;
                entering = j;
            }
        }
        if (entering == n)
            return x;
        isPassive[entering] = true;

        // Inner loop: solve on the passive set; where that solution leaves the
        // feasible region, step back to its edge and drop the columns there.
        for (bool first = true;; first = false) {
            if (++steps > kIterationsPerColumn * (n + 1))
                throw CalculationError("The fit failed: the least-squares iteration did not settle.");
            std::vector<std::size_t> passive;
            for (std::size_t j = 0; j < n; ++j)
                if (isPassive[j])
                    passive.push_back(j);
            const std::vector<double> z = solveOnColumns(A, b, passive);
            std::vector<double> s(n, 0.0);
            for (std::size_t k = 0; k < passive.size(); ++k)
                s[passive[k]] = z[k];

            if (std::all_of(passive.begin(), passive.end(), [&](std::size_t j) { return s[j] > 0; })) {
                x = s;
                std::fill(blocked.begin(), blocked.end(), false);
                break;
            }
            if (first && s[entering] <= 0) {
                // Rounding made the entering column useless; leave x as it was.
                isPassive[entering] = false;
                blocked[entering] = true;
                break;
            }
            double alpha = 1;
            for (std::size_t j : passive)
                if (s[j] <= 0 && x[j] - s[j] > 0)
                    alpha = std::min(alpha, x[j] / (x[j] - s[j]));
            for (std::size_t j = 0; j < n; ++j) {
                x[j] += alpha * (s[j] - x[j]);
                if (isPassive[j] && (s[j] <= 0 && x[j] <= tolerance)) {
                    x[j] = 0;
                    isPassive[j] = false;
                }
            }
            if (std::none_of(isPassive.begin(), isPassive.end(), [](bool passiveColumn) { return passiveColumn; }))
                break;
        }
    }
}
