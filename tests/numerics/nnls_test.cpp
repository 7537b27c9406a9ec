#include "nnls.h"

#include "correction.h"
#include "isotope_table.h"
#include "simulation.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

double misfit(const MatrixColumns& A, const std::vector<double>& b, const std::vector<double>& x)
{
    double sum = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double model = 0;
        for (std::size_t j = 0; j < A.size(); ++j)
            model += A[j][i] * x[j];
        sum += (b[i] - model) * (b[i] - model);
    }
    return std::sqrt(sum);
}

// The best non-negative fit found another way: the unconstrained least squares
// on every subset of the columns (normal equations by Gauss-Jordan elimination),
// keeping the best one whose coefficients are all >= 0.
std::vector<double> bruteForceNnls(const MatrixColumns& A, const std::vector<double>& b)
{
    const std::size_t n = A.size();
    std::vector<double> best(n, 0.0);
    double bestMisfit = misfit(A, b, best);
    for (unsigned subset = 1; subset < (1u << n); ++subset) {
        std::vector<std::size_t> cols;
        for (std::size_t j = 0; j < n; ++j)
            if (subset & (1u << j))
                cols.push_back(j);
        const std::size_t p = cols.size();
        std::vector<std::vector<double>> g(p, std::vector<double>(p + 1, 0.0));
        for (std::size_t r = 0; r < p; ++r) {
            for (std::size_t c = 0; c < p; ++c)
                for (std::size_t i = 0; i < b.size(); ++i)
                    g[r][c] += A[cols[r]][i] * A[cols[c]][i];
            for (std::size_t i = 0; i < b.size(); ++i)
                g[r][p] += A[cols[r]][i] * b[i];
        }
        for (std::size_t c = 0; c < p; ++c) {
            std::size_t pivot = c;
            for (std::size_t r = c + 1; r < p; ++r)
                if (std::abs(g[r][c]) > std::abs(g[pivot][c]))
                    pivot = r;
            std::swap(g[c], g[pivot]);
            for (std::size_t r = 0; r < p; ++r) {
                if (r == c)
                    continue;
                const double f = g[r][c] / g[c][c];
                for (std::size_t k = c; k <= p; ++k)
                    g[r][k] -= f * g[c][k];
            }
        }
        std::vector<double> x(n, 0.0);
        bool feasible = true;
        for (std::size_t r = 0; r < p; ++r) {
            x[cols[r]] = g[r][p] / g[r][r];
            feasible = feasible && x[cols[r]] >= 0;
        }
        if (feasible && misfit(A, b, x) < bestMisfit) {
            bestMisfit = misfit(A, b, x);
            best = x;
        }
    }
    return best;
}

TEST(SolveNnls, SolvesSmallProblemsWithKnownAnswers)
{
    struct Case {
        const char* what;
        MatrixColumns A;
        std::vector<double> b;
        std::vector<double> x;
    };
    const Case cases[] = {
        {"identity: the negative entry is held at 0", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, -2, 3}, {1, 0, 3}},
        {"square system with a positive solution", {{2, 1}, {1, 3}}, {4, 7}, {1, 2}},
        {"line through the points: intercept 1, slope 1", {{1, 1, 1}, {0, 1, 2}}, {1, 2, 3}, {1, 1}},
        {"falling points: the slope is held at 0, the mean remains", {{1, 1, 1}, {0, 1, 2}}, {3, 2, 1}, {2, 0}},
        {"nothing fits with positive coefficients", {{1, 0}, {0, 1}}, {-1, -1}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> x = SolveNnls(c.A, c.b);
        ASSERT_EQ(x.size(), c.x.size());
        for (std::size_t j = 0; j < x.size(); ++j)
            EXPECT_NEAR(x[j], c.x[j], 1e-12) << "coefficient " << j;
    }
}

TEST(SolveNnls, FindsTheBestNonNegativeFitOfRandomProblems)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> entry(-1, 1);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const std::size_t n = 1 + trial % 6;
        const std::size_t m = n + trial % 4;
        MatrixColumns A(n, std::vector<double>(m));
        for (auto& column : A)
            for (double& a : column)
                a = entry(random);
        std::vector<double> b(m);
        for (double& value : b)
            value = entry(random);

        const std::vector<double> x = SolveNnls(A, b);
        const std::vector<double> expected = bruteForceNnls(A, b);
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_GE(x[j], 0.0);
            EXPECT_NEAR(x[j], expected[j], 1e-8) << "coefficient " << j;
        }
        EXPECT_LE(misfit(A, b, x), misfit(A, b, expected) + 1e-12);
    }
}

