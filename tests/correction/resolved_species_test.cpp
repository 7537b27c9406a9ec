#include "resolved_species.h"

#include "calculation_error_matchers.h"
#include "correction.h"
#include "isotope_table.h"
#include "nominal_species.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

constexpr double kRounding = 1e-13;
// What a fine structure may leave out, and rounding on top of it.
constexpr double kLeftOut = 2 * kFineStructureLeftOut;

const Tracer kCarbon{"C", "X"};

// Exact masses of the isotopes the cases reason with.
constexpr double kH1 = 1.00782503223;
constexpr double kH2 = 2.01410177812;
constexpr double kC13 = 13.00335483507;
constexpr double kO16 = 15.99491461957;
constexpr double kO17 = 16.9991317565;
constexpr double kO18 = 17.99915961286;

// Natural abundances of the example table and the label X (99 % 13C).
constexpr double kC12Share = 0.9893, kC13Share = 0.0107;
constexpr double kH1Share = 0.999885;
constexpr double kX12Share = 0.01, kX13Share = 0.99;

IsotopeTable exactTable() { return LoadIsotopeTable(ExactTablePath()); }

Resolution constant(double resolvingPower) { return {resolvingPower, 400, ResolutionFormula::Constant, 1}; }

// Positions past a column's end count as 0: a fine structure leaves out its
// least probable isotopologues, which may be a whole far peak.
void expectColumns(const SpeciesPatterns& found, const std::vector<std::vector<double>>& expected, double tolerance)
{
    ASSERT_EQ(found.species.size(), expected.size());
    const auto at
        = [](const std::vector<double>& column, std::size_t j) { return j < column.size() ? column[j] : 0.0; };
    for (std::size_t k = 0; k < expected.size(); ++k)
        for (std::size_t j = 0; j < std::max(found.species[k].size(), expected[k].size()); ++j)
            EXPECT_NEAR(at(found.species[k], j), at(expected[k], j), tolerance) << "species " << k << ", M+" << j;
}

// Binomial shares of 0, 1, 2 heavy atoms among two of shares (light, heavy).
std::vector<double> pair(double light, double heavy) { return {light * light, 2 * light * heavy, heavy * heavy}; }

// C2H2 (M0 = 26.0157): a 2H stands 2.92 mDa above 13C (2.01410 - 1.00783 against
// 1.00335), two of them 5.84 mDa. At R = 1000 (43.2 mDa) both are pooled and the
// peaks are the nominal ones; at R = 10^7 (0.0043 mDa) every 2H is resolved away
// and only the isotopologues with two 1H remain.
TEST(ResolvedSpecies, AcetyleneDeuteriumPooledOrResolved)
{
    const IsotopeTable table = exactTable();
    const LabeledMolecule acetylene{"C2H2", "", std::nullopt};
    const std::vector<std::vector<double>> carbons
        = {pair(kC12Share, kC13Share),
           {kC12Share * kX12Share, kC12Share * kX13Share + kC13Share * kX12Share, kC13Share * kX13Share},
           pair(kX12Share, kX13Share)};

    const ResolvedSpeciesPatterns pooled
        = BuildResolvedSpeciesPatterns(table, "exact.txt", acetylene, kCarbon, {}, constant(1000));
    EXPECT_NEAR(pooled.monoisotopicMass, 24 + 2 * kH1, 1e-12);
    EXPECT_NEAR(pooled.massStep, kC13 - 12, 1e-12);
    EXPECT_NEAR(pooled.limit, 1.66 * (24 + 2 * kH1) / 1000, 1e-12);
    expectColumns(pooled.patterns, BuildNominalSpeciesPatterns(table, "exact.txt", acetylene, kCarbon, {}).species,
                  kLeftOut);

    const ResolvedSpeciesPatterns resolved
        = BuildResolvedSpeciesPatterns(table, "exact.txt", acetylene, kCarbon, {}, constant(1e7));
    std::vector<std::vector<double>> lightHydrogen;
    for (std::vector<double> c : carbons) {
        for (double& share : c)
            share *= kH1Share * kH1Share;
        lightHydrogen.push_back(c);
    }
    expectColumns(resolved.patterns, lightHydrogen, kLeftOut);
}

