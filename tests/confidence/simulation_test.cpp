#include "replicate_precision.h"

#include "calculation_error_matchers.h"
#include "isotope_table.h"
#include "one_carbon_table.h"
#include "normal_deviates.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::HasSubstr;

// No natural 13C (listed with an abundance of 0) and a pure label: the species
// are the peaks themselves.
constexpr const char* kPlainTable = "C,12,1,13,0\nH,1,1\nX,13,1\n";

SpeciesPatterns patternsOf(std::string_view table, const char* formula)
{
    return BuildSpeciesPatterns(ParseIsotopeTable(table, "fixture.txt"), "fixture.txt", {formula, "", std::nullopt},
                                Tracer{});
}

TEST(Simulation, OneCarbonClusterByHand)
{
    // 3 : 1 of species 0 and 1 show M+0 = 3 * 0.99 + 0.1 = 3.07 and
    // M+1 = 3 * 0.01 + 0.9 = 0.93 of 4; M+2 is reached by no species.
    const std::vector<double> cluster = SimulateCluster(patternsOf(OneCarbonTable(), "CH4"), {30, 10}, 2);
    ASSERT_EQ(cluster.size(), 3u);
    EXPECT_NEAR(cluster[0], 3.07 / 4, 1e-15);
    EXPECT_NEAR(cluster[1], 0.93 / 4, 1e-15);
    EXPECT_EQ(cluster[2], 0);
    // Missing fractions are 0: species 1 alone shows the label's own pattern.
    const std::vector<double> labeled = SimulateCluster(patternsOf(OneCarbonTable(), "CH4"), {0, 1}, 1);
    EXPECT_NEAR(labeled[0], 0.1, 1e-15);
    EXPECT_NEAR(labeled[1], 0.9, 1e-15);
}

