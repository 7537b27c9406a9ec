#include "share_attribution.h"

#include "correction.h"
#include "explained_cluster.h"
#include "formula_parser.h"
#include "number_text.h"
#include "isotope_table.h"
#include "simulation.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr double kRelative = 1e-12;

// Abundances of the shipped table, for the hand calculations.
constexpr double kC13 = 0.0107;
constexpr double kH2 = 0.000115;
constexpr double kSi28 = 0.92223;
constexpr double kSi29 = 0.04685;
constexpr double kSi30 = 0.03092;
constexpr double kLabelPurity = 0.99;  // X,12,0.01,13,0.99

// An 18O label of 95 %: the mass step is 2, so natural 17O falls between positions.
constexpr const char* kOxygenTable = "O,16,0.99757,17,0.00038,18,0.00205\nZ,16,0.05,18,0.95\n";
constexpr double kO16 = 0.99757;
constexpr double kO17 = 0.00038;
constexpr double kO18 = 0.00205;

IsotopeTable shippedTable() { return LoadIsotopeTable(NaturalTablePath()); }

std::size_t sourceIndex(const SpeciesSources& sources, ShareKind kind, const std::string& element)
{
    const auto found = std::find_if(sources.sources.begin(), sources.sources.end(), [&](const ShareSource& s) {
        return s.kind == kind && (kind != ShareKind::Natural || s.element == element);
    });
    EXPECT_NE(found, sources.sources.end()) << ShareSourceName({kind, element}) << " is no source";
    return static_cast<std::size_t>(found - sources.sources.begin());
}

struct HandShare {
    int species;
    int position;
    ShareKind kind;
    const char* element;  // the element of a natural share
    double probability;   // of the species' molecules, shown there and moved by this source
};

struct HandCase {
    const char* what;
    IsotopeTable table;
    LabeledMolecule molecule;
    Tracer tracer;
    std::vector<HandShare> shares;
};

