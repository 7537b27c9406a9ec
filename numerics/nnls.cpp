#include "nnls.h"

#include "band_rows.h"
#include "calculation_error.h"
#include "calculation_stop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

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

// Qᵀ b and Qᵀ aⱼ for an orthogonal Q (never formed) that turns the passive
// columns, in the order they entered, into an upper triangle R on the leading
// rows; the least squares on the passive set is then a back substitution. Q
// is kept as the list of its steps: a Householder reflection for each column
// that entered, a run of Givens rotations for each that left (one per column
// after it). A column outside the set gets the steps made since it was last
// brought up to date only when it enters, and only on the rows where both it
// and the step can be nonzero: the correction's columns are bands, so most
// steps pass most columns by. A factorization from scratch at every step of
// the iteration would make the whole fit O(n⁴).
class PassiveFactorization {
public:
    // rows: where each column of A is nonzero.
    PassiveFactorization(const MatrixColumns& A, const std::vector<double>& b, std::vector<RowRange> rows)
        : A_(A), rhs_(b), columns_(A.size()), rows_(std::move(rows)), upToDate_(A.size(), 0), passive_(A.size(), false)
    {
        // A step reaches no row past the longest column, nor past the
        // triangle of n columns and the row below it.
        for (const std::vector<double>& column : A)
            workRows_ = std::max(workRows_, column.size());
        workRows_ = std::min(std::max(workRows_, A.size() + 1), b.size());
    }

    bool isPassive(std::size_t column) const { return passive_[column]; }
    const std::vector<std::size_t>& order() const { return order_; }

    // Brings column in as the last of the passive set, unless the least
    // squares would give it a coefficient of 0 or less (rounding can do that
    // to a column of positive gradient): then nothing changes and it returns
    // false. Throws CalculationError when the column's part outside the span
    // of the passive columns is below kRankTolerance times largestNorm.
    bool add(std::size_t column, double largestNorm)
    {
        const std::size_t p = order_.size();
        const std::size_t m = rhs_.size();
        bringUpToDate(column);
        std::vector<double>& a = columns_[column];
        RowRange& rows = rows_[column];
        const std::size_t first = std::max(rows.first, p);
        const double norm =
            first < rows.last ? std::sqrt(dotProduct(a.data() + first, a.data() + first, rows.last - first)) : 0;
        if (p >= m || norm <= kRankTolerance * largestNorm)
            throw CalculationError("The fit failed: two of its species have patterns that cannot be told apart.");
        const std::size_t last = std::max(rows.last, p + 1);  // the reflection's rows end
        const double alpha = a[p] > 0 ? -norm : norm;
        Step step;
        step.first = p;
        step.last = last;
        step.v.assign(a.begin() + static_cast<std::ptrdiff_t>(p), a.begin() + static_cast<std::ptrdiff_t>(last));
        step.v.front() -= alpha;
        step.scale = 2 / dotProduct(step.v.data(), step.v.data(), step.v.size());
        // Row p of the reflected Qᵀ b over alpha is the new column's coefficient.
        const double t = step.scale * dotProduct(step.v.data(), rhs_.data() + p, step.v.size());
        if (!((rhs_[p] - t * step.v.front()) / alpha > 0))
            return false;

        steps_.push_back(std::move(step));
        apply(steps_.back(), rhs_);
        a[p] = alpha;
        std::fill(a.begin() + static_cast<std::ptrdiff_t>(p) + 1, a.begin() + static_cast<std::ptrdiff_t>(last), 0.0);
        rows = {std::min(rows.first, p), p + 1};
        upToDate_[column] = steps_.size();
        order_.push_back(column);
        passive_[column] = true;
        return true;
    }

