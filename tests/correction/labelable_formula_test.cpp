#include "labelable_formula.h"

#include "calculation_error_matchers.h"
#include "isotope_table.h"
#include "one_carbon_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

struct ReadCase {
    const char* text;
    const char* formula;
    std::optional<int> carbon;
    std::optional<int> nitrogen;
};

TEST(LabelableFormula, ReadsTheLabTermsOutOfTheFormula)
{
    const ReadCase cases[] = {
        {"C10H26NOSi2LabC2", "C10H26NOSi2", 2, std::nullopt},
        {"C10LabC4", "C10", 4, std::nullopt},
        {"C6H12O6", "C6H12O6", std::nullopt, std::nullopt},
        {"C5H9NO4LabC5LabN1", "C5H9NO4", 5, 1},
        {"C2LabNH5N", "C2H5N", std::nullopt, 1},  // a Lab term in the middle, its count left out
        {"C3H7NO2LabC0", "C3H7NO2", 0, std::nullopt},
        {"CH3COOHLabC2", "CH3COOH", 2, std::nullopt},  // the terms of one element added up
        {"La2C3LabC1", "La2C3", 1, std::nullopt},      // lanthanum is no Lab term
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const LabelableFormula parsed = ParseLabelableFormula(c.text);
        EXPECT_EQ(parsed.formula, c.formula);
        EXPECT_EQ(LabelableAtoms(parsed, "C"), c.carbon);
        EXPECT_EQ(LabelableAtoms(parsed, "N"), c.nitrogen);
    }
}

TEST(LabelableFormula, SaysWhatIsWrongWithALabTerm)
{
    struct FailCase {
        const char* text;
        const char* why;
    };
    const FailCase cases[] = {
        {"C10LabC12", "marks 12 atoms of C as labelable, but \"C10\" holds only 10"},
        {"C10LabN1", "LabN marks atoms of N as labelable, but \"C10\" holds no N"},
        {"C10LabC2.5", "the count after LabC, \"2.5\", is not a whole number"},
        {"C10LabC-1", "the count after LabC, \"-1\", is not a whole number"},
        {"C10Lab2", "\"Lab\" is followed by an element symbol"},
        {"C10Lab", "\"Lab\" is followed by an element symbol"},
        {"C10LabC2LabC3", "the labelable atoms of C are given twice"},
        {"C10LabC99999999999", "more labelable atoms than a formula may hold"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { ParseLabelableFormula(c.text); },
                    ThrowsCalculationError(AllOf(HasSubstr(std::string("\"") + c.text + "\""), HasSubstr(c.why))));
    }
    // The plain formula's own faults are the formula parser's.
    EXPECT_THAT([] { ParseLabelableFormula("LabC2"); }, ThrowsCalculationError(HasSubstr("The formula is empty")));
    EXPECT_THAT([] { ParseLabelableFormula("C(CH3)2LabC1"); },
                ThrowsCalculationError(HasSubstr("cannot be read to its end")));
}

// CH4 with two carbons of which one is labelable: species 0 and 1 only, and
// species 1 is one labeled carbon (10 % 12C, 90 % 13C) with one natural (99 %,
// 1 %): M+0 0.099, M+1 0.9 * 0.99 + 0.1 * 0.01 = 0.892, M+2 0.009, by hand.
TEST(LabelableFormula, GivesTheCorrectionItsLabelableAtoms)
{
    const IsotopeTable table = ParseIsotopeTable(OneCarbonTable(), "one-carbon.txt");
    const LabeledMolecule molecule = MoleculeOf(ParseLabelableFormula("C2H4LabC1"), "", {Tracer{"C", "X"}});
    EXPECT_EQ(molecule.formula, "C2H4");
    EXPECT_EQ(molecule.labelable, 1);
    const SpeciesPatterns patterns = BuildSpeciesPatterns(table, "one-carbon.txt", molecule, Tracer{"C", "X"});
    ASSERT_EQ(patterns.species.size(), 2U);
    ASSERT_GE(patterns.species[1].size(), 3U);
    EXPECT_NEAR(patterns.species[1][0], 0.099, 1e-12);
    EXPECT_NEAR(patterns.species[1][1], 0.892, 1e-12);
    EXPECT_NEAR(patterns.species[1][2], 0.009, 1e-12);

    // A Lab term of another element than the tracer's leaves every carbon labelable.
    EXPECT_EQ(MoleculeOf(ParseLabelableFormula("C2H5NLabN1"), "C2H6Si", {Tracer{"C", "X"}}).labelable, std::nullopt);
    EXPECT_EQ(MoleculeOf(ParseLabelableFormula("C2H5NLabN1"), "C2H6Si", {Tracer{"C", "X"}}).derivative, "C2H6Si");
}

TEST(LabelableFormula, RefusesLabelableAtomsOfOneOfSeveralTracers)
{
    const std::vector<Tracer> two{{"C", "X"}, {"N", "Z"}};
    EXPECT_THAT([&] { MoleculeOf(ParseLabelableFormula("C5H9NO4LabC3"), "", two); },
                ThrowsCalculationError(AllOf(HasSubstr("\"C5H9NO4\" makes 3 of its 5 atoms of C labelable"),
                                             HasSubstr("one tracer only"))));
    // All of an element's atoms labelable is what several tracers take anyway.
    EXPECT_EQ(MoleculeOf(ParseLabelableFormula("C5H9NO4LabC5LabN1"), "", two).labelable, std::nullopt);
}

}  // namespace
