#include "correction.h"
#include "correction_model.h"
#include "label_grid.h"
#include "peak_values.h"
#include "simulation.h"
#include "tandem_species.h"

#include "calculation_error_matchers.h"
#include "isotope_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Carbon of 10 % 13C and a label of 95 % 13C; hydrogen and oxygen of one
// isotope, so that every share below is a product of those numbers alone.
constexpr const char* kRoundCarbon = "C,12,0.9,13,0.1\n"
                                     "H,1,1\n"
                                     "O,16,1\n"
                                     "X,12,0.05,13,0.95\n";

// Natural carbon, hydrogen and oxygen and a 99 % label, for round trips.
constexpr const char* kNaturalTable = "C,12,0.9893,13,0.0107\n"
                                      "H,1,0.999885,2,0.000115\n"
                                      "O,16,0.99757,17,0.00038,18,0.00205\n"
                                      "X,12,0.01,13,0.99\n";

SpeciesPatterns tandem(const char* table, const LabeledMolecule& molecule, const CorrectionModel& model = {})
{
    CorrectionModel own = model;
    own.tandem = true;
    return BuildModelPatterns(ParseIsotopeTable(table, "fixture.txt"), "fixture.txt", molecule, own);
}

TEST(TandemSpecies, PositionsAndSpeciesInTheOrderOfThePrecursorThenTheProductIon)
{
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}};
    EXPECT_EQ(TandemPositions(2, 1), expected);
    const SpeciesPatterns patterns = tandem(kRoundCarbon, {"C3H6O", "", std::nullopt, "C2H4O", "CH2"});
    ASSERT_EQ(patterns.peaks.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p) {
        EXPECT_EQ(patterns.labels[p], (std::vector<int>{expected[p].first, expected[p].second}));
        EXPECT_EQ(PeakIndex(patterns, TandemPositionText(expected[p].first, expected[p].second)), p);
    }
    EXPECT_EQ(PeakName(patterns, 3), "M+2.1");
    EXPECT_EQ(PeakIndex(patterns, " M+2.1 "), 3u);
    for (const char* name : {"2", "2.", ".1", "2.1.0", "M+-1.0", "C2N1"}) {
        SCOPED_TRACE(name);
        EXPECT_THAT([&] { PeakIndex(patterns, name); }, ThrowsCalculationError(HasSubstr("names no MS/MS position")));
    }
    for (const char* name : {"1.2", "2.0", "4.2"}) {
        SCOPED_TRACE(name);
        EXPECT_THAT([&] { PeakIndex(patterns, name); },
                    ThrowsCalculationError(
                        HasSubstr("y from 0 to 2 (and at most x) and x - y from 0 to 1, from 0.0 to 3.2.")));
    }
}

// A C2 product ion and a C1 neutral loss of a C3 precursor, worked by hand:
// the product ion without a label is 0.81 / 0.18 / 0.01 at +0 / +1 / +2,
// with one 0.9 x 0.05 = 0.045 / 0.9 x 0.95 + 0.1 x 0.05 = 0.86 / 0.095, with
// two 0.0025 / 0.095 / 0.9025; the loss without a label 0.9 / 0.1, with one
// 0.05 / 0.95. Species (i, j) at (x, y) is product(j)[y] x loss(i - j)[x - y].
TEST(TandemSpecies, ColumnsAreTheHandConvolutionOfProductIonAndNeutralLoss)
{
    const SpeciesPatterns patterns = tandem(kRoundCarbon, {"C3H6O", "", std::nullopt, "C2H4O", "CH2"});
    const std::vector<std::vector<double>> product = {{0.81, 0.18, 0.01}, {0.045, 0.86, 0.095}, {0.0025, 0.095, 0.9025}};
    const std::vector<std::vector<double>> loss = {{0.9, 0.1}, {0.05, 0.95}};
    const auto share = [](const std::vector<double>& column, int position) {
        return position >= 0 && position < static_cast<int>(column.size()) ? column[static_cast<std::size_t>(position)]
                                                                           : 0.0;
    };
    const std::vector<std::pair<int, int>> positions = TandemPositions(2, 1);
    for (std::size_t s = 0; s < positions.size(); ++s) {
        const auto [i, j] = positions[s];
        for (std::size_t p = 0; p < positions.size(); ++p) {
            const auto [x, y] = positions[p];
            SCOPED_TRACE("species " + TandemPositionText(i, j) + " at " + TandemPositionText(x, y));
            EXPECT_NEAR(patterns.species[s][p],
                        share(product[static_cast<std::size_t>(j)], y) * share(loss[static_cast<std::size_t>(i - j)], x - y),
                        1e-15);
        }
    }
    // Species (1, 0): the label in the loss, 0.81 x 0.95 at (1, 0).
    EXPECT_NEAR(patterns.species[1][1], 0.7695, 1e-15);
}

TEST(TandemSpecies, SimulatedClusterCorrectsBackToItsSpecies)
{
    const SpeciesPatterns patterns = tandem(kNaturalTable, {"C5H8O3", "", std::nullopt, "C3H5O2", "C2H3O"});
    ASSERT_EQ(patterns.species.size(), 12u);
    const std::vector<double> shares
        = NamedSpeciesFractions(patterns, {{"0.0", 50}, {"1.1", 10}, {"3.2", 25}, {"5.3", 10}, {"2.0", 5}});
    const std::vector<double> truth = SpeciesFractions(patterns, shares);
    const std::vector<double> cluster = SimulateCluster(patterns, shares, static_cast<int>(patterns.peaks.size()) - 1);
    std::vector<double> measured;
    for (double value : cluster)
        measured.push_back(1e6 * value);
    const std::optional<ClusterCorrection> corrected = CorrectCluster(patterns, measured);
    ASSERT_TRUE(corrected);
    double precursor = 0;
    double product = 0;
    for (std::size_t s = 0; s < truth.size(); ++s) {
        EXPECT_NEAR(corrected->fractions[s], truth[s], 1e-9) << PeakName(patterns, s);
        precursor += patterns.labels[s][0] * truth[s] / 5;
        product += patterns.labels[s][1] * truth[s] / 3;
    }
    EXPECT_NEAR(*corrected->meanEnrichments.front(), precursor, 1e-9);
    ASSERT_TRUE(corrected->productMeanEnrichment);
    EXPECT_NEAR(*corrected->productMeanEnrichment, product, 1e-9);
    EXPECT_LT(corrected->misfit, 1e-12);
}

