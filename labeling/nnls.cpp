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

// The sum of a[i] * b[i] over count entries, in four interleaved partial sums:
// their multiplications do not wait for each other's additions and fit in
// vector registers, which one running sum would forbid. Much of the fit's time
// is spent here.
double dotProduct(const double* a, const double* b, std::size_t count)
{
    constexpr std::size_t kLanes = 4;
    double s0 = 0;
    double s1 = 0;
    double s2 = 0;
    double s3 = 0;
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < count; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

// The same over the entries from first on.
double dotProduct(const std::vector<double>& a, const std::vector<double>& b, std::size_t first = 0)
{
    return dotProduct(a.data() + first, b.data() + first, a.size() - first);
}

// Qᵀ A and Qᵀ b for an orthogonal Q (never formed) that turns the passive
// columns, in the order they entered, into an upper triangle R on the leading
// rows. The least squares on the passive set is then a back substitution,
// and the gradient of a column outside it the product of its rows below R with
// those of Qᵀ b. A column entering costs one Householder reflection, a column
// leaving a Givens rotation per column after it, each applied to the columns
// outside the set: O(m n) per change, where a factorization from scratch at
// every step would make the whole fit O(n⁴).
class PassiveFactorization {
public:
    PassiveFactorization(const MatrixColumns& A, const std::vector<double>& b)
        : columns_(A), rhs_(b), passive_(A.size(), false), gradients_(A.size())
    {
    }

    bool isPassive(std::size_t column) const { return passive_[column]; }
    const std::vector<std::size_t>& order() const { return order_; }

    // aⱼᵀ r for the residual r of the least squares on the passive columns,
    // for a column outside them.
    double gradient(std::size_t column) const
    {
        return gradientsKnown_ ? gradients_[column] : dotProduct(columns_[column], rhs_, order_.size());
    }

    // Brings column in as the last of the passive set, unless the least
    // squares would give it a coefficient of 0 or less (rounding can do that
    // to a column of positive gradient): then nothing changes and it returns
    // false. Throws CalculationError when the column's part outside the span
    // of the passive columns is below kRankTolerance times largestNorm.
    bool add(std::size_t column, double largestNorm)
    {
        const std::size_t p = order_.size();
        const std::size_t m = rhs_.size();
        std::vector<double>& a = columns_[column];
        const double norm = std::sqrt(dotProduct(a, a, p));
        if (p >= m || norm <= kRankTolerance * largestNorm)
            throw CalculationError("The fit failed: two of its species have patterns that cannot be told apart.");
        const double alpha = a[p] > 0 ? -norm : norm;
        v_.assign(a.begin() + static_cast<std::ptrdiff_t>(p), a.end());
        v_.front() -= alpha;
        const double vv = dotProduct(v_, v_);
        const auto reflect = [&](std::vector<double>& y) {
            const double t = 2 * dotProduct(v_.data(), y.data() + p, m - p) / vv;
            for (std::size_t i = p; i < m; ++i)
                y[i] -= t * v_[i - p];
        };
        // Row p of the reflected Qᵀ b over alpha is the new column's coefficient.
        const double t = 2 * dotProduct(v_.data(), rhs_.data() + p, m - p) / vv;
        if (!((rhs_[p] - t * v_.front()) / alpha > 0))
            return false;

        // The gradients for the passive set with this column are taken in the
        // same pass, while each column is in cache: usually the next thing
        // asked for.
        reflect(rhs_);
        for (std::size_t j = 0; j < columns_.size(); ++j) {
            if (!passive_[j] && j != column) {
                reflect(columns_[j]);
                gradients_[j] = dotProduct(columns_[j], rhs_, p + 1);
            }
        }
        gradientsKnown_ = true;
        a[p] = alpha;
        std::fill(a.begin() + static_cast<std::ptrdiff_t>(p) + 1, a.end(), 0.0);
        order_.push_back(column);
        passive_[column] = true;
        return true;
    }

    // Takes the column at place `position` of order() out of the passive set;
    // rotations on neighbouring rows bring the columns after it back to a triangle.
    void remove(std::size_t position)
    {
        gradientsKnown_ = false;
        passive_[order_[position]] = false;
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
        // Rotation k (on rows k and k + 1) is found on the column now at place
        // k once the rotations before it have reached that column; the other
        // columns then get all of them in one pass each, which keeps each
        // column in cache.
        rotations_.clear();
        for (std::size_t k = position; k < order_.size(); ++k) {
            std::vector<double>& pivot = columns_[order_[k]];
            rotate(pivot, position);
            const double r = std::hypot(pivot[k], pivot[k + 1]);
            rotations_.push_back({pivot[k] / r, pivot[k + 1] / r});
            pivot[k] = r;
            pivot[k + 1] = 0;
        }
        // Columns placed before `position` are 0 on every row rotated.
        for (std::size_t j = 0; j < columns_.size(); ++j)
            if (!passive_[j])
                rotate(columns_[j], position);
        rotate(rhs_, position);
    }

    // The least-squares coefficients of the passive columns, in order().
    std::vector<double> solve() const
    {
        const std::size_t p = order_.size();
        std::vector<double> c(rhs_.begin(), rhs_.begin() + static_cast<std::ptrdiff_t>(p));
        std::vector<double> z(p);
        // Column by column, so that each column of R is read in one run.
        for (std::size_t k = p; k-- > 0;) {
            const std::vector<double>& column = columns_[order_[k]];
            z[k] = c[k] / column[k];
            for (std::size_t i = 0; i < k; ++i)
                c[i] -= z[k] * column[i];
        }
        return z;
    }

private:
    struct Rotation {
        double c;
        double s;
    };

    // Applies rotations_ (the first on rows first and first + 1, the next one
    // row further ...) to y, as far as they have been found.
    void rotate(std::vector<double>& y, std::size_t first) const
    {
        for (std::size_t r = 0; r < rotations_.size(); ++r) {
            const std::size_t k = first + r;
            const double upper = y[k];
            y[k] = rotations_[r].c * upper + rotations_[r].s * y[k + 1];
            y[k + 1] = rotations_[r].c * y[k + 1] - rotations_[r].s * upper;
        }
    }


    MatrixColumns columns_;
    std::vector<double> rhs_;
    std::vector<bool> passive_;
    std::vector<std::size_t> order_;
    std::vector<double> v_;  // the reflection's vector, kept to reuse its room
    std::vector<Rotation> rotations_;  // those of the last remove
    std::vector<double> gradients_;    // of the columns outside, where gradientsKnown_
    bool gradientsKnown_ = false;
};

}  // namespace

