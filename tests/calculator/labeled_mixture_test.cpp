#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "labeled_mixture.h"
#include "line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

struct RemainderCase {
    std::string molecule;
    std::int16_t carbonCount;
    std::int16_t xCount;
    std::string remainder;
};

TEST(FormulaRemainder, RemovesCarbonAndXTermsByTheRules)
{
    const std::vector<RemainderCase> cases = {
        {"C6H12O6", 6, 0, "H12O6"},      // "C6" goes, no "X0" to remove
        {" CH4 ", 1, 0, "H4"},           // blanks trimmed, no "C1", then the first "C"
        {"CH3Cl", 1, 0, "H3Cl"},         // the first "C" goes ...
        {"ClCH3", 1, 0, "lCH3"},         // ... whatever follows it
        {"C1H4", 1, 0, "H4"},            // "C1" goes; no "C" is left for the second rule
        {"H4C1X0", 1, 0, "H4"},          // an isotopologue formula loses both terms
        {"CC66", 6, 0, "C6"},            // a "C6" that a removal brings together stays
        {"C6H6C6", 6, 0, "H6"},          // every occurrence goes
        {"C12H22O11", 12, 0, "H22O11"},  // counts of more than one digit
        {"C2H5X1", 2, 1, "H5"},          // "X1" goes, then no "X" is left
        {"C2H5X", 2, 1, "H5"},           // no "X1", then the first "X" goes
        {"H2O", 0, 0, "H2O"},            // nothing to remove
        {"\tCH4 ", 1, 0, "\tH4"},        // only blanks are trimmed, a tab stays
        {" H4 C ", 1, 0, "H4 "},         // inner blanks stay
        {"c6h12o6", 6, 0, "c6h12o6"},    // comparisons are case-sensitive
    };
    for (const RemainderCase& c : cases) {
        SCOPED_TRACE("\"" + c.molecule + "\"");
        EXPECT_EQ(FormulaRemainder(c.molecule, c.carbonCount, c.xCount), c.remainder);
    }
}

TEST(IsotopologueFormulaFor, AppendsUnlabeledAndLabeledCarbon)
{
    EXPECT_EQ(IsotopologueFormulaFor("H12O6", 6, 2), "H12O6C4X2");
    EXPECT_EQ(IsotopologueFormulaFor("H4", 1, 0), "H4C1X0");
    EXPECT_EQ(IsotopologueFormulaFor("H4", 1, 1), "H4C0X1");
    EXPECT_EQ(IsotopologueFormulaFor(FormulaRemainder(" CH4 ", 1, 0), 1, 1), "H4C0X1");
}

TEST(LabelFractions, ReadsLinesZeroToCarbonCount)
{
    // Line b is the fraction of b labels; lines after C are not read.
    EXPECT_EQ(LabelFractions({"0", "30", "70", "", "not read"}, 2, '.'), (std::vector<double>{0, 30, 70}));
    // An empty line and a missing line count as 0.
    EXPECT_EQ(LabelFractions({"", "30", "70"}, 2, '.'), (std::vector<double>{0, 30, 70}));
    EXPECT_EQ(LabelFractions({"5"}, 3, '.'), (std::vector<double>{5, 0, 0, 0}));
    // Numbers in the window's locale, blanks around them, signs and exponents.
    EXPECT_EQ(LabelFractions({"2,5", " -1 ", "1e2"}, 2, ','), (std::vector<double>{2.5, -1, 100}));
}

struct BadFractionsCase {
    std::vector<std::string> lines;
    std::int16_t carbonCount;
    char decimalSeparator;
    std::string expectedPart;
};

TEST(LabelFractions, RejectsWhatIsNoFraction)
{
    const std::vector<BadFractionsCase> cases = {
        {{"0", "30", "abc"}, 2, '.', "2x:"},         // not a number, named by its label count
        {{"0", "  "}, 1, '.', "1x:"},                // a line of blanks is not empty
        {{"1.5"}, 0, ',', "0x: cannot be read: \"1.5\" is not a number. Use ',' as the decimal separator: 1,5."},
        {{"0", "0\n30"}, 1, '.', "1x: cannot be read: \"0\\n30\""},   // LF-only lines stay one line, shown escaped
        {{std::string(3000, '7') + "x"}, 0, '.', "\"" + std::string(60, '7') + "\u2026\""},  // quoted in part
        {{"0", "0", ""}, 2, '.', "please enter values!"},  // all 0 or empty
        {{}, 2, '.', "please enter values!"},              // no line at all
        {{"-0", "0", "7"}, 1, '.', "please enter values!"},  // line 2 is not read
    };
    for (const BadFractionsCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lines));
        const std::string message =
            CalculationErrorMessage([&] { LabelFractions(c.lines, c.carbonCount, c.decimalSeparator); });
        EXPECT_NE(message.find(c.expectedPart), std::string::npos) << message;
        if (c.expectedPart.find("please") == 0)
            EXPECT_EQ(message, kPleaseEnterValues);
        else
            EXPECT_NE(message.find("not a number"), std::string::npos) << message;
    }
}

