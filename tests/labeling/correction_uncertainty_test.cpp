/*
 * Checks the uncertainty estimate for an isotopologue correction, from its small parts up to a
 * statistical trial of the whole. The tests build species patterns from an isotope table, correct
 * a measured or simulated cluster, and hand the correction to EstimateUncertainty with a noise
 * level, a replicate count, a seed and a cluster number. The result is compared with replicates
 * drawn one by one, with the spread of repeated experiments, or with an expected refusal. The
 * random draws start from fixed seeds, so a run repeats exactly; another seed or order of draws
 * changes the numbers that must stay within the tolerances.
 */
#include "correction_uncertainty.h"

#include "calculation_error_matchers.h"
#include "correction.h"
#include "isotope_table.h"
#include "normal_deviates.h"
#include "quantile.h"
#include "residual_noise.h"
#include "simulation.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// No natural 13C and a pure label: the species of C2 are the peaks themselves.
constexpr const char* kPlainTable = "C,12,1,13,0\nH,1,1\nX,13,1\n";

// Carbon has mass 12 alone and X mass 13 alone, so species k puts its whole signal at M+k and a
// correction can be worked out by hand: {50, 20, 30, 0} gives the fractions 0.5, 0.2 and 0.3.
SpeciesPatterns plainC2()
{
    return BuildSpeciesPatterns(ParseIsotopeTable(kPlainTable, "fixture.txt"), "fixture.txt",
                                {"C2", "", std::nullopt}, Tracer{});
}

// With natural abundances each species spreads over several positions and overlaps its neighbours,
// so here the correction has to untangle them. Three carbons give four species, 0 to 3.
SpeciesPatterns lactate()
{
    return BuildSpeciesPatterns(LoadIsotopeTable(NaturalTablePath()), "table.txt", {"C3H6O3", "", std::nullopt},
                                Tracer{});
}

TEST(CorrectionUncertainty, QuantilesInterpolateBetweenOrderStatistics)
{
    struct Case {
        std::vector<double> sorted;
        double p;
        double quantile;
    };
    // The position is h = (n - 1) * p, counted from 0, with linear interpolation between the
    // values on either side. For four values and p = 0.975, h is 2.925, which lies 0.925 of the
    // way from 3 to 4. At p = 1 and for a single value, h falls on the last element, so no
    // following element may be needed.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4}, 0.025, 1.075},  // h = 3 * 0.025 = 0.075 of the way from 1 to 2
        {{1, 2, 3, 4}, 0.975, 3.925},
        {{1, 2, 3, 4}, 0.5, 2.5},
        {{1, 2, 3, 4}, 0, 1},
        {{1, 2, 3, 4}, 1, 4},
        {{7}, 0.975, 7},  // one value is every quantile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(SortedQuantile(c.sorted, c.p), c.quantile, 1e-15);
    }
}

TEST(CorrectionUncertainty, TextShowsValueSpreadAndInterval)
{
    struct Case {
        Uncertainty uncertainty;
        char mark;
        const char* text;
    };
    // The fields are value, standard deviation, lower and upper bound, given as fractions and
    // shown in percent: two decimals for the first two, one for the bounds. In the last row the
    // lower bound is -0.0001 %, which plain rounding would print as -0.0, and the upper bound of
    // 0.04 % rounds to 0.0.
    const std::vector<Case> cases = {
        {{0.50014, 0.0041, 0.492, 0.508}, '.', "50.01 % ± 0.41 (49.2 – 50.8)"},
        {{0.5, 0.004, 0.49, 0.51}, ',', "50,00 % ± 0,40 (49,0 – 51,0)"},  // fixed decimals, the user's mark
        {{0, 1e-6, -1e-6, 4e-4}, '.', "0.00 % ± 0.00 (0.0 – 0.0)"},  // no "-0.0" for a tiny negative bound
    };
    for (const Case& c : cases)
        EXPECT_EQ(UncertaintyText(c.uncertainty, c.mark), c.text);
}

