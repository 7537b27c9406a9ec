#include "parallel_uncertainty.h"

#include "calculation_error_matchers.h"
#include "hcn_fixture.h"
#include "isotope_table.h"
#include "normal_deviates.h"
#include "temp_files.h"
#include "label_grid.h"
#include "replicate_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

const std::vector<std::string> kElements{"C", "N"};
const Resolution kOrbitrap{140000, 200, ResolutionFormula::Orbitrap, 1};

std::shared_ptr<const SpeciesPatterns> patternsOf(const IsotopeTable& table, const std::string& formula,
                                                  const Resolution& resolution = kOrbitrap)
{
    return std::make_shared<const SpeciesPatterns>(
        BuildTracerGridPatterns(table, "fixture.txt", {formula, "", std::nullopt}, kCarbonNitrogen, resolution));
}

// A cluster of values measured at every peak in the order of the peaks, and its correction.
struct TracerCluster {
    std::shared_ptr<const SpeciesPatterns> patterns;
    std::optional<ClusterCorrection> correction;
};

TracerCluster corrected(std::shared_ptr<const SpeciesPatterns> patterns, const std::vector<double>& values)
{
    TracerCluster cluster{std::move(patterns), std::nullopt};
    cluster.correction = CorrectCluster(*cluster.patterns, values);
    return cluster;
}

