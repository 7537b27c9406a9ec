#include "correction.h"

#include "calculation_error_matchers.h"
#include "exact_pattern.h"
#include "formula_parser.h"
#include "isotope_table.h"
#include "one_carbon_table.h"
#include "simulation.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::HasSubstr;

constexpr double kRoundTripTolerance = 1e-9;
constexpr double kExact = 1e-15;

IsotopeTable fixtureTable(std::string_view content) { return ParseIsotopeTable(content, "fixture.txt"); }

std::string naturalTableText()
{
    std::ifstream file(NaturalTablePath(), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The shipped table with its label line replaced: "X,12,0,13,1" is pure 13C.
IsotopeTable naturalTableWithLabel(const std::string& labelLine)
{
    std::string text = naturalTableText();
    const std::string shipped = "X,12,0.01,13,0.99";
    const std::size_t at = text.find(shipped);
    EXPECT_NE(at, std::string::npos) << "the shipped table has no line " << shipped;
    if (at != std::string::npos)
        text.replace(at, shipped.size(), labelLine);
    return ParseIsotopeTable(text, "natural.txt");
}

SpeciesPatterns patternsOf(const IsotopeTable& table, const LabeledMolecule& molecule, const Tracer& tracer = {})
{
    return BuildSpeciesPatterns(table, "table.txt", molecule, tracer);
}

TEST(Correction, OneCarbonByHand)
{
    // Species 0 shows 0.99 at M+0 and 0.01 at M+1, species 1 0.1 and 0.9. With
    // 3 units of species 0 and 1 of species 1 the spectrometer sees
    // M+0 = 3 * 0.99 + 0.1 = 3.07 and M+1 = 3 * 0.01 + 0.9 = 0.93.
    const SpeciesPatterns patterns = patternsOf(fixtureTable(OneCarbonTable()), {"CH4", "", std::nullopt});
    ASSERT_EQ(patterns.tracers.front().labelable, 1);
    ASSERT_EQ(patterns.tracers.front().massStep, 1);
    EXPECT_NEAR(patterns.species[0][0], 0.99, kExact);
    EXPECT_NEAR(patterns.species[0][1], 0.01, kExact);
    EXPECT_NEAR(patterns.species[1][0], 0.1, kExact);
    EXPECT_NEAR(patterns.species[1][1], 0.9, kExact);

    // A measured M+2 of 0 changes nothing: no species reaches it.
    for (const std::vector<double>& measured : {std::vector<double>{3.07, 0.93}, std::vector<double>{3.07, 0.93, 0}}) {
        SCOPED_TRACE(measured.size());
        const std::optional<ClusterCorrection> result = CorrectCluster(patterns, measured);
        ASSERT_TRUE(result.has_value());
        EXPECT_NEAR(result->amounts[0], 3, 1e-12);
        EXPECT_NEAR(result->amounts[1], 1, 1e-12);
        EXPECT_NEAR(result->fractions[0], 0.75, 1e-12);
        EXPECT_NEAR(result->fractions[1], 0.25, 1e-12);
        ASSERT_TRUE(result->meanEnrichments.front().has_value());
        EXPECT_NEAR(*result->meanEnrichments.front(), 0.25, 1e-12);  // 1 labeled atom in a quarter of the molecules
        ASSERT_EQ(result->residua.size(), measured.size());
        for (double residuum : result->residua)
            EXPECT_NEAR(residuum, 0, 1e-12);
        EXPECT_NEAR(result->misfit, 0, 1e-12);
    }
}

TEST(Correction, NegativeValueIsFittedAndShowsInItsResiduum)
{
    // Baseline subtraction left -0.04 at M+2, where no species shows: the two
    // species still fit M+0 and M+1 exactly, and M+2 keeps all the misfit.
    const SpeciesPatterns patterns = patternsOf(fixtureTable(OneCarbonTable()), {"CH4", "", std::nullopt});
    const std::optional<ClusterCorrection> result = CorrectCluster(patterns, {3.07, 0.93, -0.04});
    ASSERT_TRUE(result.has_value());
    const double sum = 3.07 + 0.93 - 0.04;
    EXPECT_NEAR(result->amounts[0], 3, 1e-12);
    EXPECT_NEAR(result->amounts[1], 1, 1e-12);
    EXPECT_NEAR(result->residua[2], -0.04 / sum, 1e-15);
    EXPECT_NEAR(result->misfit, 0.04 / sum, 1e-12);
}

TEST(Correction, EighteenOxygenStepsByTwoMasses)
{
    // O2 with O (16, 0.9) (17, 0.04) (18, 0.06) and a label Z (16, 0.1) (18, 0.9):
    // positions are 32, 34, 36; the odd masses are measured at no position.
    const IsotopeTable table = fixtureTable("O,16,0.9,17,0.04,18,0.06\nZ,16,0.1,18,0.9\n");
    const SpeciesPatterns patterns = patternsOf(table, {"O2", "", std::nullopt}, {"O", "Z"});
    ASSERT_EQ(patterns.tracers.front().massStep, 2);
    ASSERT_EQ(patterns.tracers.front().labelable, 2);
    const std::vector<std::vector<double>> expected = {
        {0.81, 2 * 0.9 * 0.06 + 0.04 * 0.04, 0.06 * 0.06},  // OO: 16+16, 16+18 or 17+17, 18+18
        {0.9 * 0.1, 0.9 * 0.9 + 0.06 * 0.1, 0.06 * 0.9},     // OZ
        {0.01, 2 * 0.1 * 0.9, 0.81},                         // ZZ
    };
    for (std::size_t k = 0; k < expected.size(); ++k)
        for (std::size_t j = 0; j < expected[k].size(); ++j)
            EXPECT_NEAR(patterns.species[k][j], expected[k][j], kExact) << "species " << k << ", M+" << 2 * j;
}

// Every species' column against the exact pattern of the formula written out
// with its labels (C6-kXkH12O6), placed by mass from the unlabeled one's lightest.
TEST(Correction, SpeciesColumnsAreTheExactPatternsOfTheIsotopologues)
{
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    const SpeciesPatterns patterns = patternsOf(table, {"C6H12O6", "", std::nullopt});
    ASSERT_EQ(patterns.species.size(), 7u);
    const double base = 6 * 12 + 12 * 1 + 6 * 16;
    for (int k = 0; k <= 6; ++k) {
        const std::string formula =
            "C" + std::to_string(6 - k) + "X" + std::to_string(k) + "H12O6";
        SCOPED_TRACE(formula);
        const std::vector<LeafRow> exact = ExactAbundances(table, ParseFormula(formula).AtomSymbols, "natural");
        double exactTotal = 0;  // 1 but for the tails below 1e-12 that the exact pattern drops
        for (const LeafRow& row : exact)
            exactTotal += row[1];
        EXPECT_NEAR(exactTotal, 1, 1e-11);
        double total = 0;
        for (const LeafRow& row : exact) {
            const auto position = static_cast<std::size_t>(row[0] - base);
            ASSERT_LT(position, patterns.species[k].size());
            EXPECT_NEAR(patterns.species[k][position], row[1] / exactTotal, kExact) << "M+" << position;
            total += patterns.species[k][position];
        }
        EXPECT_NEAR(total, 1, kExact);  // probabilities, not percent of the largest
    }
    // The unlabeled column against the exact pattern in percent of its
    // largest peak, as `native --exact` lists it (one decimal).
    const std::vector<PatternRow> native = ExactPattern(table, "C6H12O6", "natural").Pattern;
    for (std::size_t j = 0; j < native.size(); ++j)
        EXPECT_NEAR(100 * patterns.species[0][j] / patterns.species[0][0], native[j].percent, 0.05) << "M+" << j;
}

// Moseley, "Correcting for the effects of natural abundance in stable isotope
// resolved metabolomics experiments involving ultra-high resolution mass
// spectrometry", BMC Bioinformatics 11:139 (2010), Table 1: a four-carbon
// molecule, half of it carrying one 13C, measured as 0.956, 1.01, 3.33e-2,
// 3.70e-4, 1.38e-6 (three significant figures) and corrected to 1, 1, 0, 0, 0.
// Its correction factors (1 - 4.36e-2, 4.29e-2, 7.22e-4 ...) fit a 13C
// abundance of 1.109 % and a pure label.
TEST(Correction, PublishedFourCarbonExample)
{
    const IsotopeTable table = fixtureTable("C,12,0.98891,13,0.01109\nX,13,1\n");  // X,12,0,13,1 reads the same
    const SpeciesPatterns patterns = patternsOf(table, {"C4", "", std::nullopt});
    EXPECT_NEAR(patterns.species[0][0], 1 - 4.36e-2, 0.005e-2);  // BCsum(0)
    EXPECT_NEAR(patterns.species[0][1], 4.29e-2, 0.005e-2);      // BC(0, 1)
    EXPECT_NEAR(patterns.species[0][2], 7.22e-4, 0.005e-4);      // BC(0, 2)
    EXPECT_NEAR(patterns.species[1][1], 1 - 3.29e-2, 0.005e-2);  // species 1 carries 3 natural carbons, not 4
    EXPECT_NEAR(patterns.species[1][2], 3.25e-2, 0.005e-2);      // BC(1, 2)

    const std::optional<ClusterCorrection> result = CorrectCluster(patterns, {0.956, 1.01, 3.33e-2, 3.70e-4, 1.38e-6});
    ASSERT_TRUE(result.has_value());
    const std::vector<double> published = {1, 1, 0, 0, 0};
    for (std::size_t k = 0; k < published.size(); ++k)
        EXPECT_NEAR(result->amounts[k], published[k], 0.005) << "species " << k;  // the table's rounding
}

struct RoundTripCase {
    const char* why;
    const char* labelLine;  // the table's label line: the tracer's purity
    LabeledMolecule molecule;
    Tracer tracer;
    std::vector<double> fractions;
};

TEST(Correction, SimulatedClustersCorrectBackToTheirFractions)
{
    const std::vector<RoundTripCase> cases = {
        {"glucose, 99 % 13C: a 50/50 mix of unlabeled and U-13C6", "X,12,0.01,13,0.99", {"C6H12O6", "", {}}, {},
         {0.5, 0, 0, 0, 0, 0, 0.5}},
        {"glucose, pure 13C", "X,12,0,13,1", {"C6H12O6", "", {}}, {}, {0.3, 0.05, 0.1, 0.2, 0.05, 0.1, 0.2}},
        {"alanine as its TBDMS derivative, 99 %", "X,12,0.01,13,0.99", {"C3H7NO2", "C12H29Si2", {}}, {},
         {0.6, 0.1, 0.05, 0.25}},
        {"alanine as its TBDMS derivative, pure", "X,12,0,13,1", {"C3H7NO2", "C12H29Si2", {}}, {},
         {0.6, 0.1, 0.05, 0.25}},
        {"palmitate, 16 carbons (past M+14), 99 %", "X,12,0.01,13,0.99", {"C16H32O2", "", {}}, {},
         {0.4, 0, 0.1, 0, 0.1, 0, 0.1, 0, 0.05, 0, 0.05, 0, 0.05, 0, 0.05, 0, 0.1}},
        {"palmitate as its TMS ester, pure", "X,12,0,13,1", {"C16H32O2", "C3H8Si", {}}, {},
         {0.2, 0.1, 0.1, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.02, 0.02, 0.02, 0.02, 0.02}},
        {"glutamate, 3 of 5 carbons labelable", "X,12,0.01,13,0.99", {"C5H9NO4", "", 3}, {}, {0.7, 0.1, 0.1, 0.1}},
        {"glutamine with 15N written Z, 99 %", "X,12,0.01,13,0.99\nZ,14,0.01,15,0.99", {"C5H10N2O3", "", {}},
         {"N", "Z"}, {0.5, 0.2, 0.3}},
        {"water with 18O written Z: positions step by 2", "X,12,0.01,13,0.99\nZ,16,0.02,18,0.98", {"H2O", "", {}},
         {"O", "Z"}, {0.4, 0.6}},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.why);
        const IsotopeTable table = naturalTableWithLabel(c.labelLine);
        const SpeciesPatterns patterns = patternsOf(table, c.molecule, c.tracer);
        ASSERT_EQ(patterns.species.size(), c.fractions.size());
        const int extraPeaks = 2;  // measured past the last species, as one does
        const std::vector<double> cluster = SimulateCluster(patterns, c.fractions, patterns.tracers.front().labelable + extraPeaks);
        const std::optional<ClusterCorrection> result = CorrectCluster(patterns, cluster);
        ASSERT_TRUE(result.has_value());
        const double sum = std::accumulate(c.fractions.begin(), c.fractions.end(), 0.0);
        double enrichment = 0;
        for (std::size_t k = 0; k < c.fractions.size(); ++k) {
            EXPECT_NEAR(result->fractions[k], c.fractions[k] / sum, kRoundTripTolerance) << "species " << k;
            enrichment += static_cast<double>(k) * c.fractions[k] / sum / patterns.tracers.front().labelable;
        }
        ASSERT_TRUE(result->meanEnrichments.front().has_value());
        EXPECT_NEAR(*result->meanEnrichments.front(), enrichment, kRoundTripTolerance);
        EXPECT_LT(result->misfit, kRoundTripTolerance);
    }
}

TEST(Correction, AllZeroClusterHasNoResult)
{
    const SpeciesPatterns patterns = patternsOf(fixtureTable(OneCarbonTable()), {"CH4", "", std::nullopt});
    EXPECT_FALSE(CorrectCluster(patterns, {0, 0, 0}).has_value());
}

TEST(Correction, RefusesClustersItCannotCorrect)
{
    const SpeciesPatterns glucose =
        patternsOf(LoadIsotopeTable(NaturalTablePath()), {"C6H12O6", "", std::nullopt});
    struct Case {
        const char* why;
        std::vector<double> measured;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"six positions cannot tell seven species apart", {1, 2, 3, 4, 5, 6},
         "Only M+0 to M+5 were measured (6 values), but telling the 7 species with 0 to 6 labeled atoms apart needs "
         "at least M+0 to M+6."},
        {"nothing measured", {}, "Nothing was measured"},
        {"a negative total", {-1, 0.2, 0, 0, 0, 0, 0.1}, "add up to -0.7, 0 or less"},
        {"a total of 0 with values", {1, -1, 0, 0, 0, 0, 0}, "add up to 0, 0 or less"},
        {"no amount fits: the only positive value lies where no species shows",
         {-5, -5, -5, -5, -5, -5, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40},
         "every corrected amount comes out 0. With their signs, the measured values lie against every species' "
         "pattern."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { CorrectCluster(glucose, c.measured); }, ThrowsCalculationError(HasSubstr(c.message)));
    }
    // 5 labelable atoms of 10,000: natural 13C (1.07 %) puts the unlabeled
    // species' most frequent isotopologue at 10,001 x 0.0107 = 107.01, M+107,
    // far above M+0 to M+5.
    LabeledMolecule large{"C10000", "", 5};
    const SpeciesPatterns far = patternsOf(LoadIsotopeTable(NaturalTablePath()), large);
    EXPECT_THAT([&] { CorrectCluster(far, {1, 1, 1, 1, 1, 1}); },
                ThrowsCalculationError(HasSubstr("every corrected amount comes out 0. M+0 to M+5 hold no molecule of "
                                                 "any species: the patterns lie further up (the unlabeled species "
                                                 "peaks at M+107)")));
}

