#include "exact_pattern.h"

#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "engine.h"
#include "number_text.h"
#include "symbol_index.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StrEq;

// Percent rows keyed by mass; a mass missing from one side counts as 0.
std::map<double, double> byMass(const std::vector<PatternRow>& pattern)
{
    std::map<double, double> rows;
    for (const PatternRow& row : pattern)
        rows[row.mass] = row.percent;
    return rows;
}

void expectConsecutiveMasses(const std::vector<PatternRow>& pattern)
{
    ASSERT_FALSE(pattern.empty());
    for (std::size_t i = 1; i < pattern.size(); ++i)
        ASSERT_EQ(pattern[i].mass, pattern[i - 1].mass + 1.0) << "row " << i;
}

// Both patterns show the same figures at every mass; rows that only one of them
// has (a 0.0 tail that the other cut off earlier) must read 0.
void expectSamePeaks(const std::vector<PatternRow>& actual, const std::vector<PatternRow>& expected)
{
    expectConsecutiveMasses(actual);
    EXPECT_EQ(actual.front().mass, expected.front().mass) << "base mass";
    const std::map<double, double> a = byMass(actual);
    const std::map<double, double> e = byMass(expected);
    for (const auto& [mass, percent] : e) {
        const auto found = a.find(mass);
        EXPECT_EQ(found == a.end() ? 0.0 : found->second, percent) << "mass " << mass;
    }
    for (const auto& [mass, percent] : a) {
        if (!e.contains(mass)) {
            EXPECT_EQ(percent, 0.0) << "mass " << mass << " has no row in the expected pattern";
        }
    }
}

// An exact pattern computed another way: atom after atom in formula order, each
// atom's isotopes added into a dense array indexed by the whole mass, in long
// double, nothing trimmed; then normalized and rounded as the engine does.
std::vector<PatternRow> atomByAtomPattern(const IsotopeTable& table, const std::string& formula)
{
    const ParsedFormula parsed = ParseFormula(formula);
    std::int64_t low = 0;
    std::vector<long double> sums{1.0L};
    for (const std::string& symbol : parsed.AtomSymbols) {
        std::size_t line = 0;
        while (table.ElementInfo[line].symbol != symbol)
            ++line;
        const IsotopeRow& cells = table.IsotopeData[line];
        const int isotopes = ToInt16(table.ElementInfo[line].isotopeCount);
        std::int64_t lightest = INT64_MAX;
        std::int64_t heaviest = INT64_MIN;
        for (int i = 0; i < isotopes; ++i) {
            if (cells[2 * i + 1] == 0)
                continue;
            lightest = std::min(lightest, static_cast<std::int64_t>(cells[2 * i]));
            heaviest = std::max(heaviest, static_cast<std::int64_t>(cells[2 * i]));
        }
        std::vector<long double> next(sums.size() + static_cast<std::size_t>(heaviest - lightest), 0.0L);
        for (std::size_t m = 0; m < sums.size(); ++m)
            for (int i = 0; i < isotopes; ++i)
                if (cells[2 * i + 1] != 0)
                    next[m + static_cast<std::size_t>(static_cast<std::int64_t>(cells[2 * i]) - lightest)] +=
                        sums[m] * static_cast<long double>(cells[2 * i + 1]);
        sums = std::move(next);
        low += lightest;
    }
    const long double maximum = *std::max_element(sums.begin(), sums.end());
    std::vector<PatternRow> pattern;
    for (std::size_t m = 0; m < sums.size(); ++m)
        pattern.push_back({static_cast<double>(low + static_cast<std::int64_t>(m)),
                           RoundHalfEven(static_cast<double>(sums[m] / maximum * 100), 1)});
    return pattern;
}

// Every row of the exact pattern equals the reference; the reference rows that
// the exact pattern trimmed off its ends read 0.
void expectMatchesReference(const std::vector<PatternRow>& exact, const std::vector<PatternRow>& reference)
{
    expectConsecutiveMasses(exact);
    const std::map<double, double> e = byMass(exact);
    for (const PatternRow& row : reference) {
        const auto found = e.find(row.mass);
        if (found == e.end()) {
            EXPECT_EQ(row.percent, 0.0) << "trimmed row of mass " << row.mass;
        } else {
            EXPECT_EQ(found->second, row.percent) << "mass " << row.mass;
        }
    }
    EXPECT_GE(exact.front().mass, reference.front().mass);
    EXPECT_LE(exact.back().mass, reference.back().mass);
}