// The optimality conditions of the best non-negative fit, which hold there and
// nowhere else (the problem is convex): every x >= 0, and the gradient
// w = Aᵀ(b - A x) is 0 where x > 0 and at most 0 where x = 0, both to a
// tolerance of the problem's scale.
void expectOptimal(const MatrixColumns& A, const std::vector<double>& b, const std::vector<double>& x)
{
    ASSERT_EQ(x.size(), A.size());
    std::vector<double> r = b;
    double scale = 0;
    for (std::size_t j = 0; j < A.size(); ++j) {
        for (std::size_t i = 0; i < b.size(); ++i)
            r[i] -= A[j][i] * x[j];
        double column = 0;
        for (double a : A[j])
            column += std::abs(a);
        scale = std::max(scale, column);
    }
    for (double value : b)
        scale = std::max(scale, std::abs(value));
    const double tolerance = 1e-11 * scale;
    for (std::size_t j = 0; j < A.size(); ++j) {
        double w = 0;
        for (std::size_t i = 0; i < b.size(); ++i)
            w += A[j][i] * r[i];
        EXPECT_GE(x[j], 0.0) << "coefficient " << j;
        if (x[j] > 0)
            EXPECT_NEAR(w, 0, tolerance) << "coefficient " << j << " = " << x[j];
        else
            EXPECT_LE(w, tolerance) << "coefficient " << j;
    }
}

TEST(SolveNnls, LargerRandomProblemsMeetTheOptimalityConditions)
{
    // Sizes where columns enter and leave the fit many times; more rows than
    // columns, as many, and fewer (then at most m columns can be in the fit).
    struct Shape {
        std::size_t n;
        std::size_t m;
    };
    const Shape shapes[] = {{20, 40}, {60, 60}, {150, 160}, {40, 25}};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> entry(-1, 1);
    for (const Shape& shape : shapes) {
        for (int trial = 0; trial < 3; ++trial) {
            SCOPED_TRACE(std::to_string(shape.n) + " columns, " + std::to_string(shape.m) + " rows, trial "
                         + std::to_string(trial));
            MatrixColumns A(shape.n, std::vector<double>(shape.m));
            for (auto& column : A)
                for (double& a : column)
                    a = entry(random);
            std::vector<double> b(shape.m);
            for (double& value : b)
                value = entry(random);
            const std::vector<double> x = SolveNnls(A, b);
            expectOptimal(A, b, x);
            EXPECT_LE(std::count_if(x.begin(), x.end(), [](double xj) { return xj > 0; }),
                      static_cast<std::ptrdiff_t>(shape.m));
        }
    }
}

// A random problem (n <= m) whose columns are bands of width 1 to band rows,
// column j starting at row j as species j does near M+j, so that the best fit
// is unique: steps of the factorization that meet a column only on rows
// where it is 0 must leave it as it is.
void randomBands(std::mt19937& random, std::size_t n, std::size_t m, std::size_t band, MatrixColumns& A,
                 std::vector<double>& b)
{
    std::uniform_real_distribution<double> entry(-1, 1);
    std::uniform_int_distribution<std::size_t> width(1, band);
    A.assign(n, std::vector<double>(m, 0.0));
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t last = std::min(j + width(random), m);
        for (std::size_t i = j; i < last; ++i)
            A[j][i] = entry(random);
    }
    b.assign(m, 0.0);
    for (double& value : b)
        value = entry(random);
}

TEST(SolveNnls, FindsTheBestNonNegativeFitOfBandedProblems)
{
    std::mt19937 random(5);
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        const std::size_t n = 3 + trial % 6;
        MatrixColumns A;
        std::vector<double> b;
        randomBands(random, n, n + trial % 3, 1 + trial % 4, A, b);
        const std::vector<double> x = SolveNnls(A, b);
        const std::vector<double> expected = bruteForceNnls(A, b);
        for (std::size_t j = 0; j < n; ++j)
            EXPECT_NEAR(x[j], expected[j], 1e-8) << "coefficient " << j;
        EXPECT_LE(misfit(A, b, x), misfit(A, b, expected) + 1e-12);
    }
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE("120 banded columns, trial " + std::to_string(trial));
        MatrixColumns A;
        std::vector<double> b;
        randomBands(random, 120, 125, 12, A, b);
        expectOptimal(A, b, SolveNnls(A, b));
    }
}

