/*
 * Checks the mass limit below which two isotope peaks count as merged, and the text that reports
 * the merging. Tables of rows drive the limit tests: valid resolutions are compared with limits
 * worked by hand, and invalid ones must throw a message with a given fragment. The wording tests
 * build their peaks by hand, so they do not depend on the limit calculation.
 */
#include "correction_limit.h"
#include "peak_pooling.h"

#include "calculation_error_matchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ::testing::HasSubstr;

// Absolute tolerance in mass units. The limits compared here run from about 0.005 to 0.04, so it
// allows rounding error but no difference in the formula.
constexpr double kNanounit = 1e-12;

TEST(CorrectionLimit, FollowsEachFormula)
{
    struct Case {
        const char* why;
        Resolution resolution;
        double mass;
        double limit;  // worked by hand
    };
    // The limit grows with m/z to the power 1.5 for Orbitrap, 2 for FT-ICR and 1 for constant.
    // Charge enters twice: mass 400 at charge 2 is read at m/z 200, giving 0.00474, then
    // multiplied by 2 to return to mass, 0.00949.
    const Case cases[] = {
        // 1.66 * 200^1.5 / (70000 * sqrt(200)) = 1.66 * 200 / 70000
        {"orbitrap at its reference m/z", {70000, 200, ResolutionFormula::Orbitrap, 1}, 200, 1.66 * 200 / 70000.0},
        // 1.66 * 800^1.5 / (70000 * sqrt(200)) = 1.66 * 800 * 2 / 70000: twice the width at 200 per unit of mass
        {"orbitrap at four times the m/z", {70000, 200, ResolutionFormula::Orbitrap, 1}, 800, 1.66 * 1600 / 70000.0},
        // 1.66 * 600^2 / (100000 * 400)
        {"ft-icr", {100000, 400, ResolutionFormula::FtIcr, 1}, 600, 1.66 * 360000 / 4e7},
        // 1.66 * 300 / 100000, whatever the reference m/z
        {"constant", {100000, 50, ResolutionFormula::Constant, 1}, 300, 1.66 * 300 / 1e5},
        // m/z 200 for a mass of 400 at charge 2: twice the limit of m/z 200
        {"doubly charged", {70000, 200, ResolutionFormula::Orbitrap, 2}, 400, 2 * 1.66 * 200 / 70000.0},
        {"negative charge counts by its size",
         {70000, 200, ResolutionFormula::Orbitrap, -2},
         400,
         2 * 1.66 * 200 / 70000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(CorrectionLimit(c.resolution, c.mass), c.limit, kNanounit);
    }
    // Relies on the first row staying first: 1.66 * 200 / 70000 = 0.004743, shown in thousandths.
    EXPECT_EQ(CorrectionLimitText(CorrectionLimit(cases[0].resolution, 200)), "4.74 mDa");
}

TEST(CorrectionLimit, RefusesWhatIsNoResolution)
{
    // NaN needs its own row because it compares false with everything, so a plain "at or below 0"
    // test would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* why;
        Resolution resolution;
        const char* message;
    };
    const Case cases[] = {
        {"no resolving power", {0, 400, ResolutionFormula::Orbitrap, 1}, "resolving power 0 is not a number above 0"},
        {"negative resolving power", {-5, 400, ResolutionFormula::Orbitrap, 1}, "is not a number above 0"},
        {"resolving power not a number", {nan, 400, ResolutionFormula::Orbitrap, 1}, "is not a number above 0"},
        {"reference m/z of 0", {70000, 0, ResolutionFormula::Orbitrap, 1}, "m/z 0 at which"},
        {"charge 0", {70000, 400, ResolutionFormula::Orbitrap, 0}, "charge of 0"},
        // 1.66 * 200 / 600 = 0.553
        {"peaks half a unit wide", {600, 400, ResolutionFormula::Constant, 1}, "use low resolution"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { CorrectionLimit(c.resolution, 200); }, ThrowsCalculationError(HasSubstr(c.message)));
    }
}

TEST(CorrectionLimit, ReadsTheFormulaNames)
{
    EXPECT_EQ(ParseResolutionFormula("orbitrap"), ResolutionFormula::Orbitrap);
    EXPECT_EQ(ParseResolutionFormula("ft-icr"), ResolutionFormula::FtIcr);
    EXPECT_EQ(ParseResolutionFormula("constant"), ResolutionFormula::Constant);
    // Names must match in case too.
    EXPECT_THAT([] { ParseResolutionFormula("Orbitrap"); },
                ThrowsCalculationError(HasSubstr("none of orbitrap, ft-icr and constant")));
}

TEST(PoolingSentence, NamesPooledAndResolvedIsotopes)
{
    struct Case {
        PeakPooling peak;
        const char* sentence;
    };
    // The flag picks the clause: true goes after "with", false after "resolves". Without a true
    // one the peak "holds" its isotope "alone"; without a false one the "resolves" part
    // disappears. The sign of the mass difference does not affect the text.
    const Case cases[] = {
        {{1, "13C", {{"15N", -0.0063, true}, {"2H", 0.0029, true}, {"33S", -0.0040, false}}},
         "M+1 pools 13C with 15N, 2H; resolves 33S"},
        {{2, "13C2", {{"18O", -0.0025, false}}}, "M+2 holds 13C2 alone; resolves 18O"},
        {{1, "15N", {{"13C", 0.0063, true}}}, "M+1 pools 15N with 13C"},
        {{3, "13C3", {}}, "M+3 holds 13C3 alone"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoolingSentence(c.peak), c.sentence);
    EXPECT_EQ(
        PoolingNote(0.00474, {cases[0].peak, cases[1].peak}),
        "Correction limit 4.74 mDa: M+1 pools 13C with 15N, 2H; resolves 33S. M+2 holds 13C2 alone; resolves 18O.");
    // With no peaks, the colon gives way to a full stop.
    EXPECT_EQ(PoolingNote(0.00109, {}), "Correction limit 1.09 mDa.");
}

}  // namespace
