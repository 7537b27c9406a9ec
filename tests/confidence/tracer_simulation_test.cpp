#include "replicate_precision.h"

#include "calculation_error_matchers.h"
#include "correction_uncertainty.h"
#include "hcn_fixture.h"
#include "isotope_table.h"
#include "temp_files.h"
#include "label_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;

using Named = std::vector<std::pair<std::string, double>>;

const std::vector<std::string> kElements{"C", "N"};
const Resolution kOrbitrap{140000, 200, ResolutionFormula::Orbitrap, 1};
const Named kHcnShares = {{"C0N0", 0.4}, {"C0N1", 0.1}, {"C1N0", 0.2}, {"C1N1", 0.3}};

SpeciesPatterns patternsOf(const char* table, const std::string& formula, const Resolution& resolution = kOrbitrap)
{
    return BuildTracerGridPatterns(ParseIsotopeTable(table, "fixture.txt"), "fixture.txt", {formula, "", std::nullopt},
                                   kCarbonNitrogen, resolution);
}

// The replicates of the cluster of the named species fractions at every peak.
ReplicatePrecision simulateNamed(const SpeciesPatterns& patterns, const Named& fractions, const MeasurementNoise& noise,
                                 int replicates, std::uint64_t seed, int jobs)
{
    return SimulateReplicates(patterns, NamedSpeciesFractions(patterns, fractions),
                              static_cast<int>(patterns.peaks.size()) - 1, noise, replicates, seed, {}, jobs);
}

// Two replicates by hand: with the identity, replicate r's fraction p is its
// noisy value over their sum, the noise that of ReplicateSeed(seed, 0, r).
TEST(TracerSimulation, ReplicatesAreTheNoisyCopiesOfTheSeedCorrected)
{
    const SpeciesPatterns hcn = patternsOf(kPureHcnTable, "HCN");
    const MeasurementNoise noise{0.05, false};
    constexpr std::uint64_t kSeed = 17;
    const std::vector<double> clean = {0.4, 0.1, 0.2, 0.3};
    std::vector<std::vector<double>> recovered;
    for (std::uint64_t r = 0; r < 2; ++r) {
        std::vector<double> noisy = NoisyCluster(clean, noise, ReplicateSeed(kSeed, 0, r));
        double sum = 0;
        for (double value : noisy)
            sum += value;
        for (double& value : noisy)
            value /= sum;
        recovered.push_back(noisy);
    }
    const ReplicatePrecision precision = simulateNamed(hcn, kHcnShares, noise, 2, kSeed, 1);
    EXPECT_EQ(precision.corrected, 2);
    EXPECT_EQ(precision.uncorrected, 0);
    ASSERT_EQ(precision.fractions.size(), 4u);
    for (std::size_t p = 0; p < clean.size(); ++p) {
        SCOPED_TRACE(hcn.peaks[p].name);
        EXPECT_NEAR(precision.trueFractions[p], clean[p], 1e-15);
        EXPECT_NEAR(precision.fractions[p].mean, (recovered[0][p] + recovered[1][p]) / 2, 1e-12);
        EXPECT_NEAR(precision.fractions[p].sd, std::abs(recovered[0][p] - recovered[1][p]) / std::sqrt(2.0), 1e-12);
    }
    // Of C: C1N0 + C1N1; of N: C0N1 + C1N1.
    ASSERT_TRUE(precision.trueEnrichments[0] && precision.trueEnrichments[1]);
    EXPECT_NEAR(*precision.trueEnrichments[0], 0.5, 1e-15);
    EXPECT_NEAR(*precision.trueEnrichments[1], 0.4, 1e-15);
    ASSERT_TRUE(precision.enrichments[0]);
    EXPECT_NEAR(precision.enrichments[0]->mean, (recovered[0][2] + recovered[0][3] + recovered[1][2] + recovered[1][3]) / 2,
                1e-12);
}

// By hand: with the identity, fraction p is m_p / sum m. At the sum 1 an
// absolute noise e_q of sd s moves it by e_p - c_p sum e_q, an sd of
// s sqrt((1 - c_p)^2 + 3 c_p^2) over four peaks; a mean enrichment, the sum S
// of two fractions, moves by an sd of s sqrt(2 (1 - S)^2 + 2 S^2).
TEST(TracerSimulation, SpreadOfAnIdentityCorrectionIsTheNoisesOwn)
{
    constexpr double kSd = 0.001;
    constexpr int kReplicates = 20000;  // the sd's standard error is 1 / sqrt(2 R) = 0.5 %
    const SpeciesPatterns hcn = patternsOf(kPureHcnTable, "HCN");
    const ReplicatePrecision precision =
        simulateNamed(hcn, kHcnShares, {kSd, true}, kReplicates, 3, 4);
    EXPECT_EQ(precision.corrected, kReplicates);
    for (std::size_t p = 0; p < kHcnShares.size(); ++p) {
        SCOPED_TRACE(hcn.peaks[p].name);
        const double c = kHcnShares[p].second;
        const double sd = kSd * std::sqrt((1 - c) * (1 - c) + 3 * c * c);
        EXPECT_NEAR(precision.fractions[p].sd / sd, 1, 0.03);
        EXPECT_NEAR(precision.fractions[p].mean, c, 4 * sd / std::sqrt(kReplicates));
    }
    const double labeled[] = {0.2 + 0.3, 0.1 + 0.3};
    for (std::size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(kElements[t]);
        ASSERT_TRUE(precision.enrichments[t]);
        const double s = labeled[t];
        const double sd = kSd * std::sqrt(2 * (1 - s) * (1 - s) + 2 * s * s);
        EXPECT_NEAR(precision.enrichments[t]->sd / sd, 1, 0.03);
        EXPECT_NEAR(precision.enrichments[t]->mean, s, 4 * sd / std::sqrt(kReplicates));
        EXPECT_EQ(precision.withoutEnrichment[t], 0);
    }
}

