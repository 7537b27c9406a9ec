#include "correction_uncertainty.h"

#include "calculation_error_matchers.h"
#include "correction.h"
#include "isotope_table.h"
#include "normal_deviates.h"
#include "parallel_uncertainty.h"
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

SpeciesPatterns plainC2()
{
    return BuildSpeciesPatterns(ParseIsotopeTable(kPlainTable, "fixture.txt"), "fixture.txt",
                                {"C2", "", std::nullopt}, Tracer{});
}

// Half of the molecules unlabeled, half with all n atoms labeled.
std::vector<double> halves(std::size_t n)
{
    std::vector<double> fractions(n + 1, 0.0);
    fractions.front() = fractions.back() = 0.5;
    return fractions;
}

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
    const std::vector<Case> cases = {
        {{0.50014, 0.0041, 0.492, 0.508}, '.', "50.01 % ± 0.41 (49.2 – 50.8)"},
        {{0.5, 0.004, 0.49, 0.51}, ',', "50,00 % ± 0,40 (49,0 – 51,0)"},  // fixed decimals, the user's mark
        {{0, 1e-6, -1e-6, 4e-4}, '.', "0.00 % ± 0.00 (0.0 – 0.0)"},  // no "-0.0" for a tiny negative bound
    };
    for (const Case& c : cases)
        EXPECT_EQ(UncertaintyText(c.uncertainty, c.mark), c.text);
}

TEST(CorrectionUncertainty, NoiseFromTheResiduaCountsTheActiveSpecies)
{
    struct Case {
        const char* why;
        std::vector<double> measured;
        std::optional<NoiseEstimate> estimate;
        const char* text;
    };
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
        const ClusterCorrection correction = *CorrectCluster(patterns, c.measured);
        const std::optional<NoiseEstimate> estimate = EstimateNoise(correction);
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
    const ClusterCorrection correction = *CorrectCluster(patterns, SimulateCluster(patterns, {0.4, 0.1, 0.2, 0.3}, 5));
    // The replicates scatter around the fitted cluster.
    const std::vector<double> clean = SimulateCluster(patterns, correction.fractions, 5);
    const MeasurementNoise noise{0.01, false};
    constexpr int kReplicates = 50;
    const CorrectionUncertainty once = EstimateUncertainty(patterns, correction, noise, kReplicates, 42, 3);
    const CorrectionUncertainty again = EstimateUncertainty(patterns, correction, noise, kReplicates, 42, 3);
    ASSERT_EQ(once.corrected, kReplicates);
    for (std::size_t k = 0; k < once.fractions.size(); ++k) {
        EXPECT_EQ(once.fractions[k].sd, again.fractions[k].sd);
        EXPECT_EQ(once.fractions[k].low, again.fractions[k].low);
    }

    std::vector<double> backwards(kReplicates);
    for (int r = kReplicates - 1; r >= 0; --r)
        backwards[static_cast<std::size_t>(r)] =
            CorrectReplicate(patterns, clean, noise, ReplicateSeed(42, 3, static_cast<std::uint64_t>(r)))
                ->fractions[2];
    std::sort(backwards.begin(), backwards.end());
    // Far from 0 and 1, the basic bootstrap interval.
    const double value = correction.fractions[2];
    EXPECT_EQ(2 * value - SortedQuantile(backwards, kUpperQuantile), once.fractions[2].low);
    EXPECT_EQ(2 * value - SortedQuantile(backwards, kLowerQuantile), once.fractions[2].high);

    // Another cluster, or another seed, draws other numbers.
    EXPECT_NE(EstimateUncertainty(patterns, correction, noise, kReplicates, 42, 4).fractions[2].sd,
              once.fractions[2].sd);
    EXPECT_NE(EstimateUncertainty(patterns, correction, noise, kReplicates, 43, 3).fractions[2].sd,
              once.fractions[2].sd);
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
    const CorrectionUncertainty u = EstimateUncertainty(patterns, correction, huge, 400, 9, 0);
    EXPECT_GT(u.uncorrected, 0);
    EXPECT_EQ(u.corrected + u.uncorrected, 400);

    // Of two replicates, one lost leaves no spread to report.
    std::uint64_t seed = 0;
    while (CorrectReplicate(patterns, clean, huge, ReplicateSeed(seed, 0, 0))
           && CorrectReplicate(patterns, clean, huge, ReplicateSeed(seed, 0, 1)))
        ++seed;
    EXPECT_THAT([&] { EstimateUncertainty(patterns, correction, huge, 2, seed, 0); },
                ThrowsCalculationError(HasSubstr("Only 1 of 2 noisy replicates could be corrected")));
}

