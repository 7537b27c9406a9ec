#include "fit_warnings.h"

#include "correction.h"
#include "isotope_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// Position i stands for M+i; for ZeroSpecies it is also the number of labeled atoms in the species
// that came out 0.
struct Expected {
    FitWarningKind kind;
    int position;
};

// measured[i] is the value at M+i. It may run past M+2, the last species of C2; with kPlainTable
// the fit puts nothing there, so the whole value is left over. Without a noise the limit is 2 % of
// the cluster's sum.
struct Case {
    const char* why;
    const char* table;
    std::vector<double> measured;
    // With true the noise is a share of the cluster's sum, with false a share of the fitted value
    // at that position; the limit is three times it.
    std::optional<MeasurementNoise> noise;
    std::vector<Expected> warnings;
};

// A position gets one warning at most here: in the heavy carbon case M+1 is also 13.7 % off, but
// ZeroSpecies stands in place of a Residuum. A species at 0 measured below the fit, as with -3 at
// M+1, is reported as Residuum.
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
        {"relative noise allows nothing where the fit puts nothing", kPlainTable, {50, 0, 50, 0.5},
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
        // Ends the whole test if there is no fit, since the next line dereferences the optional.
        ASSERT_TRUE(correction.has_value());
        const std::vector<FitWarning> warnings = FitWarnings(patterns, c.measured, *correction, c.noise);
        // Reduced to pairs, which compare with ==, so one check covers number, order, kind and
        // position of the warnings.
        std::vector<std::pair<FitWarningKind, int>> got;
        for (const FitWarning& w : warnings)
            got.emplace_back(w.kind, w.position);
        std::vector<std::pair<FitWarningKind, int>> expected;
        for (const Expected& e : c.warnings)
            expected.emplace_back(e.kind, e.position);
        EXPECT_EQ(got, expected);
    }
}

// Species 0 puts 1e-17 of itself at M+2, measured 0: a relative noise allows
// 3 % of that, but a residuum at the fit's rounding is no misfit, and its
// message would read "more than 3 noise standard deviations (0.000000000000000 %)".
TEST(FitWarnings, ATailBelowTheFitsRoundingWarnsOfNothing)
{
    SpeciesPatterns patterns;
    patterns.labelable = 1;
    patterns.species = {{1 - 1e-17, 0, 1e-17}, {0, 1, 0}};
    const std::vector<double> measured = {100, 10, 0};
    const std::optional<ClusterCorrection> correction = CorrectCluster(patterns, measured);
    ASSERT_TRUE(correction.has_value());
    EXPECT_TRUE(FitWarnings(patterns, measured, *correction, MeasurementNoise{0.01, false}).empty());
    // Far above the rounding, the same tail warns.
    patterns.species[0] = {1 - 1e-6, 0, 1e-6};
    const std::vector<FitWarning> warnings =
        FitWarnings(patterns, measured, *CorrectCluster(patterns, measured), MeasurementNoise{0.01, false});
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].position, 2);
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
    // With species 0 alone, least squares gives (0.25 * 25 + 0.5 * 60) / (0.25² + 0.5² + 0.25²) =
    // 36.25 / 0.375 = 290 / 3.
    EXPECT_NEAR(warnings[0].fitted, 0.5 * (290.0 / 3) / 85, 1e-9);
    EXPECT_EQ(warnings[0].message,
              "M+1: the species with 1 labeled atom came out 0, though M+1 was measured at 70.59 % of the "
              "cluster's sum, 13.73 % more than the fit puts there (limit 2.00 %). Likely causes: a wrong formula "
              "or derivative, a co-eluting peak, or the wrong resolution model.");
    // Species 0 puts 0.25 * 96.67 = 24.17 at M+2, where 0 was measured: 24.17 / 85 = 28.43 %. The
    // wording turns round when the fit lies above the measurement.
    EXPECT_THAT(warnings[1].message, HasSubstr("M+2: the fit puts 28.43 % of the cluster's sum more than was measured "
                                               "(measured 0.00 %, fitted 28.43 %), more than the 2.00 % that noise "
                                               "explains."));

    const SpeciesPatterns plain = BuildSpeciesPatterns(ParseIsotopeTable(kPlainTable, "fixture.txt"), "fixture.txt",
                                                       {"C2", "", std::nullopt}, Tracer{});
    const std::vector<double> extra = {50, 0, 50, 2};
    const std::vector<FitWarning> noisy =
        FitWarnings(plain, extra, *CorrectCluster(plain, extra), MeasurementNoise{0.005, true});
    ASSERT_EQ(noisy.size(), 1u);
    EXPECT_NEAR(noisy[0].limit, 0.015, 1e-15);
    // The leftover is 2 / 102 = 1.96 %. The bracket holds one standard deviation, 0.50 %, not the
    // limit of 1.50 %.
    EXPECT_THAT(noisy[0].message, HasSubstr("M+3: the fit leaves 1.96 % of the cluster's sum unexplained (measured "
                                            "1.96 %, fitted 0.00 %), more than 3 noise standard deviations (0.50 %)."));

    // One 13C in a million: species 0 puts 2e-6 of itself at M+1, measured 0
    // there; a relative noise of 1 % allows 3 % of that. Rounded to 0.00 %
    // every figure would read as nothing.
    const char* traceCarbon = "C,12,0.999999,13,0.000001\nH,1,1\nX,13,1\n";
    const SpeciesPatterns trace = BuildSpeciesPatterns(ParseIsotopeTable(traceCarbon, "fixture.txt"), "fixture.txt",
                                                       {"C2", "", std::nullopt}, Tracer{});
    const std::vector<double> unlabeled = {100, 0, 0};
    const std::vector<FitWarning> tiny =
        FitWarnings(trace, unlabeled, *CorrectCluster(trace, unlabeled), MeasurementNoise{0.01, false});
    // The number of warnings is left open, because species 0 also puts about 1e-12 of itself at
    // M+2, where 0 was measured.
    ASSERT_FALSE(tiny.empty());
    EXPECT_THAT(tiny[0].message, HasSubstr("M+1: the fit puts 0.00020 % of the cluster's sum more than was measured "
                                           "(measured 0.00000 %, fitted 0.00020 %), more than 3 noise standard "
                                           "deviations (0.0000020 %)."));

    // A residuum of 0.00099999 %: measured and fitted get the decimals that show it.
    const std::vector<double> speck = {50, 0, 50, 0.001};
    // An absolute noise of 1e-6 sets the limit at 0.0003 %, below the leftover of 0.001 / 100.001.
    const std::vector<FitWarning> small =
        FitWarnings(plain, speck, *CorrectCluster(plain, speck), MeasurementNoise{1e-6, true});
    ASSERT_EQ(small.size(), 1u);
    EXPECT_THAT(small[0].message, HasSubstr("M+3: the fit leaves 0.00100 % of the cluster's sum unexplained (measured "
                                            "0.00100 %, fitted 0.00000 %), more than 3 noise standard deviations "
                                            "(0.00010 %)."));
}

}  // namespace
