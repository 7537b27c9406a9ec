/*
 * Checks what a figure says before it is drawn: title, axis titles, slots, series, pens and note.
 * The tests build small results by hand or through the helpers, pass them to one of the figure
 * functions, and read the returned FigureContent, in which the value at index i of a series
 * belongs to slot i. Input that cannot be shown must end in a calculation error whose text is
 * matched in part. The heat map test goes one step further and passes its content to LayOutFigure,
 * to see where the cells land. Each test makes its own data, so the order they run in does not
 * matter.
 */
#include "figure_content.h"

#include "calculation_error_matchers.h"
#include "isotope_table.h"
#include "correction_model.h"
#include "peak_values.h"
#include "tracer_species.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// C2H6 as a native calculation leaves it: 30, 31, 32 with a zero tail.
NativeState ethane()
{
    // The count covers the zero entry at 32 as well, and BaseMass equals the first key. The native
    // test expects a slot for that zero, so dropping it here would change the expected keys.
    NativeState state;
    state.NativePattern = {{30, 100}, {31, 2.2}, {32, 0}};
    state.NativePeakCount = 3;
    state.BaseMass = 30;
    state.CarbonCount = 2;
    return state;
}

// Joins the three channels in decimal, so one comparison covers the whole colour and a failure
// prints it. The commas matter: without them 1,23,4 and 12,3,4 would read the same.
std::string FillText(const PlotPen& pen)
{
    return std::to_string(pen.red) + "," + std::to_string(pen.green) + "," + std::to_string(pen.blue);
}

// Keeps the order of the slots, so a caller checks the order along with the keys themselves.
std::vector<int> keys(const FigureContent& content)
{
    std::vector<int> k;
    for (const FigureSlot& slot : content.slots)
        k.push_back(slot.key);
    return k;
}

TEST(FigureContent, NativeShowsThePatternInGreenAtItsNominalMasses)
{
    // ElementsAre below compares doubles with ==, so the pattern has to arrive unscaled: 2.2 in,
    // 2.2 out.
    const FigureContent content = NativeFigure(" C2H6 ", ethane(), PatternCalculation::Exact);
    EXPECT_EQ(content.title, "C₂H₆");  // the blanks around the formula go
    EXPECT_EQ(content.xTitle, "nominal mass");
    EXPECT_EQ(content.yTitle, "% of largest peak");
    EXPECT_THAT(keys(content), ElementsAre(30, 31, 32));
    EXPECT_EQ(content.slots[1].label, "31");
    ASSERT_EQ(content.series.size(), 1U);
    EXPECT_EQ(content.series[0].name, "native");
    EXPECT_EQ(content.series[0].pen.green, kFigureNativePen.green);
    EXPECT_EQ(content.series[0].pen.red, kFigureNativePen.red);
    EXPECT_THAT(content.series[0].values, ElementsAre(100, 2.2, 0));
}

TEST(FigureContent, MixtureAddsTheLabeledValuesInRedInPercentOfTheirLargest)
{
    // The mixture lists its values in percent of the rounded largest sum: 101.5 is its largest.
    std::vector<MixtureValue> mixture;
    // The mixture runs to 130 while ethane's own pattern stops at 32. That gives 130 - 30 + 1 =
    // 101 slots, and the native series must be filled up with zeros to the same length, which
    // values[100] checks.
    for (int m = 30; m <= 130; ++m)
        mixture.push_back({m, m == 31 ? 50.0 : m == 32 ? 101.5 : 0.0});
    // The position in {0, 30, 70} is the number of labels: 0 % with none, 30 % with one, 70 % with
    // two. The series name leaves out the species at 0 %.
    const FigureContent content = MixtureFigure("C2H6", ethane(), mixture, {0, 30, 70}, PatternCalculation::Exact);

    ASSERT_EQ(content.slots.size(), 101U);
    EXPECT_EQ(content.slots.front().key, 30);
    EXPECT_EQ(content.slots.back().key, 130);
    ASSERT_EQ(content.series.size(), 2U);
    EXPECT_EQ(content.series[0].values[0], 100);  // the native bars as they are
    EXPECT_EQ(content.series[0].values[1], 2.2);
    EXPECT_EQ(content.series[0].values[100], 0);
    const FigureSeries& labeled = content.series[1];
    EXPECT_EQ(labeled.name, "labeled mixture: 1 label 30 %, 2 labels 70 %");  // the fractions it was made from
    EXPECT_EQ(labeled.pen.red, kFigureLabeledPen.red);
    EXPECT_EQ(labeled.pen.green, kFigureLabeledPen.green);
    EXPECT_EQ(labeled.values[0], 0);
    // The labeled values are scaled anew to their own largest: 50 / 101.5 * 100 is about 49.26,
    // and 101.5 itself becomes 100. The native series keeps its own scale.
    EXPECT_DOUBLE_EQ(labeled.values[1], 50 / 101.5 * 100);
    EXPECT_DOUBLE_EQ(labeled.values[2], 100);
}