TEST(Correction, ValuesOfAnyFiniteSizeGiveFiniteResultsOrAMessage)
{
    const SpeciesPatterns ethane = patternsOf(LoadIsotopeTable(NaturalTablePath()), {"C2H6", "", std::nullopt});
    constexpr double kLargest = std::numeric_limits<double>::max();
    constexpr double kSmallest = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* why;
        std::vector<double> measured;
        const char* message;  // nullptr: corrected
    };
    const std::vector<Case> cases = {
        {"values near the top of the range", {1e308, 1e308, 1e308}, nullptr},
        {"the largest double beside small ones", {kLargest, 1, 0}, "corrected amount of species 0 lies beyond"},
        {"values whose sum is beyond a double", {kLargest, kLargest, kLargest}, "lies beyond the range of numbers"},
        {"huge values that cancel down to 1", {1.7e308, -1.7e308, 1}, "cancel out too far: they add up to 1"},
        {"a huge negative total", {-kLargest, -kLargest, 1}, "add up to less than -1.8e+308, 0 or less"},
        // Amounts below the smallest normal double keep fewer digits than the
        // fit gives them (the smallest double none): refused, not printed wrong.
        {"subnormal values", {1e-320, 1e-321, 0}, "too small: they add up to 1.09979012764261e-320, below about 2.2e-308"},
        {"the smallest double", {0, kSmallest, 0}, "too small: they add up to 4.94065645841247e-324"},
        {"a sum of the smallest normal double", {0, std::numeric_limits<double>::min(), 0}, nullptr},
        {"values 600 orders of magnitude apart", {1e300, 1e-300, 1e-300}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.message) {
            EXPECT_THAT([&] { CorrectCluster(ethane, c.measured); }, ThrowsCalculationError(HasSubstr(c.message)));
            continue;
        }
        const std::optional<ClusterCorrection> result = CorrectCluster(ethane, c.measured);
        ASSERT_TRUE(result.has_value());
        std::vector<double> numbers = result->amounts;
        numbers.insert(numbers.end(), result->fractions.begin(), result->fractions.end());
        numbers.insert(numbers.end(), result->residua.begin(), result->residua.end());
        numbers.push_back(result->misfit);
        numbers.push_back(result->meanEnrichments.front().value_or(0));
        for (double number : numbers)
            EXPECT_TRUE(std::isfinite(number)) << number;
    }
}