// Phosphorus has one isotope: ten of them change no column. The constant
// formula's limit is 1.66 M / R, so R scaled with the mass keeps the limit.
TEST(ResolvedSpecies, TenPhosphorusAtomsChangeNothingAtAnyResolution)
{
    const IsotopeTable table = exactTable();
    const LabeledMolecule bare{"C3H5O2", "", std::nullopt};
    const LabeledMolecule phosphorylated{"C3H5O2P10", "", std::nullopt};
    const double bareMass = 3 * 12 + 5 * kH1 + 2 * kO16;
    const double phosphorylatedMass = bareMass + 10 * 30.97376199842;
    for (double limit : {1e-6, 0.0005, 0.001, 0.003, 0.006, 0.05}) {
        SCOPED_TRACE(limit);
        const ResolvedSpeciesPatterns small
            = BuildResolvedSpeciesPatterns(table, "exact.txt", bare, kCarbon, {}, constant(1.66 * bareMass / limit));
        const ResolvedSpeciesPatterns large = BuildResolvedSpeciesPatterns(
            table, "exact.txt", phosphorylated, kCarbon, {}, constant(1.66 * phosphorylatedMass / limit));
        ASSERT_NEAR(large.limit, small.limit, 1e-12);
        expectColumns(large.patterns, small.patterns.species, kLeftOut);
    }
}

// O2 with 18O as the tracer (label Q): 17O is no whole step of 18O - 16O, so
// every species is worked out from its own fine structure. 17O2 stands 4.19 mDa
// above the first peak (2 * 16.99913 against 17.99916 + 15.99491): pooled at a
// limit of 10 mDa, resolved at 1 mDa; 16O17O lies between peaks either way.
TEST(ResolvedSpecies, OxygenTracerWithIsotopesBetweenItsSteps)
{
    const IsotopeTable table = ParseIsotopeTable(
        "O,15.99491461957,0.99757,16.9991317565,0.00038,17.99915961286,0.00205\n"
        "Q,15.99491461957,0.02,17.99915961286,0.98\n",
        "oxygen.txt");
    const Tracer oxygen{"O", "Q"};
    const LabeledMolecule o2{"O2", "", std::nullopt};
    const double o16 = 0.99757, o17 = 0.00038, o18 = 0.00205, q16 = 0.02, q18 = 0.98;
    const double m0 = 2 * kO16;
    for (bool pooled : {true, false}) {
        SCOPED_TRACE(pooled ? "17O2 pooled" : "17O2 resolved");
        const double limit = pooled ? 0.010 : 0.001;
        const ResolvedSpeciesPatterns patterns
            = BuildResolvedSpeciesPatterns(table, "oxygen.txt", o2, oxygen, {}, constant(1.66 * m0 / limit));
        EXPECT_NEAR(patterns.massStep, kO18 - kO16, 1e-12);
        const double o17pair = pooled ? o17 * o17 : 0.0;
        const double q17pair = 0.0;  // the label has no 17O
        expectColumns(patterns.patterns,
                      {{o16 * o16, 2 * o16 * o18 + o17pair, o18 * o18},
                       {q16 * o16, q16 * o18 + q18 * o16, q18 * o18},
                       {q16 * q16, 2 * q16 * q18 + q17pair, q18 * q18}},
                      kRounding);
    }
    EXPECT_NEAR(2 * kO17 - (kO18 + kO16), 0.00419, 1e-5);
}