// The estimate is the root of the summed squares of the residua, taken relative to the cluster's
// sum, over the degrees of freedom. These are the positions less the species not held at 0. The
// second row sums to 2 and has 4 - 2 = 2 degrees, so the estimate is sqrt((0.05² + 0.05²) / 2) =
// 0.05.
TEST(CorrectionUncertainty, NoiseFromTheResiduaCountsTheActiveSpecies)
{
    struct Case {
        const char* why;
        std::vector<double> measured;
        std::optional<NoiseEstimate> estimate;
        const char* text;
    };
    // The last row separates the two counts: with species 1 held at 0, three positions less two
    // active species would leave one degree, but the refusal compares the positions with all three
    // species.
    const std::vector<Case> cases = {
        {"one residuum of 0.1 / 2.2 with all 3 species fitted: 1 degree of freedom",
         {1, 0.1, 1, 0.1},
         NoiseEstimate{0.1 / 2.2, 1},
         "noise estimated from the residua: 4.55 % of the cluster's sum (1 degree of freedom)"},
        {"species 1 held at 0 frees a second degree: residua -0.05 and 0.05",
         {1, -0.1, 1, 0.1},
         NoiseEstimate{0.05, 2},
         "noise estimated from the residua: 5.00 % of the cluster's sum (2 degrees of freedom)"},
        {"as many positions as species", {1, 0.1, 1}, std::nullopt,
         "no noise estimate: 3 positions for 3 species leave no residua to estimate it from"},
        {"a residuum from the bound of 0 is no noise", {1, -0.1, 1}, std::nullopt,
         "no noise estimate: 3 positions for 3 species leave no residua to estimate it from"},
    };
    const SpeciesPatterns patterns = plainC2();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The unchecked dereference needs a cluster that can be corrected. The rows here sum to
        // 1.9 or more; a new row must sum to more than 0 as well.
        const ClusterCorrection correction = *CorrectCluster(patterns, c.measured);
        const std::optional<NoiseEstimate> estimate = EstimateNoise(correction);
        // A mismatch ends the test here, so the block below can dereference both optionals.
        ASSERT_EQ(estimate.has_value(), c.estimate.has_value());
        if (estimate) {
            EXPECT_NEAR(estimate->sd, c.estimate->sd, 1e-12);
            EXPECT_EQ(estimate->degreesOfFreedom, c.estimate->degreesOfFreedom);
        }
        EXPECT_EQ(NoiseEstimateText(estimate, correction), c.text);
    }
}

// Each replicate depends on (seed, cluster, replicate) alone: drawn in another
// order, as threads would, they give the same statistics.
TEST(CorrectionUncertainty, ReplicatesAreFixedByTheirSeedInAnyOrder)
{
    const SpeciesPatterns patterns = lactate();
    // The last argument is the highest position, so 5 yields the six positions M+0 to M+5. The
    // same value is used for the clean cluster below, since both must have equal length for the
    // replicates to agree.
    const ClusterCorrection correction = *CorrectCluster(patterns, SimulateCluster(patterns, {0.4, 0.1, 0.2, 0.3}, 5));
    // The replicates scatter around the fitted cluster.
    const std::vector<double> clean = SimulateCluster(patterns, correction.fractions, 5);
    const MeasurementNoise noise{0.01, false};
    constexpr int kReplicates = 50;
    const CorrectionUncertainty once = EstimateUncertainty(patterns, correction, noise, kReplicates, 42, 3);
    const CorrectionUncertainty again = EstimateUncertainty(patterns, correction, noise, kReplicates, 42, 3);
    // This has to hold before the backward loop, which dereferences each replicate without a
    // check.
    ASSERT_EQ(once.corrected, kReplicates);
    // Equality is exact, without a tolerance: the same seed must give the same bits, not merely
    // similar statistics.
    for (std::size_t k = 0; k < once.fractions.size(); ++k) {
        EXPECT_EQ(once.fractions[k].sd, again.fractions[k].sd);
        EXPECT_EQ(once.fractions[k].low, again.fractions[k].low);
    }

    std::vector<double> backwards(kReplicates);
    // Replicates are drawn from the last to the first, each from its own seed. A generator shared
    // between replicates would hand them different numbers in this order, and the quantiles below
    // would no longer match.
    for (int r = kReplicates - 1; r >= 0; --r)
        backwards[static_cast<std::size_t>(r)] =
            CorrectReplicate(patterns, clean, noise, ReplicateSeed(42, 3, static_cast<std::uint64_t>(r)))
                ->fractions[2];
    // SortedQuantile expects ascending values; sorting also removes any trace of the order in
    // which the replicates were stored.
    std::sort(backwards.begin(), backwards.end());
    EXPECT_EQ(SortedQuantile(backwards, kLowerQuantile), once.fractions[2].low);
    EXPECT_EQ(SortedQuantile(backwards, kUpperQuantile), once.fractions[2].high);

    // Another cluster, or another seed, draws other numbers.
    EXPECT_NE(EstimateUncertainty(patterns, correction, noise, kReplicates, 42, 4).fractions[2].sd,
              once.fractions[2].sd);
    EXPECT_NE(EstimateUncertainty(patterns, correction, noise, kReplicates, 43, 3).fractions[2].sd,
              once.fractions[2].sd);
    // Cluster and replicate must not be interchangeable in the seed. A plain sum of the three
    // numbers would give 45 both times, and two clusters would share draws.
    EXPECT_NE(ReplicateSeed(42, 3, 0), ReplicateSeed(42, 0, 3));
}

