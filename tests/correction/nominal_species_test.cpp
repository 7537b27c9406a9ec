/*
 * Holds the patterns of BuildNominalSpeciesPatterns against three references: those of
 * BuildSpeciesPatterns at default options, those of an isotope table whose label line was edited
 * by hand, and products of isotope shares written out in the test. Two tests share one comparison
 * helper, which looks at the tracer's figures before the patterns themselves. The last test feeds
 * molecules, tracers and purities that give no species and looks for the telling part of the
 * error. The example tables are loaded from files, the small ones parsed from strings.
 */
#include "nominal_species.h"

#include "calculation_error_matchers.h"
#include "correction.h"
#include "isotope_table.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// An absolute tolerance, fitting because the compared entries are shares of at most 1. It leaves
// room for some tens of rounding steps of a double, as two routes to one product need not round
// alike.
constexpr double kRounding = 1e-14;

const Tracer kCarbon{"C", "X"};

// Compares the first tracer only, which is enough for the single-tracer patterns built here. A
// failed ASSERT leaves this helper but not the calling test, so the caller goes on to its next
// comparison.
void expectSamePatterns(const SpeciesPatterns& found, const SpeciesPatterns& expected)
{
    EXPECT_EQ(found.tracers.front().labelable, expected.tracers.front().labelable);
    EXPECT_EQ(found.tracers.front().massStep, expected.tracers.front().massStep);
    EXPECT_EQ(found.tracers.front().elementCount, expected.tracers.front().elementCount);
    ASSERT_EQ(found.species.size(), expected.species.size());
    for (std::size_t k = 0; k < expected.species.size(); ++k) {
        // The lengths must agree too, so a pattern with an extra trailing zero counts as
        // different; the check also keeps the index below within both vectors.
        ASSERT_EQ(found.species[k].size(), expected.species[k].size()) << "species " << k;
        for (std::size_t j = 0; j < expected.species[k].size(); ++j)
            EXPECT_NEAR(found.species[k][j], expected.species[k][j], kRounding) << "species " << k << ", M+" << j;
    }
}

struct Molecule {
    const char* why;
    // Initialized as formula, derivative and number of labelable atoms; nullopt makes every atom
    // of the tracer's element in the formula labelable, so glucose has species 0 to 6 and the
    // glutamate with 3 has species 0 to 3.
    LabeledMolecule molecule;
};

const Molecule kMolecules[] = {
    {"glucose", {"C6H12O6", "", std::nullopt}},
    {"alanine with a TBDMS derivative", {"C3H7NO2", "C6H15Si", std::nullopt}},
    {"glutamate with three labelable carbons", {"C5H9NO4", "", 3}},
    {"a sulfur amino acid", {"C5H11NO2S", "", std::nullopt}},
    {"ten phosphorus atoms", {"C2H2P10", "", std::nullopt}},
};

// With the tracer as the table gives it, the patterns are those of
// BuildSpeciesPatterns, from the whole-number table and from the exact one
// (each mass taken to its nearest whole number).
TEST(NominalSpecies, AreTheCorrectionsPatternsAtTheDefaults)
{
    const IsotopeTable whole = LoadIsotopeTable(NaturalTablePath());
    const IsotopeTable exact = LoadIsotopeTable(ExactTablePath());
    for (const Molecule& m : kMolecules) {
        SCOPED_TRACE(m.why);
        const SpeciesPatterns expected = BuildSpeciesPatterns(whole, "whole.txt", m.molecule, kCarbon);
        expectSamePatterns(BuildNominalSpeciesPatterns(whole, "whole.txt", m.molecule, kCarbon, {}), expected);
        expectSamePatterns(BuildNominalSpeciesPatterns(exact, "exact.txt", m.molecule, kCarbon, {}), expected);
    }
}

