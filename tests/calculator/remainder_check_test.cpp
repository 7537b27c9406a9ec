#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "remainder_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

TEST(CheckFormulaRemainder, AcceptsFormulasWhoseBuiltMoleculesKeepTheirAtoms)
{
    const struct {
        const char* molecule;
        std::int16_t C;
        std::int16_t X;
    } cases[] = {
        {"C6H12O6", 6, 0},
        {" CH4 ", 1, 0},   // blanks around, one carbon without a count
        {"CH3Cl", 1, 0},   // the first "C" is the carbon
        {"CH3COOH", 1, 0},  // two C terms of count 1: one "C" goes, and C1 comes back
        {"H2O", 0, 0},
        {"XeCH4", 1, 0},   // X is only the first letter of Xe, and XCount 0 removes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.molecule);
        EXPECT_NO_THROW(CheckFormulaRemainder(c.molecule, c.C, c.X));
    }
}

// Calculating the native molecule again used to be the advice; it cannot help
// when the formula is what the removal breaks.
TEST(CheckFormulaRemainder, SaysWhatWasRemovedAndWhy)
{
    const struct {
        const char* molecule;
        std::int16_t C;
        std::int16_t X;
        const char* removed;
        const char* outcome;
        const char* advice;
    } cases[] = {
        {"C5X1H12O6", 5, 1, "removes \"X1\" (labeled carbon is what the calculation itself writes as X)",
         "\"H12O6C5X0\", lacks 1 X of the formula's atoms", "Write the formula as \"C6H12O6\""},
        {"C2H5C2", 2, 0, "removes every \"C2\", 2 times (the carbon count is that of the last C term",
         "\"H5C2X0\", lacks 2 C of the formula's atoms", "Write the formula as \"C4H5\""},
        {"ClCH3", 1, 0, "removes the first \"C\", which here belongs to \"Cl\"", "\"lCH3C1X0\", is no formula",
         "Write the formula as \"CClH3\""},
        {"C2H5X", 2, 1, "and the first \"X\"", "lacks 1 X", "Write the formula as \"C3H5\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.molecule);
        EXPECT_THAT([&] { CheckFormulaRemainder(c.molecule, c.C, c.X); },
                    ThrowsCalculationError(AllOf(HasSubstr(c.removed), HasSubstr(c.outcome), HasSubstr(c.advice),
                                                 HasSubstr("calculate the native molecule again"))));
    }
}

TEST(CheckFormulaRemainder, AFormulaChangedSinceTheNativeCalculationAsksForIt)
{
    // C5H12O6 after a native C6H12O6 would be built as C5H12O6C6X0, eleven carbons.
    EXPECT_THAT([] { CheckFormulaRemainder("C5H12O6", 6, 0); },
                ThrowsCalculationError(
                    AllOf(HasSubstr("\"C5H12O6\" has changed since the native calculation: its count after C is "
                                    "now 5 (it was 6). Calculate the native molecule again"))));
    EXPECT_THAT([] { CheckFormulaRemainder("h2o", 0, 0); },
                ThrowsCalculationError(HasSubstr("ERROR: The formula is incorrect.")));
}

}  // namespace