TEST(SolveNnls, CorrectionMatricesOfLongChainsMeetTheOptimalityConditions)
{
    // The fit's real use: ill-conditioned, banded columns (species k of Cn
    // centred near M+k), noisy values and many species absent, so that the
    // iteration brings in and drops columns many times.
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> share(0, 1);
    std::normal_distribution<double> noise(0, 0.01);
    for (const char* formula : {"C30H62", "C120"}) {
        SCOPED_TRACE(formula);
        const SpeciesPatterns patterns = BuildSpeciesPatterns(table, "table", {formula, "", std::nullopt}, Tracer{});
        std::vector<double> fractions(patterns.species.size());
        for (double& fraction : fractions)
            fraction = share(random) < 0.5 ? 0 : share(random);
        fractions.front() += 1;
        std::vector<double> cluster = SimulateCluster(patterns, fractions, patterns.tracers.front().labelable + 3);
        for (double& value : cluster)
            value *= 1 + noise(random);
        const MatrixColumns A = CorrectionMatrix(patterns, cluster.size());
        expectOptimal(A, cluster, SolveNnls(A, cluster));
    }
}

// Rows of 0 after a column's end need not be stored: a column cut where its
// pattern ends gives the padded column's fit to the last bit, for species
// measured far beyond their reach (C120 to M+400) and beyond a short chain's.
TEST(SolveNnls, ColumnsCutWhereTheyEndFitAsTheColumnsPaddedWithZero)
{
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> share(0, 1);
    std::normal_distribution<double> noise(0, 0.01);
    for (const char* formula : {"C2H6", "C30H62", "C120"}) {
        const SpeciesPatterns patterns = BuildSpeciesPatterns(table, "table", {formula, "", std::nullopt}, Tracer{});
        for (const int extra : {0, 3, 400}) {
            SCOPED_TRACE(std::string(formula) + ", " + std::to_string(extra) + " positions past the last species");
            std::vector<double> fractions(patterns.species.size());
            for (double& fraction : fractions)
                fraction = share(random) < 0.5 ? 0 : share(random);
            fractions.front() += 1;
            std::vector<double> cluster = SimulateCluster(patterns, fractions, patterns.tracers.front().labelable + extra);
            for (double& value : cluster)
                value = value * (1 + noise(random)) + 1e-4 * share(random);  // something past every pattern too
            const MatrixColumns cut = FitMatrix(patterns, cluster.size());
            const MatrixColumns padded = CorrectionMatrix(patterns, cluster.size());
            if (extra == 400) {
                EXPECT_LT(cut.front().size(), padded.front().size()) << "the cut columns hold no rows past their pattern";
            }
            EXPECT_EQ(SolveNnls(cut, cluster), SolveNnls(padded, cluster));
        }
    }
}

TEST(SolveNnls, ReportsEachStepWithoutATotal)
{
    // Three columns enter one after another: at least three steps, counted from 1.
    std::vector<std::size_t> steps;
    const std::vector<double> x =
        SolveNnls({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 3}, [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, 0u);
            steps.push_back(done);
        });
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
    ASSERT_GE(steps.size(), 3u);
    for (std::size_t k = 0; k < steps.size(); ++k)
        EXPECT_EQ(steps[k], k + 1);
}

TEST(SolveNnls, FitsWithColumnsThatRepeatEachOther)
{
    // A column only enters the fit when it lies outside the span of those in
    // it, so a repeated column stays out instead of making the steps singular.
    const MatrixColumns A = {{1, 1, 0}, {1, 1, 0}, {0, 1, 1}};
    const std::vector<double> b = {2, 3, 1};
    const std::vector<double> x = SolveNnls(A, b);
    EXPECT_NEAR(x[0] + x[1], 2, 1e-12);
    EXPECT_NEAR(x[2], 1, 1e-12);
    EXPECT_NEAR(misfit(A, b, x), 0, 1e-12);
}

}  // namespace
