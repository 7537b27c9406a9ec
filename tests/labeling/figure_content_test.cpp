/*
 * Checks how the results of the calculations become the content of a figure: its titles, slots,
 * series names, pens, values and note. Each test passes small hand-made results to NativeFigure,
 * MixtureFigure, SimulationFigure or CorrectionFigure and reads the FigureContent that comes back;
 * sizes and positions play no part. Patterns are in percent of the largest peak, clusters in
 * fractions. The functions differ in what they scale, and the inputs are chosen so that a missing
 * or wrong scaling changes the numbers.
 */
#include "figure_content.h"

#include "calculation_error_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// C2H6 as a native calculation leaves it: 30, 31, 32 with a zero tail.
NativeState ethane()
{
    // The fields have to agree with each other: the peak count covers all three entries, the zero
    // one included, and BaseMass is the mass of the first.
    NativeState state;
    state.NativePattern = {{30, 100}, {31, 2.2}, {32, 0}};
    state.NativePeakCount = 3;
    state.BaseMass = 30;
    state.CarbonCount = 2;
    return state;
}

// Collects the slots' keys in their order, so that a whole axis can be compared at once.
std::vector<int> keys(const FigureContent& content)
{
    std::vector<int> k;
    for (const FigureSlot& slot : content.slots)
        k.push_back(slot.key);
    return k;
}

TEST(FigureContent, NativeShowsThePatternInGreenAtItsNominalMasses)
{
    const FigureContent content = NativeFigure(" C2H6 ", ethane(), PatternCalculation::Exact);
    EXPECT_EQ(content.title, "C₂H₆");  // the blanks around the formula go
    EXPECT_EQ(content.xTitle, "nominal mass");
    EXPECT_EQ(content.yTitle, "% of largest peak");
    // The zero at 32 keeps its slot here; leaving out empty ends is left to the layout.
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
    // Covers 101 masses, far more than the native pattern's three, with a largest value that is
    // not 100 so that rescaling shows.
    for (int m = 30; m <= 130; ++m)
        mixture.push_back({m, m == 31 ? 50.0 : m == 32 ? 101.5 : 0.0});
    // The position in {0, 30, 70} is the number of labels and the value its percentage. The 0 % of
    // unlabeled molecules is left out of the series name checked below.
    const FigureContent content = MixtureFigure("C2H6", ethane(), mixture, {0, 30, 70}, PatternCalculation::Exact);

    ASSERT_EQ(content.slots.size(), 101U);
    EXPECT_EQ(content.slots.front().key, 30);
    EXPECT_EQ(content.slots.back().key, 130);
    ASSERT_EQ(content.series.size(), 2U);
    EXPECT_EQ(content.series[0].values[0], 100);  // the native bars as they are
    EXPECT_EQ(content.series[0].values[1], 2.2);
    // The native pattern ends at 32; the slots after it, up to 130, are filled with 0 so that both
    // series have a value for each slot.
    EXPECT_EQ(content.series[0].values[100], 0);
    const FigureSeries& labeled = content.series[1];
    EXPECT_EQ(labeled.name, "labeled mixture: 1 label 30 %, 2 labels 70 %");  // the fractions it was made from
    EXPECT_EQ(labeled.pen.red, kFigureLabeledPen.red);
    EXPECT_EQ(labeled.pen.green, kFigureLabeledPen.green);
    EXPECT_EQ(labeled.values[0], 0);
    // 50 of a largest 101.5 becomes about 49.26 %, and 101.5 itself becomes 100 %.
    EXPECT_DOUBLE_EQ(labeled.values[1], 50 / 101.5 * 100);
    EXPECT_DOUBLE_EQ(labeled.values[2], 100);
}

