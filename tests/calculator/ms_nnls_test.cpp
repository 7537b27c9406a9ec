/*
 * Checks the non-negative least squares fit of labeled species against data whose answer is known
 * or can be bounded. Labeled columns are built from chosen amounts by a forward model, and the fit
 * has to recover those amounts. A plain peeling solution serves as the rival: both agree on exact
 * data, while on noisy data the fit must stay at or above 0 and leave no larger residual. The
 * remaining tests cover a change of unit and the input that is refused.
 */
#include "ms_nnls.h"

#include "calculation_error.h"
#include "calculation_error_matchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StrEq;

constexpr std::size_t kPositions = 15;  // M .. M+14

// Pads a short list with zeros up to M+14, so the cases need to spell out only the leading values;
// a list longer than 15 would be cut.
std::vector<double> column(std::vector<double> leading)
{
    leading.resize(kPositions, 0.0);
    return leading;
}

// The labeled column that the species amounts give: species k is the native
// pattern relative to M, shifted up by k.
std::vector<double> mixture(const std::vector<double>& native, const std::vector<double>& amounts)
{
    // With native 100, 10, 0.5 and amounts 20, 0, 30, position 2 gets 20 x 0.005 from species 0
    // and 30 x 1 from species 2, 30.1 in all. What a shifted pattern would add beyond M+14 is
    // dropped. native[0] must not be 0.
    std::vector<double> labeled(kPositions, 0.0);
    for (std::size_t k = 0; k < kPositions; ++k)
        for (std::size_t j = k; j < kPositions; ++j)
            labeled[j] += amounts[k] * native[j - k] / native[0];
    return labeled;
}

// The peeling: the residual at position k is the amount of species k, whose
// shifted pattern is then taken off before position k + 1.
std::vector<double> peel(const std::vector<double>& native, const std::vector<double>& labeled)
{
    // Works on a copy, since each step changes the later positions. For native 100, 10, 0.5 and
    // labeled 50, 5.2, 50.1 the amounts are 50, then 5.2 - 5 = 0.2, then 50.1 - 0.25 - 0.02 =
    // 49.83. Nothing keeps an amount from going negative.
    std::vector<double> rest = labeled;
    std::vector<double> amounts(kPositions, 0.0);
    for (std::size_t k = 0; k < kPositions; ++k) {
        amounts[k] = rest[k];
        for (std::size_t j = k; j < kPositions; ++j)
            rest[j] -= amounts[k] * native[j - k] / native[0];
    }
    return amounts;
}

// The length of the difference vector as a percentage of the labeled column's sum, which therefore
// must not be 0. The noisy test holds the fit's own residualPercent to this same definition.
double residualPercent(const std::vector<double>& native, const std::vector<double>& labeled,
                       const std::vector<double>& amounts)
{
    const std::vector<double> model = mixture(native, amounts);
    double sum = 0;
    for (std::size_t j = 0; j < kPositions; ++j)
        sum += (labeled[j] - model[j]) * (labeled[j] - model[j]);
    return std::sqrt(sum) / std::accumulate(labeled.begin(), labeled.end(), 0.0) * 100;
}

