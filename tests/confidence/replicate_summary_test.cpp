#include "replicate_summary.h"

#include "calculation_error_matchers.h"
#include "exact_sum.h"
#include "quantile.h"
#include "quantity_summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

double exactSumOf(const std::vector<double>& terms)
{
    ExactSum sum;
    for (double term : terms)
        sum.add(term);
    return sum.value();
}

TEST(ExactSum, HoldsEveryDigitInAnyOrder)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        const char* why;
        std::vector<double> terms;
        double sum;
    };
    const std::vector<Case> cases = {
        {"1 beside 1e16 cancelling out, lost by plain addition", {1e16, 1, -1e16}, 1},
        // Exactly 1.0000000000000000555, whose nearest double is 1.
        {"ten times 0.1, where adding in turn gives 0.9999999999999999", std::vector<double>(10, 0.1), 1},
        {"the smallest subnormals", {tiny, tiny, tiny}, 3 * tiny},
        {"beyond the largest double and back", {huge, huge, -huge}, huge},
        {"a negative sum", {-0.5, 0.25, -2}, -2.25},
        {"nothing", {}, 0},
        {"terms that cancel exactly", {0.5, -0.25, -0.25, 1e-300, -1e-300}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<double> terms = c.terms;
        std::sort(terms.begin(), terms.end());
        const double first = exactSumOf(terms);
        EXPECT_EQ(first, c.sum);
        // Every order gives the same bits.
        while (std::next_permutation(terms.begin(), terms.end()))
            EXPECT_EQ(exactSumOf(terms), first);
    }
}

// 1000 values in random order and in sorted order: the same figures bit for
// bit, the quantiles those of all values sorted (kept only in the tails), the
// mean and deviation those of a two-pass sum.
TEST(QuantitySummary, TailsGiveTheQuantilesOfEveryValue)
{
    constexpr int kValues = 1000;
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal(0.3, 0.01);
    for (const int count : {2, 3, 40, kValues}) {
        SCOPED_TRACE(count);
        std::vector<double> values(static_cast<std::size_t>(count));
        for (double& value : values)
            value = normal(random);
        // The tail a run of kValues replicates keeps, of which `count` were corrected.
        const std::size_t tail = ReplicateTailSize(kValues, kLowerQuantile);
        QuantitySummary inOrder(0.3, tail);
        for (double value : values)
            inOrder.add(value);
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        QuantitySummary fromSorted(0.3, tail);
        for (auto value = sorted.rbegin(); value != sorted.rend(); ++value)
            fromSorted.add(*value);

        for (const double p : {kLowerQuantile, kUpperQuantile, 0.0, 1.0}) {
            EXPECT_EQ(inOrder.quantile(p), SortedQuantile(sorted, p));
            EXPECT_EQ(fromSorted.quantile(p), inOrder.quantile(p));
        }
        const double mean = std::accumulate(values.begin(), values.end(), 0.0) / count;
        double squares = 0;
        for (double value : values)
            squares += (value - mean) * (value - mean);
        EXPECT_EQ(inOrder.count(), static_cast<std::size_t>(count));
        EXPECT_NEAR(inOrder.mean(), mean, 1e-15);
        EXPECT_NEAR(inOrder.sampleSd(), std::sqrt(squares / (count - 1)), 1e-15);
        EXPECT_EQ(fromSorted.mean(), inOrder.mean());
        EXPECT_EQ(fromSorted.sampleSd(), inOrder.sampleSd());
    }
    // A median lies beyond the tails of 1000 replicates.
    QuantitySummary many(0, ReplicateTailSize(kValues, kLowerQuantile));
    for (int i = 0; i < kValues; ++i)
        many.add(i);
    EXPECT_THROW(many.quantile(0.5), std::logic_error);
}