TEST(FigureContent, MixtureWithoutAPeakIsRefused)
{
    // With a largest value of 0 there is nothing to take percentages of, so an error is expected
    // instead of a division by zero.
    const std::vector<MixtureValue> mixture = {{30, 0}, {31, 0}};
    EXPECT_THAT([&] { MixtureFigure("C2H6", ethane(), mixture, {0, 30, 70}, PatternCalculation::Exact); },
                ThrowsCalculationError(HasSubstr("no peak above 0")));
}

TEST(FigureContent, PatternFiguresSayHowThePatternsWereCalculated)
{
    // One value above 0 is enough to keep MixtureFigure from refusing the mixture.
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
    EXPECT_EQ(SimulationFigure(molecule, {1, 0}, {0.5, 0.5}).note, "");
}

TEST(FigureContent, SimulationSetsTheSimulatedClusterBesideTheUnlabeledOne)
{
    const LabeledMolecule molecule{"C3H7NO2", " C6H15Si ", std::nullopt};
    // The unlabeled cluster comes first and the simulated one second, and both are passed on as
    // they are. The blanks around the derivative are to be dropped from the title.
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
    // The sum includes the negative value: 60 + 25 - 5 + 20 = 100, so 60 becomes 0.6 and -5
    // becomes -0.05.
    cluster.measured = {60, 25, -5, 20};  // sum 100; a negative value stays negative
    cluster.outcome = ClusterOutcome::Corrected;
    // Three species stand against four measured peaks, so the corrected series is one value short
    // and has to be filled up with 0.
    cluster.correction = ClusterCorrection{{62, 24, 14}, {0.62, 0.24, 0.14}, std::nullopt, {}, 0};
    const FigureContent content = CorrectionFigure(cluster);

    // No sample is set and the metabolite is the formula itself, so the title is the formula
    // alone, without a name before it.
    EXPECT_EQ(content.title, "C₃H₇NO₂");
    EXPECT_EQ(content.yTitle, "fraction");
    ASSERT_EQ(content.slots.size(), 4U);
    ASSERT_EQ(content.series.size(), 2U);
    EXPECT_EQ(content.series[0].name, "measured");
    EXPECT_EQ(content.series[0].pen.red, kFigureLabeledPen.red);
    EXPECT_THAT(content.series[0].values, ElementsAre(0.6, 0.25, -0.05, 0.2));
    EXPECT_EQ(content.series[1].name, "corrected");
    EXPECT_EQ(content.series[1].pen.blue, kCorrectedBarPen.blue);
    // Species 0 .. 2 at M+0 .. M+2; nothing at M+3, past the last species.
    EXPECT_THAT(content.series[1].values, ElementsAre(0.62, 0.24, 0.14, 0));
}

TEST(FigureContent, CorrectionTitleNamesTheSampleAndMetaboliteOfABatch)
{
    BatchCluster cluster;
    cluster.sample = "S1";
    cluster.metabolite = "alanine";
    cluster.molecule = {"C3H7NO2", "C6H15Si", std::nullopt};
    cluster.measured = {1, 1};
    cluster.correction = ClusterCorrection{{1, 1}, {0.5, 0.5}, 0.5, {}, 0};
    EXPECT_EQ(CorrectionFigure(cluster).title, "S1, alanine: C₃H₇NO₂, derivative C₆H₁₅Si");
    // Names from a file are quoted as messages quote them: no control byte reaches the figure.
    cluster.sample = "S\x1b" "1";
    // The sample name is written as two literals because "\x1b1" would be read as one longer
    // escape. The title is expected to show the control byte as the four characters \x1b, followed
    // by the 1.
    EXPECT_EQ(CorrectionFigure(cluster).title, "S\\x1b1, alanine: C₃H₇NO₂, derivative C₆H₁₅Si");

    // The rest of the cluster stays as it was, so the missing correction alone causes the refusal.
    cluster.correction.reset();
    EXPECT_THAT([&] { CorrectionFigure(cluster); }, ThrowsCalculationError(HasSubstr("no corrected distribution")));
}

}  // namespace