    // Takes the column at place `position` of order() out of the passive set;
    // rotations on neighbouring rows bring the columns after it back to a triangle.
    void remove(std::size_t position)
    {
        const std::size_t removed = order_[position];
        passive_[removed] = false;
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
        if (position == order_.size()) {
            upToDate_[removed] = steps_.size();  // the last one: no column to bring back
            return;
        }
        // Rotation k (on rows k and k + 1) is found on the column now at place
        // k once the rotations before it have reached that column.
        Step step;
        step.first = position;
        for (std::size_t k = position; k < order_.size(); ++k) {
            std::vector<double>& pivot = columns_[order_[k]];
            step.last = k + 1;
            apply(step, pivot);
            const double r = std::hypot(pivot[k], pivot[k + 1]);
            step.rotations.push_back({pivot[k] / r, pivot[k + 1] / r});
            pivot[k] = r;
            pivot[k + 1] = 0;
            rows_[order_[k]] = {std::min(rows_[order_[k]].first, position), k + 1};
        }
        step.last = order_.size() + 1;
        steps_.push_back(std::move(step));
        apply(steps_.back(), rhs_);
        // Passive, the removed column was up to date but for this step.
        apply(steps_.back(), columns_[removed], rows_[removed]);
        upToDate_[removed] = steps_.size();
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

    // One step of Qᵀ, acting on rows first .. last - 1: a reflection
    // y -= scale (v·y) v, or where rotations is not empty the rotations, the
    // first on rows first and first + 1, the next one row further ...
    struct Step {
        std::size_t first = 0;
        std::size_t last = 0;
        std::vector<double> v;
        double scale = 0;
        std::vector<Rotation> rotations;
    };

    static void apply(const Step& step, std::vector<double>& y)
    {
        if (!step.rotations.empty()) {
            for (std::size_t r = 0; r < step.rotations.size(); ++r) {
                const std::size_t k = step.first + r;
                const double upper = y[k];
                y[k] = step.rotations[r].c * upper + step.rotations[r].s * y[k + 1];
                y[k + 1] = step.rotations[r].c * y[k + 1] - step.rotations[r].s * upper;
            }
            return;
        }
        const double t = step.scale * dotProduct(step.v.data(), y.data() + step.first, step.v.size());
        for (std::size_t i = 0; i < step.v.size(); ++i)
            y[step.first + i] -= t * step.v[i];
    }

    // The same on a column nonzero only on rows, which then grow to hold
    // what the step writes; a step on other rows leaves the column as it is.
    static void apply(const Step& step, std::vector<double>& y, RowRange& rows)
    {
        if (step.last <= rows.first || rows.last <= step.first)
            return;
        apply(step, y);
        rows = {std::min(rows.first, step.first), std::max(rows.last, step.last)};
    }

    void bringUpToDate(std::size_t column)
    {
        if (columns_[column].empty()) {
            columns_[column] = A_[column];
            columns_[column].resize(workRows_, 0.0);
        }
        for (std::size_t s = upToDate_[column]; s < steps_.size(); ++s)
            apply(steps_[s], columns_[column], rows_[column]);
        upToDate_[column] = steps_.size();
    }

    const MatrixColumns& A_;
    std::vector<double> rhs_;
    MatrixColumns columns_;            // Qᵀ aⱼ as of upToDate_[j] steps; empty before j first entered
    std::vector<RowRange> rows_;       // where columns_[j] may be nonzero
    std::vector<std::size_t> upToDate_;
    std::vector<bool> passive_;
    std::vector<std::size_t> order_;
    std::vector<Step> steps_;
    std::size_t workRows_ = 0;  // of the copies in columns_: every row a step can reach
};

// What makes a number 0 to the fit, from the scale of A and b: a gradient
// component or a coefficient below tolerance; and each column's length.
struct FitScale {
    double tolerance = 0;
    std::vector<double> columnNorms;
};

FitScale fitScale(const MatrixColumns& A, const std::vector<double>& b)
{
    const std::size_t n = A.size();
    const std::size_t m = b.size();
    FitScale scale;
    double normA = 0;  // largest column sum of magnitudes
    scale.columnNorms.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        double sum = 0;
        for (double a : A[j])
            sum += std::abs(a);
        normA = std::max(normA, sum);
        scale.columnNorms[j] = std::sqrt(dotProduct(A[j], A[j]));
    }
    double normB = 0;
    for (double value : b)
        normB = std::max(normB, std::abs(value));
    scale.tolerance = kToleranceFactor * kEpsilon * static_cast<double>(std::max(m, n)) * normA * normB;
    return scale;
}

