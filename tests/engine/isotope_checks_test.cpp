#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "engine.h"
#include "exact_pattern.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

class IsotopeChecks : public ::testing::Test {
protected:
    std::filesystem::path table(const std::string& content) { return dir_.write("t.txt", content); }

    TempDir dir_;
};

struct BadTableCase {
    const char* why;
    const char* table;
    const char* formula;
    const char* where;    // the line the message names
    const char* message;  // a further part of it
};

// Table values that used to give a pattern of nan, of negative or of wrong
// masses; both modes refuse them before anything is calculated.
const BadTableCase kBadTables[] = {
    {"decimal commas", "C,12,0,9893,13,0,0107\nH,1,1\n", "CH4", "line 1 (C),",
     "looks typed with decimal commas: the commas inside its numbers split them into further fields, so its "
     "abundances are no fractions of 1 that add up to 1. With '.' as the decimal mark the line reads "
     "C,12,0.9893,13,0.0107."},
    {"a negative abundance", "C,12,-0.9893,13,0.0107\nH,1,1\n", "CH4", "line 1 (C),",
     "gives isotope 1 (mass 12) the negative abundance -0.9893"},
    {"the file's line, empty lines counted", "H,1,1\n\nC,12,0.99,13,-0.01\n", "CH4", "line 3 (C),",
     "gives isotope 2 (mass 13) the negative abundance -0.01"},
    {"a mass a double cannot step through by 1", "C,123456789012345678,1\nH,1,1\n", "CH4", "line 1 (C),",
     "the mass 123456789012345680: from 2^53 = 9007199254740992 on, a double cannot count masses in steps "
     "of 1 exactly"},
    {"masses adding up beyond 2^53", "Hv,4503599627370496,1\n", "Hv2", "line 1 (Hv)",
     "add up to 9007199254740992 or more"},
    {"abundances adding up to infinity", "C,12,1e308,13,1e308\n", "C", "line 1 (C),",
     "add up beyond the largest number a double holds"},
};

TEST_F(IsotopeChecks, BothModesRefuseNumbersThatMakeNoPattern)
{
    for (const BadTableCase& c : kBadTables) {
        SCOPED_TRACE(c.why);
        const std::filesystem::path path = table(c.table);
        const auto expected = ThrowsCalculationError(
            AllOf(HasSubstr(path.string()), HasSubstr(c.where), HasSubstr(c.message)));
        Engine engine(path);
        EXPECT_THAT([&] { engine.CalculateIsotopePattern(c.formula); }, expected);
        EXPECT_TRUE(engine.Pattern.empty());
        EXPECT_THAT([&] { ExactPattern(path, c.formula); }, expected);
    }
}

TEST_F(IsotopeChecks, OnlyTheLinesOfTheFormulaCount)
{
    const std::filesystem::path path = table("C,12,0.99,13,0.01\nH,1,1\nZz,1,-1\nYy,0,5,0,0000\n");
    Engine engine(path);
    engine.CalculateIsotopePattern("CH4");
    EXPECT_EQ(engine.Pattern.front().mass, 16);
    EXPECT_EQ(ExactPattern(path, "CH4").Pattern.front().mass, 16);
}

// The walk multiplies abundances: 1e200 twice is no double. The exact mode
// scales each element to a total of 1 and gives the pattern.
TEST_F(IsotopeChecks, TheWalkRefusesAbundancesWhoseProductsOverflow)
{
    const std::filesystem::path path = table("C,12,1e200,13,1e200\nH,1,100\n");
    Engine engine(path);
    engine.CalculateIsotopePattern("C");  // one atom: 1e200 is a double
    EXPECT_EQ(engine.Pattern, (std::vector<PatternRow>{{12, 100}, {13, 100}}));
    for (const char* formula : {"C2", "H200"}) {
        SCOPED_TRACE(formula);
        EXPECT_THAT([&] { engine.CalculateIsotopePattern(formula); },
                    ThrowsCalculationError(AllOf(HasSubstr("pass the largest number a double holds"),
                                                 HasSubstr(formula[0] == 'C' ? "line 1 (C)" : "line 2 (H)"))));
        EXPECT_TRUE(engine.Pattern.empty());
    }
    EXPECT_EQ(ExactPattern(path, "C2").Pattern, (std::vector<PatternRow>{{24, 50}, {25, 100}, {26, 50}}));
}

// The limits count every atom, however many terms and runs hold them: one atom
// below a limit passes, one more does not.
TEST_F(IsotopeChecks, CountEveryAtomUpToTheLimits)
{
    const struct {
        const char* why;
        const char* table;
        const char* formula;
        const char* message;  // a part of it, or nullptr where the pattern is made
    } cases[] = {
        {"masses of 2^50: seven add up to less than 2^53", "Hv,1125899906842624,1\n", "Hv7", nullptr},
        {"and eight to 2^53", "Hv,1125899906842624,1\n", "Hv8", "add up to 9007199254740992 or more"},
        {"the same atoms in two terms", "Hv,1125899906842624,1\n", "Hv3Hv5", "add up to 9007199254740992"},
        {"and in two runs, with an atom of 13 between them", "Hv,1125899906842624,1\nC,12,0.99,13,0.01\n",
         "Hv4CHv4", "add up to 9007199254741004 or more"},  // 2^53 + 13, rounded to even
        {"abundance sums of 1e10: thirty multiply to 1e300", "C,12,1e10\n", "C30", nullptr},
        {"and thirty-one beyond the largest double", "C,12,1e10\n", "C31", "pass the largest number a double holds"},
        {"a line whose abundances add up to 0 makes every product 0, not one beyond a double",
         "C,12,1e10\nZ,1,0\n", "C40Z", "The pattern has no positive abundance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Engine engine(table(c.table));
        if (c.message == nullptr) {
            engine.CalculateIsotopePattern(c.formula);
            EXPECT_FALSE(engine.Pattern.empty());
        } else {
            EXPECT_THAT([&] { engine.CalculateIsotopePattern(c.formula); },
                        ThrowsCalculationError(HasSubstr(c.message)));
        }
    }
}

}  // namespace
