#include "isotope_table.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

IsotopeTable natural() { return LoadIsotopeTable(NaturalTablePath()); }
IsotopeTable exact() { return LoadIsotopeTable(ExactTablePath()); }

// The exact table is the example table with each mass replaced by the isotope's
// exact mass: the same lines, symbols, isotopes and abundances, every mass
// within half a unit of the whole number it replaces.
TEST(ExactTable, IsTheExampleTableWithExactMasses)
{
    const IsotopeTable whole = natural();
    const IsotopeTable precise = exact();
    ASSERT_EQ(precise.ElementInfo.size(), whole.ElementInfo.size());
    for (std::size_t line = 0; line < whole.ElementInfo.size(); ++line) {
        SCOPED_TRACE(whole.ElementInfo[line].symbol);
        EXPECT_EQ(precise.ElementInfo[line].symbol, whole.ElementInfo[line].symbol);
        ASSERT_EQ(precise.ElementInfo[line].isotopeCount, whole.ElementInfo[line].isotopeCount);
        for (std::size_t cell = 0; cell < 2 * static_cast<std::size_t>(whole.ElementInfo[line].isotopeCount);
             cell += 2) {
            EXPECT_EQ(std::round(precise.IsotopeData[line][cell]), whole.IsotopeData[line][cell]);
            EXPECT_LT(std::abs(precise.IsotopeData[line][cell] - whole.IsotopeData[line][cell]), 0.1);
            EXPECT_EQ(precise.IsotopeData[line][cell + 1], whole.IsotopeData[line][cell + 1]);
        }
    }
}

TEST(ExactTable, LabelLineHasTheMassesOfCarbon)
{
    const IsotopeTable precise = exact();
    const auto line = [&](const std::string& symbol) {
        for (std::size_t b = 0; b < precise.ElementInfo.size(); ++b)
            if (precise.ElementInfo[b].symbol == symbol)
                return b;
        ADD_FAILURE() << symbol << " missing";
        return std::size_t{0};
    };
    const IsotopeRow& carbon = precise.IsotopeData[line("C")];
    const IsotopeRow& label = precise.IsotopeData[line("X")];
    EXPECT_EQ(label[0], carbon[0]);
    EXPECT_EQ(label[2], carbon[2]);
}

// Relative atomic masses as NIST lists them (Atomic Weights and Isotopic
// Compositions with Relative Atomic Masses).
TEST(ExactTable, HoldsTheEvaluatedMassesOfTheLightElements)
{
    const IsotopeTable precise = exact();
    struct Case {
        const char* symbol;
        std::size_t cell;
        double mass;
    };
    const Case cases[] = {
        {"H", 0, 1.00782503223},  {"H", 2, 2.01410177812},  {"C", 0, 12.0},
        {"C", 2, 13.00335483507}, {"N", 0, 14.00307400443}, {"N", 2, 15.00010889888},
        {"O", 0, 15.99491461957}, {"O", 4, 17.99915961286}, {"S", 2, 32.9714589098},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        for (std::size_t b = 0; b < precise.ElementInfo.size(); ++b) {
            if (precise.ElementInfo[b].symbol == c.symbol) {
                EXPECT_EQ(precise.IsotopeData[b][c.cell], c.mass);
            }
        }
    }
}

}  // namespace
