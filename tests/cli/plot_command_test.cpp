#include "commands.h"
#include "figure_content.h"
#include "figure_reading.h"
#include "number_text.h"
#include "program_run.h"
#include "small_file_system.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using ::testing::HasSubstr;

// No display, and a platform that needs one: plot must draw offscreen all the same.
const std::vector<std::string> kNoDisplay = {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="};

constexpr const char* kExactNote = "exact pattern";
constexpr const char* kCutNote = "cut at 1e-6, as the window calculates";

// The decimals of the native and the mixture list.
constexpr int kNativeListDecimals = 1;
constexpr int kMixtureListDecimals = 2;

struct Peak {
    int mass;
    double percent;
};

// Column number column (from 0) of a tab-separated listing under its header,
// one value per row; an empty field reads as 0.
std::vector<double> tsvColumn(const std::string& tsv, std::size_t column)
{
    std::vector<double> values;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        for (std::size_t c = 0; c <= column; ++c)
            std::getline(fields, field, '\t');
        double value = 0;
        std::from_chars(field.data(), field.data() + field.size(), value);
        values.push_back(value);
    }
    return values;
}

// The peaks of a formula<TAB>mass<TAB>percent listing, the percents rounded to
// decimals as the text list shows them (the TSV has every digit).
std::vector<Peak> listedPeaks(const std::string& tsv, int decimals)
{
    const std::vector<double> masses = tsvColumn(tsv, 1);
    const std::vector<double> percents = tsvColumn(tsv, 2);
    std::vector<Peak> peaks;
    for (std::size_t i = 0; i < masses.size(); ++i)
        peaks.push_back({static_cast<int>(masses[i]), RoundHalfEven(percents[i], decimals)});
    return peaks;
}

std::vector<Peak> nonZero(const std::vector<Peak>& peaks)
{
    std::vector<Peak> kept;
    for (const Peak& p : peaks)
        if (p.percent != 0)
            kept.push_back(p);
    return kept;
}

std::vector<double> nonZero(const std::vector<double>& values)
{
    std::vector<double> kept;
    for (const double v : values)
        if (v != 0)
            kept.push_back(v);
    return kept;
}

double largestOf(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

double tallestOf(const std::vector<SvgRect>& rects)
{
    double tallest = 0;
    for (const SvgRect& r : rects)
        tallest = std::max(tallest, r.height);
    return tallest;
}

class PlotCommand : public ::testing::Test {
protected:
    TempDir dir;
    std::string table = NaturalTablePath().string();
};

TEST_F(PlotCommand, NativeDrawsOneBarPerPeakThatNativeListsExactOrCut)
{
    struct Case {
        std::vector<std::string> plotWords;
        std::vector<std::string> listWords;  // the listing of the same calculation
        const char* note;
    };
    const Case cases[] = {
        {{"C6H12O6"}, {"--exact", "C6H12O6"}, kExactNote},  // glucose: a tail of zeros
        {{"C3H7NO2"}, {"--exact", "C3H7NO2"}, kExactNote},  // alanine
        // NAD: many peaks, and the cut loses 0.3 points of its M+3
        {{"C21H27N7O14P2"}, {"--exact", "C21H27N7O14P2"}, kExactNote},
        {{"--cut", "C21H27N7O14P2"}, {"C21H27N7O14P2"}, kCutNote},
        // a triglyceride: the cut gives M+3 0.7 % where it is 4.3 %
        {{"C55H98O6"}, {"--exact", "C55H98O6"}, kExactNote},
        {{"C55H98O6", "--cut"}, {"C55H98O6"}, kCutNote},
        {{"--exact", "C27H46O"}, {"--exact", "C27H46O"}, kExactNote},  // --exact changes nothing
        {{"Cl2"}, {"--exact", "Cl2"}, kExactNote},  // a gap: 71 and 73 are 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.plotWords));
        std::vector<std::string> list = {"native", "--format", "tsv", "--table", table};
        list.insert(list.end(), c.listWords.begin(), c.listWords.end());
        const ProgramRun listed = RunProgram(list);
        ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
        const std::vector<Peak> peaks = nonZero(listedPeaks(listed.out, kNativeListDecimals));

        const std::filesystem::path figure = dir.path() / "native.svg";
        std::vector<std::string> plot = {"plot", "native", "--table", table, "-o", figure.string()};
        plot.insert(plot.end(), c.plotWords.begin(), c.plotWords.end());
        const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
        ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
        EXPECT_EQ(plotted.out, "");
        EXPECT_EQ(plotted.err, "");  // no Qt chatter either

        const SvgFigure svg = ReadSvgFigure(figure);
        const std::string formula = c.listWords.back();
        EXPECT_EQ(svg.title, SubscriptCounts(formula));
        EXPECT_FALSE(TextsReading(svg, SubscriptCounts(formula)).empty());
        EXPECT_FALSE(TextsReading(svg, "nominal mass").empty());
        EXPECT_FALSE(TextsReading(svg, "% of largest peak").empty());
        EXPECT_EQ(TextsReading(svg, c.note).size(), 1U) << "the legend says how the pattern was calculated";
        const std::vector<SvgRect> bars = RectsFilled(svg, kFigureNativePen);
        ASSERT_EQ(bars.size(), peaks.size());
        const double tallest = tallestOf(bars);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(peaks[i].mass);
            EXPECT_NEAR(bars[i].height / tallest * 100, peaks[i].percent, 1e-3);
        }
        EXPECT_FALSE(TextsReading(svg, std::to_string(peaks.front().mass)).empty());
    }
}