std::vector<double> SolveNnls(const MatrixColumns& A, const std::vector<double>& b, const ProgressReport& progress)
{
    const std::size_t n = A.size();
    const std::size_t m = b.size();
    double normA = 0;  // largest column sum of magnitudes
    std::vector<double> columnNorms(n);
    for (std::size_t j = 0; j < n; ++j) {
        double sum = 0;
        for (double a : A[j])
            sum += std::abs(a);
        normA = std::max(normA, sum);
        columnNorms[j] = std::sqrt(dotProduct(A[j], A[j]));
    }
    double normB = 0;
    for (double value : b)
        normB = std::max(normB, std::abs(value));
    const double tolerance = kToleranceFactor * kEpsilon * static_cast<double>(std::max(m, n)) * normA * normB;
    const std::size_t stepLimit = kIterationsPerColumn * (n + 1);

    PassiveFactorization factorization(A, b);
    std::vector<double> x(n, 0.0);
    std::vector<bool> blocked(n, false);  // entered and left at once: not tried again until x moves
    std::size_t steps = 0;
    const auto countStep = [&] {
        if (++steps > stepLimit)
            throw CalculationError("The fit failed: the least-squares iteration did not settle.");
        if (progress)
            progress(steps, 0);
    };
    for (;;) {
        std::size_t entering = n;
        double best = tolerance;
        for (std::size_t j = 0; j < n; ++j) {
            if (factorization.isPassive(j) || blocked[j])
                continue;
            const double w = factorization.gradient(j);
            if (w > best) {
                best = w;
                entering = j;
            }
        }
        if (entering == n)
            return x;
        countStep();
        double largestNorm = columnNorms[entering];
        for (std::size_t j : factorization.order())
            largestNorm = std::max(largestNorm, columnNorms[j]);
        if (!factorization.add(entering, largestNorm)) {
            // Rounding made the entering column useless; leave x as it was.
            blocked[entering] = true;
            continue;
        }

        // Inner loop: solve on the passive set; where that solution leaves the
        // feasible region, step back to its edge and drop the columns there.
        for (;;) {
            const std::vector<std::size_t>& passive = factorization.order();
            const std::vector<double> z = factorization.solve();
            if (std::all_of(z.begin(), z.end(), [](double zk) { return zk > 0; })) {
                for (std::size_t k = 0; k < passive.size(); ++k)
                    x[passive[k]] = z[k];
                std::fill(blocked.begin(), blocked.end(), false);
                break;
            }
            double alpha = 1;
            for (std::size_t k = 0; k < passive.size(); ++k) {
                const double xk = x[passive[k]];
                if (z[k] <= 0 && xk - z[k] > 0)
                    alpha = std::min(alpha, xk / (xk - z[k]));
            }
            std::vector<std::size_t> leaving;
            for (std::size_t k = 0; k < passive.size(); ++k) {
                double& xk = x[passive[k]];
                xk += alpha * (z[k] - xk);
                if (z[k] <= 0 && xk <= tolerance) {
                    xk = 0;
                    leaving.push_back(k);
                }
            }
            // From the last place back, so that the places still to remove stay put.
            for (auto k = leaving.rbegin(); k != leaving.rend(); ++k)
                factorization.remove(*k);
            if (factorization.order().empty())
                break;
            countStep();
        }
    }
}
