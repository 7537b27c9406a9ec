/*
 * Feeds setting texts to the check functions and compares what comes back, either a value or the
 * words that say what the setting needs. The three checks of a plain number share one signature,
 * so a single table of cases drives them through one loop. Charge, seed, noise and whole numbers
 * take other arguments or return other types and are called directly. The refusals are compared as
 * whole strings, so a change to their wording has to be made here as well.
 */
#include "model_checks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// A check of one number setting: the value read, or nullopt and the words it needs.
struct NumberCase {
    const char* name;
    // A plain function pointer: a check joins the table only if it takes the text and the marks
    // and returns a SettingCheck<double>.
    SettingCheck<double> (*check)(std::string_view, std::string_view);
    const char* text;
    // The characters that may stand as the decimal mark: "0,98" is read as 0.98 under ",." but
    // refused under ".", where the comma is no mark.
    const char* marks;
    std::optional<double> value;
    std::string needs;  // empty when the text is read
};

TEST(ModelChecks, NumbersAreReadWithEachMarkAndRefusedInTheirOwnWords)
{
    // The three prefixes stop before the refused text, and a case appends it in quotes, so empty
    // input ends in "not" and a bare pair of quotes.
    const std::string purity =
        "needs the share of the heavy isotope in a labeled atom, above 0 and at most 1 (0.99 for 99 %), not ";
    const std::string power = "needs a resolving power above 0 (70000), not ";
    const std::string mz = "needs the m/z above 0 at which the resolving power holds, not ";
    const std::vector<NumberCase> cases = {
        {"purity 1", CheckTracerPurity, "1", ".", 1.0, ""},
        {"purity with a comma", CheckTracerPurity, "0,98", ",.", 0.98, ""},
        {"purity with a point in a comma locale", CheckTracerPurity, "0.98", ",.", 0.98, ""},
        {"purity with a comma on the command line", CheckTracerPurity, "0,98", ".", std::nullopt, purity + "\"0,98\""},
        {"purity 0", CheckTracerPurity, "0", ".", std::nullopt, purity + "\"0\""},
        {"purity above 1", CheckTracerPurity, "1.0000001", ".", std::nullopt, purity + "\"1.0000001\""},
        {"purity no number", CheckTracerPurity, "high", ".", std::nullopt, purity + "\"high\""},
        {"resolving power", CheckResolvingPower, "70000", ".", 70000.0, ""},
        {"resolving power empty", CheckResolvingPower, "", ".", std::nullopt, power + "\"\""},
        {"resolving power beyond a double", CheckResolvingPower, "1e400", ".", std::nullopt, power + "\"1e400\""},
        {"resolving power negative", CheckResolvingPower, "-70000", ".", std::nullopt, power + "\"-70000\""},
        {"m/z", CheckResolutionMz, "200", ".", 200.0, ""},
        {"m/z 0", CheckResolutionMz, "0", ".", std::nullopt, mz + "\"0\""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingCheck<double> checked = c.check(c.text, c.marks);
        // An exact comparison of optionals: a refusal must leave the value empty, and a text that
        // is read must give the very double of the literal.
        EXPECT_EQ(checked.value, c.value);
        EXPECT_EQ(checked.needs, c.needs);
    }
}

TEST(ModelChecks, ChargeSeedAndNoise)
{
    EXPECT_EQ(CheckCharge(-2).value, -2);
    EXPECT_EQ(CheckCharge(0).needs, "needs the ions' charge, not 0 (1 or -1 for singly charged ions)");

    // The largest 64-bit value is still read, while one more is refused below instead of wrapping
    // round to 0.
    EXPECT_EQ(CheckSeed("18446744073709551615").value, std::numeric_limits<std::uint64_t>::max());
    for (const char* seed : {"-1", "18446744073709551616", "1.5", " 1", ""})
        EXPECT_EQ(CheckSeed(seed).needs,
                  std::string("needs a whole number in 0 ... 18446744073709551615, not \"") + seed + "\"")
            << seed;

    // The suffix abs alone decides between the two kinds of noise; without it the number is
    // relative. The asserts guard the dereferences that follow.
    const SettingCheck<MeasurementNoise> relative = CheckNoise("0,02", ",.");
    ASSERT_TRUE(relative.value);
    EXPECT_EQ(relative.value->sd, 0.02);
    EXPECT_FALSE(relative.value->absolute);
    const SettingCheck<MeasurementNoise> absolute = CheckNoise("0.001abs", ",.");
    ASSERT_TRUE(absolute.value);
    EXPECT_EQ(absolute.value->sd, 0.001);
    EXPECT_TRUE(absolute.value->absolute);
    for (const char* noise : {"-0.01", "1 %", "1e301", "none", ""})
        EXPECT_EQ(CheckNoise(noise, ".").needs,
                  std::string("needs a standard deviation from 0 to 1e+300, relative to each value (0.02 for 2 %) or "
                              "absolute with the suffix abs (0.001abs), not \"")
                      + noise + "\"")
            << noise;
}

TEST(ModelChecks, WholeNumbersNameTheirRangeAndUnit)
{
    EXPECT_EQ(CheckWholeNumber("-1000", -1000, 1000).value, -1000);
    EXPECT_EQ(CheckWholeNumber("1001", -1000, 1000).needs, "needs a whole number in -1000 ... 1000, not \"1001\"");
    // The unit is inserted straight after "whole number", so it has to bring its own leading
    // space.
    EXPECT_EQ(CheckWholeNumber("12px", 1, 20000, " of pixels").needs,
              "needs a whole number of pixels in 1 ... 20000, not \"12px\"");
    // A long text is quoted as messages quote input: cut, with an ellipsis.
    EXPECT_EQ(CheckWholeNumber(std::string(100, '9'), 0, 1).needs,
              "needs a whole number in 0 ... 1, not \"" + std::string(60, '9') + "\xE2\x80\xA6\"");
}

}  // namespace
