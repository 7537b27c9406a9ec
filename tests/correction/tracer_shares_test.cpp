#include "tracer_shares.h"

#include "correction_model.h"
#include "explained_cluster.h"
#include "isotope_table.h"
#include "label_grid.h"
#include "simulation.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr double kRelative = 1e-12;

// HCN with natural 13C and 15N and impure labels, no 2H: every isotopologue
// of a species lands in one of the four peaks, and at ultra-high resolution
// nothing else is resolved away, so both models split alike.
constexpr double kC13 = 0.01;
constexpr double kN15 = 0.004;
constexpr double kCarbonPurity = 0.9;
constexpr double kNitrogenPurity = 0.8;
constexpr const char* kHcnTable = "C,12,0.99,13.00335483507,0.01\n"
                                  "H,1.00782503223,1\n"
                                  "N,14.00307400443,0.996,15.00010889888,0.004\n"
                                  "X,12,0.1,13.00335483507,0.9\n"
                                  "Z,14.00307400443,0.2,15.00010889888,0.8\n";

CorrectionModel carbonNitrogen(std::optional<Resolution> resolution, bool ultra)
{
    CorrectionModel model;
    model.tracers = {{"C", "X"}, {"N", "Z"}};
    model.resolution = std::move(resolution);
    model.ultraResolution = ultra;
    return model;
}

std::size_t peakNamed(const SpeciesPatterns& patterns, const std::string& name)
{
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p)
        if (PeakName(patterns, p) == name)
            return p;
    ADD_FAILURE() << name << " is no peak";
    return 0;
}

std::size_t speciesLabeled(const SpeciesPatterns& patterns, std::vector<int> counts)
{
    const auto found = std::find(patterns.labels.begin(), patterns.labels.end(), counts);
    EXPECT_NE(found, patterns.labels.end());
    return static_cast<std::size_t>(found - patterns.labels.begin());
}

// What a species' molecules put in a peak, by source in the order the sources
// list them: label itself, natural C, N, H, impurity of the C label, of the N label.
struct HandSplit {
    std::vector<int> species;
    const char* peak;
    std::vector<double> probabilities;
};

// Each isotopologue's probability goes to the sources in proportion to how far
// each moved it: a 12C label beside a natural 15N (species C1N0 in peak C0N1)
// counts half to the C label's impurity and half to natural N.
TEST(TracerShares, SplitsEachPeakAsWorkedByHand)
{
    const double c = kC13;
    const double n = kN15;
    const double pc = kCarbonPurity;
    const double pn = kNitrogenPurity;
    const std::vector<HandSplit> cases = {
        {{0, 0}, "C0N0", {(1 - c) * (1 - n), 0, 0, 0, 0, 0}},
        {{0, 0}, "C1N0", {0, c * (1 - n), 0, 0, 0, 0}},
        {{0, 0}, "C0N1", {0, 0, (1 - c) * n, 0, 0, 0}},
        {{0, 0}, "C1N1", {0, c * n / 2, c * n / 2, 0, 0, 0}},
        {{1, 0}, "C1N0", {pc * (1 - n), 0, 0, 0, 0, 0}},
        {{1, 0}, "C0N0", {0, 0, 0, 0, (1 - pc) * (1 - n), 0}},
        {{1, 0}, "C1N1", {0, 0, pc * n, 0, 0, 0}},
        {{1, 0}, "C0N1", {0, 0, (1 - pc) * n / 2, 0, (1 - pc) * n / 2, 0}},
        {{0, 1}, "C0N1", {(1 - c) * pn, 0, 0, 0, 0, 0}},
        {{0, 1}, "C1N0", {0, c * (1 - pn) / 2, 0, 0, 0, c * (1 - pn) / 2}},
        {{0, 1}, "C0N0", {0, 0, 0, 0, 0, (1 - c) * (1 - pn)}},
        {{1, 1}, "C1N1", {pc * pn, 0, 0, 0, 0, 0}},
        {{1, 1}, "C0N1", {0, 0, 0, 0, (1 - pc) * pn, 0}},
        {{1, 1}, "C0N0", {0, 0, 0, 0, (1 - pc) * (1 - pn) / 2, (1 - pc) * (1 - pn) / 2}},
    };
    const IsotopeTable table = ParseIsotopeTable(kHcnTable, "hcn.txt");
    const LabeledMolecule hcn{"HCN", "", std::nullopt};
    for (const CorrectionModel& model :
         {carbonNitrogen(Resolution{1e6, 400, ResolutionFormula::Orbitrap, 1}, false), carbonNitrogen({}, true)}) {
        SCOPED_TRACE(model.ultraResolution ? "ultra-high resolution" : "high resolution");
        const SpeciesPatterns patterns = BuildModelPatterns(table, "hcn.txt", hcn, model);
        const SpeciesSources sources = BuildModelSources(table, "hcn.txt", hcn, model);
        std::vector<std::string> names;
        for (const ShareSource& source : sources.sources)
            names.push_back(ShareSourceName(source));
        ASSERT_EQ(names, (std::vector<std::string>{"label itself", "natural C", "natural N", "natural H",
                                                   "impurity of the C label", "impurity of the N label"}));
        ASSERT_EQ(patterns.peaks.size(), 4u);
        ASSERT_EQ(sources.fractions.size(), patterns.species.size());
        for (const HandSplit& split : cases) {
            SCOPED_TRACE("species " + PeakName(patterns, speciesLabeled(patterns, split.species)) + " in "
                         + split.peak);
            const std::size_t s = speciesLabeled(patterns, split.species);
            const std::size_t p = peakNamed(patterns, split.peak);
            const double total = std::accumulate(split.probabilities.begin(), split.probabilities.end(), 0.0);
            EXPECT_NEAR(patterns.species[s][p], total, kRelative);
            for (std::size_t i = 0; i < names.size(); ++i)
                EXPECT_NEAR(sources.fractions[s][p][i] * patterns.species[s][p], split.probabilities[i], kRelative)
                    << names[i];
        }
    }
}