// A purity P is the label line edited to 12 with 1 - P and 13 with P.
TEST(NominalSpecies, PurityIsTheEditedLabelLine)
{
    // The label line is left out so that the two tables below differ in nothing but their X
    // shares.
    const char* natural = "C,12,0.9893,13,0.0107\nH,1,0.999885,2,0.000115\nO,16,0.99757,17,0.00038,18,0.00205\n";
    const IsotopeTable asWritten = ParseIsotopeTable(std::string(natural) + "X,12,0.01,13,0.99\n", "t.txt");
    const IsotopeTable edited = ParseIsotopeTable(std::string(natural) + "X,12,0.05,13,0.95\n", "t.txt");
    const LabeledMolecule lactate{"C3H6O3", "", std::nullopt};
    TracerOptions options;
    // Has to override the 0.99 of the table's own X line. The light share becomes 1 - 0.95, which
    // as a double is not exactly 0.05 but lies far within kRounding.
    options.purity = 0.95;
    expectSamePatterns(BuildNominalSpeciesPatterns(asWritten, "t.txt", lactate, kCarbon, options),
                       BuildSpeciesPatterns(edited, "t.txt", lactate, kCarbon));
}

// Without the tracer's natural abundance the unlabeled labelable carbons are
// 12C alone; a derivative's carbon stays natural. C2 with a C derivative, by hand.
TEST(NominalSpecies, WithoutTracerNaturalAbundanceUnlabeledCarbonsAreLight)
{
    const IsotopeTable table = ParseIsotopeTable("C,12,0.9893,13,0.0107\nX,12,0.01,13,0.99\n", "t.txt");
    TracerOptions options;
    options.tracerNaturalAbundance = false;
    const SpeciesPatterns patterns
        = BuildNominalSpeciesPatterns(table, "t.txt", {"C2", "C", std::nullopt}, kCarbon, options);
    const double c12 = 0.9893, c13 = 0.0107, x12 = 0.01, x13 = 0.99;
    // A row is the product of the two labelable carbons and the derivative's one. For one labeled
    // carbon, M+1 is 0.01 * 0.0107 + 0.99 * 0.9893 = 0.979514; the unlabeled carbon adds no
    // factor, being 12C with share 1.
    const std::vector<std::vector<double>> expected = {
        {c12, c13, 0},                                            // the derivative's carbon only
        {x12 * c12, x12 * c13 + x13 * c12, x13 * c13},            // one labeled
        {x12 * x12 * c12, x12 * x12 * c13 + 2 * x12 * x13 * c12,  // two labeled
         2 * x12 * x13 * c13 + x13 * x13 * c12},
    };
    ASSERT_EQ(patterns.species.size(), 3u);
    // The comparison ends at M+2, so the share of two labeled carbons at M+3, 0.99 * 0.99 * 0.0107
    // or about 0.0105, is not looked at.
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(patterns.species[k][j], expected[k][j], kRounding) << "species " << k << ", M+" << j;
}

TEST(NominalSpecies, RefusesWhatMakesNoSpecies)
{
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    struct Case {
        const char* why;
        LabeledMolecule molecule;
        Tracer tracer;
        // With nullopt the purity stays unset and the label line of the table applies, so the case
        // fails for its molecule or tracer and not for a purity.
        std::optional<double> purity;
        const char* message;
    };
    const Case cases[] = {
        {"label written in the formula",
         {"C2XH6O", "", std::nullopt},
         kCarbon,
         std::nullopt,
         "contains the label symbol X"},
        {"more labelable atoms than carbons", {"C2H6O", "", 3}, kCarbon, std::nullopt, "not between 0 and 2"},
        {"no purity", {"C2H6O", "", std::nullopt}, kCarbon, 0.0, "tracer purity 0 is not a share"},
        {"purity above 1", {"C2H6O", "", std::nullopt}, kCarbon, 1.5, "tracer purity 1.5"},
        {"no line for the label",
         {"C2H6O", "", std::nullopt},
         {"C", "Q"},
         std::nullopt,
         "no line for the label symbol Q"},
        // Y is yttrium in the example table, mass 89
        {"label line of another element",
         {"C2H6O", "", std::nullopt},
         {"C", "Y"},
         std::nullopt,
         "89, which is no isotope of C"},
        {"element not in the table",
         {"C2H6O", "", std::nullopt},
         {"Qq", "X"},
         std::nullopt,
         "Qq that carries the label"},
        {"derivative with an unknown symbol", {"C2H6O", "Zz2", std::nullopt}, kCarbon, std::nullopt, "Zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TracerOptions options;
        options.purity = c.purity;
        // The call sits in a lambda because the matcher has to run it to catch the error. Only a
        // part of the message is compared, enough to tell one refusal from another.
        EXPECT_THAT([&] { BuildNominalSpeciesPatterns(table, "t.txt", c.molecule, c.tracer, options); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
}

}  // namespace