// Methane, ethane and others, each position's share of each source worked by hand.
std::vector<HandCase> handCases()
{
    const double h0 = std::pow(1 - kH2, 4);           // four 1H
    const double h1 = 4 * kH2 * std::pow(1 - kH2, 3);  // one 2H among four
    const double h2 = 6 * kH2 * kH2 * std::pow(1 - kH2, 2);
    const double impure = 1 - kLabelPurity;
    return {
        {"CH4",
         shippedTable(),
         {"CH4", "", std::nullopt},
         {},
         {
             {0, 0, ShareKind::Label, "", (1 - kC13) * h0},  // nothing moved
             {0, 1, ShareKind::Natural, "C", kC13 * h0},     // 13C alone
             {0, 1, ShareKind::Natural, "H", (1 - kC13) * h1},
             {0, 1, ShareKind::Label, "", 0},
             {0, 2, ShareKind::Natural, "C", kC13 * h1 / 2},  // 13C + 2H: half each
             {0, 2, ShareKind::Natural, "H", kC13 * h1 / 2 + (1 - kC13) * h2},
             {1, 0, ShareKind::Impurity, "", impure * h0},  // the labeled atom is 12C
             {1, 1, ShareKind::Label, "", kLabelPurity * h0},
             {1, 1, ShareKind::Natural, "H", impure * h1 / 2},  // 12C (-1) and 2H (+1)
             {1, 1, ShareKind::Impurity, "", impure * h1 / 2},
             {1, 2, ShareKind::Natural, "H", kLabelPurity * h1 + impure * h2 * 2 / 3},  // 2H2 with 12C: 2 of 3
             {1, 2, ShareKind::Natural, "C", 0},  // species 1 has no natural carbon left
         }},
        {"U-13C2 of 99 %: the M+1 of species 2 is all impurity",
         shippedTable(),
         {"C2", "", std::nullopt},
         {},
         {
             {2, 1, ShareKind::Impurity, "", 2 * impure * kLabelPurity},
             {2, 1, ShareKind::Label, "", 0},
             {2, 0, ShareKind::Impurity, "", impure * impure},
             {2, 2, ShareKind::Label, "", kLabelPurity * kLabelPurity},
             {1, 1, ShareKind::Label, "", kLabelPurity * (1 - kC13)},
             {1, 1, ShareKind::Natural, "C", impure * kC13 / 2},  // the natural 13C and the 12C label cancel
             {1, 1, ShareKind::Impurity, "", impure * kC13 / 2},
         }},
        {"two carbons, one labelable",
         shippedTable(),
         {"C2", "", 1},
         {},
         {
             {0, 2, ShareKind::Natural, "C", kC13 * kC13},
             {1, 2, ShareKind::Natural, "C", kLabelPurity * kC13},  // the carbon that is never labeled
             {1, 0, ShareKind::Impurity, "", impure * (1 - kC13)},
         }},
        {"a derivative's carbon is natural carbon",
         shippedTable(),
         {"C", "C", std::nullopt},
         {},
         {
             {1, 2, ShareKind::Natural, "C", kLabelPurity * kC13},
             {1, 1, ShareKind::Label, "", kLabelPurity * (1 - kC13)},
             {1, 1, ShareKind::Natural, "C", impure * kC13 / 2},
         }},
        {"a derivative's silicon",
         shippedTable(),
         {"CH4", "Si", std::nullopt},
         {},
         {
             {0, 1, ShareKind::Natural, "Si", kSi29 * (1 - kC13) * h0},
             {0, 1, ShareKind::Natural, "C", kSi28 * kC13 * h0},
             {0, 1, ShareKind::Natural, "H", kSi28 * (1 - kC13) * h1},
             {0, 2, ShareKind::Natural, "Si",
              kSi30 * (1 - kC13) * h0 + kSi29 * kC13 * h0 / 2 + kSi29 * (1 - kC13) * h1 / 2},
             // On top of the label: 30Si, or 29Si with 2H; with a 12C label
             // (-1), 30Si with 2H (2 of 4) or 29Si with two 2H (1 of 4).
             {1, 3, ShareKind::Natural, "Si",
              kLabelPurity * (kSi30 * h0 + kSi29 * h1 / 2) + impure * (kSi30 * h1 * 2 / 4 + kSi29 * h2 / 4)},
         }},
        {"an 18O label: steps of 2, 17O between positions",
         ParseIsotopeTable(kOxygenTable, "oxygen.txt"),
         {"O2", "", std::nullopt},
         {"O", "Z"},
         {
             {1, 1, ShareKind::Label, "", 0.95 * kO16},
             {1, 1, ShareKind::Natural, "O", 0.05 * kO18 / 2},  // 18O (+2) with a 16O label (-2)
             {1, 1, ShareKind::Impurity, "", 0.05 * kO18 / 2},
             {1, 0, ShareKind::Impurity, "", 0.05 * kO16},
             {1, 2, ShareKind::Natural, "O", 0.95 * kO18},
             {0, 1, ShareKind::Natural, "O", 2 * kO16 * kO18 + kO17 * kO17},  // 16O + 18O or two 17O
         }},
    };
}

TEST(ShareAttribution, SplitsEachPositionAsWorkedByHand)
{
    for (const HandCase& c : handCases()) {
        SCOPED_TRACE(c.what);
        const SpeciesPatterns patterns = BuildSpeciesPatterns(c.table, "table.txt", c.molecule, c.tracer);
        const SpeciesSources sources = BuildSpeciesSources(c.table, "table.txt", c.molecule, c.tracer);
        ASSERT_EQ(sources.fractions.size(), patterns.species.size());
        for (const HandShare& share : c.shares) {
            SCOPED_TRACE("species " + std::to_string(share.species) + " at M+" + std::to_string(share.position) + ", "
                         + ShareSourceName({share.kind, share.element}));
            const auto k = static_cast<std::size_t>(share.species);
            const auto j = static_cast<std::size_t>(share.position);
            const std::size_t i = sourceIndex(sources, share.kind, share.element);
            const double got = sources.fractions[k][j][i] * patterns.species[k][j];
            EXPECT_NEAR(got, share.probability, kRelative * patterns.species[k][j]);
        }
    }
}

