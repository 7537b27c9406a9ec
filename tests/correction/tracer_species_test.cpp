#include "tracer_species.h"

#include "label_grid.h"

#include "calculation_error_matchers.h"
#include "isotope_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Exact masses and the example table's abundances; X is 99 % 13C, Z 99 % 15N.
constexpr const char* kExactFixture
    = "C,12,0.9893,13.00335483507,0.0107\n"
      "H,1.00782503223,0.999885,2.01410177812,0.000115\n"
      "N,14.00307400443,0.99636,15.00010889888,0.00364\n"
      "O,15.99491461957,0.99757,16.9991317565,0.00038,17.99915961286,0.00205\n"
      "X,12,0.01,13.00335483507,0.99\n"
      "Z,14.00307400443,0.01,15.00010889888,0.99\n"
      "W,15.99491461957,0.02,17.99915961286,0.98\n";

const TracerLabel kCarbon{{"C", "X"}, std::nullopt, {}};
const TracerLabel kNitrogen{{"N", "Z"}, std::nullopt, {}};
const LabeledMolecule kGlycine{"C2H5NO2", "", std::nullopt};

IsotopeTable fixture() { return ParseIsotopeTable(kExactFixture, "fixture.txt"); }

Resolution orbitrap(double resolvingPower) { return {resolvingPower, 200, ResolutionFormula::Orbitrap, 1}; }

// Shares of 0, 1 ... heavy atoms among `labeled` atoms of (l, h) and `natural` of (nl, nh).
std::vector<double> heavyAtoms(int labeled, double l, double h, int natural, double nl, double nh)
{
    std::vector<double> shares{1.0};
    const auto add = [&](double light, double heavy) {
        std::vector<double> next(shares.size() + 1, 0.0);
        for (std::size_t i = 0; i < shares.size(); ++i) {
            next[i] += shares[i] * light;
            next[i + 1] += shares[i] * heavy;
        }
        shares = next;
    };
    for (int i = 0; i < labeled; ++i)
        add(l, h);
    for (int i = 0; i < natural; ++i)
        add(nl, nh);
    return shares;
}

// Glycine at R = 10^5 (limit 0.76 mDa) and 10^6 (0.076 mDa): 15N stands 6.32 mDa
// below 13C, so all six peaks stand apart, and every isotope of H and O is
// resolved (17O, the nearest, 0.86 mDa from 13C). Species (i, j) then shows in
// peak (a, b) with the binomial shares of its carbons and its nitrogen, times
// the share of all-light H5O2.
TEST(TracerSpecies, GlycineCarbonAndNitrogenByHand)
{
    const double lightRest = std::pow(0.999885, 5) * std::pow(0.99757, 2);
    for (double resolvingPower : {1e5, 1e6}) {
        SCOPED_TRACE(resolvingPower);
        const SpeciesPatterns patterns = BuildTracerGridPatterns(fixture(), "fixture.txt", kGlycine,
                                                                  {kCarbon, kNitrogen}, orbitrap(resolvingPower));
        EXPECT_TRUE(patterns.mergedNotes.empty());
        ASSERT_EQ(patterns.peaks.size(), 6u);
        EXPECT_EQ(patterns.peaks[5].name, "C2N1");
        std::vector<std::string> speciesNames;
        for (std::size_t s = 0; s < patterns.species.size(); ++s)
            speciesNames.push_back(LabelName(patterns.tracers, patterns.labels[s]));
        EXPECT_THAT(speciesNames, ElementsAre("C0N0", "C0N1", "C1N0", "C1N1", "C2N0", "C2N1"));
        for (std::size_t s = 0; s < patterns.species.size(); ++s) {
            const int i = patterns.labels[s][0];
            const int j = patterns.labels[s][1];
            const std::vector<double> carbons = heavyAtoms(i, 0.01, 0.99, 2 - i, 0.9893, 0.0107);
            const std::vector<double> nitrogens = heavyAtoms(j, 0.01, 0.99, 1 - j, 0.99636, 0.00364);
            for (std::size_t p = 0; p < patterns.peaks.size(); ++p) {
                const std::vector<int>& ab = patterns.labels[patterns.peaks[p].species.front()];
                EXPECT_NEAR(patterns.species[s][p], carbons[static_cast<std::size_t>(ab[0])]
                                                        * nitrogens[static_cast<std::size_t>(ab[1])] * lightRest,
                            2e-9)
                    << speciesNames[s] << " in " << patterns.peaks[p].name;
            }
        }
    }
}

