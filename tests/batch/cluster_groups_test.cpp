/*
 * Checks how corrected clusters are grouped for a summary. ClusterColumnValues first takes one
 * value per cluster from a column of the measurement table, and GroupClusters then joins clusters
 * that share this value and the metabolite, giving mean, standard deviation and count. Both work
 * by position: entry i of the values belongs to cluster i. The tests build clusters by hand, so no
 * correction is run.
 */
#include "cluster_groups.h"

#include "calculation_error_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a cluster as if its correction had succeeded, with the same numbers in both fraction
// lists and the enrichment as the single entry of its list. Any metabolite other than alanine gets
// the formula C2H4O2.
BatchCluster corrected(const std::string& sample, const std::string& metabolite, std::vector<double> fractions,
                       std::optional<double> enrichment)
{
    BatchCluster cluster;
    cluster.sample = sample;
    cluster.metabolite = metabolite;
    cluster.molecule = {metabolite == "alanine" ? "C3H7NO2" : "C2H4O2", "", std::nullopt};
    cluster.outcome = ClusterOutcome::Corrected;
    cluster.correction = ClusterCorrection{fractions, fractions, {enrichment}, {}, 0};
    return cluster;
}

TEST(ClusterColumnValues, GivesEachClusterTheValueOfItsRowsOrSaysWhereTheyDisagree)
{
    // s2's rows disagree; the derivative column is missing, so clusters have none.
    const std::string measurements = "sample\tmetabolite\tisotopologue\tarea\tcondition\n"
                                     " s1 \talanine\t0\t10\tcontrol \n"
                                     "s1\talanine\t1\t2\t control\n"
                                     "s2\talanine\t0\t10\tlabeled\n"
                                     "s2\talanine\t1\t2\tcontrol\n"
                                     "s3\talanine\t0\t10\t\n";
    // s4 has no row in the table, which must give an empty value and not an error.
    std::vector<BatchCluster> clusters = {corrected("s1", "alanine", {1}, 0), corrected("s2", "alanine", {1}, 0),
                                          corrected("s3", "alanine", {1}, 0), corrected("s4", "alanine", {1}, 0)};
    const std::vector<ClusterColumnValue> values = ClusterColumnValues(measurements, "m.tsv", "condition", clusters);
    ASSERT_EQ(values.size(), 4U);
    EXPECT_EQ(values[0].value, "control");  // compared without the blanks around
    EXPECT_EQ(values[0].problem, "");
    EXPECT_THAT(values[1].problem, HasSubstr("m.tsv, line 5, column 5 (condition) gives \"control\""));
    EXPECT_THAT(values[1].problem, HasSubstr("line 4, column 5 (condition) of the same cluster gives \"labeled\""));
    EXPECT_EQ(values[2].value, "");  // an empty field is a value of its own
    EXPECT_EQ(values[3].value, "");  // no row at all
    EXPECT_EQ(values[3].problem, "");

    EXPECT_THAT([&] { ClusterColumnValues(measurements, "m.tsv", "treatment", clusters); },
                ThrowsCalculationError(HasSubstr("treatment")));
}