TEST(Simulation, RefusesFractionsThatDescribeNoMixture)
{
    const SpeciesPatterns patterns = patternsOf(OneCarbonTable(), "CH4");
    struct Case {
        const char* why;
        std::vector<double> fractions;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"more fractions than species", {1, 1, 1}, "3 fractions were given, but there are only 2 species"},
        {"a negative fraction", {1, -0.1}, "The fraction of species 1, -0.1, is not a number of 0 or more."},
        {"all 0", {0, 0}, "The fractions are all 0"},
        {"none at all", {}, "The fractions are all 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { SimulateCluster(patterns, c.fractions, 1); }, ThrowsCalculationError(HasSubstr(c.message)));
    }
    EXPECT_THAT([&] { SimulateCluster(patterns, {1}, 1'000'000'000); },  // not a matrix of a billion rows
                ThrowsCalculationError(HasSubstr("lies outside M+0 to M+32767")));
}

TEST(Simulation, NormalDeviatesHaveMeanZeroAndUnitVariance)
{
    NormalDeviates deviates(7);
    const int draws = 200000;
    double sum = 0;
    double squares = 0;
    int beyondTwo = 0;
    for (int i = 0; i < draws; ++i) {
        const double z = deviates.next();
        sum += z;
        squares += z * z;
        beyondTwo += std::abs(z) > 2;
    }
    const double mean = sum / draws;
    EXPECT_NEAR(mean, 0, 0.01);                          // 4.5 standard errors
    EXPECT_NEAR(squares / draws - mean * mean, 1, 0.015);
    EXPECT_NEAR(static_cast<double>(beyondTwo) / draws, 0.0455, 0.003);  // the normal's tails, not a uniform's
}

TEST(Simulation, ReplicatesAreTheSameForASeedAndDifferForAnother)
{
    const SpeciesPatterns patterns = patternsOf(OneCarbonTable(), "CH4");
    const MeasurementNoise noise{0.05, false};
    const ReplicatePrecision first = SimulateReplicates(patterns, {3, 1}, 2, noise, 50, 42);
    const ReplicatePrecision again = SimulateReplicates(patterns, {3, 1}, 2, noise, 50, 42);
    const ReplicatePrecision other = SimulateReplicates(patterns, {3, 1}, 2, noise, 50, 43);
    EXPECT_EQ(first.fractions[1].mean, again.fractions[1].mean);
    EXPECT_EQ(first.fractions[1].sd, again.fractions[1].sd);
    EXPECT_NE(first.fractions[1].mean, other.fractions[1].mean);
}

TEST(Simulation, NoiselessReplicatesRecoverTheTruthExactly)
{
    const ReplicatePrecision precision =
        SimulateReplicates(patternsOf(OneCarbonTable(), "CH4"), {3, 1}, 1, MeasurementNoise{0, false}, 5, 1);
    EXPECT_EQ(precision.corrected, 5);
    EXPECT_NEAR(precision.fractions[0].mean, 0.75, 1e-12);
    EXPECT_NEAR(precision.fractions[1].mean, 0.25, 1e-12);
    EXPECT_NEAR(precision.fractions[1].sd, 0, 1e-12);
    ASSERT_TRUE(precision.trueEnrichments.front() && precision.enrichments.front());
    EXPECT_EQ(*precision.trueEnrichments.front(), 0.25);
    EXPECT_NEAR(precision.enrichments.front()->mean, 0.25, 1e-12);
}

TEST(Simulation, SpreadOfTheRecoveredFractionFollowsTheNoise)
{
    // With the species as the peaks themselves, fraction 1 is y1 / (y0 + y1).
    // For y = (0.5, 0.5) and absolute noise s on each value its standard
    // deviation is s * sqrt(0.5^2 + 0.5^2) = 0.7071 s to first order; relative
    // noise s on each value gives the same here, s * 0.5 per value: 0.3536 s.
    const SpeciesPatterns patterns = patternsOf(kPlainTable, "CH4");
    const double s = 0.001;
    const int replicates = 20000;  // the sd's standard error is 1 / sqrt(2 R) = 0.5 %
    const ReplicatePrecision absolute =
        SimulateReplicates(patterns, {1, 1}, 1, MeasurementNoise{s, true}, replicates, 5);
    const ReplicatePrecision relative =
        SimulateReplicates(patterns, {1, 1}, 1, MeasurementNoise{s, false}, replicates, 5);
    EXPECT_NEAR(absolute.fractions[1].sd, s * std::sqrt(0.5), 0.03 * s * std::sqrt(0.5));
    EXPECT_NEAR(relative.fractions[1].sd, s * std::sqrt(0.125), 0.03 * s * std::sqrt(0.125));
    EXPECT_NEAR(absolute.fractions[1].mean, 0.5, 4 * s / std::sqrt(replicates));
    EXPECT_EQ(absolute.corrected, replicates);
}

TEST(Simulation, ReplicatesFailingUnderHugeNoiseAreCountedNotHidden)
{
    // Absolute noise far above the cluster's sum of 1 leaves many replicates
    // adding up to 0 or less: they are counted and left out of the figures.
    const ReplicatePrecision precision =
        SimulateReplicates(patternsOf(kPlainTable, "CH4"), {1, 1}, 1, MeasurementNoise{3, true}, 400, 9);
    EXPECT_GT(precision.uncorrected, 0);
    EXPECT_EQ(precision.corrected + precision.uncorrected, 400);
}

TEST(Simulation, ReportsEveryReplicateDone)
{
    // Failed replicates count as done too: huge absolute noise makes some.
    std::vector<std::size_t> done;
    const int replicates = 50;
    const ReplicatePrecision precision =
        SimulateReplicates(patternsOf(kPlainTable, "CH4"), {1, 1}, 1, MeasurementNoise{3, true}, replicates, 9,
                           [&](std::size_t step, std::size_t total) {
                               EXPECT_EQ(total, static_cast<std::size_t>(replicates));
                               done.push_back(step);
                           });
    ASSERT_GT(precision.uncorrected, 0);
    ASSERT_EQ(done.size(), static_cast<std::size_t>(replicates));
    for (std::size_t r = 0; r < done.size(); ++r)
        EXPECT_EQ(done[r], r + 1);
}

TEST(Simulation, RefusesReplicatesItCannotMake)
{
    const SpeciesPatterns patterns = patternsOf(OneCarbonTable(), "CH4");
    struct Case {
        const char* why;
        int peaks;
        MeasurementNoise noise;
        int replicates;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"fewer peaks than species", 0, {0.01, false}, 10, "needs the peaks M+0 to M+1 at least"},
        {"one replicate has no spread", 1, {0.01, false}, 1, "The number of replicates, 1, lies outside 2 to 1000000."},
        {"a negative standard deviation", 1, {-0.01, false}, 10, "is not a number from 0 to 1e+300"},
        {"a standard deviation that is not finite", 1, {INFINITY, false}, 10, "is not a number from 0 to 1e+300"},
        // Noisy values and the deviation's percentage would leave the range of a double.
        {"a standard deviation near the largest double", 1, {1e308, false}, 10, "is not a number from 0 to 1e+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { SimulateReplicates(patterns, {3, 1}, c.peaks, c.noise, c.replicates, 1); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
}

}  // namespace