// Elements whose layout the natural table does not show.
constexpr const char* kOddTable =
    "Q,12,0.7,10,0.3\r\n"               // heavier isotope first, mass 11 never occurs
    "Pc,100,98,101,2\r\n"               // abundances in percent
    "Ve,50,0.000001,52,0.999999\r\n"    // the lightest isotope is rare
    "Od,20,0.6,21\r\n"                  // three numbers: the second isotope has abundance 0
    "Du,30,0.4,30,0.4,31,0.2\r\n"       // two isotopes of one mass
    "Tr,1,0.5,2,0.25,3,0.25\r\n";       // three isotopes spread evenly

class ExactPatternTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ExactPatternTest, AgreesWithTheEnumerationWhereItLosesNothingVisible)
{
    struct Case {
        const char* table;  // nullptr: the natural table
        const char* formula;
    };
    const Case cases[] = {
        {kCH2Table, "CH2"},     // (14, 100) (15, 1.0) (16, 0.0)
        {kCH2Table, "C3H8"},    // a few more atoms of the same table
        {nullptr, "C6H12O6"},   // glucose: the enumeration stays within 0.004 points
        {nullptr, "H2O"},
        {nullptr, "CH3Cl"},     // a gap of 2 between the chlorine isotopes
        {nullptr, "Br2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const std::filesystem::path table = c.table ? dir.write("table.txt", c.table) : NaturalTablePath();
        Engine engine(table);
        engine.CalculateIsotopePattern(c.formula);
        expectSamePeaks(ExactPattern(table, c.formula).Pattern, engine.Pattern);
    }
}

TEST_F(ExactPatternTest, CH2GivesItsThreeRows)
{
    const std::vector<PatternRow> pattern = ExactPattern(dir.write("t.txt", kCH2Table), "CH2").Pattern;
    ASSERT_GE(pattern.size(), 3u);
    EXPECT_EQ(pattern[0].mass, 14);
    EXPECT_EQ(pattern[0].percent, 100.0);
    EXPECT_EQ(pattern[1].percent, 1.0);   // (2 x 0.99 x 0.99999 x 0.00001 + 0.01 x 0.99999^2) / (0.99 x 0.99999^2)
    EXPECT_EQ(pattern[2].percent, 0.0);
}

TEST_F(ExactPatternTest, MatchesAnAtomByAtomConvolution)
{
    struct Case {
        const char* table;  // nullptr: the natural table
        const char* formula;
    };
    const Case cases[] = {
        {nullptr, "C6H12O6"},           // glucose
        {nullptr, "C21H27N7O14P2"},     // NAD: the enumeration is off by 0.29 points
        {nullptr, "C27H46O"},           // cholesterol
        {nullptr, "C50H80N14O15S"},     // a peptide: M+3 reads 8.3, the enumeration gives 4.7
        {nullptr, "S20"},               // four isotopes over a span of 4
        {nullptr, "C254H377N65O75S6"},  // protein-sized
        {nullptr, "HgCl2Br3"},          // heavy elements with many isotopes
        {nullptr, "H12O6C4X2"},         // labeled carbons
        {kOddTable, "Q3Pc2"},
        {kOddTable, "Ve4Q"},            // the lightest masses fall below the trim
        {kOddTable, "OdQ2Od"},
        {kOddTable, "Du5Ve2"},
        {kOddTable, "Tr7Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const std::filesystem::path path = c.table ? dir.write("table.txt", c.table) : NaturalTablePath();
        const IsotopeTable table = LoadIsotopeTable(path);
        expectMatchesReference(ExactPattern(table, c.formula, path.string()).Pattern,
                               atomByAtomPattern(table, c.formula));
    }
}

// An element of two isotopes takes the binomial terms one from the next: each
// row against the element's atoms convolved one by one in long double, scaled
// to a total of 1 (exact for halves: C(n, k) / 2^n), and the trim where the
// reference says: the first and last rows at 1e-12 of the total or above, the
// rows beyond them below.
TEST_F(ExactPatternTest, TwoIsotopesGiveTheBinomialTermsToTwelveDigits)
{
    const std::filesystem::path path = dir.write("table.txt",
                                                 "C,12,0.9893,13,0.0107\r\n"
                                                 "Hf,12,0.5,13,0.5\r\n"
                                                 "Br,79,0.5069,81,0.4931\r\n"  // a gap of 2
                                                 "Ve,50,0.000001,52,0.999999\r\n"  // the most likely count is n
                                                 "Pc,100,98,101,2\r\n");       // in percent
    const IsotopeTable table = LoadIsotopeTable(path);
    const struct {
        const char* symbol;
        int atoms;
        double tolerance = 1e-12;  // relative, of a row at 1e-9 of the total or above
    } cases[] = {
        {"Hf", 60, 1e-15}, {"C", 2}, {"C", 1000}, {"C", 3000}, {"Br", 20}, {"Br", 701}, {"Ve", 40}, {"Pc", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + std::to_string(c.atoms));
        const auto line = static_cast<std::size_t>(
            std::find_if(table.ElementInfo.begin(), table.ElementInfo.end(),
                         [&](const ElementRow& row) { return row.symbol == c.symbol; })
            - table.ElementInfo.begin());
        const IsotopeRow& cells = table.IsotopeData[line];
        const auto light = static_cast<long double>(cells[1]);
        const auto heavy = static_cast<long double>(cells[3]);
        const auto spacing = static_cast<std::size_t>(cells[2] - cells[0]);
        std::vector<long double> reference{1.0L};
        for (int a = 0; a < c.atoms; ++a) {
            std::vector<long double> next(reference.size() + spacing, 0.0L);
            for (std::size_t m = 0; m < reference.size(); ++m) {
                next[m] += reference[m] * light / (light + heavy);
                next[m + spacing] += reference[m] * heavy / (light + heavy);
            }
            reference = std::move(next);
        }
        const auto lightest = static_cast<double>(c.atoms) * cells[0];

        const std::vector<LeafRow> rows =
            ExactAbundances(table, std::vector<std::string>(static_cast<std::size_t>(c.atoms), c.symbol), "t");
        ASSERT_FALSE(rows.empty());
        const auto at = [&](double mass) { return reference[static_cast<std::size_t>(mass - lightest)]; };
        for (const LeafRow& row : rows) {
            const long double expected = at(row[0]);
            if (expected >= 1e-9L)
                EXPECT_NEAR(row[1] / static_cast<double>(expected), 1.0, c.tolerance)
                    << "mass " << row[0];
            else
                EXPECT_NEAR(row[1], static_cast<double>(expected), 1e-20) << "mass " << row[0];
        }
        EXPECT_GE(at(rows.front()[0]), kExactTrimFraction * (1 - 1e-9));
        EXPECT_GE(at(rows.back()[0]), kExactTrimFraction * (1 - 1e-9));
        if (rows.front()[0] > lightest) {
            EXPECT_LT(at(rows.front()[0] - 1), kExactTrimFraction * (1 + 1e-9));
        }
        if (rows.back()[0] < lightest + static_cast<double>(reference.size() - 1)) {
            EXPECT_LT(at(rows.back()[0] + 1), kExactTrimFraction * (1 + 1e-9));
        }
    }
}

// One maker for formula after formula, of the formula's text or of the atoms
// that the engine has checked: every row as ExactPattern gives it, to the bit,
// also after a larger or a failed pattern.
TEST_F(ExactPatternTest, AMakerGivesExactPatternsRowsFromTheFormulaOrItsRuns)
{
    const std::filesystem::path odd = dir.write("odd.txt", kOddTable);
    const struct {
        std::filesystem::path table;
        const char* formula;
    } cases[] = {
        {NaturalTablePath(), "C254H377N65O75S6"}, {NaturalTablePath(), "C6H12O6"},
        {NaturalTablePath(), "CH3COOH"},          {NaturalTablePath(), "HgCl2Br3S20"},
        {NaturalTablePath(), "C2H5X2"},           {odd, "Q3Pc2Du5Tr7Q"},
        {odd, "OdQ2Od"},                          {NaturalTablePath(), "C10H16N5O13P3"},
    };
    ExactPatternMaker maker;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const IsotopeTable table = LoadIsotopeTable(c.table);
        const std::vector<PatternRow> expected = ExactPattern(table, c.formula, "t").Pattern;
        EXPECT_EQ(maker.Pattern(table, c.formula, "t"), expected);
        FormulaTerms terms;
        ParseFormulaTerms(c.formula, terms);
        std::vector<AtomRun> runs;
        TermsToRuns(terms, SymbolIndex(table.ElementInfo), table.ElementInfo, "t", runs);
        EXPECT_EQ(maker.Pattern(table, runs, "t"), expected);
        EXPECT_THROW(maker.Pattern(table, "C6Zz", "t"), CalculationError);
    }
}

TEST_F(ExactPatternTest, AbundancesAddUpToOneAndTrimOnlyNegligibleEnds)
{
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    const std::vector<LeafRow> rows = ExactAbundances(table, ParseFormula("C50H80N14O15S").AtomSymbols, "t");
    double total = 0;
    for (const LeafRow& row : rows)
        total += row[1];
    EXPECT_NEAR(total, 1.0, 1e-10);
    EXPECT_EQ(rows.front()[0], 1148);  // every atom at its lightest isotope
    EXPECT_GE(rows.front()[1], kExactTrimFraction);
    EXPECT_GE(rows.back()[1], kExactTrimFraction);
}

TEST_F(ExactPatternTest, TheSameAtomsWrittenAnotherWayGiveTheSamePattern)
{
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    const std::vector<PatternRow> glucose = ExactPattern(table, "C6H12O6", "t").Pattern;
    const char* const others[] = {
        "H12O6C6",                     // other order of the terms
        "CH2OCH2OCH2OCH2OCH2OCH2O",    // terms repeated
        " C 6 H 12 O 6 ",              // blanks
    };
    for (const char* formula : others) {
        SCOPED_TRACE(formula);
        const std::vector<PatternRow> pattern = ExactPattern(table, formula, "t").Pattern;
        ASSERT_EQ(pattern.size(), glucose.size());
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            EXPECT_EQ(pattern[i].mass, glucose[i].mass);
            EXPECT_EQ(pattern[i].percent, glucose[i].percent);
        }
    }
}