TEST_F(PlotCommand, MixtureDrawsTheListOfMixtureInPercentOfItsLargestPeak)
{
    struct Case {
        std::vector<std::string> fractions;
        bool cut;
        const char* note;
    };
    const Case cases[] = {
        {{"0", "30", "70"}, false, kExactNote},
        {{"0", "30", "70"}, true, kCutNote},
        // Fractions so small that the mixture's list, in percent of its rounded
        // largest sum (1.4 rounds to 1), passes 100: the figure still ends at 100.
        {{"0", "0.006", "0.014"}, false, kExactNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.fractions) + (c.cut ? " cut" : " exact"));
        std::vector<std::string> list = {"mixture", "--format", "tsv", "--table", table, "C6H12O6"};
        if (!c.cut)
            list.push_back("--exact");
        list.insert(list.end(), c.fractions.begin(), c.fractions.end());
        const ProgramRun listed = RunProgram(list);
        ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
        const std::vector<Peak> peaks = nonZero(listedPeaks(listed.out, kMixtureListDecimals));
        double largest = 0;
        for (const Peak& p : peaks)
            largest = std::max(largest, p.percent);

        const std::filesystem::path figure = dir.path() / "mixture.svg";
        std::vector<std::string> plot = {"plot", "mixture", "C6H12O6", "--table", table, "-o", figure.string()};
        if (c.cut)
            plot.push_back("--cut");
        plot.insert(plot.end(), c.fractions.begin(), c.fractions.end());
        const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
        ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;

        const SvgFigure svg = ReadSvgFigure(figure);
        // The legend gives the fractions as shares of their sum, whatever their unit.
        EXPECT_EQ(TextsReading(svg, "labeled mixture: 1 label 30 %, 2 labels 70 %").size(), 1U);
        EXPECT_EQ(TextsReading(svg, c.note).size(), 1U);
        const std::vector<SvgRect> green = RectsFilled(svg, kFigureNativePen);
        const std::vector<SvgRect> red = RectsFilled(svg, kFigureLabeledPen);
        ASSERT_EQ(red.size(), peaks.size());
        ASSERT_FALSE(green.empty());
        for (std::size_t i = 0; i < red.size(); ++i) {
            SCOPED_TRACE(peaks[i].mass);
            // green[0] is the native 100 % peak.
            EXPECT_NEAR(red[i].height / green[0].height * 100, peaks[i].percent / largest * 100, 1e-3);
        }
    }
}

TEST_F(PlotCommand, SimulateDrawsTheClustersThatSimulateLists)
{
    struct Case {
        std::vector<std::string> options;
        std::string formula;
        std::vector<std::string> fractions;
    };
    const Case cases[] = {
        {{}, "C3H7NO2", {"0.2", "0.3", "0.1", "0.4"}},                          // alanine, all 3 carbons
        {{"--derivative", "C6H15Si", "--peaks", "6"}, "C3H7NO2", {"1", "0", "3"}},  // silicon's heavy isotopes
        {{"--labelable", "1"}, "C2H6", {"1", "1"}},
    };
    // What simulate lists for these fractions, as fractions of the cluster.
    const auto listed = [&](const Case& c, const std::vector<std::string>& fractions) {
        std::vector<std::string> args = {"simulate", "--format", "tsv", "--table", table};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.formula);
        args.insert(args.end(), fractions.begin(), fractions.end());
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        return tsvColumn(run.out, 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options) + c.formula);
        const std::vector<double> simulated = listed(c, c.fractions);
        const std::vector<double> unlabeled = listed(c, {"1"});  // species 0 alone

        const std::filesystem::path figure = dir.path() / "simulated.svg";
        std::vector<std::string> plot = {"plot", "simulate", "--table", table, "-o", figure.string()};
        plot.insert(plot.end(), c.options.begin(), c.options.end());
        plot.push_back(c.formula);
        plot.insert(plot.end(), c.fractions.begin(), c.fractions.end());
        const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
        ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;

        const SvgFigure svg = ReadSvgFigure(figure);
        EXPECT_THAT(svg.title, ::testing::StartsWith(SubscriptCounts(c.formula)));
        EXPECT_FALSE(TextsReading(svg, "M+0").empty());
        EXPECT_FALSE(TextsReading(svg, "fraction of cluster").empty());
        EXPECT_FALSE(TextsReading(svg, "simulated").empty());
        EXPECT_FALSE(TextsReading(svg, "unlabeled").empty());
        const std::vector<SvgRect> red = RectsFilled(svg, kFigureLabeledPen);
        const std::vector<SvgRect> green = RectsFilled(svg, kFigureNativePen);
        const std::vector<double> shownRed = nonZero(simulated);
        const std::vector<double> shownGreen = nonZero(unlabeled);
        ASSERT_EQ(red.size(), shownRed.size());
        ASSERT_EQ(green.size(), shownGreen.size());
        // One axis for both: every bar's share of the tallest red one is its value's share.
        const double tallest = tallestOf(red);
        for (std::size_t i = 0; i < red.size(); ++i)
            EXPECT_NEAR(red[i].height / tallest, shownRed[i] / largestOf(shownRed), 1e-5) << i;
        for (std::size_t i = 0; i < green.size(); ++i)
            EXPECT_NEAR(green[i].height / tallest, shownGreen[i] / largestOf(shownRed), 1e-5) << i;
    }
}