// Alanine's eight species at Orbitrap 140,000 with natural abundance and a
// 99 % 15N label: the mean of the corrected copies recovers every true
// fraction and enrichment within a few standard errors, and the figures are
// the same to the last digit on any number of threads.
TEST(TracerSimulation, MeanRecoversTheTruthOnAnyNumberOfThreads)
{
    constexpr int kReplicates = 2000;
    const std::string table = FileContents(ExactTablePath()) + "Z,14.00307400443,0.01,15.00010889888,0.99\n";
    const SpeciesPatterns alanine = patternsOf(table.c_str(), "C3H7NO2");
    ASSERT_EQ(alanine.peaks.size(), 8u);
    const std::vector<double> truth = {0.3, 0.05, 0.1, 0.05, 0.15, 0.05, 0.1, 0.2};  // species = peaks
    Named named;
    for (std::size_t s = 0; s < truth.size(); ++s)
        named.emplace_back(LabelName(alanine.tracers, alanine.labels[s]), truth[s] * 1000);  // any unit
    const MeasurementNoise noise{0.02, false};
    const ReplicatePrecision one = simulateNamed(alanine, named, noise, kReplicates, 5, 1);
    const ReplicatePrecision many = simulateNamed(alanine, named, noise, kReplicates, 5, 7);
    for (std::size_t p = 0; p < truth.size(); ++p) {
        SCOPED_TRACE(alanine.peaks[p].name);
        EXPECT_NEAR(one.trueFractions[p], truth[p], 1e-15);
        EXPECT_NEAR(one.fractions[p].mean, truth[p], 4 * one.fractions[p].sd / std::sqrt(kReplicates));
        EXPECT_GT(one.fractions[p].sd, 0);
        EXPECT_EQ(one.fractions[p].mean, many.fractions[p].mean);
        EXPECT_EQ(one.fractions[p].sd, many.fractions[p].sd);
    }
    for (std::size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(kElements[t]);
        double labeled = 0;
        for (std::size_t s = 0; s < truth.size(); ++s)
            labeled += alanine.labels[s][t] * truth[s];
        ASSERT_TRUE(one.trueEnrichments[t] && one.enrichments[t] && many.enrichments[t]);
        EXPECT_NEAR(*one.trueEnrichments[t], labeled / alanine.tracers[t].labelable, 1e-15);
        EXPECT_NEAR(one.enrichments[t]->mean, *one.trueEnrichments[t], 4 * one.enrichments[t]->sd / std::sqrt(kReplicates));
        EXPECT_EQ(one.enrichments[t]->sd, many.enrichments[t]->sd);
    }
}

// Below 13C against 15N's 6.3 mDa, C0N1 and C1N0 are one peak: its species
// count as one, and with an amount there, which holds one C and no N or the
// reverse, no replicate has a mean enrichment to summarize.
TEST(TracerSimulation, MergedPeakCountsItsSpeciesAsOneAndLeavesTheEnrichmentOpen)
{
    const SpeciesPatterns merged = patternsOf(kHcnFixture, "HCN", {2000, 200, ResolutionFormula::Orbitrap, 1});
    ASSERT_EQ(merged.peaks.size(), 3u);
    const ReplicatePrecision precision =
        simulateNamed(merged, {{"C0N0", 5}, {"C0N1", 2}, {"C1N0", 1}, {"C1N1", 2}}, {0.01, false}, 50, 1, 2);
    ASSERT_EQ(precision.trueFractions.size(), 3u);
    EXPECT_NEAR(precision.trueFractions[1], 0.3, 1e-15);
    EXPECT_NEAR(precision.fractions[1].mean, 0.3, 0.01);
    for (std::size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(kElements[t]);
        EXPECT_TRUE(precision.trueEnrichments[t]);
        EXPECT_FALSE(precision.enrichments[t]);
        EXPECT_EQ(precision.withoutEnrichment[t], precision.corrected);
    }
}

TEST(TracerSimulation, BadSettingsAreRefusedSayingWhich)
{
    const SpeciesPatterns hcn = patternsOf(kPureHcnTable, "HCN");
    const struct {
        MeasurementNoise noise;
        int replicates;
        int jobs;
        Named fractions;
        const char* message;
    } cases[] = {
        {{-0.01, false}, 10, 1, kHcnShares, "The noise's standard deviation, -0.01, is not a number from 0 to"},
        {{2e300, true}, 10, 1, kHcnShares, "is not a number from 0 to 1e+300"},
        {{0.01, false}, 1, 1, kHcnShares, "The number of replicates, 1, lies outside 2 to 1000000."},
        {{0.01, false}, 10, 0, kHcnShares, "The number of jobs, 0, lies outside"},
        {{0.01, false}, 10, 1, {{"C0N0", 0}}, "The fractions are all 0"},
        {{0.01, false}, 10, 1, {{"C2N0", 1}}, "C2N0 counts 2 labeled atoms of C, but only 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_THAT([&] { simulateNamed(hcn, c.fractions, c.noise, c.replicates, 1, c.jobs); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
}

}  // namespace
