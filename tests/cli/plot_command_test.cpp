/*
 * Checks plot native, mixture and simulate against the text commands of the same names: each test
 * runs the listing as TSV, runs plot with the matching words, and reads the figure back to compare
 * counts and relative heights of the bars. Listing and figure start from opposite defaults, since
 * the lists cut small peaks unless given --exact and plot is exact unless given --cut, so the
 * words of a pair differ on purpose. Further tests hold the PNG to the SVG of the same figure,
 * vary the order of the words and go through the refused ones. The temporary folder and the
 * natural table come from the PlotCommand fixture.
 */
#include "commands.h"
#include "figure_content.h"
#include "figure_reading.h"
#include "number_text.h"
#include "plot_test_support.h"
#include "program_run.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// plot native, mixture and simulate: what each draws of its command's
// listing; the image formats, the words and their refusals.

namespace {

using ::testing::HasSubstr;

// The legend must carry one of these two notes, so a figure shows by itself which of the two
// calculations it was drawn from.
constexpr const char* kExactNote = "exact pattern";
constexpr const char* kCutNote = "cut at 1e-6, as the window calculates";

// The decimals of the native and the mixture list.
constexpr int kNativeListDecimals = 1;
constexpr int kMixtureListDecimals = 2;

// A peak as the text list shows it: the nominal mass and the percent after rounding. The rounding
// comes first because it decides which peaks count as zero.
struct Peak {
    int mass;
    double percent;
};

// The peaks of a formula<TAB>mass<TAB>percent listing, the percents rounded to
// decimals as the text list shows them (the TSV has every digit).
std::vector<Peak> listedPeaks(const std::string& tsv, int decimals)
{
    // Columns count from 0, so 1 is the mass and 2 the percent, after the formula. The loop runs
    // over the masses and takes the percent at the same index, so both columns must have the same
    // number of values.
    const std::vector<double> masses = TsvColumn(tsv, 1);
    const std::vector<double> percents = TsvColumn(tsv, 2);
    std::vector<Peak> peaks;
    for (std::size_t i = 0; i < masses.size(); ++i)
        peaks.push_back({static_cast<int>(masses[i]), RoundHalfEven(percents[i], decimals)});
    return peaks;
}

// Keeps the peaks that should have a bar, in their order. Comparing with exactly 0 works because
// the percents are already rounded: at one decimal 0.04 has become 0 and is dropped, while 0.06 is
// 0.1 and stays.
std::vector<Peak> nonZeroPeaks(const std::vector<Peak>& peaks)
{
    std::vector<Peak> kept;
    for (const Peak& p : peaks)
        if (p.percent != 0)
            kept.push_back(p);
    return kept;
}

TEST_F(PlotCommand, NativeDrawsOneBarPerPeakThatNativeListsExactOrCut)
{
    // Two sets of words for one calculation. They differ because --exact has to be asked for in
    // the listing and --cut in the figure, so {"--cut", F} is paired with {F}, and {F} with
    // {"--exact", F}.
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
        // The figure is held to the rounded list, so a peak that rounds to 0.0 % must have no bar
        // and the tail of glucose disappears from both.
        const std::vector<Peak> peaks = nonZeroPeaks(listedPeaks(listed.out, kNativeListDecimals));

        const std::filesystem::path figure = dir.path() / "native.svg";
        std::vector<std::string> plot = {"plot", "native", "--table", table, "-o", figure.string()};
        plot.insert(plot.end(), c.plotWords.begin(), c.plotWords.end());
        const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
        ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
        EXPECT_EQ(plotted.out, "");
        EXPECT_EQ(plotted.err, "");  // no Qt chatter either

        const SvgFigure svg = ReadSvgFigure(figure);
        // The formula is last in each listWords. It is not taken from plotWords, where one case
        // puts --cut after it.
        const std::string formula = c.listWords.back();
        EXPECT_EQ(svg.title, SubscriptCounts(formula));
        EXPECT_FALSE(TextsReading(svg, SubscriptCounts(formula)).empty());
        EXPECT_FALSE(TextsReading(svg, "nominal mass").empty());
        EXPECT_FALSE(TextsReading(svg, "% of largest peak").empty());
        EXPECT_EQ(TextsReading(svg, c.note).size(), 1U) << "the legend says how the pattern was calculated";
        const std::vector<SvgRect> bars = RectsFilled(svg, kFigureNativePen);
        // Fatal, since the loop below uses one index for bars and peaks. A peak such as 71 of Cl2,
        // which is 0, is missing from both sides, so the remaining ones still pair up.
        ASSERT_EQ(bars.size(), peaks.size());
        // The tallest bar stands for 100 %, so heights become percents without knowing the scale
        // of the axis.
        const double tallest = TallestOf(bars);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(peaks[i].mass);
            EXPECT_NEAR(bars[i].height / tallest * 100, peaks[i].percent, 1e-3);
        }
        // Only the first mass is looked for as a label.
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
    // 30 with 70 and 0.006 with 0.014 are the same shares, 30 % and 70 % of their sums 100 and
    // 0.02, so one legend text serves all the cases. The leading 0 is the unlabeled share.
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
        // The listing needs --exact where the figure needs nothing, and the figure needs --cut
        // where the listing needs nothing; the two conditions on c.cut are therefore opposite.
        if (!c.cut)
            list.push_back("--exact");
        list.insert(list.end(), c.fractions.begin(), c.fractions.end());
        const ProgramRun listed = RunProgram(list);
        ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
        const std::vector<Peak> peaks = nonZeroPeaks(listedPeaks(listed.out, kMixtureListDecimals));
        // The largest percent of the list, which may be other than 100 when the list divides by a
        // rounded sum. Dividing by it below brings the list to the scale of the figure, whose
        // largest mixture peak is 100.
        double largest = 0;
        for (const Peak& p : peaks)
            largest = std::max(largest, p.percent);