// At R = 10^4 the limit (7.63 mDa) is wider than the 6.32 mDa between one more
// 13C and one more 15N: those peaks are one, and the report names both.
TEST(TracerSpecies, PeaksWithinTheLimitAreOne)
{
    const SpeciesPatterns patterns
        = BuildTracerGridPatterns(fixture(), "fixture.txt", kGlycine, {kCarbon, kNitrogen}, orbitrap(1e4));
    std::vector<std::string> names;
    for (const LabelPeak& peak : patterns.peaks)
        names.push_back(peak.name);
    EXPECT_THAT(names, ElementsAre("C0N0", "C0N1/C1N0", "C1N1/C2N0", "C2N1"));
    EXPECT_THAT(patterns.mergedNotes,
                ElementsAre("C0N1 and C1N0 lie 6.32 mDa apart, within the correction limit of 7.63 mDa: they are "
                            "measured as one peak.",
                            "C1N1 and C2N0 lie 6.32 mDa apart, within the correction limit of 7.63 mDa: they are "
                            "measured as one peak."));
    // Species C1N0 (one 13C label) shows mostly in the merged peak.
    EXPECT_NEAR(patterns.species[2][1], 0.99 * 0.9893 * 0.99636, 0.01);
    for (const std::vector<double>& column : patterns.species)
        EXPECT_LE(std::accumulate(column.begin(), column.end(), 0.0), 1 + 1e-12);
}