// One tracer under the models beside the table's label line, CH with 1 %
// 13C, 10 % 2H and a label of 80 % 13C: a purity of its own, no natural 13C in
// the labelable carbon, and high and ultra-high resolution, where 2H lies
// 2.9 mDa from 13C and is resolved away.
TEST(TracerShares, SplitsOneTracersPositionsUnderEachModelAsWorkedByHand)
{
    constexpr const char* kTable = "C,12,0.99,13.00335483507,0.01\n"
                                   "H,1.00782503223,0.9,2.01410177812,0.1\n"
                                   "X,12,0.2,13.00335483507,0.8\n";
    const double c = 0.01;
    const double h = 0.1;
    struct Split {
        int species;
        int position;
        std::vector<double> probabilities;  // label itself, natural C, natural H, impurity
    };
    struct Case {
        const char* what;
        CorrectionModel model;
        std::vector<Split> splits;
    };
    CorrectionModel purity;
    purity.tracerOptions.purity = 0.9;
    CorrectionModel light;
    light.tracerOptions.tracerNaturalAbundance = false;
    CorrectionModel resolved;
    resolved.resolution = Resolution{1e6, 400, ResolutionFormula::Orbitrap, 1};
    CorrectionModel ultra;
    ultra.ultraResolution = true;
    const std::vector<Split> resolvedSplits = {
        {0, 0, {(1 - c) * (1 - h), 0, 0, 0}},
        {0, 1, {0, c * (1 - h), 0, 0}},
        {1, 0, {0, 0, 0, 0.2 * (1 - h)}},
        {1, 1, {0.8 * (1 - h), 0, 0, 0}},
    };
    const std::vector<Case> cases = {
        {"a purity of 90 %",
         purity,
         {{0, 1, {0, c * (1 - h), (1 - c) * h, 0}},
          {0, 2, {0, c * h / 2, c * h / 2, 0}},
          {1, 0, {0, 0, 0, 0.1 * (1 - h)}},
          {1, 1, {0.9 * (1 - h), 0, 0.1 * h / 2, 0.1 * h / 2}},  // 12C label (-1) with 2H (+1)
          {1, 2, {0, 0, 0.9 * h, 0}}}},
        {"no natural 13C in the labelable carbon",
         light,
         {{0, 0, {1 - h, 0, 0, 0}}, {0, 1, {0, 0, h, 0}}, {1, 1, {0.8 * (1 - h), 0, 0.2 * h / 2, 0.2 * h / 2}}}},
        {"high resolution", resolved, resolvedSplits},
        {"ultra-high resolution", ultra, resolvedSplits},
    };
    const IsotopeTable table = ParseIsotopeTable(kTable, "ch.txt");
    const LabeledMolecule ch{"CH", "", std::nullopt};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const SpeciesPatterns patterns = BuildModelPatterns(table, "ch.txt", ch, k.model);
        const SpeciesSources sources = BuildModelSources(table, "ch.txt", ch, k.model);
        ASSERT_EQ(sources.sources.size(), 4u);
        ASSERT_EQ(sources.fractions.size(), patterns.species.size());
        for (const Split& split : k.splits) {
            SCOPED_TRACE("species " + std::to_string(split.species) + " at M+" + std::to_string(split.position));
            const auto s = static_cast<std::size_t>(split.species);
            const auto j = static_cast<std::size_t>(split.position);
            ASSERT_LT(j, patterns.species[s].size());
            ASSERT_EQ(sources.fractions[s].size(), patterns.species[s].size());
            const double total = std::accumulate(split.probabilities.begin(), split.probabilities.end(), 0.0);
            EXPECT_NEAR(patterns.species[s][j], total, kRelative);
            for (std::size_t i = 0; i < split.probabilities.size(); ++i)
                EXPECT_NEAR(sources.fractions[s][j][i] * patterns.species[s][j], split.probabilities[i], kRelative)
                    << ShareSourceName(sources.sources[i]);
        }
    }
}