// The confidence of each cluster that has a correction (numbered by its
// place), as a batch's estimate gives it; the others none.
std::optional<std::vector<ClusterUncertainty>> estimate(const std::vector<TracerCluster>& clusters,
                                                        const MeasurementNoise& noise, int replicates,
                                                        std::uint64_t seed, int jobs)
{
    std::vector<UncertaintyCluster> corrected;
    std::vector<std::size_t> places;
    for (std::size_t c = 0; c < clusters.size(); ++c)
        if (clusters[c].correction) {
            corrected.push_back({clusters[c].patterns.get(), &*clusters[c].correction, c});
            places.push_back(c);
        }
    const auto estimates = EstimateUncertainties(corrected, noise, replicates, seed, jobs);
    if (!estimates)
        return std::nullopt;
    std::vector<ClusterUncertainty> all(clusters.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        all[places[i]] = (*estimates)[i];
    return all;
}

TEST(TracerUncertainty, FittedClusterIsTheCorrectionsFitAsSharesOfOne)
{
    const IsotopeTable table = ParseIsotopeTable(kHcnFixture, "fixture.txt");
    // 10 unlabeled and 30 of C1N0 (90 % 13C): measured 13 at C0N0 and 27 at C1N0.
    const auto resolved = patternsOf(table, "HCN");
    const TracerCluster exact = corrected(resolved, {13, 0, 27, 0});
    const std::vector<double> expected = {13.0 / 40, 0, 27.0 / 40, 0};
    const std::vector<double> fitted = FittedCluster(*resolved, *exact.correction, exact.correction->fractions);
    ASSERT_EQ(fitted.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p)
        EXPECT_NEAR(fitted[p], expected[p], 1e-12) << resolved->peaks[p].name;

    // Below 13C against 15N's 6.3 mDa, C0N1 and C1N0 are one peak: its
    // species shared equally, the cluster of equal shares is fitted exactly.
    const auto merged = patternsOf(table, "HCN", {2000, 200, ResolutionFormula::Orbitrap, 1});
    ASSERT_EQ(merged->peaks.size(), 3u);
    const std::vector<double> cluster =
        SimulateNamed(*merged, {{"C0N0", 0.5}, {"C0N1", 0.2}, {"C1N0", 0.2}, {"C1N1", 0.1}});
    const TracerCluster two = corrected(merged, cluster);
    const std::vector<double> refitted = FittedCluster(*merged, *two.correction, two.correction->fractions);
    for (std::size_t p = 0; p < cluster.size(); ++p)
        EXPECT_NEAR(refitted[p], cluster[p], 1e-12) << merged->peaks[p].name;
}

// By hand: with the identity, fraction p is m_p / sum m. At the sum 1 an
// absolute noise e_q of sd s moves it by e_p - c_p sum e_q, an sd of
// s sqrt((1 - c_p)^2 + 3 c_p^2) over four peaks; a mean enrichment, the sum S
// of two fractions, moves by an sd of s sqrt(2 (1 - S)^2 + 2 S^2).
TEST(TracerUncertainty, SpreadOfAnIdentityCorrectionMatchesTheHandCalculation)
{
    constexpr double kSd = 0.001;
    constexpr int kReplicates = 20000;
    const IsotopeTable table = ParseIsotopeTable(kPureHcnTable, "fixture.txt");
    const std::vector<double> shares = {0.4, 0.1, 0.2, 0.3};  // C0N0, C0N1, C1N0, C1N1
    const std::vector<TracerCluster> clusters = {corrected(patternsOf(table, "HCN"), shares)};
    const auto estimates = estimate(clusters, {kSd, true}, kReplicates, 3, 4);
    ASSERT_TRUE(estimates);
    ASSERT_TRUE(estimates->front().uncertainty) << estimates->front().problem;
    const CorrectionUncertainty& u = *estimates->front().uncertainty;
    EXPECT_EQ(u.corrected, kReplicates);
    ASSERT_EQ(u.fractions.size(), shares.size());
    for (std::size_t p = 0; p < shares.size(); ++p) {
        SCOPED_TRACE(p);
        const double c = shares[p];
        const double sd = kSd * std::sqrt((1 - c) * (1 - c) + 3 * c * c);
        EXPECT_NEAR(u.fractions[p].value, c, 1e-12);
        EXPECT_NEAR(u.fractions[p].sd / sd, 1, 0.03);
        EXPECT_NEAR((u.fractions[p].high - u.fractions[p].low) / (2 * 1.96 * sd), 1, 0.05);
    }
    const double labeled[] = {0.2 + 0.3, 0.1 + 0.3};  // of C: C1N0 + C1N1; of N: C0N1 + C1N1
    for (std::size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(kElements[t]);
        ASSERT_TRUE(u.enrichments[t]);
        const double s = labeled[t];
        EXPECT_NEAR(u.enrichments[t]->value, s, 1e-12);
        EXPECT_NEAR(u.enrichments[t]->sd / (kSd * std::sqrt(2 * (1 - s) * (1 - s) + 2 * s * s)), 1, 0.03);
    }
}

// Experiments of known absolute noise, each corrected and its confidence
// estimated: the reported standard deviations match the spread of the
// corrected values of the species present, and the 95 % intervals hold the
// truth about 95 % of the time, also where most species are absent and the
// fit moves some of the amount onto them, dozens of them too.
TEST(TracerUncertainty, IntervalsHoldTheTruthOfRepeatedExperiments)
{
    struct Case {
        const char* formula;
        std::vector<std::pair<std::string, double>> truth;  // every peak a species of its own
        int experiments;
    };
    const std::vector<Case> cases = {
        {"C3H7NO2",
         {{"C0N0", 0.3}, {"C0N1", 0.05}, {"C1N0", 0.1}, {"C1N1", 0.05}, {"C2N0", 0.15}, {"C2N1", 0.05}, {"C3N0", 0.1},
          {"C3N1", 0.2}},
         300},
        {"C5H9NO4", {{"C0N0", 0.5}, {"C5N0", 0.5}}, 200},
        // 33 of arginine's 35 species absent: drawn around the fit itself, the
        // intervals of C0N0 and C6N4 held them in 84 % of the experiments.
        {"C6H14N4O2", {{"C0N0", 0.5}, {"C6N4", 0.5}}, 200},
    };
    constexpr int kReplicates = 200;
    constexpr double kSd = 0.002;
    const IsotopeTable table = ParseIsotopeTable(FileContents(ExactTablePath())
                                                     + "Z,14.00307400443,0.01,15.00010889888,0.99\n",
                                                 "exact.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const auto patterns = patternsOf(table, c.formula);
        const std::vector<double> shares = NamedShares(*patterns, c.truth);
        ASSERT_EQ(patterns->peaks.size(), shares.size());
        std::vector<double> trueValues = shares;
        for (std::size_t t = 0; t < 2; ++t) {
            double labeled = 0;
            for (std::size_t s = 0; s < shares.size(); ++s)
                labeled += patterns->labels[s][t] * shares[s];
            trueValues.push_back(labeled / patterns->tracers[t].labelable);
        }
        const std::vector<double> clean = SimulateNamed(*patterns, c.truth);

        std::vector<TracerCluster> experiments;
        NormalDeviates deviates(20261224);
        for (int e = 0; e < c.experiments; ++e) {
            std::vector<double> measured = clean;
            for (double& value : measured)
                value += kSd * deviates.next();
            experiments.push_back(corrected(patterns, measured));
        }
        const auto estimates = estimate(experiments, {kSd, true}, kReplicates, 11, 4);
        ASSERT_TRUE(estimates);

        for (std::size_t q = 0; q < trueValues.size(); ++q) {
            SCOPED_TRACE(q < shares.size() ? LabelName(patterns->tracers, patterns->labels[q])
                                           : "enrichment of " + kElements[q - shares.size()]);
            std::vector<double> values;
            double reportedSd = 0;
            int covered = 0;
            for (const ClusterUncertainty& estimate : *estimates) {
                ASSERT_TRUE(estimate.uncertainty) << estimate.problem;
                const Uncertainty& u = q < shares.size() ? estimate.uncertainty->fractions[q]
                                                         : *estimate.uncertainty->enrichments[q - shares.size()];
                values.push_back(u.value);
                reportedSd += u.sd / c.experiments;
                covered += u.low <= trueValues[q] && trueValues[q] <= u.high ? 1 : 0;
            }
            EXPECT_GE(covered, c.experiments * 90 / 100);
            if (trueValues[q] == 0)
                continue;  // an interval of an absent species cannot miss it from below
            EXPECT_LE(covered, c.experiments * 98 / 100);
            const double mean = std::accumulate(values.begin(), values.end(), 0.0) / c.experiments;
            double squares = 0;
            for (double value : values)
                squares += (value - mean) * (value - mean);
            EXPECT_NEAR(reportedSd / std::sqrt(squares / (c.experiments - 1)), 1, 0.25);
        }
    }
}

TEST(TracerUncertainty, EachClusterHasItsOwnFiguresOrItsReason)
{
    const IsotopeTable table = ParseIsotopeTable(kHcnFixture, "fixture.txt");
    const auto hcn = patternsOf(table, "HCN");
    const MeasurementNoise noise{0.01, false};
    // A cluster's figures depend on its place alone: one that has no
    // correction draws nothing, and its neighbours keep their numbers.
    std::vector<TracerCluster> clusters = {corrected(hcn, {13, 1, 27, 2}), corrected(hcn, {5, 1, 1, 5}),
                                           corrected(hcn, {40, 2, 3, 1})};
    const auto all = estimate(clusters, noise, 50, 5, 2);
    clusters[1].correction.reset();
    const auto without = estimate(clusters, noise, 50, 5, 2);
    ASSERT_TRUE(all && without);
    EXPECT_FALSE((*without)[1].uncertainty);
    EXPECT_EQ((*without)[1].problem, "");
    for (std::size_t c : {0u, 2u}) {
        ASSERT_TRUE((*all)[c].uncertainty && (*without)[c].uncertainty);
        EXPECT_EQ((*all)[c].uncertainty->fractions[2].sd, (*without)[c].uncertainty->fractions[2].sd);
        EXPECT_EQ((*all)[c].uncertainty->enrichments[1]->high, (*without)[c].uncertainty->enrichments[1]->high);
    }
    EXPECT_NE((*all)[0].uncertainty->fractions[2].sd, (*all)[2].uncertainty->fractions[2].sd);

    // A merged peak (C0N1/C1N0) and a mean enrichment: no confidence for it in either case.
    const auto merged = patternsOf(table, "HCN", {2000, 200, ResolutionFormula::Orbitrap, 1});
    struct MergedCase {
        const char* why;
        std::vector<double> measured;
        bool enrichment;  // whether the correction itself has one
    };
    const std::vector<MergedCase> mergedCases = {
        // With an amount it holds species of different counts: no enrichment at all.
        {"the merged peak takes an amount", {10, 5, 1}, false},
        // Measured at 0 it gets none and the enrichment is defined; noise gives
        // it an amount in some replicates, whose enrichment is then not
        // defined. The others alone are no fair sample.
        {"the merged peak takes an amount in some replicates", {10, 0, 1}, true},
    };
    for (const MergedCase& m : mergedCases) {
        SCOPED_TRACE(m.why);
        const std::vector<TracerCluster> one = {corrected(merged, m.measured)};
        ASSERT_EQ(one.front().correction->meanEnrichments[0].has_value(), m.enrichment);
        const auto figures = estimate(one, noise, 50, 5, 1);
        ASSERT_TRUE(figures && figures->front().uncertainty);
        EXPECT_FALSE(figures->front().uncertainty->enrichments[0]);
        EXPECT_FALSE(figures->front().uncertainty->enrichments[1]);
    }

    // The settings are checked as for one tracer, before any work.
    EXPECT_THAT([&] { estimate(clusters, noise, 1, 5, 1); },
                ThrowsCalculationError(HasSubstr("The number of replicates, 1, lies outside 2 to 1000000.")));
    EXPECT_THAT([&] { estimate(clusters, {-1, true}, 10, 5, 1); },
                ThrowsCalculationError(HasSubstr("is not a number of 0 or more")));
}

}  // namespace