TEST(FigureContent, MixtureWithoutAPeakIsRefused)
{
    // With every value 0 there is no largest peak to take percentages of, so the figure is refused
    // instead of dividing by 0.
    const std::vector<MixtureValue> mixture = {{30, 0}, {31, 0}};
    EXPECT_THAT([&] { MixtureFigure("C2H6", ethane(), mixture, {0, 30, 70}, PatternCalculation::Exact); },
                ThrowsCalculationError(HasSubstr("no peak above 0")));
}

TEST(FigureContent, PatternFiguresSayHowThePatternsWereCalculated)
{
    // One value must be above 0, or MixtureFigure would throw before its note could be read.
    const std::vector<MixtureValue> mixture = {{30, 0}, {31, 100}};
    const struct {
        PatternCalculation calculation;
        const char* note;
    } cases[] = {
        {PatternCalculation::Exact, "exact pattern"},
        {PatternCalculation::Cut, "cut at 1e-6, as the window calculates"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(NativeFigure("C2H6", ethane(), c.calculation).note, c.note);
        EXPECT_EQ(MixtureFigure("C2H6", ethane(), mixture, {0, 30, 70}, c.calculation).note, c.note);
    }
    // The other figures have nothing to choose.
    const LabeledMolecule molecule{"C3H7NO2", "", std::nullopt};
    // An empty derivative and no third member are enough for a simulation; the two lists must
    // cover the same isotopologues, here M+0 and M+1.
    EXPECT_EQ(SimulationFigure(molecule, {1, 0}, {0.5, 0.5}).note, "");
}

TEST(FigureContent, SimulationSetsTheSimulatedClusterBesideTheUnlabeledOne)
{
    // The blanks around the derivative must not reach the title, just as those around a native
    // formula do not.
    const LabeledMolecule molecule{"C3H7NO2", " C6H15Si ", std::nullopt};
    const FigureContent content = SimulationFigure(molecule, {0.96, 0.04, 0}, {0.2, 0.3, 0.5});
    EXPECT_EQ(content.title, "C₃H₇NO₂, derivative C₆H₁₅Si");
    EXPECT_EQ(content.xTitle, "isotopologue");
    EXPECT_EQ(content.yTitle, "fraction of cluster");
    ASSERT_EQ(content.slots.size(), 3U);
    EXPECT_EQ(content.slots[0].label, "M+0");
    EXPECT_EQ(content.slots[2].label, "M+2");
    EXPECT_EQ(content.slots[2].key, 2);
    ASSERT_EQ(content.series.size(), 2U);
    EXPECT_EQ(content.series[0].name, "unlabeled");
    EXPECT_EQ(content.series[0].pen.green, kFigureNativePen.green);
    // Both series are fractions already and pass through unchanged, a trailing 0 included, so M+2
    // keeps its slot although the unlabeled cluster has nothing there.
    EXPECT_THAT(content.series[0].values, ElementsAre(0.96, 0.04, 0));
    EXPECT_EQ(content.series[1].name, "simulated");
    EXPECT_EQ(content.series[1].pen.red, kFigureLabeledPen.red);
    EXPECT_THAT(content.series[1].values, ElementsAre(0.2, 0.3, 0.5));
}

TEST(FigureContent, CorrectionShowsTheMeasuredShareBesideTheCorrectedFractions)
{
    BatchCluster cluster;
    cluster.metabolite = "C3H7NO2";
    cluster.molecule = {"C3H7NO2", "", std::nullopt};
    cluster.measured = {60, 25, -5, 20};  // sum 100; a negative value stays negative
    cluster.outcome = ClusterOutcome::Corrected;
    // Three species stand against four measured peaks. The second list, 62, 24 and 14 as shares of
    // their sum 100, is what the corrected series shows; the figure has to add the missing fourth
    // value.
    cluster.correction = ClusterCorrection{{62, 24, 14}, {0.62, 0.24, 0.14}, {std::nullopt}, {}, 0};
    const FigureContent content = CorrectionFigure(cluster);

    EXPECT_EQ(content.title, "C₃H₇NO₂");
    EXPECT_EQ(content.yTitle, "fraction");
    ASSERT_EQ(content.slots.size(), 4U);
    ASSERT_EQ(content.series.size(), 2U);
    EXPECT_EQ(content.series[0].name, "measured");
    EXPECT_EQ(content.series[0].pen.red, kFigureLabeledPen.red);
    // Each measured value is divided by the sum with its sign kept: 60 + 25 - 5 + 20 = 100, so -5
    // becomes -0.05. Counting the negative value as 0 would make the sum 105 and shift every
    // share.
    EXPECT_THAT(content.series[0].values, ElementsAre(0.6, 0.25, -0.05, 0.2));
    EXPECT_EQ(content.series[1].name, "corrected");
    EXPECT_EQ(content.series[1].pen.blue, kCorrectedBarPen.blue);
    // Species 0 .. 2 at M+0 .. M+2; nothing at M+3, past the last species.
    EXPECT_THAT(content.series[1].values, ElementsAre(0.62, 0.24, 0.14, 0));
}

TEST(FigureContent, CorrectionTitleNamesTheSampleAndMetaboliteOfABatch)
{
    // The preceding test leaves the sample empty and uses the formula as metabolite name, and its
    // title is the formula alone. Here both names differ from the formula and must stand before
    // it.
    BatchCluster cluster;
    cluster.sample = "S1";
    cluster.metabolite = "alanine";
    cluster.molecule = {"C3H7NO2", "C6H15Si", std::nullopt};
    cluster.measured = {1, 1};
    cluster.correction = ClusterCorrection{{1, 1}, {0.5, 0.5}, {0.5}, {}, 0};
    EXPECT_EQ(CorrectionFigure(cluster).title, "S1, alanine: C₃H₇NO₂, derivative C₆H₁₅Si");
    // Names from a file are quoted as messages quote them: no control byte reaches the figure.
    cluster.sample = "S\x1b" "1";
    // The sample's literal is split in two because a hex escape takes in every hex digit that
    // follows: unsplit, the 1 would become part of the escape. In the title the byte appears as
    // the four printable characters \x1b, followed by the sample's own 1.
    EXPECT_EQ(CorrectionFigure(cluster).title, "S\\x1b1, alanine: C₃H₇NO₂, derivative C₆H₁₅Si");

    // Measured values alone do not make this figure: without a correction it throws and does not
    // draw half of the bars.
    cluster.correction.reset();
    EXPECT_THAT([&] { CorrectionFigure(cluster); }, ThrowsCalculationError(HasSubstr("no corrected distribution")));
}

TEST(FigureContent, FormulaCountsBecomeSubscriptDigits)
{
    // A digit is a count when it follows an element or a closing bracket, and each digit of a
    // longer count is converted: C21 gets two subscript characters. The empty formula must come
    // back empty.
    const struct {
        const char* formula;
        const char* title;
    } cases[] = {
        {"C6H12O6", "C₆H₁₂O₆"},
        {"H12O6C4X2", "H₁₂O₆C₄X₂"},     // the labeled isotopologue's formula
        {"C21H27N7O14P2", "C₂₁H₂₇N₇O₁₄P₂"},  // counts of two digits and more
        {"Ca(OH)2", "Ca(OH)₂"},          // after a bracket
        {"2H2O", "2H₂O"},                // a leading number is no count
        {"CH4", "CH₄"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubscriptCounts(c.formula), c.title) << c.formula;
}

// Three samples of alanine (species 0 .. 3) corrected with the given fractions.
std::vector<BatchCluster> alanineSamples(const std::vector<std::vector<double>>& fractions)
{
    std::vector<BatchCluster> clusters;
    // Index i becomes sample "s" followed by i + 1. ClusterGroup members are indices into this
    // vector, so member 2 is s3.
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        BatchCluster cluster;
        cluster.sample = "s" + std::to_string(i + 1);
        cluster.metabolite = "alanine";
        cluster.molecule = {"C3H7NO2", "", std::nullopt};
        cluster.outcome = ClusterOutcome::Corrected;
        // The same list fills both the amounts and the fractions. This is consistent because each
        // list the tests pass sums to 1.
        cluster.correction = ClusterCorrection{fractions[i], fractions[i], {0.1}, {}, 0};
        clusters.push_back(cluster);
    }
    return clusters;
}

TEST(FigureContent, StackedAndGroupFiguresGiveEachSpeciesItsOwnColourInBoth)
{
    // Slots are samples here and series are species. The number of series follows the sample with
    // the most species: s1 has four, so s2 with two gets zeros for M+2 and M+3.
    const FigureContent stacked =
        StackedFigure("alanine", "sample", {{"s1", {0.7, 0.2, 0.1, 0}}, {"s2", {0.5, 0.5}}});
    EXPECT_EQ(stacked.arrangement, BarArrangement::Stacked);
    EXPECT_EQ(stacked.xTitle, "sample");
    ASSERT_EQ(stacked.slots.size(), 2U);
    EXPECT_EQ(stacked.slots[1].label, "s2");
    ASSERT_EQ(stacked.series.size(), 4U);  // the legend in species order
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(stacked.series[k].name, "M+" + std::to_string(k));
    EXPECT_THAT(stacked.series[1].values, ElementsAre(0.2, 0.5));
    EXPECT_THAT(stacked.series[3].values, ElementsAre(0, 0));  // s2 has no M+3: 0

    const std::vector<BatchCluster> clusters = alanineSamples({{0.5, 0.5, 0, 0}, {0.7, 0.3, 0, 0}});
    // {0, 1} takes both samples into the group. Its statistics are written by hand as mean, SD and
    // count: 0.5 and 0.7 give the mean 0.6 and the SD sqrt(0.01 + 0.01) = 0.1414.
    ClusterGroup group{"control", "alanine", "", clusters[0].molecule, {0, 1}, {}, {std::nullopt}, nullptr};
    group.fractions = {{0.6, 0.1414, 2}, {0.4, 0.1414, 2}, {0, 0, 2}, {0, 0, 2}};
    const FigureContent grouped = GroupFigure(group, clusters);
    // The roles are swapped against the stacked figure: one series holds the means and the slots
    // are species. The colour of a species therefore comes from slotPens[k] here and from
    // series[k].pen there.
    ASSERT_EQ(grouped.series.size(), 1U);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const PlotPen stackedPen = stacked.series[k].pen;
        const PlotPen groupPen = grouped.series[0].slotPens[k];
        EXPECT_EQ(std::tie(stackedPen.red, stackedPen.green, stackedPen.blue),
                  std::tie(groupPen.red, groupPen.green, groupPen.blue));
    }
    // No two of the first eight species share a colour.
    for (std::size_t a = 0; a < 8; ++a)
        for (std::size_t b = a + 1; b < 8; ++b)
            EXPECT_NE(FillText(SpeciesPen(a)), FillText(SpeciesPen(b))) << a << " " << b;
}

