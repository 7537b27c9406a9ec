#include "fine_structure.h"

#include "calculation_error_matchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

using ::testing::HasSubstr;

constexpr double kRounding = 1e-14;

// Sulfur as the example table gives it, with exact masses.
AtomKind sulfur(int count)
{
    return {"S", {31.9720711744, 32.9714589098, 33.967867004, 35.96708071}, {0.9499, 0.0075, 0.0425, 0.0001}, count};
}

std::map<double, double> peaks(const std::vector<AtomKind>& atoms, double* covered = nullptr)
{
    std::map<double, double> found;
    const double total = VisitFineStructure(atoms, "the test molecule",
                                            [&](double mass, double probability) { found[mass] += probability; });
    if (covered)
        *covered = total;
    return found;
}

// Two sulfur atoms: the ten isotope pairs of the multinomial, each once, with
// its probability 2 a_i a_j (i != j) or a_i^2; none is too small to be left out.
TEST(FineStructure, IsTheMultinomialOfEachElement)
{
    const AtomKind s = sulfur(2);
    std::map<double, double> expected;
    for (std::size_t i = 0; i < s.masses.size(); ++i)
        for (std::size_t j = i; j < s.masses.size(); ++j)
            expected[s.masses[i] + s.masses[j]] += (i == j ? 1.0 : 2.0) * s.abundances[i] * s.abundances[j];
    const std::map<double, double> found = peaks({s});
    ASSERT_EQ(found.size(), expected.size());
    auto e = expected.begin();
    for (const auto& [mass, probability] : found) {
        EXPECT_NEAR(mass, e->first, 1e-9);
        EXPECT_NEAR(probability, e->second, kRounding);
        ++e;
    }
}

// Two elements multiply: C2S1 has every carbon pair with every sulfur isotope.
TEST(FineStructure, MultipliesTheElements)
{
    const AtomKind carbon{"C", {12, 13.00335483507}, {0.9893, 0.0107}, 2};
    const AtomKind s = sulfur(1);
    const std::map<double, double> found = peaks({carbon, s});
    EXPECT_EQ(found.size(), 3u * 4u);
    const double heavyCarbons = 2 * 13.00335483507;
    const auto peak = found.lower_bound(heavyCarbons + s.masses[2] - 1e-9);
    ASSERT_NE(peak, found.end());
    EXPECT_NEAR(peak->second, 0.0107 * 0.0107 * 0.0425, kRounding);
}

// C200: binomial probabilities; the walk stops when less than 1e-9 is left, so
// what it leaves out is the far tail only.
TEST(FineStructure, LeavesOutLessThanItsBound)
{
    const int n = 200;
    const double p = 0.0107;
    double covered = 0;
    const std::map<double, double> found = peaks({{"C", {12, 13.00335483507}, {1 - p, p}, n}}, &covered);
    EXPECT_GE(covered, 1 - kFineStructureLeftOut);
    EXPECT_LT(found.size(), static_cast<std::size_t>(n + 1));
    int k = 0;
    for (const auto& [mass, probability] : found) {
        const double binomial = std::exp(std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1)
                                         + k * std::log(p) + (n - k) * std::log1p(-p));
        EXPECT_NEAR(probability, binomial, 1e-12) << k << " heavy atoms";
        ++k;
    }
}

// Abundances that add up to less than 1 leave more than the bound uncovered
// however far the walk goes: a message, never a short column.
TEST(FineStructure, ShortOfItsBoundIsAnError)
{
    const std::vector<AtomKind> atoms{{"C", {12, 13.00335483507}, {0.9, 0.0999}, 3}};
    EXPECT_THAT([&] { VisitFineStructure(atoms, "the test molecule", [](double, double) {}); },
                ThrowsCalculationError(HasSubstr("The fine structure of the test molecule covers only 0.9997")));
}

TEST(FineStructure, NoAtomIsOnePeakAtMassZero)
{
    EXPECT_EQ(peaks({{"P", {30.97376199842}, {1.0}, 0}}), (std::map<double, double>{{0.0, 1.0}}));
}

}  // namespace
