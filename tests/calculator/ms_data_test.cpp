#include "ms_data.h"

#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StrEq;

constexpr std::int16_t R = kMsRowCount;

// A typed column: the lines joined with CR LF, none after the last.
std::string column(std::initializer_list<std::string_view> lines)
{
    std::string text;
    bool first = true;
    for (std::string_view line : lines) {
        if (!first)
            text += "\r\n";
        text += line;
        first = false;
    }
    return text;
}

// The R + 1 values of a column: the given ones, then zeros.
std::vector<double> values(std::initializer_list<double> leading, std::int16_t rowCount = R)
{
    std::vector<double> all(leading);
    all.resize(static_cast<std::size_t>(rowCount) + 1, 0.0);
    return all;
}

// The report with these species lines (each "i x: <TAB>p") and total.
std::string report(std::initializer_list<std::string_view> percents, std::string_view total)
{
    std::string text = "% labeled species:\r\n\r\n";
    int i = 0;
    for (std::string_view p : percents)
        text += std::to_string(i++) + " x: \t" + std::string(p) + "\r\n";
    return text + "\r\ntotal: " + std::string(total) + "%";
}

const std::string kThreePeakNative = column({"100", "10", "0.5"});
const std::string kThreeSpeciesLabeled = column({"50", "5.2", "50.1", "4.8", "0.2"});