TEST_F(PlotCommand, CorrectDrawsTheMeasuredShareBesideTheCorrectedFractions)
{
    // A negative area (noise after background subtraction) is measured too.
    const std::vector<std::string> values = {"60", "25", "-8", "7", "1"};
    std::vector<std::string> list = {"correct", "--format", "tsv", "--table", table, "C3H7NO2"};
    list.insert(list.end(), values.begin(), values.end());
    const ProgramRun listed = RunProgram(list);
    ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
    const std::vector<double> areas = tsvColumn(listed.out, 4);
    const std::vector<double> fractions = nonZero(tsvColumn(listed.out, 6));
    double sum = 0;
    for (const double a : areas)
        sum += a;

    const std::filesystem::path figure = dir.path() / "corrected.svg";
    std::vector<std::string> plot = {"plot", "correct", "--table", table, "C3H7NO2", "-o", figure.string()};
    plot.insert(plot.end(), values.begin(), values.end());
    const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
    ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;

    const SvgFigure svg = ReadSvgFigure(figure);
    EXPECT_EQ(svg.title, "C₃H₇NO₂");
    EXPECT_FALSE(TextsReading(svg, "fraction").empty());
    EXPECT_FALSE(TextsReading(svg, "M+4").empty());
    EXPECT_FALSE(TextsReading(svg, "-0.2").empty());  // the axis reaches below 0
    const std::vector<SvgRect> measured = RectsFilled(svg, kFigureLabeledPen);
    const std::vector<SvgRect> corrected = RectsFilled(svg, kCorrectedBarPen);
    ASSERT_EQ(measured.size(), areas.size());
    ASSERT_EQ(corrected.size(), fractions.size());
    // The measured M+0 is the tallest bar: every height is a share of its 0.6.
    const double unit = measured[0].height / (areas[0] / sum);
    for (std::size_t j = 0; j < measured.size(); ++j)
        EXPECT_NEAR(measured[j].height / unit, std::abs(areas[j] / sum), 1e-5) << "M+" << j;
    for (std::size_t k = 0; k < corrected.size(); ++k)
        EXPECT_NEAR(corrected[k].height / unit, fractions[k], 1e-5) << k;
    // The negative bar hangs from the line the others stand on.
    EXPECT_NEAR(measured[2].y, measured[0].y + measured[0].height, 1e-3);
}