TEST(FitLabeledSpeciesNnls, ExactMixturesGiveTheTrueShares)
{
    struct Case {
        const char* what;
        std::vector<double> native;
        std::vector<double> amounts;
    };
    // In the third case only M+14 holds a value, 7, because the rest of that species' pattern
    // falls outside the window. In the last one the ratios are 1, 0.1 and 0.005, the same as for
    // 100, 10, 0.5.
    const Case cases[] = {
        {"glucose-like native, species 0, 2 and 6", column({100, 6.9, 1.4, 0.1}), column({20, 0, 30, 0, 0, 0, 50})},
        {"native not at 100, every species present", column({250, 40, 12, 3, 0.5}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"only the fully shifted species", column({100, 10, 0.5}), column({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7})},
        {"a negative native column is taken by its ratios", column({-100, -10, -0.5}), column({5, 5, 0, 10})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> labeled = mixture(c.native, c.amounts);
        const LabeledSpeciesFit fit = FitLabeledSpeciesNnls(c.native, labeled);
        // Shares refer to the sum of the amounts, not to the labeled column's sum. The second case
        // adds up to 120, so species 0 with amount 1 has a share of 0.83 %.
        const double total = std::accumulate(c.amounts.begin(), c.amounts.end(), 0.0);
        const std::vector<double> peeled = peel(c.native, labeled);
        ASSERT_EQ(fit.sharePercent.size(), kPositions);
        for (std::size_t k = 0; k < kPositions; ++k) {
            EXPECT_NEAR(fit.sharePercent[k], c.amounts[k] / total * 100, 1e-9) << "species " << k;
            EXPECT_NEAR(fit.amounts[k], c.amounts[k], 1e-9 * total) << "species " << k;
            // Each species starts one position later than the one before, so exact data have a
            // single solution. As its amounts are not negative, the peeling and the constrained
            // fit must both arrive at it.
            EXPECT_NEAR(peeled[k], c.amounts[k], 1e-9 * total) << "peeled species " << k;
        }
        EXPECT_LT(fit.residualPercent, 1e-9);
    }
}

TEST(FitLabeledSpeciesNnls, NoisyDataFitBetterThanThePeeledAmountsAndNeverNegative)
{
    // The fixed seed repeats the engine's sequence, but the standard leaves the distributions'
    // algorithms to the library, so the drawn amounts can differ between platforms.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-1, 1);
    std::uniform_int_distribution<int> amount(0, 3);
    const std::vector<double> native = column({100, 11.2, 2.1, 0.3});
    int peelingWentNegative = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<double> amounts(kPositions, 0.0);
        for (std::size_t k = 0; k < 7; ++k)
            amounts[k] = 10.0 * amount(random);
        // Keeps the mixture from being all zeros when the seven draws are all 0.
        amounts[0] += 1;
        std::vector<double> labeled = mixture(native, amounts);
        for (double& value : labeled)
            value += 2 * noise(random);  // may go below 0 where nothing is expected

        const LabeledSpeciesFit fit = FitLabeledSpeciesNnls(native, labeled);
        double shareSum = 0;
        for (std::size_t k = 0; k < kPositions; ++k) {
            EXPECT_GE(fit.amounts[k], 0.0) << "species " << k;
            EXPECT_GE(fit.sharePercent[k], 0.0) << "species " << k;
            shareSum += fit.sharePercent[k];
        }
        EXPECT_NEAR(shareSum, 100, 1e-9);
        EXPECT_NEAR(fit.residualPercent, residualPercent(native, labeled, fit.amounts), 1e-9);

        // The peeled amounts with their negative ones set to 0 are a candidate
        // that the fit must not lose to; they fit worse whenever one was negative.
        std::vector<double> peeled = peel(native, labeled);
        bool negative = false;
        for (double& a : peeled) {
            if (a < 0) {
                a = 0;
                negative = true;
            }
        }
        const double peeledResidual = residualPercent(native, labeled, peeled);
        if (negative) {
            ++peelingWentNegative;
            EXPECT_LT(fit.residualPercent, peeledResidual);
        } else {
            // Without a negative amount the peeled solution reproduces the labeled column up to
            // rounding, so both residuals are practically 0 and neither can be strictly smaller.
            EXPECT_NEAR(fit.residualPercent, peeledResidual, 1e-9);
        }
    }
    // Guards against an empty success: if the peeling rarely went negative, the strict comparison
    // above would hardly ever run.
    EXPECT_GT(peelingWentNegative, 100);  // the noise does what the test is about
}

TEST(FitLabeledSpeciesNnls, ThreeSpeciesFitBetterThanTheReportedSpecies)
{
    // The peeling stops at species 3 (-0.184) and reports species 0 to 2 with
    // the amounts 50, 0.2 and 49.83.
    const std::vector<double> native = column({100, 10, 0.5});
    const std::vector<double> labeled = column({50, 5.2, 50.1, 4.8, 0.2});
    const LabeledSpeciesFit fit = FitLabeledSpeciesNnls(native, labeled);
    EXPECT_LT(fit.residualPercent, residualPercent(native, labeled, column({50, 0.2, 49.83})));
    // Shares add up to 100 and are not negative, so this leaves at most about 1 % for the other
    // thirteen species together.
    EXPECT_NEAR(fit.sharePercent[0] + fit.sharePercent[2], 100, 1);  // two species carry nearly all
    for (double share : fit.sharePercent)
        EXPECT_GE(share, 0.0);
}

TEST(FitLabeledSpeciesNnls, TheUnitOfTheLabeledColumnCancels)
{
    const std::vector<double> native = column({100, 10, 0.5});
    const std::vector<double> labeled = column({50, 5.2, 50.1, 4.8, 0.2});
    std::vector<double> inCounts = labeled;
    for (double& value : inCounts)
        value *= 1e6;
    const LabeledSpeciesFit a = FitLabeledSpeciesNnls(native, labeled);
    const LabeledSpeciesFit b = FitLabeledSpeciesNnls(native, inCounts);
    EXPECT_NEAR(a.residualPercent, b.residualPercent, 1e-9);
    for (std::size_t k = 0; k < kPositions; ++k) {
        EXPECT_NEAR(a.sharePercent[k], b.sharePercent[k], 1e-9);
        // Amounts keep the unit of the labeled column while shares and residual do not. The
        // tolerance looks wide only because the amounts are now near 5e7.
        EXPECT_NEAR(a.amounts[k] * 1e6, b.amounts[k], 1e-3);
    }
}

TEST(FitLabeledSpeciesNnls, RefusesDataWithoutAnswer)
{
    struct Case {
        const char* what;
        std::vector<double> native;
        std::vector<double> labeled;
        const char* message;  // a part of the expected message
    };
    // The third case sums to -4 although one value is positive: the sum decides, not the single
    // values. In the last, 1e300 / 1e-300 would be 1e600, beyond the largest double of about
    // 1.8e308.
    const Case cases[] = {
        {"native M is 0", column({0, 10}), column({50, 5}), "please enter values!"},
        {"labeled column empty", column({100, 10}), column({}), "add up to 0 or less"},
        {"labeled column adds up to less than 0", column({100, 10}), column({-5, 1}), "add up to 0 or less"},
        {"columns of different length", column({100, 10}), {50, 5}, "the same number of values"},
        {"a ratio beyond a double", column({1e-300, 1e300}), column({1, 1}), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT([&] { FitLabeledSpeciesNnls(c.native, c.labeled); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
    // Compares the whole message, where the table looks for a part of it only.
    EXPECT_THAT([&] { FitLabeledSpeciesNnls(column({0}), column({1})); },
                ThrowsCalculationError(StrEq("please enter values!")));
}

}  // namespace