TEST(FigureContent, GroupFigureShowsTheMeanTheSdAndEverySample)
{
    const std::vector<BatchCluster> clusters = alanineSamples({{0.5, 0.5}, {0.7, 0.3}, {0.9, 0.1}});
    // Members 0 and 2 skip s2. The mean of 0.5 and 0.9 is 0.7 and the SD is sqrt(0.04 + 0.04) =
    // 0.2828, both over 2 samples.
    ClusterGroup group{"control", "alanine", "", clusters[0].molecule, {0, 2}, {}, {std::nullopt}, nullptr};
    group.fractions = {{0.7, 0.2828, 2}, {0.3, 0.2828, 2}};
    group.meanEnrichments = {GroupStatistic{0.1, 0, 2}};
    const FigureContent content = GroupFigure(group, clusters);
    EXPECT_EQ(content.title, "control, alanine: C₃H₇NO₂");
    const FigureSeries& mean = content.series[0];
    EXPECT_THAT(mean.values, ElementsAre(0.7, 0.3));
    ASSERT_EQ(mean.errors.size(), 2U);
    EXPECT_EQ(mean.errors[0], 0.2828);
    // The group's members only: s1 and s3.
    EXPECT_THAT(mean.points[0], ElementsAre(0.5, 0.9));
    // points is indexed by species first and by member second, so points[1] holds the M+1
    // fractions of s1 and s3. The 0.3 of s2 must not turn up.
    EXPECT_THAT(mean.points[1], ElementsAre(0.5, 0.1));
    EXPECT_EQ(content.note, "mean of 2 samples \u00B1 1 SD, dots: samples; mean enrichment 0.1 \u00B1 0");

    // One sample: no error bar, and the note says so.
    group.members = {1};
    group.fractions = {{0.7, std::nullopt, 1}, {0.3, std::nullopt, 1}};
    group.meanEnrichments = {std::nullopt};
    const FigureContent single = GroupFigure(group, clusters);
    EXPECT_FALSE(single.series[0].errors[0].has_value());
    EXPECT_EQ(single.note, "mean of 1 sample, dots: samples");
}