// Experiments of known absolute noise, each corrected and its uncertainty
// estimated: the reported standard deviations match the spread of the
// corrected values of the species present, the 95 % intervals hold the truth
// about 95 % of the time, also where species are absent (the non-negative fit
// moves some of the amount onto them, and the replicates carry that bias
// too: value - (quantile - centre's value) takes it out), where dozens are
// (the replicates drawn around the fit itself would see the amounts moved
// onto them as present and carry less of the bias: C30's intervals held its
// species in 86 % of the experiments), and where a species present is so
// small that the fit often holds it at 0. With lactate's 8 positions for 4
// species, the noise estimated from the residua matches the noise put in.
TEST(CorrectionUncertainty, EstimatesMatchRepeatedExperiments)
{
    struct Case {
        const char* why;
        const char* formula;
        std::vector<double> truth;  // species fractions, summing to 1
        int peaks;
        int experiments;
    };
    const std::vector<Case> cases = {
        {"lactate, every species present, measured past M+n", "C3H6O3", {0.4, 0.1, 0.2, 0.3}, 7, 200},
        {"glucose 50/0 ... 0/50", "C6H12O6", {0.5, 0, 0, 0, 0, 0, 0.5}, 6, 300},
        {"glucose with 0.3 % of species 1", "C6H12O6", {0.5, 0.003, 0, 0, 0, 0, 0.497}, 6, 300},
        {"C30 50/0 ... 0/50, 29 species absent", "C30H62", halves(30), 30, 300},
    };
    constexpr int kReplicates = 300;
    constexpr double kSd = 0.004;
    const MeasurementNoise noise{kSd, true};
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SpeciesPatterns patterns =
            BuildSpeciesPatterns(table, "table.txt", {c.formula, "", std::nullopt}, Tracer{});
        std::vector<double> trueValues = c.truth;
        double trueEnrichment = 0;
        for (std::size_t k = 0; k < c.truth.size(); ++k)
            trueEnrichment += static_cast<double>(k) * c.truth[k] / patterns.tracers.front().labelable;
        trueValues.push_back(trueEnrichment);
        const std::vector<double> clean = SimulateCluster(patterns, c.truth, c.peaks);

        std::vector<ClusterCorrection> corrections;
        corrections.reserve(static_cast<std::size_t>(c.experiments));
        std::vector<UncertaintyCluster> clusters;
        double variance = 0;
        NormalDeviates deviates(20240101);
        for (int e = 0; e < c.experiments; ++e) {
            std::vector<double> measured = clean;
            for (double& value : measured)
                value += kSd * deviates.next();
            corrections.push_back(*CorrectCluster(patterns, measured));
            clusters.push_back({&patterns, &corrections.back(), static_cast<std::uint64_t>(e)});
            if (const std::optional<NoiseEstimate> estimate = EstimateNoise(corrections.back()))
                variance += estimate->sd * estimate->sd / c.experiments;
        }
        const auto estimates = EstimateUncertainties(clusters, noise, kReplicates, 5, 4);
        ASSERT_TRUE(estimates);

        for (std::size_t q = 0; q < trueValues.size(); ++q) {
            SCOPED_TRACE(q < c.truth.size() ? "fraction of species " + std::to_string(q) : std::string("enrichment"));
            std::vector<double> values;
            double reportedSd = 0;
            int covered = 0;
            for (const ClusterUncertainty& estimate : *estimates) {
                ASSERT_TRUE(estimate.uncertainty) << estimate.problem;
                const Uncertainty& u =
                    q < c.truth.size() ? estimate.uncertainty->fractions[q] : *estimate.uncertainty->enrichments.front();
                values.push_back(u.value);
                reportedSd += u.sd / c.experiments;
                covered += u.low <= trueValues[q] && trueValues[q] <= u.high ? 1 : 0;
            }
            EXPECT_GE(covered, c.experiments * 90 / 100);
            // An absent species' interval cannot miss it from below: only
            // the 2.5 % above remain.
            if (trueValues[q] == 0)
                continue;
            EXPECT_LE(covered, c.experiments * 98 / 100);
            if (trueValues[q] < 0.01)
                continue;  // held at 0 in many experiments: its spread is no normal one
            const double mean = std::accumulate(values.begin(), values.end(), 0.0) / c.experiments;
            double squares = 0;
            for (double value : values)
                squares += (value - mean) * (value - mean);
            EXPECT_NEAR(reportedSd / std::sqrt(squares / (c.experiments - 1)), 1, 0.2);
        }
        if (static_cast<std::size_t>(c.peaks) > c.truth.size()) {
            EXPECT_NEAR(variance / (kSd * kSd), 1, 0.2);
        }
    }
}