TEST(ReadMsColumnTest, ReadsPositionsZeroToR)
{
    struct Case {
        const char* why;
        std::string text;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"empty text: no pieces at all", "", values({})},
        {"fewer lines than positions read 0 at the rest", column({"1", "2"}), values({1, 2})},
        {"an empty line reads 0", column({"1", "", "3"}), values({1, 0, 3})},
        {"a line of blanks looks empty and reads 0", column({"1", "   ", "3"}), values({1, 0, 3})},
        {"blanks around a number are allowed", column({" 7 ", "-2.5"}), values({7, -2.5})},
        {"a trailing CR LF only adds an empty piece", "4\r\n5\r\n", values({4, 5})},
        {"lines after the fifteenth are ignored, numbers or not",
         column({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                 "15", "abc"}),
         values({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ReadMsColumn(c.text, R, '.', "The native column"), c.expected);
    }
}

TEST(ReadMsColumnTest, UsesTheGivenDecimalSeparator)
{
    EXPECT_EQ(ReadMsColumn(column({"0,5", "1"}), R, ',', "c"), values({0.5, 1}));
    EXPECT_EQ(ReadMsColumn(column({"0.5", "1"}), R, '.', "c"), values({0.5, 1}));
}

// A line that is not a number used to read 0: under a comma locale "6.9" gave a
// plausible report of other numbers. Now it names the column, line and peak.
TEST(ReadMsColumnTest, RefusesALineThatIsNotANumber)
{
    struct Case {
        const char* why;
        std::string text;
        char separator;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"the other decimal separator", column({"100", "10", "6.9"}), ',',
         "The labeled column, line 3 (M+2): \"6.9\" is not a number. Use ',' as the decimal separator: 6,9. Type "
         "a number (with ',' as the decimal separator) or leave the line empty for 0."},
        {"a comma where the point is expected", column({"6,9"}), '.',
         "The labeled column, line 1 (M): \"6,9\" is not a number. Use '.' as the decimal separator: 6.9."},
        {"a word", column({"1", "abc"}), '.', "line 2 (M+1): \"abc\" is not a number. Type a number (with '.'"},
        {"beyond the range of a double", column({"1e400"}), '.', "line 1 (M): \"1e400\" is a number too large"},
        {"a lone LF does not split", "1\n2\r\n3", '.', "line 1 (M): \"1\\n2\" is not a number"},
        {"a lone CR does not split", "1\r2\r\n3", '.', "line 1 (M): \"1\\r2\" is not a number"},
        {"the fifteenth line is read", column({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                               "13", "x"}),
         '.', "line 15 (M+14)"},
        {"a long line quoted in part", column({std::string(3000, '5') + "x"}), '.',
         "\"" + std::string(60, '5') + "\u2026\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { ReadMsColumn(c.text, R, c.separator, "The labeled column"); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
}

TEST(MsDataTest, ThreeSpeciesReport)
{
    const MsDataResult result = CalculateFromMsDataTexts(kThreePeakNative, kThreeSpeciesLabeled, R, '.');
    EXPECT_EQ(result.report,
              "% labeled species:\r\n"
              "\r\n"
              "0 x: \t83.19\r\n"
              "1 x: \t0.33\r\n"
              "2 x: \t82.91\r\n"
              "\r\n"
              "total: 166.44%");
}

TEST(MsDataTest, ThreeSpeciesMatrix)
{
    const MsDataMatrix m = CalculateFromMsDataTexts(kThreePeakNative, kThreeSpeciesLabeled, R, '.').matrix;
    ASSERT_EQ(m.columnCount(), R + 4);
    ASSERT_EQ(m.positionCount(), R + 1);

    const std::vector<double> native = values({100, 10, 0.5});
    for (int j = 0; j <= R; ++j) {
        SCOPED_TRACE("position " + std::to_string(j));
        EXPECT_EQ(m(0, j), native[static_cast<std::size_t>(j)]);  // native as read
        EXPECT_EQ(m(R + 3, j), 0.0);                              // never written
    }
    // Ratios to position 0, exactly 1 there.
    EXPECT_EQ(m(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(m(1, 1), 0.1);
    EXPECT_DOUBLE_EQ(m(1, 2), 0.005);
    // Residual after species 0 and 1.
    EXPECT_EQ(m(4, 0), 0.0);
    EXPECT_EQ(m(4, 1), 0.0);
    EXPECT_NEAR(m(4, 2), 49.83, 1e-9);
    EXPECT_NEAR(m(4, 3), 4.799, 5e-5);
    // The diagonal: the amount of each species; species 3 ends the walk.
    EXPECT_EQ(m(2, 0), 50.0);
    EXPECT_NEAR(m(3, 1), 0.2, 1e-12);
    EXPECT_NEAR(m(4, 2), 49.83, 1e-9);
    EXPECT_NEAR(m(5, 3), -0.184, 1e-9);
}

TEST(MsDataTest, NativeZeroAtMAsksForValues)
{
    struct Case {
        const char* why;
        std::string native;
    };
    const std::vector<Case> cases = {
        {"empty native column", ""},
        {"empty first line", column({"", "10"})},
        {"a typed 0", column({"0", "10"})},
        {"a typed -0 is 0 too", column({"-0", "10"})},
        {"the start-up column of fifteen zeros",
         column({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { CalculateFromMsDataTexts(c.native, kThreeSpeciesLabeled, R, '.'); },
                    ThrowsCalculationError(StrEq("please enter values!")));
    }
}

TEST(MsDataTest, ALineThatIsNotANumberComesBeforeTheNativeZero)
{
    // Both columns are read first, so a typing error in either is what the user learns.
    EXPECT_THAT([] { CalculateFromMsDataTexts(column({"abc", "10"}), kThreeSpeciesLabeled, R, '.'); },
                ThrowsCalculationError(HasSubstr("The native column, line 1 (M): \"abc\" is not a number")));
    EXPECT_THAT([] { CalculateFromMsDataTexts(column({"0"}), column({"5", "x"}), R, '.'); },
                ThrowsCalculationError(HasSubstr("The labeled column, line 2 (M+1)")));
    EXPECT_THAT([] { CalculateFromMsDataTexts(column({"1"}), column({"x"}), R, '.', {"native.txt", "lab.txt"}); },
                ThrowsCalculationError(HasSubstr("lab.txt, line 1 (M)")));
}

TEST(MsDataTest, SpeciesWalkAndReport)
{
    struct Case {
        const char* why;
        std::string native;
        std::string labeled;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // With a largest labeled value of 100 the walk stops at -0.01.
        {"labeled -1 at M stops the walk at once: K = 0", "100", column({"-1", "100"}), report({}, "0")},
        {"exactly -0.01 stops it too: the threshold is inclusive", "100", column({"-0.01", "100"}),
         report({}, "0")},
        // -0.009 is species 0; S = 100 - 1.
        {"-0.009 at M does not stop the walk", "100", column({"-0.009", "100", "-1"}),
         report({"-0.01", "101.01"}, "101")},
        // The threshold is -0.01 % of the largest labeled value, here 2: -0.0002.
        {"the threshold follows the largest labeled value", "100", column({"-0.009", "2", "-1"}),
         report({}, "0")},
        {"-0.0001 at M passes the threshold of a largest value of 2", "100", column({"-0.0001", "2", "-1"}),
         report({"-0.01", "200"}, "199.99")},
        // No positive labeled value: the threshold is 0 or above and species 0
        // ends the walk, which once took -0.005 for an amount and reported it.
        {"no labeled value above 0: no species", "100", column({"-0.005", "-3"}), report({}, "0")},
        // Pass 0 leaves -0.5 at M+1: K = 1, and S = labeled(1) = 0.
        {"S = 0: no species lines and a total of 0", column({"100", "10"}), "5",
         report({}, "0")},
        // 1/800, 3/800 of 100 are exact binary halves at 2 decimals.
        {"percentages round half to even", "1", column({"1", "3", "798", "-1"}),
         report({"0.12", "0.38", "99.75"}, "100.25")},
        // Three times 66.666...: the rounded lines add up to 200.01.
        {"the total adds the unrounded percentages", "1", column({"1", "1", "1", "-0.5"}),
         report({"66.67", "66.67", "66.67"}, "200")},
        {"a negative native intensity at M is accepted", column({"-100", "-10"}),
         column({"50", "5", "0.2"}), report({"961.54", "0", "3.85"}, "965.38")},
        // The ratio 1e300 / 1e-300 overflows: species 1 is infinite, species 2 -inf.
        {"infinite cells are shown as inf and nothing fails", column({"1e-300", "1e300"}),
         column({"-0.00009", "1"}), report({"-0.01", "inf"}, "inf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CalculateFromMsDataTexts(c.native, c.labeled, R, '.').report, c.expected);
    }
}

// With exact data no diagonal cell falls to -0.01: the walk ends after
// species R with S = labeled(1) + ... + labeled(R).
TEST(MsDataTest, ExactDataEndsTheWalkAfterSpeciesR)
{
    struct Case {
        const char* why;
        std::int16_t rowCount;
        std::string native;
        std::string labeled;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // S = 10 + 0.5; species 0 is 100 / 10.5 of it.
        {"labeled equal to native", R, kThreePeakNative, kThreePeakNative,
         report({"952.38", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
                "952.38")},
        // 50 x native + 20 x native shifted by one; S = 27.35.
        {"an exact sum of shifted native patterns", R, kThreePeakNative,
         column({"50", "25", "2.25", "0.1"}),
         report({"182.82", "73.13", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                 "0"},
                "255.94")},
        // The threshold is 0 then, and species 0 (0) already ends the walk.
        {"labeled zeros: no species lines, a total of 0", R, kThreePeakNative, "0", report({}, "0")},
        // The last diagonal cell sits in column R + 2 = 3, position R = 1.
        {"R = 1: species 0 and 1, S = labeled(1)", 1, column({"1", "0"}), column({"2", "4"}),
         report({"50", "100"}, "150")},
        {"R = 0: one species and no position 1 for S", 0, "5", "3", report({}, "0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CalculateFromMsDataTexts(c.native, c.labeled, c.rowCount, '.').report,
                  c.expected);
    }
}

// Raw peak areas of a 50 / 50 mix of unlabeled and U-13C6 glucose (99 % tracer),
// whole counts, and of unlabeled glucose: their rounding leaves species 1 at
// about -0.03 counts, which an absolute threshold of -0.01 took for the end of
// the walk ("0 x: 1458.49"). Species 0 is labeled(0) = 46132 over S =
// labeled(1) + ... + labeled(7) = 53291, 86.57 %; species 7 ends the walk.
const std::vector<double> kGlucoseNativeAreas = values({92263, 6326, 1322, 81, 8});
const std::vector<double> kGlucoseMixAreas = values({46132, 3163, 661, 41, 75, 2808, 46339, 204, 572, 2, 3});
const std::string kGlucoseMixReport = report({"86.57", "0", "0", "0", "0.13", "5.26", "86.59"}, "178.55");

std::vector<double> scaled(std::vector<double> column, double factor)
{
    for (double& value : column)
        value *= factor;
    return column;
}

std::string reportOf(const std::vector<double>& native, const std::vector<double>& labeled)
{
    return FormatLabeledSpecies(DeconvolveMsData(native, labeled, R), R, '.');
}

TEST(MsDataTest, RawAreasGiveTheReportOfTheirPercentages)
{
    EXPECT_EQ(reportOf(kGlucoseNativeAreas, kGlucoseMixAreas), kGlucoseMixReport);
}

// The unit of the columns cancels out: the walk's threshold scales with the
// largest labeled value, the native column enters through its ratios only.
TEST(MsDataTest, ScalingBothColumnsKeepsTheReport)
{
    struct Case {
        const char* why;
        std::vector<double> native;
        std::vector<double> labeled;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the three species", values({100, 10, 0.5}), values({50, 5.2, 50.1, 4.8, 0.2}),
         report({"83.19", "0.33", "82.91"}, "166.44")},
        {"raw glucose areas", kGlucoseNativeAreas, kGlucoseMixAreas, kGlucoseMixReport},
        {"exact data, walked to species R", values({100, 10, 0.5}), values({50, 25, 2.25, 0.1}),
         report({"182.82", "73.13", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
                "255.94")},
    };
    for (const Case& c : cases) {
        for (double factor : {1e-3, 0.01, 0.37, 1.0, 3.0, 100.0, 1e6}) {
            SCOPED_TRACE(std::string(c.why) + ", both columns times " + NumberToText(factor, '.'));
            EXPECT_EQ(reportOf(scaled(c.native, factor), scaled(c.labeled, factor)), c.expected);
        }
        SCOPED_TRACE(std::string(c.why) + ", the native column alone times 1e-3");
        EXPECT_EQ(reportOf(scaled(c.native, 1e-3), c.labeled), c.expected);
    }
}

TEST(MsDataTest, CommaSeparatorReadsAndWrites)
{
    const MsDataResult result = CalculateFromMsDataTexts(
        column({"100", "10", "0,5"}), column({"50", "5,2", "50,1", "4,8", "0,2"}), R, ',');
    EXPECT_EQ(result.report, report({"83,19", "0,33", "82,91"}, "166,44"));
}

TEST(MsDataTest, DeconvolveMsDataChecksItsPreconditions)
{
    EXPECT_THAT([] { DeconvolveMsData(values({0, 1}), values({1}), R); },
                ThrowsCalculationError(StrEq("please enter values!")));
    EXPECT_DEATH(DeconvolveMsData(values({1}, 2), values({1}), R), "precondition failed");
    EXPECT_DEATH(ReadMsColumn("1", -1, '.', "c"), "precondition failed");
}

TEST(MsDataTest, FormatLabeledSpeciesNeverReadsOutsideTheMatrix)
{
    // A matrix too small for R: the first cell beyond it stops the program, no garbage is read.
    EXPECT_DEATH(FormatLabeledSpecies(MsDataMatrix(2), R, '.'), "precondition failed");
    const MsDataMatrix m(2);
    EXPECT_EQ(m(5, 2), 0.0);  // columns 0 .. R + 3, positions 0 .. R
    EXPECT_DEATH(m(6, 0), "precondition failed");
    EXPECT_DEATH(m(0, 3), "precondition failed");
    EXPECT_DEATH(m(-1, 0), "precondition failed");
    EXPECT_TRUE(MsDataMatrix().empty());
}

TEST(MsTable, StartTextsHaveOneLinePerPeakWithoutATrailingBreak)
{
    EXPECT_EQ(MsDescriptionText(2), "M\r\nM+1\r\nM+2");
    EXPECT_EQ(MsZeroColumnText(2), "0\r\n0\r\n0");
    EXPECT_EQ(MsDescriptionText(0), "M");
    const std::string fourteen = MsDescriptionText(14);
    EXPECT_EQ(fourteen.substr(fourteen.size() - 6), "\r\nM+14");
    std::size_t breaks = 0;
    for (std::size_t at = fourteen.find("\r\n"); at != std::string::npos; at = fourteen.find("\r\n", at + 1))
        ++breaks;
    EXPECT_EQ(breaks, 14U);  // 15 lines: M, M+1 ... M+14
}

}  // namespace