// Every element of one isotope but the labels: a labeled carbon is 90 % 13C,
// a labeled nitrogen 80 % 15N, so HCN's peaks hold those shares alone.
constexpr const char* kPureTwoTracerTable
    = "C,12,1,13.00335483507,0\n"
      "H,1.00782503223,1\n"
      "N,14.00307400443,1,15.00010889888,0\n"
      "O,15.99491461957,1\n"
      "X,12,0.1,13.00335483507,0.9\n"
      "Z,14.00307400443,0.2,15.00010889888,0.8\n";
// The example table's abundances with exact masses; X is 99 % 13C, Z 99 % 15N.
constexpr const char* kNaturalTwoTracerTable
    = "C,12,0.9893,13.00335483507,0.0107\n"
      "H,1.00782503223,0.999885,2.01410177812,0.000115\n"
      "N,14.00307400443,0.99636,15.00010889888,0.00364\n"
      "O,15.99491461957,0.99757,16.9991317565,0.00038,17.99915961286,0.00205\n"
      "X,12,0.01,13.00335483507,0.99\n"
      "Z,14.00307400443,0.01,15.00010889888,0.99\n";

// A cluster of formula measured at the named peaks, corrected at resolving
// power (Orbitrap at m/z 200) with 13C and 15N.
BatchCluster twoTracerCluster(const char* table, const char* formula, double power,
                              const std::vector<std::pair<std::string, double>>& measured)
{
    // The steps build on each other: the molecule must be set before the patterns are built from
    // it, and the patterns must exist before the named values can be put in peak order and
    // corrected.
    BatchCluster cluster;
    cluster.sample = "S1";
    cluster.metabolite = "m";
    cluster.molecule = {formula, "", std::nullopt};
    CorrectionModel model;
    model.tracers = {{"C", "X"}, {"N", "Z"}};
    model.resolution = Resolution{power, 200, ResolutionFormula::Orbitrap, 1};
    cluster.modelled = std::make_shared<const ModelledPatterns>(ModelledPatterns{
        model, BuildModelPatterns(ParseIsotopeTable(table, "table.txt"), "table.txt", cluster.molecule, model)});
    // Peaks are given by name so that a test need not know their order; measured[p] afterwards
    // belongs to peak p of the patterns. Merged peaks go by their joint name, such as C0N1/C1N0.
    cluster.measured = NamedPeakValues(cluster.modelled->patterns, measured);
    cluster.correction = CorrectCluster(cluster.modelled->patterns, cluster.measured);
    cluster.outcome = ClusterOutcome::Corrected;
    return cluster;
}