TEST_F(PlotCommand, CorrectDrawsTheOneClusterOfABatch)
{
    const std::string metabolites = dir.write("metabolites.tsv", "name\tformula\nalanine\tC3H7NO2\n").string();
    const std::string header = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    const std::string s1 = "s1\talanine\t\t0\t60\ns1\talanine\t\t1\t25\ns1\talanine\t\t2\t8\ns1\talanine\t\tM+3\t7\n";
    const std::filesystem::path figure = dir.path() / "s1.svg";

    const ProgramRun one = RunProgram(
        {"plot", "correct", "--table", table, "--metabolites", metabolites, "-", "-o", figure.string()}, header + s1);
    ASSERT_EQ(one.exitCode, kExitOk) << one.err;
    const SvgFigure svg = ReadSvgFigure(figure);
    EXPECT_EQ(svg.title, "s1, alanine: C₃H₇NO₂");
    EXPECT_EQ(RectsFilled(svg, kCorrectedBarPen).size(), 4U);

    const ProgramRun two =
        RunProgram({"plot", "correct", "--table", table, "--metabolites", metabolites, "-", "-o",
                    (dir.path() / "two.svg").string()},
                   header + s1 + "s2\talanine\t\t0\t1\ns2\talanine\t\t1\t1\n"
                                 "s2\talanine\t\t2\t1\ns2\talanine\t\t3\t1\n");
    EXPECT_EQ(two.exitCode, kExitUsage);
    EXPECT_THAT(two.err, HasSubstr("isotope-pattern: plot writes one figure into -o FILE, and these measurements make 2; give -o a folder"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "two.svg"));

    const ProgramRun none = RunProgram({"plot", "correct", "--table", table, "--metabolites", metabolites, "-", "-o",
                                        (dir.path() / "none.svg").string()},
                                       header);
    EXPECT_EQ(none.exitCode, kExitCalculationFailed);
    EXPECT_EQ(none.err, "isotope-pattern: standard input holds a header but no measured rows: there is nothing to "
                        "draw.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.svg"));

    const std::filesystem::path examples = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples";
    const ProgramRun noneOfTwo =
        RunProgram({"plot", "correct", "--table", (examples / "isotopes-15N-exact.txt").string(), "--tracer", "C=X",
                    "--tracer", "N=Z", "--resolution", "140000", "--metabolites", metabolites, "-", "-o",
                    (dir.path() / "none.svg").string()},
                   header);
    EXPECT_EQ(noneOfTwo.exitCode, kExitCalculationFailed);
    EXPECT_EQ(noneOfTwo.err, none.err) << "two tracers";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.svg"));
}

