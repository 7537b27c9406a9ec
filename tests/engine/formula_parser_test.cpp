#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "atom_runs.h"
#include "formula_parser.h"
#include "isotope_table.h"
#include "symbol_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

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
        ParseCase{"C02", {"C", "C"}, 2, 0},      // leading zero in a count
        ParseCase{"C0H2", {"H", "H"}, 0, 0},     // a count of 0 stores nothing but sets the count
        ParseCase{"CH3COOH", {"C", "H", "H", "H", "C", "O", "O", "H"}, 1, 0},  // the last C term counts
        ParseCase{"H12O6C4X2",
                  {"H", "H", "H", "H", "H", "H", "H", "H", "H", "H", "H", "H", "O", "O", "O", "O", "O", "O",
                   "C", "C", "C", "C", "X", "X"},
                  4, 2},
        ParseCase{"  CH4 ", {"C", "H", "H", "H", "H"}, 1, 0},  // blanks at the ends
        ParseCase{"C6X0", {"C", "C", "C", "C", "C", "C"}, 6, 0}));

TEST(ParseFormula, RejectsAFormulaThatDoesNotStartWithATerm)
{
    const struct {
        const char* formula;
        const char* why;
    } cases[] = {
        {"", "The formula is empty"},
        {"   ", "The formula is empty"},                    // blanks only
        {"h2o", "\"h2o\" does not"},                         // symbols are case-sensitive
        {"2H", "\"2H\" does not"},                           // starts with a digit
        {" (CH3)2 ", "\"(CH3)2\" does not"},                 // starts with a bracket
        {"\u00c4", "\"\u00c4\" does not"},                   // not ASCII
        {"C0", "names no atom"},
        {"H0O0", "names no atom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_THAT([&] { ParseFormula(c.formula); },
                    ThrowsCalculationError(AllOf(StartsWith("ERROR: The formula is incorrect. "),
                                                 HasSubstr(c.why))));
    }
}

// Every character must belong to a term: what used to end the reading silently
// (C6h12O6 was calculated as C6) is refused, and the message points at it.
TEST(ParseFormula, RefusesCharactersThatNoTermReads)
{
    const struct {
        const char* formula;
        const char* where;
    } cases[] = {
        {"C6h12O6", "at character 3, before \"h12O6\""},          // a lower-case symbol
        {"C6H12O6.H2O", "at character 8, before \".H2O\""},       // a hydrate dot
        {"C-6", "at character 2, before \"-6\""},                 // a sign
        {"Cab", "at character 3, before \"b\""},                  // a second lower-case letter
        {"C(CH3)2", "at character 2, before \"(CH3)2\""},         // brackets
        {"H2.5", "at character 3, before \".5\""},                // a decimal count
        {"H2\tO", "at character 3, before \"\\tO\""},            // a tab, shown escaped
        {"  C6 H12 O6 ? ", "at character 11, before \"?\""},       // counted in the formula as quoted
        {"C6H12O6\u00e4", "at character 8, before \"\u00e4\""},   // one character, two bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_THAT([&] { ParseFormula(c.formula); },
                    ThrowsCalculationError(AllOf(HasSubstr("cannot be read to its end"), HasSubstr(c.where),
                                                 HasSubstr("a capital letter, optionally one lower-case letter"))));
    }
    EXPECT_THAT([] { ParseFormula("  C6 H12 O6 ? "); },
                ThrowsCalculationError(StartsWith("The formula \"C6 H12 O6 ?\" cannot")));
}

