#include "fit_warnings.h"

#include "correction.h"
#include "inverse_gram.h"
#include "isotope_table.h"
#include "normal_deviates.h"
#include "residual_spread.h"
#include "simulation.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;

// No natural 13C and a pure label: the species of C2 are the peaks themselves.
constexpr const char* kPlainTable = "C,12,1,13,0\nH,1,1\nX,13,1\n";
// Half of natural carbon is 13C: species 0 of C2 shows 25 : 50 : 25, species 1
// 0 : 50 : 50, species 2 only M+2.
constexpr const char* kHeavyCarbonTable = "C,12,0.5,13,0.5\nH,1,1\nX,13,1\n";

struct Expected {
    FitWarningKind kind;
    int position;
};

struct Case {
    const char* why;
    const char* table;
    std::vector<double> measured;
    std::optional<MeasurementNoise> noise;
    std::vector<Expected> warnings;
};

TEST(FitWarnings, WarnWhereTheFitCannotFollowTheData)
{
    const std::vector<Case> cases = {
        {"a fitting cluster", kPlainTable, {50, 10, 40}, std::nullopt, {}},
        {"3 of 103 past the species is 2.9 %, above 2 %", kPlainTable, {50, 0, 50, 3}, std::nullopt,
         {{FitWarningKind::Residuum, 3}}},
        {"1 of 101 is noise", kPlainTable, {50, 0, 50, 1}, std::nullopt, {}},
        {"the fit cannot go below 0 for a negative M+1", kPlainTable, {50, -3, 50}, std::nullopt,
         {{FitWarningKind::Residuum, 1}}},
        {"a known noise of 0.5 % lowers the limit to 1.5 %", kPlainTable, {50, 0, 50, 2},
         MeasurementNoise{0.005, true}, {{FitWarningKind::Residuum, 3}}},
        {"without it 2 of 102 stays below 2 %", kPlainTable, {50, 0, 50, 2}, std::nullopt, {}},
        {"0.5 of 100.5 where the fit puts nothing is far beyond its own 1 %", kPlainTable, {50, 0, 50, 0.5},
         MeasurementNoise{0.01, false}, {{FitWarningKind::Residuum, 3}}},
        {"relative noise scales with the fitted value", kPlainTable, {50, 0, 50}, MeasurementNoise{0.01, false}, {}},
        // Species 1 would also add to M+2, measured 0: the fit leaves it at 0
        // and 13.7 % of the sum unexplained at its own M+1.
        {"species 1 at 0 though M+1 is measured far above the fit", kHeavyCarbonTable, {25, 60, 0}, std::nullopt,
         {{FitWarningKind::ZeroSpecies, 1}, {FitWarningKind::Residuum, 2}}},
        {"a species at 0 whose own position fits raises nothing", kPlainTable, {50, 0, 50}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SpeciesPatterns patterns =
            BuildSpeciesPatterns(ParseIsotopeTable(c.table, "fixture.txt"), "fixture.txt", {"C2", "", std::nullopt},
                                 Tracer{});
        const std::optional<ClusterCorrection> correction = CorrectCluster(patterns, c.measured);
        ASSERT_TRUE(correction.has_value());
        const std::vector<FitWarning> warnings = FitWarnings(patterns, c.measured, *correction, c.noise);
        std::vector<std::pair<FitWarningKind, int>> got;
        for (const FitWarning& w : warnings)
            got.emplace_back(w.kind, w.position);
        std::vector<std::pair<FitWarningKind, int>> expected;
        for (const Expected& e : c.warnings)
            expected.emplace_back(e.kind, e.position);
        EXPECT_EQ(got, expected);
    }
}

// Species 0 puts 1e-17 of itself at M+2, measured 1e-15 of the sum there: a
// relative noise allows a few percent of that, but a residuum at the fit's
// rounding is no misfit, and its message would read "more than 3.14 noise
// standard deviations (0.000000000000000 %)".
TEST(FitWarnings, ATailBelowTheFitsRoundingWarnsOfNothing)
{
    SpeciesPatterns patterns;
    SetOneTracer(patterns, Tracer{}, 1, 1, 1);
    patterns.species = {{1 - 1e-17, 0, 1e-17}, {0, 1, 0}};
    const std::vector<double> measured = {100, 10, 1.1e-13};
    const std::optional<ClusterCorrection> correction = CorrectCluster(patterns, measured);
    ASSERT_TRUE(correction.has_value());
    EXPECT_TRUE(FitWarnings(patterns, measured, *correction, MeasurementNoise{0.01, false}).empty());
    // Far above the rounding, a tail measured ten times what the fit puts there warns.
    patterns.species[0] = {1 - 1e-6, 0, 1e-6};
    const std::vector<double> tail = {100, 10, 1e-3};
    const std::vector<FitWarning> warnings =
        FitWarnings(patterns, tail, *CorrectCluster(patterns, tail), MeasurementNoise{0.01, false});
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].position, 2);
}