TEST(FigureContent, TwoTracersShowEachPeakMeasuredBesideItsCorrectedSpecies)
{
    struct Case {
        const char* what;
        BatchCluster cluster;
        std::vector<std::string> names;
        std::vector<double> measured;   // shares of the sum, by hand
        std::vector<double> corrected;  // by hand, where known; else empty
    };
    // The HCN case has 40 molecules in all: 10 / 40 = 0.25 unlabeled and 30 / 40 = 0.75 with one
    // 13C. Glycine has 3 * 2 = 6 label combinations, of which two pairs merge, leaving four peaks;
    // its measured values sum to 1000.
    const std::vector<Case> cases = {
        // 10 unlabeled and 30 C1N0 molecules: 30 * 0.1 show at C0N0, 30 * 0.9 at C1N0.
        {"hand-worked HCN",
         twoTracerCluster(kPureTwoTracerTable, "HCN", 1e5, {{"C0N0", 13}, {"C0N1", 0}, {"C1N0", 27}, {"C1N1", 0}}),
         {"C0N0", "C0N1", "C1N0", "C1N1"},
         {13.0 / 40, 0, 27.0 / 40, 0},
         {0.25, 0, 0.75, 0}},
        // At R = 10^4 one more 13C and one more 15N are measured as one peak.
        {"glycine, peaks merged",
         twoTracerCluster(kNaturalTwoTracerTable, "C2H5NO2", 1e4,
                          {{"C0N0", 500}, {"C0N1/C1N0", 140}, {"C1N1/C2N0", 300}, {"C2N1", 60}}),
         {"C0N0", "C0N1/C1N0", "C1N1/C2N0", "C2N1"},
         {0.5, 0.14, 0.3, 0.06},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An assertion that stops the test is needed here, since the next line dereferences the
        // optional.
        ASSERT_TRUE(c.cluster.correction.has_value());
        const ClusterCorrection& correction = *c.cluster.correction;
        const FigureContent content = CorrectionFigure(c.cluster);
        EXPECT_EQ(content.title, "S1, m: " + SubscriptCounts(c.cluster.molecule.formula));
        EXPECT_TRUE(content.everySlotLabeled) << "peak names cannot be told from their neighbours'";
        std::vector<std::string> labels;
        for (const FigureSlot& slot : content.slots)
            labels.push_back(slot.label);
        EXPECT_EQ(labels, c.names);
        const std::vector<int> slotKeys = keys(content);
        // Slots must run in ascending key order even though they are labelled with peak names
        // instead of M+n.
        EXPECT_TRUE(std::is_sorted(slotKeys.begin(), slotKeys.end()));
        ASSERT_EQ(content.series.size(), 2U);
        EXPECT_EQ(content.series[0].name, "measured");
        EXPECT_EQ(FillText(content.series[0].pen), FillText(kFigureLabeledPen));
        EXPECT_EQ(content.series[1].name, "corrected");
        EXPECT_EQ(FillText(content.series[1].pen), FillText(kCorrectedBarPen));
        ASSERT_EQ(content.series[0].values.size(), c.names.size());
        // A merged peak gets a single corrected bar, so both series have one value per peak. These
        // size checks guard the indexing in the loop below.
        ASSERT_EQ(content.series[1].values.size(), c.names.size());
        double measuredSum = 0;
        for (const double m : c.cluster.measured)
            measuredSum += m;
        for (std::size_t p = 0; p < c.names.size(); ++p) {
            SCOPED_TRACE(c.names[p]);
            // The correction's own figures: its measured share of the sum and its fraction.
            EXPECT_DOUBLE_EQ(content.series[0].values[p], c.cluster.measured[p] / measuredSum);
            EXPECT_DOUBLE_EQ(content.series[1].values[p], correction.fractions[p]);
            // Measured shares come from one division and are held to 1e-12; the hand-worked
            // fractions went through the whole correction and are allowed 1e-9.
            EXPECT_NEAR(content.series[0].values[p], c.measured[p], 1e-12);
            if (!c.corrected.empty()) {
                EXPECT_NEAR(content.series[1].values[p], c.corrected[p], 1e-9);
            }
        }
    }

    // Works on a copy, as the cases are const. The patterns stay in place, so the missing
    // correction alone causes the error.
    BatchCluster uncorrected = cases.front().cluster;
    uncorrected.correction.reset();
    EXPECT_THAT([&] { CorrectionFigure(uncorrected); }, ThrowsCalculationError(HasSubstr("no corrected distribution")));
}

}  // namespace

