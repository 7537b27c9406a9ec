/*
 * Checks the tracer correction against shares small enough to work out by hand, using a fixture
 * table and HCN, which has one labelable carbon and one nitrogen. The patterns are built once per
 * test and then used in both directions: simulating peaks from species amounts, and recovering
 * amounts from named peak values. Further tests cover the messages for unusable peak names, the
 * species limit with three tracers, and the container that holds one optional value per tracer.
 */
#include "correction.h"

#include "calculation_error_matchers.h"
#include "hcn_fixture.h"
#include "isotope_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// HCN's shares are worked out by hand below.
SpeciesPatterns hcn()
{
    const IsotopeTable table = ParseIsotopeTable(kHcnFixture, "fixture.txt");
    return BuildTracerGridPatterns(table, "fixture.txt", {"HCN", "", std::nullopt}, kCarbonNitrogen,
                                   Resolution{100000, 200, ResolutionFormula::Orbitrap, 1});
}

TEST(TracerCorrection, SimulatesAndCorrectsHandWorkedShares)
{
    const SpeciesPatterns patterns = hcn();
    // One carbon and one nitrogen, each labeled or not, give 2 x 2 = 4 peaks. The assertion stops
    // the test here because the loop below indexes the peaks.
    ASSERT_EQ(patterns.peaks.size(), 4u);
    // Species C1N1: 0.1 x 0.2 unshifted, 0.1 x 0.8 at N+1, 0.9 x 0.2 at C+1, 0.9 x 0.8 at both.
    const std::vector<double> both = SimulateNamed(patterns, {{"C1N1", 1}});
    // Peak order is C0N0, C0N1, C1N0, C1N1: the last tracer's count runs fastest. The indices used
    // further down rely on it.
    const std::vector<double> expected = {0.02, 0.08, 0.18, 0.72};
    for (std::size_t p = 0; p < expected.size(); ++p)
        EXPECT_NEAR(both[p], expected[p], 1e-12) << patterns.peaks[p].name;

    // 10 unlabeled and 30 of C1N0 (0.1 and 0.9): C0N0 = 10 + 3, C1N0 = 27.
    const std::vector<double> measured = NamedPeakValues(patterns, {{"C1N0", 27}, {"C0N0", 13}, {"C0N1", 0}, {"C1N1", 0}});
    // C0N0 was given second but lands at index 0, so values are placed by peak name and not by the
    // order they were listed in.
    EXPECT_EQ(measured[0], 13.0);
    const std::optional<ClusterCorrection> corrected = CorrectCluster(patterns, measured);
    ASSERT_TRUE(corrected);
    EXPECT_NEAR(corrected->amounts[0], 10, 1e-9);
    EXPECT_NEAR(corrected->amounts[2], 30, 1e-9);
    // Fractions are of the corrected total: 30 / (10 + 30) = 0.75.
    EXPECT_NEAR(corrected->fractions[2], 0.75, 1e-12);
    EXPECT_NEAR(*corrected->meanEnrichments[0], 0.75, 1e-12);  // one carbon, labeled in 3 of 4 molecules
    EXPECT_NEAR(*corrected->meanEnrichments[1], 0.0, 1e-12);
    // The measured values are an exact mix of two species, so the fit leaves nothing over.
    EXPECT_NEAR(corrected->residua[2], 0.0, 1e-12);
}

TEST(TracerCorrection, RefusesWhatNamesNoPeakOrLeavesPeaksOut)
{
    const SpeciesPatterns patterns = hcn();
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> measured;
        std::string message;
    };
    // Each message must contain its text, so a case that fails for another reason does not pass.
    const std::vector<Case> cases = {
        {"a count beyond the labelable atoms", {{"C2N0", 1}}, "C2N0 counts 2 labeled atoms of C, but only 1"},
        {"the tracers in the other order", {{"N0C0", 1}}, "\"N0C0\" names no peak of the tracers C and N"},
        {"a count that is no number", {{"CxN0", 1}}, "names no peak"},
        {"a peak named twice", {{"C0N0", 1}, {"C0N0", 2}}, "The peak C0N0 is given twice"},
        {"too few peaks for the species", {{"C0N0", 1}, {"C1N0", 2}}, "2 peaks were measured, but telling the 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT([&] { CorrectNamed(patterns, c.measured); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
}

}  // namespace

namespace {

// Three tracers name their peaks by three counts, and their species count
// before anything is built.
TEST(TracerCorrection, ThreeTracersNameTheirPeaksAndCountTheirSpecies)
{
    // The fixture with 2H listed at 0, so that a pure label D is one of hydrogen's isotopes.
    std::string table = kHcnFixture;
    const std::string hydrogen = "H,1.00782503223,1\n";
    // If the fixture's hydrogen line changes, find returns npos and replace throws
    // std::out_of_range, so the table cannot silently stay without 2H.
    table.replace(table.find(hydrogen), hydrogen.size(), "H,1.00782503223,1,2.01410177812,0\n");
    table += "D,2.01410177812,1\n";
    const std::vector<TracerLabel> tracers = {kCarbonNitrogen[0], kCarbonNitrogen[1],
                                              TracerLabel{{"H", "D"}, std::nullopt, {}}};
    const SpeciesPatterns patterns =
        BuildTracerGridPatterns(ParseIsotopeTable(table, "fixture.txt"), "fixture.txt", {"HCN", "", std::nullopt},
                                tracers, Resolution{100000, 200, ResolutionFormula::Orbitrap, 1});
    ASSERT_EQ(patterns.peaks.size(), 8U);
    // With two counts per tracer and the last fastest, index 5 is 1 x 4 + 0 x 2 + 1.
    EXPECT_EQ(patterns.peaks[5].name, "C1N0H1");
    EXPECT_THAT([&] { CorrectNamed(patterns, {{"C0N0", 1}}); },
                ThrowsCalculationError(HasSubstr("\"C0N0\" names no peak of the tracers C, N and H: write their label "
                                                 "counts in that order, as C2N1H0.")));
    // Each factor is the atom count plus one, because zero labels is also a species.
    EXPECT_THAT(SpeciesCountProblem({{"C", "X"}, {"N", "Z"}, {"H", "D"}}, {10, 9, 30}),
                ::testing::StrEq("11 x 10 x 31 = 3410 species of three tracers (0 to 10 labeled atoms of C, 0 to 9 of "
                                 "N, 0 to 30 of H), more than the correction handles (2001): their patterns would be "
                                 "too large."));
    EXPECT_EQ(SpeciesCountProblem({{"C", "X"}, {"N", "Z"}, {"H", "D"}}, {10, 9, 17}), "") << "11 x 10 x 18 = 1980";
}

TEST(TracerValues, KeepsAValueOrNoneForEachTracerUpToTheMost)
{
    TracerValues values = {0.25, std::nullopt};
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.front(), 0.25);
    EXPECT_FALSE(values[1].has_value());
    values.push_back(0.0);  // a value of 0 is a value, not none
    EXPECT_EQ(values[2], 0.0);
    // Differing lengths compare unequal even when the shared leading values agree.
    EXPECT_NE(values, (TracerValues{0.25, std::nullopt}));
    EXPECT_EQ(values, (TracerValues{0.25, std::nullopt, 0.0}));
    // Here the lengths match, and only none against 0.0 in the second place tells the two apart.
    EXPECT_NE(values, (TracerValues{0.25, 0.0, 0.0}));
    values.push_back(1.0);
    EXPECT_EQ(values.size(), kMaxTracers);
    // The fourth value filled the container, so a fifth is refused with an exception.
    EXPECT_THROW(values.push_back(1.0), std::out_of_range);
}

}  // namespace