TEST_F(ExactPatternTest, AbundancesInPercentGiveThePatternOfFractions)
{
    // Powers of percent abundances would overflow a double long before 32767
    // atoms unless each element is scaled first.
    const std::filesystem::path fractions = dir.write("f.txt", "C,12,0.9893,13,0.0107\r\nH,1,0.999885,2,0.000115\r\n");
    const std::filesystem::path percent = dir.write("p.txt", "C,12,98.93,13,1.07\r\nH,1,99.9885,2,0.0115\r\n");
    for (const char* formula : {"C6H12", "C20000H12767"}) {
        SCOPED_TRACE(formula);
        const std::vector<PatternRow> a = ExactPattern(fractions, formula).Pattern;
        const std::vector<PatternRow> b = ExactPattern(percent, formula).Pattern;
        expectSamePeaks(b, a);
    }
}

TEST_F(ExactPatternTest, ReturnsTheCountsOfCarbonAndLabeledCarbon)
{
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    const ExactPatternResult labeled = ExactPattern(table, "H12O6C4X2", "t");
    EXPECT_EQ(labeled.AtomCountC, 4);
    EXPECT_EQ(labeled.AtomCountX, 2);
    const ExactPatternResult acetic = ExactPattern(table, "CH3COOH", "t");
    EXPECT_EQ(acetic.AtomCountC, 1);  // the count of the last C term
    EXPECT_EQ(acetic.AtomCountX, 0);
}