// Atoms given as kinds, not read from a table: the labelable carbons without
// natural 13C (12C alone), the derivative's carbon natural. Both count as natural
// carbon.
TEST(ShareAttribution, AttributesAtomKindsGivenDirectly)
{
    const SourceAtoms derivativeCarbon{"C", {12, 13}, {1 - kC13, kC13}, 1};
    const SourceAtoms lightCarbon{"C", {12, 13}, {1, 0}, 0};
    const SourceAtoms label{"C", {12, 13}, {1 - kLabelPurity, kLabelPurity}, 0};
    const SpeciesSources sources = AttributeSpecies({derivativeCarbon}, lightCarbon, label, 1, {3, 3});
    ASSERT_EQ(sources.sources.size(), 3u);  // label itself, natural C, impurity
    struct Case {
        int species;
        int position;
        std::vector<double> probabilities;  // label itself, natural C, impurity
    };
    const double impure = 1 - kLabelPurity;
    const std::vector<Case> cases = {
        {0, 0, {1 - kC13, 0, 0}},
        {0, 1, {0, kC13, 0}},  // only the derivative's carbon can be 13C
        {1, 0, {0, 0, impure * (1 - kC13)}},
        {1, 1, {kLabelPurity * (1 - kC13), impure * kC13 / 2, impure * kC13 / 2}},
        {1, 2, {0, kLabelPurity * kC13, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("species " + std::to_string(c.species) + " at M+" + std::to_string(c.position));
        const std::vector<double>& fractions =
            sources.fractions[static_cast<std::size_t>(c.species)][static_cast<std::size_t>(c.position)];
        const double total = std::accumulate(c.probabilities.begin(), c.probabilities.end(), 0.0);
        for (std::size_t i = 0; i < fractions.size(); ++i)
            EXPECT_NEAR(fractions[i], c.probabilities[i] / total, kRelative);
    }
}

TEST(ShareAttribution, SourcesAreTheLabelEachElementInOrderAndTheImpurity)
{
    const SpeciesSources sources =
        BuildSpeciesSources(shippedTable(), "table.txt", {"C3H7NO2", "Si2C6H18", std::nullopt}, Tracer{});
    std::vector<std::string> names;
    for (const ShareSource& source : sources.sources)
        names.push_back(ShareSourceName(source));
    EXPECT_EQ(names, (std::vector<std::string>{"label itself", "natural C", "natural H", "natural N", "natural O",
                                               "natural Si", "impurity of the C label"}));
}

// Every isotopologue of a small molecule enumerated atom by atom, each split
// among the sources by hand: the convolution must give the same shares.
struct EnumeratedAtom {
    std::string source;  // the element, or "" for a labeled atom
    std::vector<std::pair<int, double>> shifts;  // |shift| from the atom's own reference isotope, probability
};

std::vector<std::pair<int, double>> isotopesOf(const IsotopeTable& table, const std::string& symbol, bool fromHeaviest)
{
    const auto line = static_cast<std::size_t>(StringToIndices({symbol}, table.ElementInfo).front() - 1);
    std::vector<std::pair<int, double>> isotopes;
    for (int i = 0; i < ToInt16(table.ElementInfo[line].isotopeCount); ++i)
        if (table.IsotopeData[line][static_cast<std::size_t>(2 * i + 1)] > 0)
            isotopes.emplace_back(static_cast<int>(table.IsotopeData[line][static_cast<std::size_t>(2 * i)]),
                                  table.IsotopeData[line][static_cast<std::size_t>(2 * i + 1)]);
    const auto [lightest, heaviest] = std::minmax_element(isotopes.begin(), isotopes.end());
    const int reference = fromHeaviest ? heaviest->first : lightest->first;
    for (auto& [mass, p] : isotopes)
        mass = std::abs(mass - reference);
    return isotopes;
}

void enumerate(const std::vector<EnumeratedAtom>& atoms, std::size_t next, double p, int natural, int impurity,
               std::map<std::string, int>& moved, int k, std::vector<std::map<std::string, double>>& shares)
{
    if (next == atoms.size()) {
        const int position = k + natural - impurity;
        if (position < 0)
            return;
        if (shares.size() <= static_cast<std::size_t>(position))
            shares.resize(static_cast<std::size_t>(position) + 1);
        const int total = natural + impurity;
        if (total == 0)
            shares[static_cast<std::size_t>(position)]["label"] += p;
        for (const auto& [source, shift] : moved)
            if (total > 0)
                shares[static_cast<std::size_t>(position)][source] += p * shift / total;
        return;
    }
    const EnumeratedAtom& atom = atoms[next];
    for (const auto& [shift, q] : atom.shifts) {
        moved[atom.source] += shift;
        enumerate(atoms, next + 1, p * q, natural + (atom.source.empty() ? 0 : shift),
                  impurity + (atom.source.empty() ? shift : 0), moved, k, shares);
        moved[atom.source] -= shift;
    }
}

TEST(ShareAttribution, MatchesAnEnumerationOfEveryIsotopologue)
{
    const IsotopeTable table = shippedTable();
    const LabeledMolecule molecule{"C2H3NO", "Si", std::nullopt};
    const SpeciesPatterns patterns = BuildSpeciesPatterns(table, "table.txt", molecule, Tracer{});
    const SpeciesSources sources = BuildSpeciesSources(table, "table.txt", molecule, Tracer{});
    for (int k = 0; k <= patterns.tracers.front().labelable; ++k) {
        SCOPED_TRACE("species " + std::to_string(k));
        std::vector<EnumeratedAtom> atoms;
        for (int c = 0; c < 2; ++c)
            atoms.push_back(c < k ? EnumeratedAtom{"", isotopesOf(table, "X", true)}
                                  : EnumeratedAtom{"C", isotopesOf(table, "C", false)});
        for (const char* symbol : {"H", "H", "H", "N", "O", "Si"})
            atoms.push_back({symbol, isotopesOf(table, symbol, false)});
        std::vector<std::map<std::string, double>> enumerated;
        std::map<std::string, int> moved;
        enumerate(atoms, 0, 1.0, 0, 0, moved, k, enumerated);

        // The split itself, as fractions of each position: the species patterns
        // come from an exact pattern that drops its far tails, the enumeration
        // drops nothing.
        const auto& fractions = sources.fractions[static_cast<std::size_t>(k)];
        ASSERT_EQ(fractions.size(), patterns.species[static_cast<std::size_t>(k)].size());
        for (std::size_t j = 0; j < fractions.size(); ++j) {
            SCOPED_TRACE("M+" + std::to_string(j));
            ASSERT_LT(j, enumerated.size());
            double total = 0;
            for (const auto& [source, share] : enumerated[j])
                total += share;
            for (std::size_t i = 0; i < sources.sources.size(); ++i) {
                const ShareSource& source = sources.sources[i];
                const std::string key = source.kind == ShareKind::Label      ? "label"
                                        : source.kind == ShareKind::Impurity ? ""
                                                                             : source.element;
                EXPECT_NEAR(fractions[j][i], enumerated[j][key] / total, kRelative) << ShareSourceName(source);
            }
        }
    }
}

// The shares of every position add up to the fitted value, and the fitted
// values are the ones whose differences from the measured ones the correction
// reports as residua.
TEST(ShareAttribution, SharesAddUpToTheFittedValues)
{
    struct Case {
        const char* what;
        LabeledMolecule molecule;
        std::vector<double> fractions;
        int peaks;
    };
    const std::vector<Case> cases = {
        {"glucose", {"C6H12O6", "", std::nullopt}, {0.5, 0.05, 0.1, 0, 0.05, 0.1, 0.2}, 9},
        {"alanine with a TBDMS-like derivative", {"C3H7NO2", "Si2C12H30", std::nullopt}, {0.3, 0.2, 0.1, 0.4}, 8},
        {"two of three carbons labelable", {"C3H6O3", "", 2}, {0.2, 0.3, 0.5}, 4},
        {"methane measured past its pattern", {"CH4", "", std::nullopt}, {0.7, 0.3}, 12},
    };
    const IsotopeTable table = shippedTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpeciesPatterns patterns = BuildSpeciesPatterns(table, "table.txt", c.molecule, Tracer{});
        const SpeciesSources sources = BuildSpeciesSources(table, "table.txt", c.molecule, Tracer{});
        ExpectSharesAddUpToTheFittedValues(patterns, sources, c.fractions, c.peaks);
    }
}

}  // namespace