TEST(Correction, TheUnitOfTheValuesChangesOnlyTheAmounts)
{
    // The same cluster in units 1e300 and 1e-300 times as large: the fit is the
    // same, only the amounts carry the unit.
    const SpeciesPatterns glucose = patternsOf(LoadIsotopeTable(NaturalTablePath()), {"C6H12O6", "", std::nullopt});
    const std::vector<double> cluster = {465120, 31790, 6710, 402, 771, 28250, 466890};
    const std::optional<ClusterCorrection> plain = CorrectCluster(glucose, cluster);
    ASSERT_TRUE(plain.has_value());
    for (double unit : {1e300, 1e-300}) {
        SCOPED_TRACE(unit);
        std::vector<double> scaled = cluster;
        for (double& value : scaled)
            value *= unit;
        const std::optional<ClusterCorrection> result = CorrectCluster(glucose, scaled);
        ASSERT_TRUE(result.has_value());
        for (std::size_t k = 0; k < cluster.size(); ++k) {
            EXPECT_NEAR(result->amounts[k] / unit, plain->amounts[k], 1e-9 * plain->amounts[0]) << "species " << k;
            EXPECT_NEAR(result->fractions[k], plain->fractions[k], kExact) << "species " << k;
            EXPECT_NEAR(result->residua[k], plain->residua[k], kExact) << "position " << k;
        }
        EXPECT_NEAR(result->misfit, plain->misfit, kExact);
    }
}