// A label mass 1e-8 u off its element's is no whole step any more: the species
// are then worked out one by one, and must agree with the shortcut through the
// rest of the molecule taken once.
TEST(ResolvedSpecies, ShortcutAgreesWithEachSpeciesOwnFineStructure)
{
    const std::string natural
        = "C,12,0.9893,13.00335483507,0.0107\nH,1.00782503223,0.999885,2.01410177812,0.000115\n"
          "N,14.00307400443,0.99636,15.00010889888,0.00364\nO,15.99491461957,0.99757,16.9991317565,0.00038,"
          "17.99915961286,0.00205\nS,31.9720711744,0.9499,32.9714589098,0.0075,33.967867004,0.0425,35.96708071,0."
          "0001\n";
    const IsotopeTable onSteps = ParseIsotopeTable(natural + "X,12,0.01,13.00335483507,0.99\n", "a.txt");
    const IsotopeTable offSteps = ParseIsotopeTable(natural + "X,12,0.01,13.00335484507,0.99\n", "b.txt");
    const LabeledMolecule methionine{"C5H11NO2S", "", std::nullopt};
    for (double resolvingPower : {3e4, 1.4e5, 1e6}) {
        SCOPED_TRACE(resolvingPower);
        const Resolution orbitrap{resolvingPower, 200, ResolutionFormula::Orbitrap, 1};
        expectColumns(
            BuildResolvedSpeciesPatterns(onSteps, "a.txt", methionine, kCarbon, {}, orbitrap).patterns,
            BuildResolvedSpeciesPatterns(offSteps, "b.txt", methionine, kCarbon, {}, orbitrap).patterns.species,
            kLeftOut);
    }
}

// At a limit of 0.49 u every isotopologue is in its nominal peak: the columns are
// the low-resolution ones, tracer purity and the light unlabeled carbons included.
TEST(ResolvedSpecies, WideLimitGivesTheNominalPatterns)
{
    const IsotopeTable table = exactTable();
    const LabeledMolecule serine{"C3H7NO3", "C6H15Si", std::nullopt};
    TracerOptions options;
    options.purity = 0.97;
    options.tracerNaturalAbundance = false;
    const ResolvedSpeciesPatterns wide
        = BuildResolvedSpeciesPatterns(table, "exact.txt", serine, kCarbon, options, constant(1.66 * 220.0 / 0.49));
    const SpeciesPatterns nominal = BuildNominalSpeciesPatterns(table, "exact.txt", serine, kCarbon, options);
    expectColumns(wide.patterns, nominal.species, kLeftOut);
}

// Glycine at Orbitrap 70,000 @ 200: M0 = 75.0320, limit 1.09 mDa. 17O stands
// 0.86 mDa above 13C, 2H 2.92 mDa, 15N 6.32 mDa below; 18O 2.46 mDa below 13C2.
TEST(ResolvedSpecies, GlycinePoolsSeventeenOxygenOnly)
{
    const ResolvedSpeciesPatterns glycine
        = BuildResolvedSpeciesPatterns(exactTable(), "exact.txt", {"C2H5NO2", "", std::nullopt}, kCarbon, {},
                                       {70000, 200, ResolutionFormula::Orbitrap, 1});
    EXPECT_NEAR(glycine.limit, 1.66 * std::pow(glycine.monoisotopicMass, 1.5) / (70000 * std::sqrt(200.0)), 1e-15);
    EXPECT_EQ(
        PoolingNote(glycine.limit, glycine.pooling),
        "Correction limit 1.09 mDa: M+1 pools 13C with 17O; resolves 2H, 15N. M+2 holds 13C2 alone; resolves 18O.");
    ASSERT_EQ(glycine.pooling.size(), 2u);
    EXPECT_NEAR(glycine.pooling[0].isotopes[1].offset, 15.00010889888 - 14.00307400443 - (kC13 - 12), 1e-12);
}

TEST(ResolvedSpecies, RefusesWholeMassesAndUnresolvedPeaks)
{
    const LabeledMolecule glucose{"C6H12O6", "", std::nullopt};
    EXPECT_THAT(
        [&] {
            BuildResolvedSpeciesPatterns(LoadIsotopeTable(NaturalTablePath()), "whole.txt", glucose, kCarbon, {},
                                         constant(1e5));
        },
        ThrowsCalculationError(
            HasSubstr("whole-number masses for the elements of this molecule, but high resolution needs "
                      "their exact masses: use the table QOB_Isotopetable_exact.txt")));
    // 1.66 * 180 / 500 = 0.6 u
    EXPECT_THAT([&] { BuildResolvedSpeciesPatterns(exactTable(), "exact.txt", glucose, kCarbon, {}, constant(500)); },
                ThrowsCalculationError(HasSubstr("use low resolution")));
}

}  // namespace