        const std::filesystem::path figure = dir.path() / "mixture.svg";
        std::vector<std::string> plot = {"plot", "mixture", "C6H12O6", "--table", table, "-o", figure.string()};
        // Added before the fractions, which are then read as the remaining words after the
        // formula.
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
        // One red bar per listed peak that is not 0, which the shared index below depends on. The
        // green bars are the unlabeled pattern; they need only exist, as just the first of them is
        // used as the 100 % mark.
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
    // The number of fractions follows the labelable carbons: four for the three carbons of
    // alanine, species 0 to 3, and two when --labelable 1 allows one label. The derivative case
    // gives three and leaves the last species out. The fractions need not sum to 1, as 1, 0, 3
    // shows.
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
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this lambda
        // returns a vector.
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        return TsvColumn(run.out, 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options) + c.formula);
        const std::vector<double> simulated = listed(c, c.fractions);
        // The second listing has the same options and formula, so the green bars differ from the
        // red ones only by the labeling.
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
        // Values of 0 get no bar, so they are taken out before the bars are counted and paired
        // with the values.
        const std::vector<double> shownRed = NonZero(simulated);
        const std::vector<double> shownGreen = NonZero(unlabeled);
        ASSERT_EQ(red.size(), shownRed.size());
        ASSERT_EQ(green.size(), shownGreen.size());
        // One axis for both: every bar's share of the tallest red one is its value's share.
        const double tallest = TallestOf(red);
        for (std::size_t i = 0; i < red.size(); ++i)
            EXPECT_NEAR(red[i].height / tallest, shownRed[i] / LargestOf(shownRed), 1e-5) << i;
        for (std::size_t i = 0; i < green.size(); ++i)
            EXPECT_NEAR(green[i].height / tallest, shownGreen[i] / LargestOf(shownRed), 1e-5) << i;
    }
}