TEST(Correction, RefusesMoleculesAndTracersItCannotModel)
{
    const IsotopeTable natural = LoadIsotopeTable(NaturalTablePath());
    const IsotopeTable noLabel = fixtureTable("C,12,0.99,13,0.01\nH,1,1\n");
    const IsotopeTable lightLabel = fixtureTable("C,12,0.99,13,0.01\nH,1,1\nX,11,0.1,13,0.9\n");
    const IsotopeTable twelveLabel = fixtureTable("C,12,0.99,13,0.01\nH,1,1\nX,12,1\n");
    // Carbon on file line 4, after two empty lines that the table skips.
    const IsotopeTable hugeCarbon = fixtureTable("\n\nH,1,1\nC,12,1e308,13,1e308\nX,12,0.01,13,0.99\n");
    const IsotopeTable noCarbon = fixtureTable("\n\nH,1,1\nC,12,0,13,0\nX,12,0.01,13,0.99\n");
    const IsotopeTable tinyCarbon = fixtureTable("H,1,1\nC,12,1e-320,13,1e-320\nX,12,0.01,13,0.99\n");
    const IsotopeTable commaCarbon = fixtureTable("H,1,1\nC,12,0,9893,13,0,0107\nX,12,0.01,13,0.99\n");
    struct Case {
        const char* why;
        const IsotopeTable& table;
        LabeledMolecule molecule;
        Tracer tracer;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"the label symbol has no table line", noLabel, {"CH4", "", {}}, {},
         "The label symbol X is not in the isotope table table.txt: add a line with the isotopes of a labeled C "
         "atom, for example X,12,0.01,13,0.99 for 13C of 99 % purity."},
        {"the formula writes labeled atoms itself", natural, {"C4X2H12O6", "", {}}, {},
         "writes the label symbol X itself"},
        {"more labelable atoms than the formula has", natural, {"C6H12O6", "", 7}, {},
         "The number of labelable atoms, 7, lies outside 0 to 6, the atoms of C in C6H12O6."},
        {"negative labelable count", natural, {"C6H12O6", "", -1}, {}, "lies outside 0 to 6"},
        {"the labeled element is not in the table", natural, {"C6H12O6", "", {}}, {"Q", "X"},
         "The element Q that carries the label is not in the isotope table"},
        {"a label no heavier than the element", twelveLabel, {"CH4", "", {}}, {},
         "The heaviest isotope of the label symbol X (12) is not heavier than the lightest of C (12)"},
        {"a label lighter than the natural element", lightLabel, {"CH4", "", {}}, {},
         "The label symbol X (line 3) has the isotope mass 11, which is no isotope of C (12, 13)"},
        {"a label symbol that is another element: the shipped table's Y is yttrium", natural,
         {"C5H10N2O3", "", {}}, {"N", "Y"}, "has the isotope mass 89, which is no isotope of N (14, 15)"},
        {"abundances that add up beyond a double", hugeCarbon, {"CH4", "", {}}, {},
         "The isotope table table.txt, line 4 (C), has abundances that add up beyond the largest number"},
        {"no abundance, named by its file line", noCarbon, {"CH4", "", {}}, {},
         "The element C has no isotope with a positive abundance in the isotope table table.txt (line 4)."},
        // Half and half once scaled to a sum of 1, where native refuses them.
        {"the element's line typed with decimal commas: its fault, not the label's", commaCarbon,
         {"CH4", "", {}}, {}, "line 2 (C), looks typed with decimal commas"},
        {"abundances too small to keep their digits", tinyCarbon, {"CH4", "", {}}, {},
         "gives C (line 2) abundances that add up to"},
        {"an incorrect formula", natural, {"c6", "", {}}, {}, "ERROR: The formula is incorrect."},
        {"an element of the derivative missing from the table", natural, {"C3H7NO2", "Qq2", {}}, {},
         "The element Qq is not in the isotope table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { patternsOf(c.table, c.molecule, c.tracer); }, ThrowsCalculationError(HasSubstr(c.message)));
    }
}