// A cluster measured without noise is its truth: its intervals hold it, in
// the long chain too, where replicates of noise would move some of the
// amount onto dozens of absent species and their mirror image lies wholly
// above the value (before, C100's ran from 50.9 to 52.2 % about a value of
// 50 %). Under noise far beyond the cluster (every replicate's fractions are
// chance), where the mirror image falls past 0, each interval still holds
// the value.
TEST(CorrectionUncertainty, IntervalsHoldTheirValue)
{
    struct Case {
        const char* why;
        const char* formula;
        std::vector<double> truth;
        int peaks;
        double measuredSd;  // absolute noise of the measurements; 0: the noise-free cluster alone
        MeasurementNoise noise;
    };
    const std::vector<Case> cases = {
        {"C100 measured without noise", "C100H202", halves(100), 100, 0, {0.001, true}},
        {"C30 measured without noise", "C30H62", halves(30), 30, 0, {0.002, true}},
        {"palmitate unlabeled measured without noise", "C16H32O2", {1}, 18, 0, {0.002, true}},
        {"glucose under noise of 1e300", "C6H12O6", {0.5, 0, 0, 0, 0, 0, 0.5}, 6, 0.5, {1e300, true}},
    };
    constexpr int kNoisyMeasurements = 20;
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SpeciesPatterns patterns =
            BuildSpeciesPatterns(table, "table.txt", {c.formula, "", std::nullopt}, Tracer{});
        const std::vector<double> clean = SimulateCluster(patterns, c.truth, c.peaks);
        std::vector<ClusterCorrection> corrections;
        NormalDeviates deviates(20260101);
        for (int e = 0; e < (c.measuredSd > 0 ? kNoisyMeasurements : 1); ++e) {
            std::vector<double> measured = clean;
            for (double& value : measured)
                value += c.measuredSd * deviates.next();
            if (const std::optional<ClusterCorrection> correction = CorrectNoisyReplicate(patterns, measured))
                corrections.push_back(*correction);
        }
        ASSERT_FALSE(corrections.empty());
        std::vector<UncertaintyCluster> clusters;
        for (std::size_t e = 0; e < corrections.size(); ++e)
            clusters.push_back({&patterns, &corrections[e], e});
        const auto estimates = EstimateUncertainties(clusters, c.noise, 300, 3, 4);
        ASSERT_TRUE(estimates);
        for (const ClusterUncertainty& estimate : *estimates) {
            ASSERT_TRUE(estimate.uncertainty) << estimate.problem;
            std::vector<Uncertainty> quantities = estimate.uncertainty->fractions;
            if (estimate.uncertainty->enrichments.front())
                quantities.push_back(*estimate.uncertainty->enrichments.front());
            for (std::size_t q = 0; q < quantities.size(); ++q) {
                const Uncertainty& u = quantities[q];
                EXPECT_TRUE(u.low <= u.value && u.value <= u.high) << "quantity " << q << ": " << UncertaintyText(u);
                if (c.measuredSd == 0 && q < c.truth.size()) {
                    EXPECT_NEAR(u.value, c.truth[q], 1e-9) << "quantity " << q;
                }
            }
        }
    }
}

}  // namespace