TEST(ParseFormula, QuotesALongFormulaInPart)
{
    const std::string formula = std::string(100, 'H') + "(" + std::string(100, 'H') + ")";
    const std::string message = CalculationErrorMessage([&] { ParseFormula(formula); });
    EXPECT_THAT(message, HasSubstr("\"" + std::string(60, 'H') + "\u2026\""));
    EXPECT_THAT(message, HasSubstr("at character 101, before \"(" + std::string(59, 'H') + "\u2026\""));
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
    std::vector<ElementRow> ElementInfo;
    for (const char* symbol : {"C", "cl", "H", " O", "N", "Ca", "H"}) {
        ElementInfo.emplace_back();
        ElementInfo.back().symbol = symbol;
    }
    const std::vector<std::int16_t> AtomIndex =
        StringToIndices({"H", "C", "Cl", "O", "H", "Ca", "Zn"}, ElementInfo);
    // H is on lines 3 and 7: the first wins; "cl" and " O" match no parsed symbol.
    EXPECT_EQ(AtomIndex, (std::vector<std::int16_t>{3, 1, 0, 0, 3, 6, 0}));
}

// Lines whose symbols a formula can name and lines it cannot, with repeats.
std::vector<ElementRow> awkwardLines()
{
    std::vector<ElementRow> ElementInfo;
    for (const char* symbol : {"C", "cl", "H", " O", "N", "Ca", "H", "Cl ", "", "Abc", "Zz", "O", "X", "C"}) {
        ElementInfo.emplace_back();
        ElementInfo.back().symbol = symbol;
        ElementInfo.back().isotopeCount = 1;
    }
    ElementInfo[4].isotopeCount = 0;  // N: a line without isotopes
    return ElementInfo;
}

TEST(SymbolIndex, FindsWhatStringToIndicesFindsForEverySymbolAFormulaCanName)
{
    const std::vector<ElementRow> ElementInfo = awkwardLines();
    const SymbolIndex index(ElementInfo);
    std::vector<std::string> symbols;
    for (char first = 'A'; first <= 'Z'; ++first) {
        symbols.emplace_back(1, first);
        for (char second = 'a'; second <= 'z'; ++second)
            symbols.push_back(std::string{first, second});
    }
    const std::vector<std::int16_t> AtomIndex = StringToIndices(symbols, ElementInfo);
    for (std::size_t i = 0; i < symbols.size(); ++i)
        EXPECT_EQ(index.lineOf(symbols[i]), AtomIndex[i]) << symbols[i];
    EXPECT_EQ(SymbolIndex().lineOf("C"), 0);  // of a table without lines
}

// The engine's way from terms to table lines gives the lines and the message
// of the way atom by atom, for the first atom that fails.
TEST(TermsToRuns, GivesTheLinesAndMessagesOfStringToIndicesAndCheckAtomIndices)
{
    const std::vector<ElementRow> ElementInfo = awkwardLines();
    const SymbolIndex index(ElementInfo);
    const std::string tableName = "t.txt";
    const char* const formulas[] = {
        "C6H12O6",
        "CH3COOH",      // lines met again in later runs
        "C2H0C3",       // a term of no atoms between two of one line: one run
        "CCCa2C",       // the same line in terms that follow each other
        "CaZzX2Ca",
        "CH4Zn",        // Zn on no line
        "CH4NZn",       // N without isotopes comes first
        "H2ZnN",        // Zn comes first
        "N0C",          // no atom of N, so no check of its line
        "Cl2",          // "Cl " and "cl" are not Cl
    };
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        const ParsedFormula parsed = ParseFormula(formula);
        const std::vector<std::int16_t> AtomIndex = StringToIndices(parsed.AtomSymbols, ElementInfo);
        const std::string expected =
            ThrownMessage([&] { CheckAtomIndices(parsed.AtomSymbols, AtomIndex, ElementInfo, tableName); });
        FormulaTerms terms;
        ParseFormulaTerms(formula, terms);
        std::vector<AtomRun> runs;
        EXPECT_EQ(ThrownMessage([&] { TermsToRuns(terms, index, ElementInfo, tableName, runs); }), expected);
        if (!expected.empty())
            continue;
        std::vector<AtomRun> atomRuns;
        AtomRunsOf(AtomIndex, atomRuns);
        EXPECT_EQ(runs, atomRuns);
        EXPECT_EQ(terms.atoms, static_cast<std::int16_t>(parsed.AtomSymbols.size()));
    }
}

}  // namespace