TEST(Correction, DerivativeCarbonsStayNatural)
{
    // The TMS group's three carbons add natural 13C to every species but no
    // species of their own: alanine (3 C) as its TMS derivative has 4 species.
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    const SpeciesPatterns plain = patternsOf(table, {"C3H7NO2", "", std::nullopt});
    const SpeciesPatterns derivative = patternsOf(table, {"C3H7NO2", "C3H8Si", std::nullopt});
    ASSERT_EQ(derivative.tracers.front().labelable, 3);
    ASSERT_EQ(derivative.species.size(), 4u);
    EXPECT_GT(derivative.species[3][4], plain.species[3][4]);  // 13C of the TMS carbons moves M+3 up to M+4
    const std::vector<LeafRow> exact =
        ExactAbundances(table, ParseFormula("X3H7NO2C3H8Si").AtomSymbols, "natural");
    const double lightest = 3 * 12 + 7 + 14 + 2 * 16 + 3 * 12 + 8 + 28;
    for (const LeafRow& row : exact)  // the exact rows add up to 1 but for tails below 1e-12
        EXPECT_NEAR(derivative.species[3][static_cast<std::size_t>(row[0] - lightest)], row[1], 1e-11);
}

TEST(Correction, TracerIsWrittenElementEqualsSymbol)
{
    const Tracer nitrogen = ParseTracer("N=Y");
    EXPECT_EQ(nitrogen.element, "N");
    EXPECT_EQ(nitrogen.labelSymbol, "Y");
    EXPECT_EQ(ParseTracer("Cl=Xl").labelSymbol, "Xl");
    const char* const bad[] = {
        "CX",     // no =
        "C=",     // no symbol
        "c=X",    // symbols start upper-case
        "C=XYZ",  // at most two letters
        "C=C",    // the label needs a symbol of its own
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THAT([&] { ParseTracer(text); }, ThrowsCalculationError(HasSubstr("The tracer")));
    }
}

}  // namespace
