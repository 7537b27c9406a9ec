#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "formula_parser.h"
#include "isotope_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StrEq;

using Symbols = std::vector<std::string>;

struct ParseCase {
    const char* formula;
    Symbols atoms;
    int countC;
    int countX;
};

class ParseFormulaTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFormulaTest, ExpandsOneSymbolPerAtom)
{
    const ParseCase& c = GetParam();
    const ParsedFormula parsed = ParseFormula(c.formula);
    EXPECT_EQ(parsed.AtomSymbols, c.atoms);
    EXPECT_EQ(parsed.AtomCountC, c.countC);
    EXPECT_EQ(parsed.AtomCountX, c.countX);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, ParseFormulaTest,
    ::testing::Values(
        ParseCase{"CH2", {"C", "H", "H"}, 1, 0},
        ParseCase{"C 2 H 6", {"C", "C", "H", "H", "H", "H", "H", "H"}, 2, 0},  // blanks removed
        ParseCase{"C2H5OH", {"C", "C", "H", "H", "H", "H", "H", "O", "H"}, 2, 0},  // terms not merged
        ParseCase{"Cl2", {"Cl", "Cl"}, 0, 0},
        ParseCase{"CO", {"C", "O"}, 1, 0},
        ParseCase{"Cab", {"Ca"}, 0, 0},          // the second lower-case letter ends parsing
        ParseCase{"C02", {"C", "C"}, 2, 0},      // leading zero in a count
        ParseCase{"C0H2", {"H", "H"}, 0, 0},     // a count of 0 stores nothing but sets the count
        ParseCase{"CH3COOH", {"C", "H", "H", "H", "C", "O", "O", "H"}, 1, 0},  // the last C term counts
        ParseCase{"H12O6C4X2",
                  {"H", "H", "H", "H", "H", "H", "H", "H", "H", "H", "H", "H", "O", "O", "O", "O", "O", "O",
                   "C", "C", "C", "C", "X", "X"},
                  4, 2},
        ParseCase{"C(CH3)2", {"C"}, 1, 0},       // stops at the bracket
        ParseCase{"CH2-3", {"C", "H", "H"}, 1, 0},  // stops at the sign
        ParseCase{"H2.5", {"H", "H"}, 0, 0},     // stops at the point
        ParseCase{"H2\tO", {"H", "H"}, 0, 0},    // a tab is not removed and ends parsing
        ParseCase{"C6X0", {"C", "C", "C", "C", "C", "C"}, 6, 0}));

TEST(ParseFormula, RejectsAFormulaThatDoesNotStartWithATerm)
{
    const char* const formulas[] = {
        "",       // empty
        "   ",    // blanks only
        "h2o",    // symbols are case-sensitive
        "2H",     // starts with a digit
        "(CH3)2", // starts with a bracket
        "C0",     // names no atom
        "H0O0",   // names no atom
        "\u00c4", // not ASCII
    };
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        EXPECT_THAT([&] { ParseFormula(formula); },
                    ThrowsCalculationError(StrEq("ERROR: The formula is incorrect.")));
    }
}

TEST(ParseFormula, RejectsFormulasBeyondTheSixteenBitLimits)
{
    const struct {
        std::string formula;
        const char* expected;
    } cases[] = {
        {"C32768", "32767 atoms per term"},          // a count above 32767
        {"C" + std::string(40, '9'), "32767 atoms per term"},
        {"C20000H20000", "32767 are allowed"},         // more than 32767 atoms in all
        {std::string(16384, 'C') + std::string(16384, 'H'), "32767 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_THAT([&] { ParseFormula(c.formula); }, ThrowsCalculationError(HasSubstr(c.expected)));
    }
    EXPECT_EQ(ParseFormula("C32767").AtomSymbols.size(), 32767u);
    EXPECT_EQ(ParseFormula("C16000 H16767").AtomSymbols.size(), 32767u);  // blanks do not count
}

TEST(CharacterClasses, LookAtTheFirstAsciiCharacterOnly)
{
    EXPECT_TRUE(IsDigitChar("0"));
    EXPECT_TRUE(IsDigitChar("9a"));
    EXPECT_FALSE(IsDigitChar(""));
    EXPECT_TRUE(IsUpperChar("Z"));
    EXPECT_FALSE(IsUpperChar("a"));
    EXPECT_TRUE(IsLowerChar("a"));
    EXPECT_FALSE(IsLowerChar("\u00e4"));
    EXPECT_FALSE(IsUpperChar(" "));
}

TEST(StringToIndices, TakesTheFirstExactlyMatchingLine)
{
    std::vector<ElementRow> ElementInfo = {
        {"C", 2}, {"cl", 2}, {"H", 2}, {" O", 3}, {"N", 2}, {"Ca", 2}, {"H", 2},
    };
    const std::vector<std::int16_t> AtomIndex =
        StringToIndices({"H", "C", "Cl", "O", "H", "Ca", "Zn"}, ElementInfo);
    // H is on lines 3 and 7: the first wins; "cl" and " O" match no parsed symbol.
    EXPECT_EQ(AtomIndex, (std::vector<std::int16_t>{3, 1, 0, 0, 3, 6, 0}));
}

}  // namespace