// The interval is the basic bootstrap interval, value - (q97.5 - r) to value
// - (q2.5 - r), r the value of the cluster the replicates were drawn from;
// where the replicates pile up at 0 (or 1), or its mirror image reaches past
// 0 (or 1), it reaches to value + (their own quantile - r) on the other side;
// it holds the value, and it stays within 0 .. 1.
TEST(ReplicateSummary, IntervalsMirrorTheReplicatesAroundTheValue)
{
    struct Case {
        const char* why;
        double value;
        double reference;  // of the cluster the replicates were drawn from
        std::vector<double> replicates;  // 41: the quantiles at 2.5 % and 97.5 % are the 2nd and 40th
        double low;
        double high;
    };
    const auto spread = [](double first, double step, int zeros) {
        std::vector<double> values(41);
        for (int i = 0; i < 41; ++i)
            values[static_cast<std::size_t>(i)] = i < zeros ? 0 : first + step * (i - zeros);
        return values;
    };
    const std::vector<Case> cases = {
        // The replicates from 0.39 to 0.43 lie 0.01 low: the interval lies as far high of 0.40.
        {"replicates biased low of the value", 0.40, 0.40, spread(0.39, 0.001, 0), 0.40 * 2 - 0.429,
         0.40 * 2 - 0.391},
        {"replicates drawn around another cluster: their spread about its value", 0.49, 0.50,
         spread(0.48, 0.001, 0), 0.49 - (0.519 - 0.50), 0.49 - (0.481 - 0.50)},
        {"half the replicates at 0: the upper end at least their 97.5 %", 0.001, 0.001, spread(0.0001, 0.0002, 20),
         0, 0.0001 + 0.0002 * 19},
        {"a mirror image past 0 reaches their 97.5 % above", 0.2, 0.2, spread(0, 0.025, 0), 0, 0.975},
        {"noise far beyond the cluster: every replicate above a value near 0", 0.03, 0.03, spread(0.04, 0.02, 0), 0,
         0.04 + 0.02 * 39},
        {"a bias beyond the spread puts the mirror image past the value: it reaches back", 0.40, 0.40,
         spread(0.30, 0.001, 0), 0.40, 0.40 * 2 - 0.301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ReplicateSummary summary({{c.value}, {}}, static_cast<int>(c.replicates.size()));
        summary.references.fractions = {c.reference};
        ReplicateValues values;
        for (double replicate : c.replicates)
            values.add({replicate}, {});
        summary.add(values);
        const Uncertainty u = SummarizeFractions({c.value}, summary).front();
        EXPECT_EQ(u.value, c.value);
        EXPECT_NEAR(u.low, c.low, 1e-15);
        EXPECT_NEAR(u.high, c.high, 1e-15);
    }
}

TEST(ReplicateSummary, MemoryGrowsWithTheReplicatesAndIsBounded)
{
    // C100 with a million replicates: 102 quantities keep 25,002 values at
    // each end, beside two exact sums of half a kilobyte each.
    EXPECT_NEAR(static_cast<double>(ReplicateSummaryBytes(102, 1'000'000)), 102 * (2 * 25'002 * 8.0 + 1200),
                102 * 100.0);
    EXPECT_NO_THROW(CheckReplicateSummaryMemory(102, 1'000'000));
    // C2000 with as many: 2002 quantities need 0.8 GB.
    EXPECT_THAT([] { CheckReplicateSummaryMemory(2002, 1'000'000); },
                ThrowsCalculationError(HasSubstr("The 95 % intervals of 1000000 replicates of this cluster's 2002 "
                                                 "values need 766 MB to keep the replicates' smallest and largest "
                                                 "values, more than the 64 MB a run may use for them: give at most")));
    const std::string message = CalculationErrorMessage([] { CheckReplicateSummaryMemory(2002, 1'000'000); });
    const std::size_t at = message.find("at most ") + std::string("at most ").size();
    const int most = std::stoi(message.substr(at));
    EXPECT_LE(ReplicateSummaryBytes(2002, most), kReplicateSummaryBytes);
    EXPECT_GT(ReplicateSummaryBytes(2002, most + 1), kReplicateSummaryBytes);
}

}  // namespace