// The README's alanine of 13C and 15N, as a batch and as one typed cluster:
// every peak named, its measured share beside the corrected fraction of its
// species as correct lists them.
TEST_F(PlotCommand, CorrectDrawsThePeaksOfTwoTracersAsCorrectListsThem)
{
    const std::filesystem::path examples = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples";
    const std::vector<std::string> model = {"--table", (examples / "isotopes-15N-exact.txt").string(), "--tracer",
                                            "C=X", "--tracer", "N=Z", "--resolution", "140000", "--resolution-at",
                                            "200"};
    const std::vector<std::string> batch = {"--metabolites", (examples / "metabolites.tsv").string(),
                                            (examples / "alanine-13C-15N.tsv").string()};
    std::vector<std::string> list = {"correct", "--format", "tsv"};
    list.insert(list.end(), model.begin(), model.end());
    list.insert(list.end(), batch.begin(), batch.end());
    const ProgramRun listed = RunProgram(list);
    ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
    const std::vector<double> areas = tsvColumn(listed.out, 4);
    const std::vector<double> fractions = tsvColumn(listed.out, 6);
    const std::vector<std::string> peaks = {"C0N0", "C0N1", "C1N0", "C1N1", "C2N0", "C2N1", "C3N0", "C3N1"};
    ASSERT_EQ(areas.size(), peaks.size());
    std::vector<std::string> typed = {"C3H7NO2"};
    double sum = 0;
    for (std::size_t p = 0; p < peaks.size(); ++p) {
        typed.push_back(peaks[p] + "=" + std::to_string(static_cast<long long>(areas[p])));
        sum += areas[p];
    }

    const struct {
        const char* form;
        std::vector<std::string> words;
        std::string title;
    } forms[] = {{"batch", batch, "A, alanine: C₃H₇NO₂"}, {"typed cluster", typed, "C₃H₇NO₂"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        const std::filesystem::path figure = dir.path() / "alanine.svg";
        std::vector<std::string> plot = {"plot", "correct", "-o", figure.string()};
        plot.insert(plot.end(), model.begin(), model.end());
        plot.insert(plot.end(), f.words.begin(), f.words.end());
        const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
        ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
        EXPECT_EQ(plotted.err, "");

        const SvgFigure svg = ReadSvgFigure(figure);
        EXPECT_EQ(svg.title, f.title);
        for (const std::string& peak : peaks)
            EXPECT_EQ(TextsReading(svg, peak).size(), 1U) << peak;
        const std::vector<SvgRect> measured = RectsFilled(svg, kFigureLabeledPen);
        const std::vector<SvgRect> corrected = RectsFilled(svg, kCorrectedBarPen);
        ASSERT_EQ(measured.size(), peaks.size());
        ASSERT_EQ(corrected.size(), nonZero(fractions).size());
        const double unit = measured[0].height / (areas[0] / sum);
        std::size_t bar = 0;
        for (std::size_t p = 0; p < peaks.size(); ++p) {
            EXPECT_NEAR(measured[p].height / unit, areas[p] / sum, 1e-5) << peaks[p];
            if (fractions[p] == 0)
                continue;
            // Beside its peak's measured bar, before the next peak's.
            const SvgRect& c = corrected[bar++];
            EXPECT_NEAR(c.height / unit, fractions[p], 1e-5) << peaks[p];
            EXPECT_GT(c.x, measured[p].x) << peaks[p];
            if (p + 1 < peaks.size()) {
                EXPECT_LT(c.x, measured[p + 1].x) << peaks[p];
            }
        }
    }
}

// Values whose sum lies beyond the largest double draw the figure of the same
// values near 1, where the measured bars once came out 0 and the last
// position was left out: their shares are taken as the fit takes them,
// scaled by a power of two. One tracer and two.
TEST_F(PlotCommand, CorrectValuesNearTheLargestDoubleDrawTheFigureOfTheSameValuesNearOne)
{
    const std::filesystem::path examples = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples";
    const std::vector<double> values = {1.5, 1, 1, 0.5, 1, 0.25, 0.5, 1};  // times 2^1023, their sum is beyond a double
    const struct {
        const char* why;
        std::vector<std::string> words;
        std::vector<std::string> names;  // before each value, for two tracers
    } cases[] = {
        {"one tracer", {"--table", table, "C3H7NO2"}, {"", "", "", "", ""}},
        {"two tracers",
         {"--table", (examples / "isotopes-15N-exact.txt").string(), "--tracer", "C=X", "--tracer", "N=Z",
          "--resolution", "140000", "--resolution-at", "200", "C3H7NO2"},
         {"C0N0=", "C0N1=", "C1N0=", "C1N1=", "C2N0=", "C2N1=", "C3N0=", "C3N1="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string figures[2];
        for (const int exponent : {0, 1023}) {
            const std::filesystem::path figure = dir.path() / ("scaled" + std::to_string(exponent) + ".svg");
            std::vector<std::string> plot = {"plot", "correct", "-o", figure.string()};
            plot.insert(plot.end(), c.words.begin(), c.words.end());
            for (std::size_t j = 0; j < c.names.size(); ++j)
                plot.push_back(c.names[j] + RoundTripNumberText(std::ldexp(values[j], exponent)));
            const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
            ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
            std::ifstream in(figure, std::ios::binary);
            figures[exponent == 0 ? 0 : 1].assign(std::istreambuf_iterator<char>(in), {});
        }
        EXPECT_FALSE(RectsFilled(ReadSvgFigure(dir.path() / "scaled0.svg"), kFigureLabeledPen).empty());
        EXPECT_EQ(figures[1], figures[0]);
    }
}

TEST_F(PlotCommand, PngHasTheSizeAskedForWithTheBarsInTheirColours)
{
    struct Case {
        std::vector<std::string> size;
        int width;
        int height;
    };
    const Case cases[] = {
        {{}, 1000, 700},                              // the default: a journal column at 300 dpi
        {{"--width", "640", "--height", "480"}, 640, 480},
        {{"--height", "100"}, 1000, 100},             // the smallest side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.size));
        // The same figure as PNG and as SVG, whose rects say where the bars belong.
        for (const char* name : {"mixture.PNG", "mixture.svg"}) {
            std::vector<std::string> plot = {"plot", "-o", (dir.path() / name).string(), "mixture", "C6H12O6",
                                             "0", "30", "70", "--table", table};
            plot.insert(plot.end(), c.size.begin(), c.size.end());
            const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
            ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
        }
        const QImage image(QString::fromStdString((dir.path() / "mixture.PNG").string()));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        const SvgFigure svg = ReadSvgFigure(dir.path() / "mixture.svg");
        std::size_t checked = 0;
        for (const PlotPen& pen : {kFigureNativePen, kFigureLabeledPen}) {
            for (const SvgRect& rect : RectsFilled(svg, pen)) {
                if (rect.width < 8 || rect.height < 8)
                    continue;
                EXPECT_EQ(RectMismatch(image, rect, pen), "") << "bar at x " << rect.x;
                ++checked;
            }
        }
        EXPECT_GE(checked, 3U);  // 180 native, 181 and 182 labeled at least
    }
}

TEST_F(PlotCommand, ReadsTheFormulaFromStandardInputAndReplacesTheFile)
{
    const std::filesystem::path figure = dir.write("glucose.svg", "an old figure");
    const ProgramRun plotted =
        RunProgram({"plot", "native", "--table", table, "-", "-o", figure.string()}, "# glucose\nC6H12O6\n");
    ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
    EXPECT_EQ(ReadSvgFigure(figure).title, "C₆H₁₂O₆");
}

TEST_F(PlotCommand, OptionsMayStandBeforeTheCommandTheKindOrAmongTheWords)
{
    const std::string out = (dir.path() / "glucose.png").string();
    const std::vector<std::vector<std::string>> orders = {
        {"plot", "native", "C6H12O6", "--table", table, "-o", out, "--width", "640"},
        {"--table", table, "-o", out, "plot", "native", "C6H12O6", "--width=640"},
        {"plot", "-o", out, "--table=" + table, "--width", "640", "native", "C6H12O6"},
        {"plot", "native", "--width", "640", "-o", out, "--table", table, "--", "C6H12O6"},
        {"--cut", "plot", "-o", out, "native", "C6H12O6", "--width", "640", "--table", table},
    };
    for (const std::vector<std::string>& args : orders) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::filesystem::remove(out);
        const ProgramRun run = RunProgram(args);
        ASSERT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 640);
    }
}

TEST_F(PlotCommand, AFailedCalculationLeavesTheFileAsItWas)
{
    const std::filesystem::path figure = dir.write("figure.svg", "an old figure");
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    const Case cases[] = {
        {{"native", "Zz", "--table", table}, "isotope-pattern: Zz: "},  // no such element
        {{"mixture", "C6H12O6", "0", "0", "--table", table}, "C6H12O6: please enter values!"},  // every fraction 0
        {{"native", "--table", (dir.path() / "none.txt").string(), "CH4"}, "isotope table"},
        {{"simulate", "C3H7NO2", "1", "x", "--table", table}, "C3H7NO2: The fraction of species 1, \"x\""},
        {{"correct", "C3H7NO2", "0", "0", "0", "0", "--table", table}, "Every measured value is 0"},
        {{"correct", "C3H7NO2", "1", "2", "--table", table}, "C3H7NO2: Only M+0 to M+1 were measured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        std::vector<std::string> args = {"plot"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        args.insert(args.end(), {"-o", figure.string()});
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(FileContents(figure), "an old figure");
    }
    const ProgramRun unwritable = RunProgram(
        {"plot", "native", "--table", table, "CH4", "-o", (dir.path() / "no" / "such" / "dir.png").string()});
    EXPECT_EQ(unwritable.exitCode, kExitCalculationFailed);
    EXPECT_THAT(unwritable.err, HasSubstr("could not be written to "));
}

TEST_F(PlotCommand, AFigureThatCannotBeWrittenWholeLeavesTheOldFileAsItWas)
{
    const SmallFileSystem disk(dir.path() / "disk", "64k");
    struct Limit {
        const char* why;
        std::filesystem::path directory;
        std::size_t fileSizeLimitBytes;
        const char* reason;
    };
    std::vector<Limit> limits = {{"a file size limit", dir.path(), 4000, "File too large"}};
    if (disk.mounted()) {
        // Filled but for a few KB: the new figure fits neither beside the old file nor over it.
        std::ofstream(dir.path() / "disk" / "filler", std::ios::binary) << std::string(56 * 1024, 'x');
        limits.push_back({"a full disk", dir.path() / "disk", 0, "No space left on device"});
    }
    for (const Limit& limit : limits) {
        for (const char* name : {"figure.svg", "figure.png"}) {
            SCOPED_TRACE(std::string(limit.why) + ", " + name);
            const std::filesystem::path figure = limit.directory / name;
            const std::string old = "an old figure, " + std::string(name);
            std::ofstream(figure, std::ios::binary) << old;
            const std::vector<std::string> before = NamesIn(limit.directory);

            ProgramSetup setup;
            setup.fileSizeLimitBytes = limit.fileSizeLimitBytes;
            const ProgramRun run =
                RunProgram({"plot", "native", "--table", table, "C6H12O6", "-o", figure.string()}, setup);
            EXPECT_EQ(run.exitCode, kExitCalculationFailed);
            // The one line, with the system's reason; no word of the image library.
            EXPECT_EQ(run.err, "isotope-pattern: The figure could not be written to " + figure.string() + ": "
                                   + limit.reason + ".\n");
            EXPECT_EQ(FileContents(figure), old);
            EXPECT_EQ(NamesIn(limit.directory), before) << "nothing left beside it";
        }
    }
}

TEST_F(PlotCommand, WritesOnlyRegularFilesAndThroughLinksOnlyToThem)
{
    const std::filesystem::path fifo = dir.path() / "pipe.svg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder.svg");
    std::filesystem::create_symlink("pipe.svg", dir.path() / "to-pipe.svg");
    struct Case {
        std::string output;
        std::filesystem::file_type kind;  // what it is before and after
        std::string message;
    };
    std::vector<Case> cases = {
        {"pipe.svg", std::filesystem::file_type::fifo, "pipe.svg: it is a named pipe (FIFO), not a regular file."},
        {"folder.svg", std::filesystem::file_type::directory, "folder.svg: it is a directory, not a regular file."},
        {"to-pipe.svg", std::filesystem::file_type::fifo,
         "to-pipe.svg: it is a symbolic link to " + fifo.string() + ", a named pipe (FIFO), not a regular file."},
    };
    // A device node of the kind of /dev/null, but of the test's own: a failure damages nothing of the system's.
    const std::filesystem::path device = dir.path() / "null.png";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        std::filesystem::create_symlink(device, dir.path() / "to-null.png");
        cases.push_back({"to-null.png", std::filesystem::file_type::character,
                         "to-null.png: it is a symbolic link to " + device.string()
                             + ", a character device, not a regular file."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::filesystem::path output = dir.path() / c.output;
        const ProgramRun run = RunProgram({"plot", "native", "--table", table, "CH4", "-o", output.string()});
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_EQ(run.err, "isotope-pattern: The figure could not be written to " + dir.path().string() + "/"
                               + c.message + "\n");
        EXPECT_EQ(std::filesystem::status(output).type(), c.kind);
    }

    // A link to a regular file stays a link; the file it leads to holds the figure.
    const std::filesystem::path target = dir.write("glucose.svg", "an old figure");
    std::filesystem::create_symlink("glucose.svg", dir.path() / "latest.svg");
    const ProgramRun linked =
        RunProgram({"plot", "native", "--table", table, "C6H12O6", "-o", (dir.path() / "latest.svg").string()});
    ASSERT_EQ(linked.exitCode, kExitOk) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "latest.svg"));
    EXPECT_EQ(ReadSvgFigure(target).title, "C₆H₁₂O₆");
}