constexpr std::int16_t kBase = 180;

// Every cell of the matrix, column by column.
std::vector<double> allCells(const MixtureMatrix& matrix)
{
    std::vector<double> cells;
    for (int j = 0; j <= matrix.sumColumn(); ++j)
        for (int m = matrix.baseMass(); m <= matrix.lastMass(); ++m)
            cells.push_back(matrix(j, m));
    return cells;
}

TEST(AddIsotopologue, PlacesEveryRowAtItsOwnMass)
{
    const struct {
        const char* name;
        std::vector<PatternRow> rows;
        int firstMass;
    } cases[] = {
        // Pure 13C labels: the pattern of two labels starts at B + 2.
        {"three rows for two labels", {{kBase + 2, 100}, {kBase + 3, 20}, {kBase + 4, 4}}, kBase + 2},
        // 99 % pure labels: the lightest isotopologue (both labels 12C) is at B,
        // and the main peak stays at B + 2.
        {"labels below full purity", {{kBase, 100}, {kBase + 1, 20}, {kBase + 2, 4}}, kBase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MixtureMatrix matrix(kBase, 2);
        AddIsotopologue(matrix, 2, 0.5, c.rows, "H12O6C4X2");
        for (int j = 0; j <= matrix.sumColumn(); ++j) {
            for (int m = kBase; m <= kBase + 100; ++m) {
                SCOPED_TRACE("column " + std::to_string(j) + ", mass " + std::to_string(m));
                double expected = 0;
                if (j == 2 && m == c.firstMass)
                    expected = 50;
                if (j == 2 && m == c.firstMass + 1)
                    expected = 10;
                if (j == 2 && m == c.firstMass + 2)
                    expected = 2;
                EXPECT_EQ(matrix(j, m), expected);
            }
        }
    }
}

std::vector<PatternRow> rowsFrom(int firstMass, int count)
{
    std::vector<PatternRow> rows;
    for (int r = 0; r < count; ++r)
        rows.push_back({static_cast<double>(firstMass + r), 1});
    return rows;
}

TEST(AddIsotopologue, RefusesRowsOutsideTheListedMassesAndLeavesTheMatrix)
{
    MixtureMatrix matrix(kBase, 3);
    // 98 rows from B + 3 end at B + 100, the last listed mass.
    AddIsotopologue(matrix, 3, 1, rowsFrom(kBase + 3, 98), "F");
    EXPECT_EQ(matrix(3, kBase + 100), 1);
    const std::vector<double> before = allCells(matrix);

    const struct {
        std::vector<PatternRow> rows;
        const char* expected;
    } cases[] = {
        {rowsFrom(kBase + 2, 100), "280"},          // would reach B + 101
        {rowsFrom(kBase - 1, 3), "below the base mass"},  // a label lighter than 12C
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_THAT([&] { AddIsotopologue(matrix, 2, 1, c.rows, "H12O6C4X2"); },
                    ThrowsCalculationError(AllOf(HasSubstr("H12O6C4X2"), HasSubstr(c.expected))));
        EXPECT_EQ(allCells(matrix), before);
    }
}

TEST(SumPositiveCells, LeavesOutZeroAndNegativeCells)
{
    MixtureMatrix matrix(kBase, 2);
    matrix(0, kBase) = -500;  // a negative fraction's cell
    matrix(1, kBase) = 30;
    matrix(2, kBase) = 12.5;
    matrix(0, kBase + 1) = -1;
    matrix(2, kBase + 100) = 7;
    SumPositiveCells(matrix);
    EXPECT_EQ(matrix(3, kBase), 42.5);
    EXPECT_EQ(matrix(3, kBase + 1), 0);
    EXPECT_EQ(matrix(3, kBase + 2), 0);
    EXPECT_EQ(matrix(3, kBase + 100), 7);
}

// A matrix for C = 0 whose sums (column 1) start at B with the given values.
MixtureMatrix withSums(const std::vector<double>& sums)
{
    MixtureMatrix matrix(kBase, 0);
    for (std::size_t i = 0; i < sums.size(); ++i)
        matrix(1, kBase + static_cast<int>(i)) = sums[i];
    return matrix;
}

struct MaximumCase {
    std::vector<double> sums;
    std::int16_t maximum;
    double valueOfFirst;  // the normalized value of the first mass
};

TEST(MixtureMaximum, IsTheLargestSumRoundedHalfToEven)
{
    const std::vector<MaximumCase> cases = {
        {{80.4}, 80, 100.5},          // rounded down: a value above 100
        {{2.5}, 2, 125},              // a half goes to the even 2
        {{3.5}, 4, 87.5},             // and to the even 4
        {{2.5, 2.4}, 2, 125},         // a smaller sum after it changes nothing
        {{3.5, 3.6}, 4, 87.5},        // 3.6 is not above the rounded 4
        {{1, 80.4, 80.2}, 80, 1.25},  // the largest in the middle
        {{0.6}, 1, 60},               // just above the lower limit
        {{32767.4}, 32767, 100},      // just below the upper limit
    };
    for (const MaximumCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sums));
        MixtureMatrix matrix = withSums(c.sums);
        const std::int16_t maximum = MixtureMaximum(matrix, '.');
        EXPECT_EQ(maximum, c.maximum);
        NormalizeMixture(matrix, maximum);
        EXPECT_EQ(matrix(1, kBase), c.valueOfFirst);
    }
}