// A merged peak's fit species holds its species' parts in the equal shares the
// fit gives them: at 500 C0N1 and C1N0 of HCN are one peak, and what they put
// at C0N0 is half the peak's amount times C0N1's unlabeled 15N label and
// C1N0's 12C label.
TEST(TracerShares, AMergedPeaksSpeciesShareItsAmountEqually)
{
    const IsotopeTable table = ParseIsotopeTable(kHcnTable, "hcn.txt");
    const LabeledMolecule hcn{"HCN", "", std::nullopt};
    const CorrectionModel model = carbonNitrogen(Resolution{500, 400, ResolutionFormula::Orbitrap, 1}, false);
    const SpeciesPatterns patterns = BuildModelPatterns(table, "hcn.txt", hcn, model);
    ASSERT_EQ(patterns.peaks.size(), 3u);
    const std::optional<ClusterCorrection> correction = CorrectCluster(patterns, {10, 50, 30});
    ASSERT_TRUE(correction.has_value());
    const ClusterExplanation explanation
        = ExplainCluster(patterns, BuildModelSources(table, "hcn.txt", hcn, model), *correction);
    const std::size_t merged = peakNamed(patterns, "C0N1/C1N0");
    const double half = correction->amounts[merged] / 2;
    const std::vector<double> expected
        = {0, 0, 0, 0, half * (1 - kCarbonPurity) * (1 - kN15), half * (1 - kC13) * (1 - kNitrogenPurity)};
    const std::vector<double>& got = explanation.shares[peakNamed(patterns, "C0N0")][merged];
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], kRelative * correction->amounts[merged]) << ShareSourceName(explanation.sources[i]);
}

// Under every model, several tracers' merged peaks included, each peak's
// shares add up to its fitted value, which is the measured value less the
// residuum the correction reports.
TEST(TracerShares, SharesAddUpToEachPeaksFittedValue)
{
    struct Case {
        const char* what;
        LabeledMolecule molecule;
        CorrectionModel model;
    };
    CorrectionModel threeTracers = carbonNitrogen({}, true);
    threeTracers.tracers.push_back({"H", "D"});
    CorrectionModel impure = carbonNitrogen(Resolution{140000, 200, ResolutionFormula::Orbitrap, 1}, false);
    impure.tracerOptions.purity = 0.97;
    CorrectionModel oneResolved;  // 13C alone at 20,000, pooled with 15N and 2H
    oneResolved.resolution = Resolution{20000, 200, ResolutionFormula::Orbitrap, 1};
    CorrectionModel oneUltra;
    oneUltra.ultraResolution = true;
    CorrectionModel carbonOxygen;  // low resolution: 13C and 18O step 1 and 2
    carbonOxygen.tracers = {{"C", "X"}, {"O", "Q"}};
    const std::vector<Case> cases = {
        {"one tracer at 20,000, a silicon derivative", {"C3H7NO2", "Si", std::nullopt}, std::move(oneResolved)},
        {"one tracer at ultra-high resolution, two of three carbons labelable", {"C3H7NO2", "", 2},
         std::move(oneUltra)},
        {"acetate of 13C and 18O at low resolution: peaks of one nominal mass merged",
         {"C2H4O2", "", std::nullopt},
         std::move(carbonOxygen)},
        {"glycine at 140,000, a purity of its own",
         {"C2H5NO2", "", std::nullopt},
         std::move(impure)},
        {"alanine with a silicon derivative at 20,000: peaks merged",
         {"C3H7NO2", "Si", std::nullopt},
         carbonNitrogen(Resolution{20000, 200, ResolutionFormula::Orbitrap, 1}, false)},
        {"three tracers at ultra-high resolution", {"C2H5NO2", "", std::nullopt}, std::move(threeTracers)},
    };
    // The exact table with 99 % 15N as Z, 99 % 2H as D and 95 % 18O as Q.
    const IsotopeTable table = ParseIsotopeTable(FileContents(ExactTablePath())
                                                     + "Z,14.00307400443,0.01,15.00010889888,0.99\n"
                                                       "D,1.00782503223,0.01,2.01410177812,0.99\n"
                                                       "Q,15.99491461957,0.05,17.99915961286,0.95\n",
                                                 "table.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpeciesPatterns patterns = BuildModelPatterns(table, "table.txt", c.molecule, c.model);
        const SpeciesSources sources = BuildModelSources(table, "table.txt", c.molecule, c.model);
        ASSERT_EQ(sources.fractions.size(), patterns.species.size());
        if (c.model.tracers.size() > 1 && !c.model.ultraResolution
            && (!c.model.resolution || c.model.resolution->resolvingPower < 100000)) {
            EXPECT_LT(FitSpeciesCount(patterns), patterns.species.size()) << "no peak merged";
        }
        // Species of every label count present.
        std::vector<double> fractions(patterns.species.size());
        for (std::size_t s = 0; s < fractions.size(); ++s)
            fractions[s] = 1.0 + static_cast<double>(s % 3);
        const std::size_t peaks = patterns.peaks.empty() ? patterns.species.front().size() : patterns.peaks.size();
        ExpectSharesAddUpToTheFittedValues(patterns, sources, SpeciesFractions(patterns, fractions),
                                           static_cast<int>(peaks) - 1);
    }
}

}  // namespace