namespace {

// An MS/MS cluster's heat map puts species (i, j) in column i and row j,
// coloured from the scale's low end at 0 to its high end at the largest
// fraction; laid out, its cells stand in that grid inside the plot.
TEST(FigureContent, HeatMapPutsEachSpeciesAtItsPrecursorAndProductShift)
{
    // At most one label can sit in the product and at most one outside it, so (0,1) and (2,0)
    // cannot occur. The grid has 3 * 2 = 6 places but only four cells.
    auto modelled = std::make_shared<ModelledPatterns>();
    SpeciesPatterns& patterns = modelled->patterns;
    SetOneTracer(patterns, {"C", "X"}, 2, 2, 1);
    patterns.productLabelable = 1;  // species (0,0) (1,0) (1,1) (2,1)
    patterns.labels = {{0, 0}, {1, 0}, {1, 1}, {2, 1}};
    BatchCluster cluster;
    cluster.metabolite = "C2H4O";
    cluster.molecule = {"C2H4O", "", std::nullopt, "CH2O", "CH2"};
    cluster.measured = {5, 1, 3, 1};
    cluster.outcome = ClusterOutcome::Corrected;
    // Fractions stand in the order of patterns.labels. Species (1,0) has the fraction 0 and must
    // still get a cell, at the low end of the scale.
    cluster.correction = ClusterCorrection{{5, 0, 4, 1}, {0.5, 0, 0.4, 0.1}, {0.3}, {}, 0, 0.5};
    cluster.modelled = modelled;
    const FigureContent content = TandemHeatMapFigure(cluster);

    ASSERT_EQ(content.slots.size(), 3U);  // x = 0 .. 2
    ASSERT_EQ(content.rows.size(), 2U);   // y = 0 .. 1
    ASSERT_EQ(content.cells.size(), 4U);
    // Cell 2 is label pair (1,1): column 1, row 1, and the fraction 0.4 written as 40.0 %.
    EXPECT_EQ(content.cells[2].column, 1U);
    EXPECT_EQ(content.cells[2].row, 1U);
    EXPECT_EQ(content.cells[2].label, "40.0 %");
    // The two series stand for the ends of the colour scale: series[0] has the colour of 0 and
    // series[1] that of the largest fraction, whose value is its name.
    EXPECT_EQ(content.cells[0].pen.blue, content.series[1].pen.blue);  // the largest, 50 %
    EXPECT_EQ(content.cells[1].pen.blue, content.series[0].pen.blue);  // 0
    EXPECT_EQ(content.series[1].name, "50.0 %");

    // The lambda replaces real font metrics with half the pixel size per byte, so six characters
    // at 10 pixels are 30 wide. The layout then does not depend on installed fonts.
    const FigureLayout layout = LayOutFigure(content, kDefaultFigureSize,
                                             [](const std::string& text, int pixels) { return 0.5 * pixels * text.size(); });
    ASSERT_EQ(layout.bars.size(), 4U);
    const FigureRect& origin = layout.bars[0].rect;    // (0, 0)
    const FigureRect& labeled = layout.bars[2].rect;   // (1, 1)
    const FigureRect& last = layout.bars[3].rect;      // (2, 1)
    EXPECT_GT(labeled.x, origin.x + origin.width);
    // y grows downwards, so the row with the higher product shift lies above and has the smaller
    // y. The strict comparisons also demand a gap between neighbouring cells.
    EXPECT_LT(labeled.y + labeled.height, origin.y);   // a row up
    EXPECT_NEAR(last.y, labeled.y, 1e-9);
    EXPECT_GT(last.x, labeled.x + labeled.width);
    // The 1e-9 on the right and bottom edges allows for rounding when position and size are added.
    for (const FigureBar& cell : layout.bars) {
        EXPECT_GE(cell.rect.x, layout.plot.x);
        EXPECT_LE(cell.rect.x + cell.rect.width, layout.plot.x + layout.plot.width + 1e-9);
        EXPECT_GE(cell.rect.y, layout.plot.y);
        EXPECT_LE(cell.rect.y + cell.rect.height, layout.plot.y + layout.plot.height + 1e-9);
    }

    // These patterns get no product labels. The correction is still in place, so the error must
    // come from the patterns having a single stage.
    auto oneStage = std::make_shared<ModelledPatterns>();
    SetOneTracer(oneStage->patterns, {"C", "X"}, 2, 2, 1);
    cluster.modelled = oneStage;
    EXPECT_THAT([&] { TandemHeatMapFigure(cluster); }, ThrowsCalculationError(HasSubstr("of one stage")));
}

}  // namespace
