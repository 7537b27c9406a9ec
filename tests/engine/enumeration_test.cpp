/*
 * Runs EnumerateIsotopes on small tables and formulas and checks the leaves it produces, their
 * order, its call count and its limits. The enumerate helper turns table text and a formula into
 * the arguments of the walk, so a test states only its inputs. Expected leaves are worked out by
 * hand, or come from referenceWalk when tables are random. Leaves are compared as exact doubles,
 * which works because both sides multiply in the same order.
 */
#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "enumeration.h"
#include "formula_parser.h"
#include "isotope_table.h"
#include "number_text.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

struct Enumerated {
    std::vector<LeafRow> leaves;
    std::uint64_t calls = 0;
};

// The starting abundance is a parameter so that a test can put the running product right at the
// pruning threshold. An exception from the parsers or the walk passes through to the caller, and
// the leaves gathered so far are lost with it.
Enumerated enumerate(const std::string& tableContent, const std::string& formula, double abundance = 1.0,
                     const EnumerationLimits& limits = {})
{
    const IsotopeTable table = ParseIsotopeTable(tableContent, "t.txt");
    const ParsedFormula parsed = ParseFormula(formula);
    const std::vector<std::int16_t> AtomIndex = StringToIndices(parsed.AtomSymbols, table.ElementInfo);
    Enumerated result;
    result.calls = EnumerateIsotopes(1, static_cast<std::int16_t>(parsed.AtomSymbols.size()), 0.0, abundance,
                                     table.ElementInfo, table.IsotopeData, AtomIndex, result.leaves, limits);
    return result;
}

// The walk written as the plain recursion it stands for, to hold the unrolled
// form to the same leaves in the same order.
void referenceWalk(int depth, int atomCount, double mass, double abundance, const IsotopeTable& table,
                   const std::vector<std::int16_t>& AtomIndex, std::vector<LeafRow>& Leaves)
{
    // The end of the formula is tested before any abundance, so a leaf is kept however small its
    // product is.
    if (depth > atomCount) {
        Leaves.push_back({mass, abundance});
        return;
    }
    // Both depth and the stored indices count from 1, hence the two subtractions.
    const int line = AtomIndex[static_cast<std::size_t>(depth - 1)] - 1;
    // The count can be fractional when a table line has an odd number of fields, so it must be
    // rounded just as the walk under test does.
    const int k = ToInt16(table.ElementInfo[static_cast<std::size_t>(line)].isotopeCount);
    // Masses and abundances alternate in a row: isotope 2 has its mass in cell 2 and its abundance
    // in cell 3.
    const IsotopeRow& cells = table.IsotopeData[static_cast<std::size_t>(line)];
    // The threshold looks at the product before this atom, which is the same for each i, so a node
    // gets all of its children or none.
    for (int i = 1; i <= k; ++i)
        if (abundance > 1e-6)
            referenceWalk(depth + 1, atomCount, mass + cells[2 * i - 2], abundance * cells[2 * i - 1], table,
                          AtomIndex, Leaves);
}

TEST(EnumerateIsotopes, WalksCH2DepthFirstAndCutsRareBranches)
{
    const Enumerated result = enumerate(kCH2Table, "CH2");
    const double c12 = 0.99, c13 = 0.01, h1 = 0.99999, h2 = 0.00001;
    const std::vector<LeafRow> expected = {
        {14, 1.0 * c12 * h1 * h1},
        {15, 1.0 * c12 * h1 * h2},
        {15, 1.0 * c12 * h2 * h1},
        {16, 1.0 * c12 * h2 * h2},  // kept though about 9.9e-11: no test at a leaf
        {15, 1.0 * c13 * h1 * h1},
        {16, 1.0 * c13 * h1 * h2},
        // 13C then 2H is cut: its running product 0.01 * 0.00001 is 1e-7
    };
    EXPECT_EQ(result.leaves, expected);
    // One call for the root, 2 after C, 4 after the first H and 6 leaves make 13. The cut 13C-2H
    // node still counts as a call; only its children are missing.
    EXPECT_EQ(result.calls, 1u + 2 + 4 + 6);
}

TEST(EnumerateIsotopes, GivesOneLeafPerIsotopeOfASingleAtom)
{
    const Enumerated result = enumerate("Sn,112,0.0097,114,0.0066,115,0.0034,116,0.1454", "Sn");
    EXPECT_EQ(result.leaves, (std::vector<LeafRow>{{112, 0.0097}, {114, 0.0066}, {115, 0.0034}, {116, 0.1454}}));
}