// The whole molecule as the product ion and no neutral loss is MS1: the
// positions (k, k) hold the one-stage M+k, and the fit gives the same numbers.
TEST(TandemSpecies, WholeMoleculeWithoutNeutralLossIsTheOneStageCorrection)
{
    const IsotopeTable table = ParseIsotopeTable(kNaturalTable, "fixture.txt");
    CorrectionModel model;
    model.tracerOptions.purity = 0.98;
    const SpeciesPatterns one = BuildModelPatterns(table, "fixture.txt", {"C4H6O4", "", std::nullopt}, model);
    const SpeciesPatterns two = tandem(kNaturalTable, {"C4H6O4", "", std::nullopt, "C4H6O4", ""}, model);
    ASSERT_EQ(two.peaks.size(), 5u);
    EXPECT_EQ(PeakName(two, 4), "M+4.4");
    const std::vector<double> measured = {100, 12, 30, 4, 50};
    const std::optional<ClusterCorrection> first = CorrectCluster(one, measured);
    const std::optional<ClusterCorrection> second = CorrectCluster(two, measured);
    ASSERT_TRUE(first && second);
    for (std::size_t k = 0; k < measured.size(); ++k) {
        EXPECT_NEAR(second->amounts[k], first->amounts[k], 1e-12 * first->amounts[k] + 1e-12) << k;
        EXPECT_NEAR(second->residua[k], first->residua[k], 1e-15) << k;
    }
    EXPECT_NEAR(*second->meanEnrichments.front(), *first->meanEnrichments.front(), 1e-15);
    EXPECT_NEAR(*second->productMeanEnrichment, *first->meanEnrichments.front(), 1e-15);
    EXPECT_NEAR(second->misfit, first->misfit, 1e-15);
}

// A derivative's carbon in the product ion, marked as not labelable: the
// species and their columns are those of the plain parts with that carbon
// natural, as the hand convolution of the test above gives them for C2 + C1.
TEST(TandemSpecies, MarkedLabelableAtomsLeaveTheDerivativesOut)
{
    const SpeciesPatterns marked = tandem(kRoundCarbon, {"C2H4O", "CH2", std::nullopt, "C2H4OLabC1", "CH2"});
    ASSERT_EQ(marked.species.size(), 4u);  // (0,0) (1,0) (1,1) (2,1)
    EXPECT_EQ(*marked.productLabelable, 1);
    // Species (1, 1): the product ion's labeled carbon at +1 with 0.95, its natural one 0.9 / 0.1; the loss 0.9 / 0.1.
    EXPECT_NEAR(marked.species[2][2], (0.95 * 0.9 + 0.05 * 0.1) * 0.9, 1e-15);  // at (1, 1)
    EXPECT_NEAR(marked.species[2][3], (0.95 * 0.9 + 0.05 * 0.1) * 0.1, 1e-15);  // at (2, 1)
}

TEST(TandemSpecies, RefusesPartsThatAreNotThePrecursorAndModelsItCannotBuild)
{
    CorrectionModel high;
    high.resolution = Resolution{70000, 200, ResolutionFormula::Orbitrap, 1};
    CorrectionModel ultra;
    ultra.ultraResolution = true;
    CorrectionModel two;
    two.tracers = {{"C", "X"}, {"O", "Y"}};
    struct Case {
        const char* what;
        LabeledMolecule molecule;
        CorrectionModel model;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no product ion", {"C3H6O", "", std::nullopt, "", "CH2"}, {}, "needs the product ion's formula"},
        {"parts that lack an atom", {"C3H6O", "", std::nullopt, "C2H4O", "CH"}, {}, "add up to C3H5O, not to the precursor's C3H6O"},
        {"a derivative's carbon taken as labelable", {"C2H4O", "CH2", std::nullopt, "C2H4O", "CH2"}, {},
         "The product ion's 2 and the neutral loss's 1 labelable atoms of C are not the 2 of C2H4O"},
        {"a marked count beyond the part's atoms", {"C3H6O", "", std::nullopt, "C2H4OLabC3", "CH2"}, {}, "C2H4OLabC3"},
        {"high resolution", {"C3H6O", "", std::nullopt, "C2H4O", "CH2"}, high, "low resolution only"},
        {"ultra-high resolution", {"C3H6O", "", std::nullopt, "C2H4O", "CH2"}, ultra, "low resolution only"},
        {"two tracers", {"C3H6O", "", std::nullopt, "C2H4O", "CH2"}, two, "for one tracer; two tracers are given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT([&] { tandem(kRoundCarbon, c.molecule, c.model); }, ThrowsCalculationError(HasSubstr(c.message)));
    }
    const SpeciesPatterns patterns = tandem(kRoundCarbon, {"C3H6O", "", std::nullopt, "C2H4O", "CH2"});
    EXPECT_THAT([&] { CorrectCluster(patterns, {1, 2, 3}); },
                ThrowsCalculationError(HasSubstr("3 peaks were measured, but telling the 6 species apart needs every "
                                                 "peak from M+0.0 to M+3.2")));
}

}  // namespace