TEST(CorrectionUncertainty, RefusesWhatItCannotEstimate)
{
    const SpeciesPatterns patterns = plainC2();
    const ClusterCorrection correction = *CorrectCluster(patterns, {50, 20, 30, 0});
    struct Case {
        const char* why;
        MeasurementNoise noise;
        int replicates;
        const char* message;
    };
    // Each row breaks one argument and keeps the other valid. The row with NaN matches only the
    // end of the message, so it does not depend on how NaN is printed.
    const std::vector<Case> cases = {
        {"a negative sd", {-0.01, true}, 100, "The noise's standard deviation, -0.01, is not a number of 0 or more."},
        {"an sd that is no number", {std::nan(""), true}, 100, "is not a number of 0 or more"},
        {"one replicate has no spread", {0.01, true}, 1, "The number of replicates, 1, lies outside 2 to 1000000."},
        {"too many replicates", {0.01, true}, kMaxReplicates + 1, "lies outside 2 to 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { EstimateUncertainty(patterns, correction, c.noise, c.replicates, 1, 0); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
}

TEST(CorrectionUncertainty, ReplicatesBuriedInNoiseAreCountedNotHidden)
{
    // Absolute noise far above the cluster's sum of 1 leaves many replicates
    // adding up to 0 or less.
    const SpeciesPatterns patterns = plainC2();
    const ClusterCorrection correction = *CorrectCluster(patterns, {50, 20, 30, 0});
    const std::vector<double> clean = SimulateCluster(patterns, correction.fractions, 3);
    const MeasurementNoise huge{3, true};
    // Four independent deviations of standard deviation 3 give the sum one of 6 around its true
    // value of 1, so roughly 43 % of the 400 replicates should add up to 0 or less. Each of them
    // must turn up in one of the two counts.
    const CorrectionUncertainty u = EstimateUncertainty(patterns, correction, huge, 400, 9, 0);
    EXPECT_GT(u.uncorrected, 0);
    EXPECT_EQ(u.corrected + u.uncorrected, 400);

    // Of two replicates, one lost leaves no spread to report.
    std::uint64_t seed = 0;
    // Searches for the first seed at which replicate 0 or 1 of cluster 0 cannot be corrected. The
    // cluster number and the noise must match the call below, or the seed found here would say
    // nothing about its replicates.
    while (CorrectReplicate(patterns, clean, huge, ReplicateSeed(seed, 0, 0))
           && CorrectReplicate(patterns, clean, huge, ReplicateSeed(seed, 0, 1)))
        ++seed;
    EXPECT_THAT([&] { EstimateUncertainty(patterns, correction, huge, 2, seed, 0); },
                ThrowsCalculationError(HasSubstr("Only 1 of 2 noisy replicates could be corrected")));
}

// 200 experiments of known noise, each corrected and its uncertainty
// estimated: the reported standard deviations match the spread of the
// corrected values, the 95 % intervals hold the truth about 95 % of the time,
// and the noise estimated from the residua matches the noise put in.
TEST(CorrectionUncertainty, EstimatesMatchRepeatedExperiments)
{
    constexpr int kExperiments = 200;
    constexpr int kReplicates = 300;
    constexpr int kPeaks = 7;  // 8 positions for 4 species: 4 degrees of freedom
    constexpr double kSd = 0.004;
    const SpeciesPatterns patterns = lactate();
    const std::vector<double> truth = {0.4, 0.1, 0.2, 0.3};
    // Enrichment is the mean share of labeled carbons: species k carries k labels out of 3, which
    // gives 1.4 / 3, about 0.467.
    const double trueEnrichment = (0.1 + 2 * 0.2 + 3 * 0.3) / 3;
    const std::vector<double> clean = SimulateCluster(patterns, truth, kPeaks);
    const MeasurementNoise noise{kSd, true};

    const std::size_t quantities = truth.size() + 1;  // the fractions, then the enrichment
    // One list per quantity, filled with one corrected value per experiment; their scatter is the
    // observed spread that the reported one is held against.
    std::vector<std::vector<double>> corrected(quantities);
    std::vector<double> reportedSd(quantities, 0.0);
    std::vector<int> covered(quantities, 0);
    double variance = 0;
    NormalDeviates deviates(20240101);
    for (int e = 0; e < kExperiments; ++e) {
        std::vector<double> measured = clean;
        for (double& value : measured)
            value += kSd * deviates.next();
        const ClusterCorrection correction = *CorrectCluster(patterns, measured);
        // The experiment's number serves as the cluster number, so each experiment draws its own
        // replicates although the seed stays at 5.
        const CorrectionUncertainty u =
            EstimateUncertainty(patterns, correction, noise, kReplicates, 5, static_cast<std::uint64_t>(e));
        std::vector<Uncertainty> all = u.fractions;
        all.push_back(*u.enrichment);
        for (std::size_t q = 0; q < quantities; ++q) {
            const double trueValue = q < truth.size() ? truth[q] : trueEnrichment;
            corrected[q].push_back(all[q].value);
            reportedSd[q] += all[q].sd / kExperiments;
            covered[q] += all[q].low <= trueValue && trueValue <= all[q].high ? 1 : 0;
        }
        const std::optional<NoiseEstimate> estimate = EstimateNoise(correction);
        ASSERT_TRUE(estimate.has_value());
        // The squares are averaged, not the standard deviations: with only 4 degrees of freedom
        // the root of a variance estimate is low on average, while the variance itself is not.
        variance += estimate->sd * estimate->sd / kExperiments;
    }
    for (std::size_t q = 0; q < quantities; ++q) {
        SCOPED_TRACE(q < truth.size() ? "fraction of species " + std::to_string(q) : std::string("enrichment"));
        const std::vector<double>& values = corrected[q];
        const double mean = std::accumulate(values.begin(), values.end(), 0.0) / kExperiments;
        double squares = 0;
        for (double value : values)
            squares += (value - mean) * (value - mean);
        // Divided by n - 1 because the mean comes from the same 200 values.
        const double observedSd = std::sqrt(squares / (kExperiments - 1));
        // A standard deviation taken from 200 values is itself uncertain by about 5 %, so 20 %
        // leaves ample room for chance.
        EXPECT_NEAR(reportedSd[q] / observedSd, 1, 0.2);
        // The limits are 180 and 198 of 200 intervals. About 190 are expected, with a chance
        // scatter of about 3; intervals that are too wide fail the upper limit just as narrow ones
        // fail the lower.
        EXPECT_GE(covered[q], kExperiments * 90 / 100);
        EXPECT_LE(covered[q], kExperiments * 99 / 100);
    }
    // 200 experiments of 4 degrees each make 800 in total, so the mean variance scatters by about
    // sqrt(2 / 800) = 5 %.
    EXPECT_NEAR(variance / (kSd * kSd), 1, 0.2);
}

}  // namespace