TEST(EnumerateIsotopes, FollowsABranchOnlyAboveTheThreshold)
{
    EXPECT_TRUE(enumerate(kCH2Table, "H", 1e-6).leaves.empty());          // exactly 1e-6: no child
    // Both isotopes appear although the 2H leaf is near 1e-11, since only the product before the
    // atom is tested.
    EXPECT_EQ(enumerate(kCH2Table, "H", 1.0000001e-6).leaves.size(), 2u);
}

TEST(EnumerateIsotopes, TakesHalfIsotopeCountsToEven)
{
    // Three numbers: count 1.5 is taken as 2, the second abundance never written (0).
    EXPECT_EQ(enumerate("O,1,0.5,2", "O").leaves, (std::vector<LeafRow>{{1, 0.5}, {2, 0}}));
    // Five numbers: count 2.5 is taken as 2, the fifth number unused.
    EXPECT_EQ(enumerate("F,1,0.5,2,0.5,3", "F").leaves, (std::vector<LeafRow>{{1, 0.5}, {2, 0.5}}));
}

TEST(EnumerateIsotopes, GivesNoLeafThroughAnElementWithoutIsotopes)
{
    // The walk reaches Q after each carbon isotope, finds nothing to loop over and so never gets
    // past the last atom.
    EXPECT_TRUE(enumerate("C,12,0.99,13,0.01\nQ", "CQ").leaves.empty());
}

TEST(EnumerateIsotopes, MatchesThePlainRecursionOnRandomTables)
{
    // A fixed seed repeats the same rounds on each run with a given standard library, so a failure
    // can be reproduced.
    std::mt19937 random(20061);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* const symbols[] = {"A", "B", "D"};
    for (int round = 0; round < 200; ++round) {
        std::string table;
        for (const char* symbol : symbols) {
            table += symbol;
            const int isotopes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < isotopes; ++i) {
                // Skewed abundances, so that some branches fall below the threshold.
                const double a = std::pow(unit(random), 6);
                // A draw of 0.5 becomes 0.015625: three such factors leave about 3.8e-6, still
                // followed, and a fourth about 6e-8, which is cut unless it is a leaf. The point
                // as decimal mark keeps the number from being split at the field commas.
                table += "," + std::to_string(10 + i) + "," + NumberToText(a, '.');
            }
            table += "\n";
        }
        std::string formula;
        for (const char* symbol : symbols)
            formula += std::string(symbol) + std::to_string(1 + random() % 4);
        SCOPED_TRACE(table + formula);

        const IsotopeTable parsedTable = ParseIsotopeTable(table, "t.txt");
        const ParsedFormula parsed = ParseFormula(formula);
        const std::vector<std::int16_t> AtomIndex = StringToIndices(parsed.AtomSymbols, parsedTable.ElementInfo);
        std::vector<LeafRow> expected;
        referenceWalk(1, static_cast<int>(parsed.AtomSymbols.size()), 0.0, 1.0, parsedTable, AtomIndex, expected);
        // Comparing whole vectors checks order as well as values; ASSERT ends the test at the
        // first differing round.
        ASSERT_EQ(enumerate(table, formula).leaves, expected);
    }
}

TEST(EnumerateIsotopes, StopsAWalkThatWouldPassItsLimits)
{
    // Abundances in percent: nothing is ever pruned and the leaves multiply.
    const std::string percentTable = "C,12,98.93,13,1.07\nH,1,99.9885,2,0.0115\nO,16,99.757,17,0.038,18,0.205";
    // The first limit bounds leaves, the second calls. The message must mention percent, to point
    // the user to the likely cause in the table.
    EXPECT_THAT([&] { enumerate(percentTable, "C6H12O6", 1.0, EnumerationLimits{100000, 1000000}); },
                ThrowsCalculationError(HasSubstr("percent")));
    EXPECT_THROW(enumerate(kCH2Table, "CH2", 1.0, EnumerationLimits{5, 1000}), CalculationError);   // 6 leaves
    EXPECT_THROW(enumerate(kCH2Table, "CH2", 1.0, EnumerationLimits{1000, 12}), CalculationError);  // 13 steps
    // Both limits are inclusive: exactly 6 leaves and 13 calls pass, while one less of either
    // throws above.
    EXPECT_EQ(enumerate(kCH2Table, "CH2", 1.0, EnumerationLimits{6, 13}).leaves.size(), 6u);
}

TEST(EnumerateIsotopes, StopsThePercentTableUnderTheDefaultLimits)
{
    EXPECT_THROW(enumerate("C,12,98.93,13,1.07\nH,1,99.9885,2,0.0115\nO,16,99.757,17,0.038,18,0.205", "C6H12O6"),
                 CalculationError);
}

}  // namespace