struct MaximumLimitCase {
    std::vector<double> sums;
    std::string expectedPart;
};

TEST(MixtureMaximum, RefusesSumsThatCannotBeNormalized)
{
    const std::vector<MaximumLimitCase> cases = {
        {{}, "too small"},                  // every sum 0 (negative fractions only)
        {{0.5}, "too small"},               // rounds to 0
        {{0.2, 0.5, 0.1}, "too small"},     // the largest decides
        {{32767.5}, "too large"},           // rounds to 32768
        {{1, 1e300 * 1e300}, "too large"},  // an overflowed sum
    };
    for (const MaximumLimitCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sums));
        EXPECT_THAT([&] { MixtureMaximum(withSums(c.sums), '.'); },
                    ThrowsCalculationError(HasSubstr(c.expectedPart)));
    }
}

struct NormalizeCase {
    double sum;
    std::int16_t maximum;
    double value;
};

TEST(NormalizeMixture, DividesFirstThenRoundsHalfToEvenAtTwoDecimals)
{
    const std::vector<NormalizeCase> cases = {
        {0.125, 100, 0.12},  // exactly halfway: to the even 2
        {0.375, 100, 0.38},  // exactly halfway: to the even 8
        {0.004, 100, 0},     // rounds to 0
        {0.005, 100, 0},     // read as a half (a hair above it in binary): to the even 0
        {0.015, 100, 0.02},  // read as a half (a hair below it in binary): to the even 2
        {0.027, 12, 0.22},   // 0.225: to the even 2
        {100, 100, 100},
        {0, 100, 0},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sum << " / " << c.maximum);
        MixtureMatrix matrix = withSums({c.sum});
        NormalizeMixture(matrix, c.maximum);
        EXPECT_EQ(matrix(1, kBase), c.value);
    }
}

TEST(MixtureResultText, ListsAll101MassesWithTheLocaleMark)
{
    MixtureMatrix matrix = withSums({0, 100.5, 42.86});
    const std::string text = MixtureResultText(matrix, ',');

    std::string expected = "Mass - Abun.\r\n180  -  0\r\n181  -  100,5\r\n182  -  42,86";
    for (int m = kBase + 3; m <= kBase + 100; ++m)
        expected += "\r\n" + std::to_string(m) + "  -  0";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(SplitAtCrLf(text).size(), 1u + kMixtureMassCount);
}

TEST(MixtureTotalCaption, IsTheSumAsTheWindowWritesNumbers)
{
    EXPECT_EQ(MixtureTotalCaption(100, '.'), "sum: 100");
    EXPECT_EQ(MixtureTotalCaption(0.1 + 0.2, '.'), "sum: 0.3") << "15 significant digits";
    EXPECT_EQ(MixtureTotalCaption(1.5, ','), "sum: 1,5");
}

}  // namespace