// At R = 15,000 the limit (5.09 mDa) is below the 6.32 mDa between C1N1
// (2.000390 u above M0) and C2N0 (2.006710), which stay apart, but above the
// distances to both of unlabeled glycine's single 18O (2.004246: 2.46 mDa to
// C2N0, 3.86 to C1N1) and of its 2H with 15N (2.003312: 2.92 to C1N1, 3.40 to
// C2N0). Each is counted in the nearer peak alone and noted as lying within
// both. Where the molecules of the cluster put more than 0.1 % of its sum in
// two limits, the note says so.
TEST(TracerSpecies, AnIsotopologueWithinTwoLimitsGoesToTheNearerPeakAndIsNoted)
{
    const SpeciesPatterns patterns =
        BuildTracerGridPatterns(fixture(), "fixture.txt", kGlycine, {kCarbon, kNitrogen}, orbitrap(15000));
    EXPECT_TRUE(patterns.mergedNotes.empty());
    ASSERT_EQ(patterns.peaks.size(), 6u);
    const double c12 = 0.9893, h1 = 0.999885, h2 = 0.000115, n14 = 0.99636, n15 = 0.00364, o16 = 0.99757;
    const double oxygen18 = 2 * 0.00205 * o16 * c12 * c12 * n14 * std::pow(h1, 5);
    const double deuteriumNitrogen15 = 5 * h2 * std::pow(h1, 4) * n15 * c12 * c12 * o16 * o16;
    ASSERT_EQ(patterns.shared.size(), patterns.species.size());
    std::map<std::string, double> unlabeled;
    for (const SharedIsotopologues& shared : patterns.shared[0])
        unlabeled[patterns.peaks[shared.peak].name + " before " + patterns.peaks[shared.other].name] = shared.share;
    ASSERT_EQ(unlabeled.size(), 2u);
    EXPECT_NEAR(unlabeled["C2N0 before C1N1"], oxygen18, 1e-9);
    EXPECT_NEAR(unlabeled["C1N1 before C2N0"], deuteriumNitrogen15, 1e-10);

    struct Case {
        std::vector<double> speciesShares;  // C0N0, C0N1, C1N0, C1N1, C2N0, C2N1
        const char* note;
    };
    const std::vector<Case> cases = {
        // (0.003986 + 0.000002) of species C0N0, 99.1 % of which is measured.
        {{1, 0, 0, 0, 0, 0},
         "0.40 % of the cluster's sum lies within the correction limit of 5.09 mDa of two peak centres, most of "
         "it between C2N0 and C1N1 (6.32 mDa apart): each such isotopologue is counted in the nearer peak only."},
        {{0.2, 0, 0, 0, 0.8, 0}, ""},  // 0.08 % of the sum
        {{0, 0, 0, 0, 0, 1}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharedIsotopologueNote(patterns, c.speciesShares), c.note);
}

// At low resolution 13C and 15N both step by 1: refused. 13C and 18O (steps 1
// and 2) are told apart except where two 13C weigh as much as one 18O.
TEST(TracerSpecies, LowResolutionNeedsDifferentMassSteps)
{
    EXPECT_THAT(
        [] {
            BuildTracerGridPatterns(fixture(), "fixture.txt", kGlycine, {kCarbon, kNitrogen}, std::nullopt);
        },
        ThrowsCalculationError(HasSubstr("tracers C and N both add 1 to the nominal mass")));
    const TracerLabel oxygen{{"O", "W"}, 1, {}};
    const SpeciesPatterns patterns
        = BuildTracerGridPatterns(fixture(), "fixture.txt", kGlycine, {kCarbon, oxygen}, std::nullopt);
    std::vector<std::string> names;
    for (const LabelPeak& peak : patterns.peaks)
        names.push_back(peak.name);
    EXPECT_THAT(names, ElementsAre("C0O0", "C0O1/C2O0", "C1O0", "C1O1", "C2O1"));
    EXPECT_THAT(patterns.mergedNotes,
                ElementsAre("C0O1 and C2O0 have the same nominal mass: they are measured as one peak."));
    // Species C0O0: natural glycine; peak C1O0 is its nominal M+1.
    const double h1 = 0.999885, h2 = 0.000115, c12 = 0.9893, c13 = 0.0107, n14 = 0.99636, n15 = 0.00364;
    const double o16 = 0.99757, o17 = 0.00038;
    const double m1 = std::pow(h1, 5) * std::pow(o16, 2) * c12 * c12 * n14
                      * (2 * c13 / c12 + 5 * h2 / h1 + n15 / n14 + 2 * o17 / o16);
    EXPECT_NEAR(patterns.species[0][2], m1, 1e-10);  // the fine structure leaves out up to 1e-9 of it
}

// As many species as one tracer's at its limit, C2000: whatever their
// shape, more are refused before any is built (the time grew as n^4 with
// n atoms of each), as many are built.
TEST(TracerSpecies, RefusesMoreSpeciesThanTheLimitBeforeBuildingAny)
{
    struct Case {
        const char* formula;
        bool refused;
        const char* message;
    };
    const Case cases[] = {
        {"C45H10N44", true, "46 x 45 = 2070 species of two tracers (0 to 45 labeled atoms of C, 0 to 44 of N), more "
                            "than the correction handles (2001)"},
        {"C2000H10N", true, "2001 x 2 = 4002 species"},
        {"C68H10N28", false, ""},  // 69 x 29 = 2001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        std::size_t built = 0;
        const auto build = [&] {
            return BuildTracerGridPatterns(fixture(), "fixture.txt", {c.formula, "", std::nullopt},
                                          {kCarbon, kNitrogen}, orbitrap(1e6),
                                          [&](std::size_t, std::size_t) { ++built; });
        };
        if (c.refused) {
            EXPECT_THAT(build, ThrowsCalculationError(HasSubstr(c.message)));
            EXPECT_EQ(built, 0U);
        } else {
            EXPECT_EQ(build().species.size(), static_cast<std::size_t>(kMaxSpecies));
            EXPECT_EQ(built, static_cast<std::size_t>(kMaxSpecies));
        }
    }
}

TEST(TracerSpecies, RefusesTracersThatCannotLabelOneMoleculeTogether)
{
    struct Case {
        const char* why;
        std::vector<TracerLabel> tracers;
        const char* message;
    };
    const Case cases[] = {
        {"one element twice", {kCarbon, TracerLabel{{"C", "Z"}, std::nullopt, {}}}, "Both tracers label C"},
        {"one label symbol twice",
         {kCarbon, TracerLabel{{"N", "X"}, std::nullopt, {}}},
         "Both tracers write their label as X"},
        {"a label that is the other element",
         {kCarbon, TracerLabel{{"N", "C"}, std::nullopt, {}}},
         "is the element of the other"},
        {"too many labelable atoms", {kCarbon, TracerLabel{{"N", "Z"}, 2, {}}}, "not between 0 and 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { BuildTracerGridPatterns(fixture(), "fixture.txt", kGlycine, c.tracers, orbitrap(1e5)); },
                    ThrowsCalculationError(HasSubstr(c.message)));
    }
}

// An atom of the brute force below: its isotopes' exact masses and shares.
struct BruteAtom {
    std::vector<double> masses;
    std::vector<double> shares;
};

// Every isotopologue of atoms, atom by atom (no convolution, no fine
// structure), each handed to visit with its exact mass and probability.
void everyIsotopologue(const std::vector<BruteAtom>& atoms, std::size_t next, double mass, double probability,
                       const std::function<void(double, double)>& visit)
{
    if (next == atoms.size()) {
        visit(mass, probability);
        return;
    }
    for (std::size_t i = 0; i < atoms[next].masses.size(); ++i)
        everyIsotopologue(atoms, next + 1, mass + atoms[next].masses[i], probability * atoms[next].shares[i], visit);
}

// Three tracers, 13C, 15N and 2H, in CH5NO at Orbitrap 30,000 at m/z 200:
// each species' column checked against a brute force that walks all 384
// isotopologues of each species atom by atom and gives each to the grid
// point whose centre M0 + c 13C + n 15N + d 2H is nearest, if within the
// limit 1.66 M0^1.5 / (R sqrt(200)) (1.26 mDa). There 17O (0.86 mDa from
// 13C) is measured with one more 13C, 18O (0.93 mDa from 15N with 2H) with
// one more of each of those, and 2H stays apart from 13C (2.92 mDa).
TEST(TracerSpecies, ThreeTracersAgreeWithABruteForceOfEveryIsotopologue)
{
    const TracerLabel hydrogen{{"H", "D"}, std::nullopt, {}};
    const std::string table = std::string(kExactFixture) + "D,1.00782503223,0.01,2.01410177812,0.99\n";
    const SpeciesPatterns patterns = BuildTracerGridPatterns(ParseIsotopeTable(table, "fixture.txt"), "fixture.txt",
                                                             {"CH5NO", "", std::nullopt}, {kCarbon, kNitrogen, hydrogen},
                                                             orbitrap(30000));
    const double c12 = 12, c13 = 13.00335483507, h1 = 1.00782503223, h2 = 2.01410177812;
    const double n14 = 14.00307400443, n15 = 15.00010889888;
    const BruteAtom oxygen{{15.99491461957, 16.9991317565, 17.99915961286}, {0.99757, 0.00038, 0.00205}};
    const double m0 = c12 + 5 * h1 + n14 + oxygen.masses[0];
    const double limit = 1.66 * std::pow(m0, 1.5) / (30000 * std::sqrt(200.0));
    ASSERT_NEAR(patterns.limit, limit, 1e-12);
    ASSERT_EQ(patterns.species.size(), 2U * 2U * 6U);
    ASSERT_EQ(patterns.peaks.size(), 24U) << "no two grid points within the limit";
    for (std::size_t s = 0; s < patterns.species.size(); ++s) {
        const int c = patterns.labels[s][0], n = patterns.labels[s][1], d = patterns.labels[s][2];
        SCOPED_TRACE(LabelName(patterns.tracers, patterns.labels[s]));
        std::vector<BruteAtom> atoms{oxygen};
        atoms.push_back(c == 1 ? BruteAtom{{c12, c13}, {0.01, 0.99}} : BruteAtom{{c12, c13}, {0.9893, 0.0107}});
        atoms.push_back(n == 1 ? BruteAtom{{n14, n15}, {0.01, 0.99}} : BruteAtom{{n14, n15}, {0.99636, 0.00364}});
        for (int h = 0; h < 5; ++h)
            atoms.push_back(h < d ? BruteAtom{{h1, h2}, {0.01, 0.99}} : BruteAtom{{h1, h2}, {0.999885, 0.000115}});
        std::vector<double> column(patterns.peaks.size(), 0.0);
        everyIsotopologue(atoms, 0, 0, 1, [&](double mass, double probability) {
            double nearest = limit;
            std::optional<std::size_t> peak;
            for (std::size_t p = 0; p < patterns.peaks.size(); ++p) {
                const std::vector<int>& g = patterns.labels[patterns.peaks[p].species.front()];
                const double centre = m0 + g[0] * (c13 - c12) + g[1] * (n15 - n14) + g[2] * (h2 - h1);
                if (std::abs(mass - centre) <= nearest) {
                    nearest = std::abs(mass - centre);
                    peak = p;
                }
            }
            if (peak)
                column[*peak] += probability;
        });
        for (std::size_t p = 0; p < column.size(); ++p)
            EXPECT_NEAR(patterns.species[s][p], column[p], 1e-9) << patterns.peaks[p].name;
    }
}

}  // namespace