TEST_F(PlotCommand, PngHasTheSizeAskedForWithTheBarsInTheirColours)
{
    struct Case {
        std::vector<std::string> size;
        int width;
        int height;
    };
    // Without a size the default applies, and an option given alone leaves the other side at its
    // default: --height 100 keeps the width of 1000.
    const Case cases[] = {
        {{}, 1000, 700},                              // the default: a journal column at 300 dpi
        {{"--width", "640", "--height", "480"}, 640, 480},
        {{"--height", "100"}, 1000, 100},             // the smallest side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.size));
        // The same figure as PNG and as SVG, whose rects say where the bars belong.
        for (const char* name : {"mixture.PNG", "mixture.svg"}) {
            // The format follows the ending of the file name, in capitals too, and both files get
            // the same size, so a rect of the SVG has the same pixel coordinates in the PNG.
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
                // Bars narrower or lower than 8 pixels are passed over, so they are not counted in
                // checked either.
                if (rect.width < 8 || rect.height < 8)
                    continue;
                EXPECT_EQ(RectMismatch(image, rect, pen), "") << "bar at x " << rect.x;
                ++checked;
            }
        }
        // Without a least count the test would pass with nothing compared, if all bars were too
        // small or no rect had the expected colour.
        EXPECT_GE(checked, 3U);  // 180 native, 181 and 182 labeled at least
    }
}

TEST_F(PlotCommand, ReadsTheFormulaFromStandardInputAndReplacesTheFile)
{
    // The file exists beforehand with text that is no SVG, so the title can only be read if the
    // new figure took its place. The line that starts with # in the input is skipped as a comment.
    const std::filesystem::path figure = dir.write("glucose.svg", "an old figure");
    const ProgramRun plotted =
        RunProgram({"plot", "native", "--table", table, "-", "-o", figure.string()}, "# glucose\nC6H12O6\n");
    ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
    EXPECT_EQ(ReadSvgFigure(figure).title, "C₆H₁₂O₆");
}

TEST_F(PlotCommand, OptionsMayStandBeforeTheCommandTheKindOrAmongTheWords)
{
    const std::string out = (dir.path() / "glucose.png").string();
    // The same figure asked for in different orders, with values joined by = or given as the next
    // word, and with -- before the formula. The width of 640 differs from the default 1000, so the
    // check shows that the option was read.
    const std::vector<std::vector<std::string>> orders = {
        {"plot", "native", "C6H12O6", "--table", table, "-o", out, "--width", "640"},
        {"--table", table, "-o", out, "plot", "native", "C6H12O6", "--width=640"},
        {"plot", "-o", out, "--table=" + table, "--width", "640", "native", "C6H12O6"},
        {"plot", "native", "--width", "640", "-o", out, "--table", table, "--", "C6H12O6"},
        {"--cut", "plot", "-o", out, "native", "C6H12O6", "--width", "640", "--table", table},
    };
    for (const std::vector<std::string>& args : orders) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // Removed before each run; otherwise a file left by an earlier order would satisfy the
        // check of the width even if this run wrote nothing.
        std::filesystem::remove(out);
        const ProgramRun run = RunProgram(args);
        ASSERT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 640);
    }
}

TEST_F(PlotCommand, RejectsBadUsageAndWritesNothing)
{
    const std::string out = (dir.path() / "figure.svg").string();
    // The input has a default so that only the cases that read standard input name it.
    struct Case {
        std::vector<std::string> args;  // after "plot"
        std::string message;
        std::string input = {};
    };
    // Each case breaks one rule and expects the message of that rule. The limits are tried one
    // step outside, 99 and 10001, and numbers such as 640px or 6.4e2 are refused whole and not
    // read up to the first odd character.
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
        // Only the first line of the error text is searched, so the reason must come there and not
        // in help that may follow it. The message is expected right after the program's name.
        EXPECT_THAT(run.err.substr(0, run.err.find('\n')), HasSubstr("isotope-pattern: " + c.message));
        // Checked after every case, so a refusal that comes only once the figure is written would
        // fail at the words that caused it.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
