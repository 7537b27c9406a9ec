#include "least_squares_spread.h"

#include "correction.h"
#include "inverse_gram.h"
#include "isotope_table.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The deviations worked out another way: (AᵀA)⁻¹ by InverseGram, then the
// diagonal of (AᵀA)⁻¹ Aᵀ Σ A (AᵀA)⁻¹ term by term.
std::vector<double> denseDeviations(const MatrixColumns& a, const std::vector<double>& variances)
{
    const std::size_t m = variances.size();
    const std::size_t p = a.size();
    const std::vector<std::vector<double>> inverse = InverseGram(a, m);
    std::vector<double> deviations;
    for (std::size_t k = 0; k < p; ++k) {
        double variance = 0;
        for (std::size_t i = 0; i < m; ++i) {
            double row = 0;  // ((AᵀA)⁻¹ Aᵀ)_{k,i}
            for (std::size_t j = 0; j < p; ++j)
                row += inverse[k][j] * (i < a[j].size() ? a[j][i] : 0.0);
            variance += row * row * variances[i];
        }
        deviations.push_back(std::sqrt(variance));
    }
    return deviations;
}

// Two columns over three rows, (1, 1, 0) and (0, 1, 1): (AᵀA)⁻¹ Aᵀ is
// (2, 1, -1; -1, 1, 2) / 3, so the variances are (4 v₀ + v₁ + v₂) / 9 and
// (v₀ + v₁ + 4 v₂) / 9, 2/3 of a variance equal on every row.
TEST(CoefficientDeviations, MatchTheHandCalculation)
{
    struct Case {
        const char* why;
        MatrixColumns columns;
        std::vector<double> variances;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"equal variances", {{1, 1, 0}, {0, 1, 1}}, {0.25, 0.25, 0.25},
         {std::sqrt(0.25 * 2 / 3), std::sqrt(0.25 * 2 / 3)}},
        {"a variance per row", {{1, 1, 0}, {0, 1, 1}}, {1, 2, 3},
         {std::sqrt((4 + 2 + 3) / 9.0), std::sqrt((1 + 2 + 12) / 9.0)}},
        {"a column that stops short, the rows after it 0", {{1, 1}, {0, 1, 1}}, {1, 2, 3},
         {std::sqrt((4 + 2 + 3) / 9.0), std::sqrt((1 + 2 + 12) / 9.0)}},
        {"columns in the other order", {{0, 1, 1}, {1, 1, 0}}, {1, 2, 3},
         {std::sqrt((1 + 2 + 12) / 9.0), std::sqrt((4 + 2 + 3) / 9.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<double> deviations = CoefficientDeviations(c.columns, c.variances);
        ASSERT_EQ(deviations.size(), c.expected.size());
        for (std::size_t k = 0; k < deviations.size(); ++k)
            EXPECT_NEAR(deviations[k], c.expected[k], 1e-14);
    }
}

// The species patterns of a long chain are shifted copies of one band: the
// factorization that passes every column by where a reflection cannot reach
// it gives what the dense formula gives, for equal variances and for
// variances of relative noise.
TEST(CoefficientDeviations, BandsGiveTheDenseFormulasResult)
{
    const SpeciesPatterns patterns = BuildSpeciesPatterns(LoadIsotopeTable(NaturalTablePath()), "table.txt",
                                                          {"C30H62", "", std::nullopt}, Tracer{});
    const MatrixColumns columns = FitMatrix(patterns, 34);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> share(0.01, 1);
    std::vector<double> relative(34);
    for (double& variance : relative)
        variance = share(random) * 1e-4;
    for (const std::vector<double>& variances : {std::vector<double>(34, 4e-6), relative}) {
        const std::vector<double> expected = denseDeviations(columns, variances);
        const std::vector<double> deviations = CoefficientDeviations(columns, variances);
        ASSERT_EQ(deviations.size(), expected.size());
        for (std::size_t k = 0; k < deviations.size(); ++k)
            EXPECT_NEAR(deviations[k] / expected[k], 1, 1e-9) << "species " << k;
    }
}

TEST(CoefficientDeviations, AColumnInTheSpanOfTheOthersHasNone)
{
    const std::vector<double> deviations = CoefficientDeviations({{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {1, 1, 1});
    ASSERT_EQ(deviations.size(), 3u);
    for (double deviation : deviations)
        EXPECT_EQ(deviation, std::numeric_limits<double>::infinity());
}

}  // namespace