// An instrument writes 0 below its detection. Under a relative noise a 0 has
// no noise of its own, while the fit puts the species' tails there: a 0 then
// warns only of what it could not hide, the 2 % of the sum that noise
// explains without a noise level. An absolute noise measures a 0 as any value.
TEST(FitWarnings, AValueMeasuredZeroIsBelowDetectionUnderRelativeNoise)
{
    struct Case {
        const char* why;
        double tail;  // species 0's share at M+2, measured 0
        MeasurementNoise noise;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"a tail of 1e-6 under a 0 is below detection", 1e-6, {0.01, false}, false},
        {"even at a tiny relative noise", 1e-6, {1e-6, false}, false},
        {"a tail of 9 % of the sum is more than a 0 may hide", 0.1, {0.01, false}, true},
        {"an absolute noise far below the tail measures the 0", 1e-6, {1e-9, true}, true},
        {"an absolute noise above it explains it", 1e-6, {1e-4, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SpeciesPatterns patterns;
        SetOneTracer(patterns, Tracer{}, 1, 1, 1);
        patterns.species = {{1 - c.tail, 0, c.tail}, {0, 1, 0}};
        const std::vector<double> measured = {100, 10, 0};
        const std::vector<FitWarning> warnings =
            FitWarnings(patterns, measured, *CorrectCluster(patterns, measured), c.noise);
        ASSERT_EQ(warnings.size(), c.warns ? 1U : 0U);
        if (c.warns) {
            EXPECT_EQ(warnings[0].position, 2);
        }
    }
    SpeciesPatterns patterns;
    SetOneTracer(patterns, Tracer{}, 1, 1, 1);
    patterns.species = {{0.9, 0, 0.1}, {0, 1, 0}};
    const std::vector<double> measured = {100, 10, 0};
    const std::vector<FitWarning> warnings =
        FitWarnings(patterns, measured, *CorrectCluster(patterns, measured), MeasurementNoise{0.01, false});
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_THAT(warnings[0].message, HasSubstr("more than the 2.00 % that a value measured 0 may hide: the instrument "
                                               "writes 0 below its detection, where a relative noise says nothing."));
}

TEST(FitWarnings, MessagesNamePositionFiguresAndCauses)
{
    const SpeciesPatterns heavy = BuildSpeciesPatterns(ParseIsotopeTable(kHeavyCarbonTable, "fixture.txt"),
                                                       "fixture.txt", {"C2", "", std::nullopt}, Tracer{});
    const std::vector<double> measured = {25, 60, 0};
    const std::vector<FitWarning> warnings = FitWarnings(heavy, measured, *CorrectCluster(heavy, measured));
    ASSERT_EQ(warnings.size(), 2u);
    // 60 of 85 measured, the fit puts 0.5 * 96.67 there: 56.86 %.
    EXPECT_NEAR(warnings[0].measured, 60.0 / 85, 1e-12);
    EXPECT_NEAR(warnings[0].fitted, 0.5 * (290.0 / 3) / 85, 1e-9);
    EXPECT_EQ(warnings[0].message,
              "M+1: the species with 1 labeled atom came out 0, though M+1 was measured at 70.59 % of the "
              "cluster's sum, 13.73 % more than the fit puts there (limit 2.00 %). Likely causes: a wrong formula "
              "or derivative, a co-eluting peak, or the wrong resolution model.");
    EXPECT_THAT(warnings[1].message, HasSubstr("M+2: the fit puts 28.43 % of the cluster's sum more than was measured "
                                               "(measured 0.00 %, fitted 28.43 %), more than the 2.00 % that noise "
                                               "explains."));

    const SpeciesPatterns plain = BuildSpeciesPatterns(ParseIsotopeTable(kPlainTable, "fixture.txt"), "fixture.txt",
                                                       {"C2", "", std::nullopt}, Tracer{});
    const std::vector<double> extra = {50, 0, 50, 2};
    const std::vector<FitWarning> noisy =
        FitWarnings(plain, extra, *CorrectCluster(plain, extra), MeasurementNoise{0.005, true});
    ASSERT_EQ(noisy.size(), 1u);
    // M+3 takes no part in the fit: its residuum has the noise's own deviation.
    EXPECT_NEAR(noisy[0].limit, ResiduumWarningSds(4) * 0.005, 1e-15);
    EXPECT_THAT(noisy[0].message, HasSubstr("M+3: the fit leaves 1.96 % of the cluster's sum unexplained (measured "
                                            "1.96 %, fitted 0.00 %), more than 3.23 noise standard deviations "
                                            "(0.50 %)."));

    // One 13C in a million: species 0 puts 2e-6 of itself at M+1, measured at
    // half that; a relative noise of 1 % gives its residuum a deviation of
    // 1.4 % of it, the noise of M+0 and M+1 carried through the fit of species 0.
    // Rounded to 0.00 % every figure would read as nothing.
    const char* traceCarbon = "C,12,0.999999,13,0.000001\nH,1,1\nX,13,1\n";
    const SpeciesPatterns trace = BuildSpeciesPatterns(ParseIsotopeTable(traceCarbon, "fixture.txt"), "fixture.txt",
                                                       {"C2", "", std::nullopt}, Tracer{});
    const std::vector<double> unlabeled = {100, 0.0001, 0};
    const std::vector<FitWarning> tiny =
        FitWarnings(trace, unlabeled, *CorrectCluster(trace, unlabeled), MeasurementNoise{0.01, false});
    ASSERT_FALSE(tiny.empty());
    EXPECT_THAT(tiny[0].message, HasSubstr("M+1: the fit puts 0.00010 % of the cluster's sum more than was measured "
                                           "(measured 0.00010 %, fitted 0.00020 %), more than 3.14 noise standard "
                                           "deviations (0.0000028 %)."));

    // A residuum of 0.00099999 %: measured and fitted get the decimals that show it.
    const std::vector<double> speck = {50, 0, 50, 0.001};
    const std::vector<FitWarning> small =
        FitWarnings(plain, speck, *CorrectCluster(plain, speck), MeasurementNoise{1e-6, true});
    ASSERT_EQ(small.size(), 1u);
    EXPECT_THAT(small[0].message, HasSubstr("M+3: the fit leaves 0.00100 % of the cluster's sum unexplained (measured "
                                            "0.00100 %, fitted 0.00000 %), more than 3.23 noise standard deviations "
                                            "(0.00010 %)."));
}

// The least squares of y on the columns, by the normal equations
// (InverseGram), and the deviation of each residuum from the explicit matrix
// I - H: a way of its own to the figures ResiduumDeviations gives.
std::vector<double> deviationsByNormalEquations(const MatrixColumns& a, const std::vector<double>& variances)
{
    const std::size_t p = a.size();
    const std::size_t m = variances.size();
    const std::vector<std::vector<double>> inverse = InverseGram(a, m);
    std::vector<double> deviations(m, 0.0);
    for (std::size_t j = 0; j < m; ++j) {
        double variance = 0;
        for (std::size_t i = 0; i < m; ++i) {
            double h = 0;
            for (std::size_t r = 0; r < p; ++r)
                for (std::size_t c = 0; c < p; ++c)
                    h += a[r][j] * inverse[r][c] * a[c][i];
            const double entry = (i == j ? 1.0 : 0.0) - h;
            variance += entry * entry * variances[i];
        }
        deviations[j] = std::sqrt(variance);
    }
    return deviations;
}

TEST(FitWarnings, ResiduaCarryTheNoiseOfEveryPositionThroughTheFit)
{
    struct Case {
        const char* why;
        MatrixColumns columns;
        std::vector<double> variances;
        std::vector<double> expected;  // by hand where given, else by the normal equations
    };
    const std::vector<Case> cases = {
        {"unit columns: a fitted position has no residuum, the others their own noise",
         {{1, 0, 0, 0}, {0, 0, 1, 0}},
         {4, 9, 16, 25},
         {0, 3, 0, 5}},
        {"one column (1, 1): each residuum is half the difference, var (v0 + v1) / 4",
         {{1, 1}},
         {1, 3},
         {1, 1}},
        {"two overlapping bands in six rows", {{0.7, 0.2, 0.1, 0, 0, 0}, {0, 0.5, 0.3, 0.15, 0.05, 0}},
         {1e-4, 4e-4, 1e-4, 9e-6, 1e-6, 1e-6}, {}},
        {"four bands in five rows: one residual direction",
         {{0.9, 0.1, 0, 0, 0}, {0.1, 0.8, 0.1, 0, 0}, {0, 0.1, 0.8, 0.1, 0}, {0, 0, 0.1, 0.8, 0.1}},
         {1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<double> expected =
            c.expected.empty() ? deviationsByNormalEquations(c.columns, c.variances) : c.expected;
        const std::vector<double> got = ResiduumDeviations(c.columns, c.variances);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t j = 0; j < got.size(); ++j)
            EXPECT_NEAR(got[j], expected[j], 1e-12 * (1 + expected[j])) << "row " << j;
    }
}

TEST(FitWarnings, TheLimitKeepsFalseWarningsBelowOneInTwoHundredClusters)
{
    // Normal quantiles 1 - 0.005 / (2 m), as tables give them.
    EXPECT_NEAR(ResiduumWarningSds(1), 2.8070337683, 1e-9);
    EXPECT_NEAR(ResiduumWarningSds(7), 3.3840362519, 1e-9);
    EXPECT_NEAR(ResiduumWarningSds(19), 3.6491026963, 1e-9);
}

// 400 glucose clusters of 50 % unlabeled and 50 % U-13C6 molecules, measured
// to M+7 with the noise given: the M+3 of each is explained by the noise of
// M+0 carried through the fit as much as by its own, and at most 1 % of the
// clusters may warn. The same cluster with 2 % of its sum added at M+7,
// beyond every species, warns there alone.
TEST(FitWarnings, ClustersThatFollowTheNoiseModelSeldomWarn)
{
    constexpr int kClusters = 400;
    const SpeciesPatterns glucose = BuildSpeciesPatterns(LoadIsotopeTable(NaturalTablePath()), "table.txt",
                                                         {"C6H12O6", "", std::nullopt}, Tracer{});
    const std::vector<double> clean = SimulateCluster(glucose, {50, 0, 0, 0, 0, 0, 50}, 7);
    for (const MeasurementNoise& noise : {MeasurementNoise{0.01, false}, MeasurementNoise{0.002, true}}) {
        SCOPED_TRACE(noise.absolute ? "absolute" : "relative");
        NormalDeviates deviates(2024);
        int warned = 0;
        for (int c = 0; c < kClusters; ++c) {
            std::vector<double> measured = clean;
            for (double& value : measured)
                value += noise.sd * (noise.absolute ? 1.0 : value) * deviates.next();
            const ClusterCorrection correction = *CorrectCluster(glucose, measured);
            warned += FitWarnings(glucose, measured, correction, noise).empty() ? 0 : 1;
        }
        EXPECT_LE(warned, kClusters / 100);

        std::vector<double> outlier = clean;
        outlier[7] += 0.02;
        const std::vector<FitWarning> warnings =
            FitWarnings(glucose, outlier, *CorrectCluster(glucose, outlier), noise);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].position, 7);
    }

    // The example measurement of the user documentation: M+3 of 402 is 0.0016 %
    // of the sum below the fit, 4 of its own noise's deviations but within
    // the residuum's.
    const std::vector<double> example = {465120, 31790, 6710, 402, 771, 28250, 466890};
    const ClusterCorrection exampleCorrection = *CorrectCluster(glucose, example);
    EXPECT_TRUE(FitWarnings(glucose, example, exampleCorrection, MeasurementNoise{0.01, false}).empty());
}

// With a single residual direction every position's residuum is as many of
// its own deviations from 0; an outlier at M+4 of alanine, which no species
// explains, is named alone: the others stay within their own noise.
TEST(FitWarnings, AnOutlierIsNamedAloneWhereTheFitSpreadsIt)
{
    const SpeciesPatterns alanine = BuildSpeciesPatterns(LoadIsotopeTable(NaturalTablePath()), "table.txt",
                                                         {"C3H7NO2", "", std::nullopt}, Tracer{});
    const std::vector<double> measured = {1, 0.5, 0.1, 1, 0.2};
    const std::vector<FitWarning> warnings =
        FitWarnings(alanine, measured, *CorrectCluster(alanine, measured), MeasurementNoise{0.005, true});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].position, 4);
}

}  // namespace