TEST_F(PlotCommand, AReadOnlyFileIsRefusedWhoeverRuns)
{
    // Root too, whom the system would let replace it.
    const std::filesystem::path figure = dir.write("ro.svg", "an old figure");
    ::chmod(figure.c_str(), 0444);
    const ProgramRun run = RunProgram({"plot", "native", "--table", table, "CH4", "-o", figure.string()});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_EQ(run.err, "isotope-pattern: The figure could not be written to " + figure.string()
                           + ": Permission denied.\n");
    EXPECT_EQ(FileContents(figure), "an old figure");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"ro.svg"});
}

// Whatever name leads to it, a file that the calculation reads is refused as
// the figure's (exit 2) before anything is read or written.
TEST_F(PlotCommand, NeverWritesOverAFileTheRunReads)
{
    const std::filesystem::path ownTable = dir.write("table.txt", FileContents(table));
    std::filesystem::create_symlink("table.txt", dir.path() / "table.svg");
    const std::filesystem::path formula = dir.write("formula.svg", "C6H12O6\n");
    const std::filesystem::path metabolites = dir.write("metabolites.tsv", "name\tformula\nmethane\tCH4\n");
    // Measurements named as their one figure in the folder would be.
    std::filesystem::create_directory(dir.path() / "figures");
    const std::filesystem::path measurements =
        dir.write("figures/S1_methane.svg", "sample\tmetabolite\tderivative\tisotopologue\tarea\n"
                                            "S1\tmethane\t\t0\t545\nS1\tmethane\t\t1\t455\n");
    const std::vector<std::filesystem::path> inputs = {ownTable, formula, metabolites, measurements};
    std::vector<std::string> before;
    for (const std::filesystem::path& input : inputs)
        before.push_back(FileContents(input));

    struct Case {
        std::vector<std::string> args;  // after "plot"
        std::string message;
        bool formulaOnStandardInput = false;
    };
    const std::string svgLink = (dir.path() / "table.svg").string();
    const Case cases[] = {
        {{"native", "--table", svgLink, "CH4", "-o", svgLink},
         "-o " + svgLink + " would write over the isotope table " + svgLink},
        {{"simulate", "--table", ownTable.string(), "C6H12O6", "1", "0", "-o", svgLink},
         "-o " + svgLink + " would write over the isotope table " + ownTable.string()},
        {{"native", "--table", ownTable.string(), "-", "-o", formula.string()},
         "-o " + formula.string() + " would write over the formula on standard input",
         true},
        {{"correct", "--table", ownTable.string(), "--metabolites", metabolites.string(), measurements.string(), "-o",
          (dir.path() / "figures").string() + "/"},
         "the figure " + measurements.string() + " of -o " + (dir.path() / "figures").string()
             + "/ would write over the measurements file " + measurements.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"plot"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramSetup setup;
        if (c.formulaOnStandardInput)
            setup.inputFile = formula.string();
        const ProgramRun run = RunProgram(args, setup);
        EXPECT_EQ(run.exitCode, kExitUsage);
        EXPECT_THAT(run.err, HasSubstr("isotope-pattern: " + c.message + ", which this run reads"));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(FileContents(inputs[i]), before[i]) << inputs[i];
    EXPECT_EQ(NamesIn(dir.path() / "figures"), std::vector<std::string>{"S1_methane.svg"});
}

TEST_F(PlotCommand, WritesAFileNameThatIsNotUtf8AsGiven)
{
    const std::string name = "n\xff.svg";
    const ProgramRun run = RunProgram({"plot", "native", "--table", table, "CH4", "-o", (dir.path() / name).string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{name});
    EXPECT_EQ(ReadSvgFigure(dir.path() / name).title, "CH₄");
}

TEST_F(PlotCommand, RejectsBadUsageAndWritesNothing)
{
    const std::string out = (dir.path() / "figure.svg").string();
    struct Case {
        std::vector<std::string> args;  // after "plot"
        std::string message;
        std::string input = {};
    };
    const Case cases[] = {
        {{}, "plot needs what to draw"},
        {{"native", "CH4"}, "plot needs -o FILE"},
        {{"native", "CH4", "-o"}, "-o needs FILE"},
        {{"native", "CH4", "-o", "figure.jpg"}, "plot writes SVG or PNG: the file name figure.jpg must end in"},
        {{"native", "CH4", "-o", "figure"}, "plot writes SVG or PNG: the file name figure must end in .svg"},
        {{"native", "CH4", "-o", out, "--width", "99"}, "--width needs a whole number of pixels in 100 ... 10000"},
        {{"native", "CH4", "-o", out, "--height", "10001"}, "--height needs a whole number"},
        {{"native", "CH4", "-o", out, "--width", "640px"},
         "--width needs a whole number of pixels in 100 ... 10000, not \"640px\""},
        {{"native", "CH4", "-o", out, "--width", "6.4e2"}, "--width needs a whole number"},
        {{"native", "CH4", "-o", out, "--width", ""}, "--width needs N"},
        {{"native", "CH4", "-o", out, "--width=6400", "--width", "640"}, "--width is given twice"},
        {{"native", "CH4", "-o", out, "--height"}, "--height needs N"},
        {{"native", "CH4", "-o", out, "--format", "tsv"}, "plot takes no --format"},
        {{"-o", out, "--width", "640", "bars", "CH4"}, "plot draws native, mixture, simulate or correct, not bars"},
        {{"--exact", "-o", out}, "plot needs what to draw"},
        {{"native", "CH4", "-o", out, "--tracer", "C=X"}, "unknown option --tracer"},  // correct's, not native's
        {{"-o", out}, "plot needs what to draw"},
        {{"native", "-o", out}, "plot native needs one formula"},
        {{"native", "CH4", "C2H6", "-o", out}, "plot native needs one formula"},
        {{"mixture", "CH4", "-o", out}, "plot mixture needs a formula (or -) and at least one fraction"},
        {{"native", "-", "-o", out},
         "standard input holds more than one formula (lines 1 and 2), but this command takes one",
         "CH4\nC2H6\n"},
        {{"native", "-", "-o", out}, "standard input holds no formula", "# none\n"},
        {{"simulate", "C3H7NO2", "1", "--noise", "0.02", "--replicates", "5", "-o", out},
         "plot simulate draws the simulated cluster; --noise, --replicates and --seed"},
        {{"simulate", "C3H7NO2", "-o", out}, "plot simulate needs a formula and the fractions"},
        {{"simulate", "C3H7NO2", "1", "--exact", "-o", out}, "unknown option --exact"},
        {{"correct", "-o", out}, "plot correct needs a formula and measured values"},
        {{"correct", "C3H7NO2", "-o", out}, "plot correct needs a formula and the measured values of M+0, M+1"},
        {{"simulate", "C3H7NO2", "1", "--cut", "-o", out},
         "plot simulate takes no --cut: it always calculates exact patterns"},
        {{"correct", "C3H7NO2", "1", "2", "--cut", "-o", out}, "plot correct takes no --cut"},
        {{"simulate", "C3H7NO2", "C0N0=1", "--tracer", "C=X", "--tracer", "N=Z", "--peaks", "3", "-o", out},
         "plot simulate with two tracers prints the cluster of every peak; --peaks is for one tracer"},
        {{"correct", "C3H7NO2", "C0N0=1", "--tracer=C=X", "--tracer", "N=Z", "--labelable", "2", "-o", out},
         "--labelable is for one tracer; with two"},
        {{"native", "CH4", "--cut", "--exact", "-o", out}, "plot takes --cut (the window's calculation) or --exact"},
        {{"native", "CH4", "--cut=yes", "-o", out}, "--cut takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"plot"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = RunProgram(args, c.input);
        EXPECT_EQ(run.exitCode, kExitUsage);
        EXPECT_THAT(run.err.substr(0, run.err.find('\n')), HasSubstr("isotope-pattern: " + c.message));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