// Counts the fit's steps: throws where a stop was asked for or where they
// pass their limit; progress hears of each.
class StepCounter {
public:
    StepCounter(std::size_t limit, const ProgressReport& progress) : limit_(limit), progress_(progress) {}

    void operator()()
    {
        ThrowIfStopped();
        if (++steps_ > limit_)
            throw CalculationError("The fit failed: the least-squares iteration did not settle.");
        if (progress_)
            progress_(steps_, 0);
    }

private:
    std::size_t limit_;
    const ProgressReport& progress_;
    std::size_t steps_ = 0;
};

// The active column whose gradient component Aᵀ(b - A x) is largest above
// tolerance, A.size() where none is; r is the residual's room.
std::size_t enteringColumn(const MatrixColumns& A, const std::vector<double>& b, const std::vector<double>& x,
                           const std::vector<RowRange>& rows, const PassiveFactorization& factorization,
                           const std::vector<bool>& blocked, double tolerance, std::vector<double>& r)
{
    // The gradient from A itself on the rows where each column is nonzero:
    // for the correction's bands far less than n m products.
    const std::size_t n = A.size();
    r = b;
    for (std::size_t j : factorization.order())
        for (std::size_t i = rows[j].first; i < rows[j].last; ++i)
            r[i] -= A[j][i] * x[j];
    std::size_t entering = n;
    double best = tolerance;
    for (std::size_t j = 0; j < n; ++j) {
        if (factorization.isPassive(j) || blocked[j] || rows[j].first >= rows[j].last)
            continue;
        const double w = dotProduct(A[j].data() + rows[j].first, r.data() + rows[j].first,
                                    rows[j].last - rows[j].first);
        if (w > best) {
            best = w;
            entering = j;
        }
    }
    return entering;
}

// The inner loop: solves on the passive set; where that solution leaves the
// feasible region, steps back to its edge and drops the columns there, until
// the solution is feasible (x then takes it) or no column is left.
void solvePassive(PassiveFactorization& factorization, std::vector<double>& x, std::vector<bool>& blocked,
                  double tolerance, StepCounter& countStep)
{
    for (;;) {
        const std::vector<std::size_t>& passive = factorization.order();
        const std::vector<double> z = factorization.solve();
        if (std::all_of(z.begin(), z.end(), [](double zk) { return zk > 0; })) {
            for (std::size_t k = 0; k < passive.size(); ++k)
                x[passive[k]] = z[k];
            std::fill(blocked.begin(), blocked.end(), false);
            return;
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
            return;
        countStep();
    }
}

}  // namespace

std::vector<double> SolveNnls(const MatrixColumns& A, const std::vector<double>& b, const ProgressReport& progress)
{
    const std::size_t n = A.size();
    const FitScale scale = fitScale(A, b);
    std::vector<RowRange> rows(n);
    for (std::size_t j = 0; j < n; ++j)
        rows[j] = NonzeroRows(A[j]);
    PassiveFactorization factorization(A, b, rows);
    std::vector<double> x(n, 0.0);
    std::vector<bool> blocked(n, false);  // entered and left at once: not tried again until x moves
    StepCounter countStep(kIterationsPerColumn * (n + 1), progress);
    std::vector<double> r(b.size());
    for (;;) {
        const std::size_t entering = enteringColumn(A, b, x, rows, factorization, blocked, scale.tolerance, r);
        if (entering == n)
            return x;
        countStep();
        double largestNorm = scale.columnNorms[entering];
        for (std::size_t j : factorization.order())
            largestNorm = std::max(largestNorm, scale.columnNorms[j]);
        if (!factorization.add(entering, largestNorm)) {
            // Rounding made the entering column useless; leave x as it was.
            blocked[entering] = true;
            continue;
        }
        solvePassive(factorization, x, blocked, scale.tolerance, countStep);
    }
}