TEST_F(ExactPatternTest, FailsWithTheEnumerationsMessages)
{
    struct Case {
        const char* table;  // nullptr: no table file at all
        const char* formula;
    };
    const Case cases[] = {
        {kCH2Table, "h2o"},                      // symbols are case-sensitive
        {kCH2Table, "  "},                       // nothing but blanks
        {kCH2Table, "C0"},                       // no atom
        {kCH2Table, "CZzYy"},                    // the first missing symbol is named
        {"C,12,0.99,13,0.01\r\nE\r\n", "CE"},    // E has no isotope
        {nullptr, "CH2"},                        // the table file is missing
        {"C,12,0.99,13,\r\n", "C"},              // an empty number field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const std::filesystem::path table = c.table ? dir.write("table.txt", c.table) : dir.path() / "none.txt";
        const std::string expected = CalculationErrorMessage([&] { Engine(table).CalculateIsotopePattern(c.formula); });
        ASSERT_FALSE(expected.empty());
        EXPECT_THAT([&] { ExactPattern(table, c.formula); }, ThrowsCalculationError(StrEq(expected)));
    }
}

TEST_F(ExactPatternTest, RefusesTablesItCannotSumExactly)
{
    struct Case {
        const char* table;
        const char* formula;
        const char* message;  // a part of the expected message
    };
    const Case cases[] = {
        // an exact mass would fall between the nominal rows
        {"C,12.0,0.99,13.003355,0.01\r\n", "C6", "C (line 1) the isotope mass 13.003355, which is not a whole number"},
        {"H,1,0.5,2,-0.5\r\n", "H2", "line 1 (H), gives isotope 2 (mass 2) the negative abundance -0.5"},
        {"H,1,0.99,2,0.01\r\nN,14,0,15,0\r\n", "HN", "The element N has no isotope with a positive abundance"},
        {"H,1,0.99,2000000000,0.01\r\n", "H", "the isotope mass 2000000000, beyond the 1000000000"},
        {"H,0,0.5,40000,0.5\r\n", "H", "more than 32767 mass rows"},  // one atom spans 40001 masses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_THAT([&] { ExactPattern(dir.write("table.txt", c.table), c.formula); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
}

TEST_F(ExactPatternTest, IgnoresTheMassOfAnIsotopeWithoutAbundance)
{
    // Three number fields: the second isotope has abundance 0, so its fractional
    // mass never enters a sum.
    const std::vector<PatternRow> pattern = ExactPattern(dir.write("t.txt", "Od,20,1,20.5\r\n"), "Od2").Pattern;
    ASSERT_EQ(pattern.size(), 1u);
    EXPECT_EQ(pattern[0].mass, 40);
    EXPECT_EQ(pattern[0].percent, 100.0);
}

}  // namespace