TEST(GroupClusters, GivesTheMeanSdAndCountOfEveryFractionPerValueAndMetabolite)
{
    // The enrichments fit the fractions: for s1, (1 * 0.3 + 2 * 0.2 + 3 * 0) / 3 carbons = 0.2333.
    // Alanine has four fractions for its three carbons, acetate three for its two.
    std::vector<BatchCluster> clusters = {
        corrected("s1", "alanine", {0.5, 0.3, 0.2, 0}, 0.2333),
        corrected("s2", "acetate", {0.9, 0.1, 0}, 0.05),
        corrected("s3", "alanine", {0.7, 0.1, 0.1, 0.1}, 0.2),
        corrected("s4", "alanine", {0.9, 0.05, 0.05, 0}, 0.05),
        corrected("s5", "alanine", {0.4, 0.6, 0, 0}, 0.2),
        corrected("s6", "alanine", {0.1, 0.1, 0.1, 0.7}, 0.8),
    };
    // s5 and s6 still carry fractions, so the outcome alone must keep them out. As s6 is the sole
    // labeled cluster, no labeled group may appear.
    clusters[4].outcome = ClusterOutcome::Failed;  // left out
    clusters[5].outcome = ClusterOutcome::NoResult;
    const std::vector<std::string> values = {"control", "control", "control", "control", "control", "labeled"};
    const std::vector<ClusterGroup> groups = GroupClusters(clusters, values);

    ASSERT_EQ(groups.size(), 2U);  // control alanine, control acetate; nothing of s5 and s6
    const ClusterGroup& alanine = groups[0];
    EXPECT_EQ(alanine.value, "control");
    EXPECT_EQ(alanine.metabolite, "alanine");
    // Members are indexes into the clusters passed in; index 4, the failed s5, is missing although
    // its value and metabolite match.
    EXPECT_THAT(alanine.members, ElementsAre(0, 2, 3));
    ASSERT_EQ(alanine.fractions.size(), 4U);
    // By hand: M+0 of 0.5, 0.7, 0.9 has mean 0.7 and SD sqrt((0.04 + 0 + 0.04) / 2) = 0.2.
    const struct {
        double mean;
        // The sample standard deviation, which divides by n - 1 = 2. For M+1 the values 0.3, 0.1
        // and 0.05 have mean 0.15, and their squared deviations are 0.0225, 0.0025 and 0.01.
        double sd;
    } expected[] = {{0.7, 0.2}, {0.15, std::sqrt((0.0225 + 0.0025 + 0.01) / 2)},
                    {0.35 / 3, std::sqrt((std::pow(0.2 - 0.35 / 3, 2) + std::pow(0.1 - 0.35 / 3, 2)
                                          + std::pow(0.05 - 0.35 / 3, 2)) / 2)},
                    {0.1 / 3, std::sqrt((2 * std::pow(0.1 / 3, 2) + std::pow(0.2 / 3, 2)) / 2)}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(alanine.fractions[k].mean, expected[k].mean, 1e-12);
        ASSERT_TRUE(alanine.fractions[k].sd.has_value());
        EXPECT_NEAR(*alanine.fractions[k].sd, expected[k].sd, 1e-12);
        EXPECT_EQ(alanine.fractions[k].count, 3U);
    }
    ASSERT_TRUE(alanine.meanEnrichments.front().has_value());
    EXPECT_NEAR(alanine.meanEnrichments.front()->mean, (0.2333 + 0.2 + 0.05) / 3, 1e-12);

    // A single sample has a mean but no standard deviation.
    const ClusterGroup& acetate = groups[1];
    EXPECT_THAT(acetate.members, ElementsAre(1));
    EXPECT_EQ(acetate.fractions[0].mean, 0.9);
    // With one value, n - 1 is 0 and there is nothing to divide by, so the SD is absent rather
    // than 0, which would read as perfect agreement.
    EXPECT_FALSE(acetate.fractions[0].sd.has_value());
    EXPECT_FALSE(acetate.meanEnrichments.front()->sd.has_value());
}

TEST(GroupClusters, FractionsCloseTogetherKeepTheirSmallSd)
{
    // Values near 1 that differ in the 9th digit: a sum of squares minus the
    // squared sum would lose the SD of 1e-9 to rounding.
    std::vector<BatchCluster> clusters;
    for (const double f : {0.999999999, 1.0, 1.000000001})
        clusters.push_back(corrected("s", "alanine", {f}, std::nullopt));
    // Gives the three clusters different samples, as replicates of one metabolite would have.
    clusters[1].sample = "t";
    clusters[2].sample = "u";
    const std::vector<ClusterGroup> groups = GroupClusters(clusters, {"a", "a", "a"});
    ASSERT_EQ(groups.size(), 1U);
    // The deviations are -1e-9, 0 and 1e-9, so the SD is sqrt(2e-18 / 2) = 1e-9. Doubles near 1
    // are about 2e-16 apart, far too coarse to hold a difference of 1e-18 between squares.
    EXPECT_NEAR(*groups[0].fractions[0].sd, 1e-9, 1e-15);
    EXPECT_FALSE(groups[0].meanEnrichments.front().has_value());  // n = 0: no enrichment
}

}  // namespace
