#include "commands.h"
#include "figure_reading.h"
#include "program_run.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Neither a display nor a platform chosen: plot must do without both.
const std::vector<std::string> kNoDisplay = {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="};

struct Peak {
    int mass;
    double percent;
};

// The peaks of a --format tsv listing, header skipped.
std::vector<Peak> tsvPeaks(const std::string& tsv)
{
    std::vector<Peak> peaks;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const std::size_t massAt = line.find('\t') + 1;
        const std::size_t percentAt = line.find('\t', massAt) + 1;
        Peak peak{};
        std::from_chars(line.data() + massAt, line.data() + percentAt - 1, peak.mass);
        std::from_chars(line.data() + percentAt, line.data() + line.size(), peak.percent);
        peaks.push_back(peak);
    }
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

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlotCommand : public ::testing::Test {
protected:
    TempDir dir;
    std::string table = NaturalTablePath().string();
};

TEST_F(PlotCommand, NativeDrawsOneBarPerPeakThatNativeLists)
{
    const std::vector<std::vector<std::string>> cases = {
        {"C6H12O6"},             // glucose: a tail of zeros
        {"C3H7NO2"},             // alanine
        {"C21H27N7O14P2"},       // NAD: many peaks
        {"--exact", "C27H46O"},  // cholesterol's exact pattern
        {"Cl2"},                 // a gap: 71 and 73 are 0
    };
    for (const std::vector<std::string>& words : cases) {
        SCOPED_TRACE(::testing::PrintToString(words));
        std::vector<std::string> list = {"native", "--format", "tsv", "--table", table};
        list.insert(list.end(), words.begin(), words.end());
        const ProgramRun listed = RunProgram(list);
        ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
        const std::vector<Peak> peaks = nonZero(tsvPeaks(listed.out));

        const std::filesystem::path figure = dir.path() / "native.svg";
        std::vector<std::string> plot = {"plot", "native", "--table", table, "-o", figure.string()};
        plot.insert(plot.end(), words.begin(), words.end());
        const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
        ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
        EXPECT_EQ(plotted.out, "");
        EXPECT_EQ(plotted.err, "");  // no Qt chatter either

        const SvgFigure svg = ReadSvgFigure(figure);
        EXPECT_EQ(svg.title, words.back());
        EXPECT_FALSE(TextsReading(svg, words.back()).empty());
        EXPECT_FALSE(TextsReading(svg, "nominal mass").empty());
        EXPECT_FALSE(TextsReading(svg, "% of largest peak").empty());
        const std::vector<SvgRect> bars = RectsFilled(svg, kNativeBarPen);
        ASSERT_EQ(bars.size(), peaks.size());
        double tallest = 0;
        for (const SvgRect& bar : bars)
            tallest = std::max(tallest, bar.height);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(peaks[i].mass);
            EXPECT_NEAR(bars[i].height / tallest * 100, peaks[i].percent, 1e-3);
        }
        EXPECT_FALSE(TextsReading(svg, std::to_string(peaks.front().mass)).empty());
    }
}

TEST_F(PlotCommand, MixtureDrawsTheListOfMixtureInPercentOfItsLargestPeak)
{
    // Fractions so small that the mixture's list, in percent of its rounded
    // largest sum (1.4 rounds to 1), passes 100: the figure still ends at 100.
    for (const std::vector<std::string>& fractions :
         std::vector<std::vector<std::string>>{{"0", "30", "70"}, {"0", "0.006", "0.014"}}) {
        SCOPED_TRACE(::testing::PrintToString(fractions));
        std::vector<std::string> list = {"mixture", "--format", "tsv", "--table", table, "C6H12O6"};
        list.insert(list.end(), fractions.begin(), fractions.end());
        const ProgramRun listed = RunProgram(list);
        ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
        const std::vector<Peak> peaks = nonZero(tsvPeaks(listed.out));
        double largest = 0;
        for (const Peak& p : peaks)
            largest = std::max(largest, p.percent);

        const std::filesystem::path figure = dir.path() / "mixture.svg";
        std::vector<std::string> plot = {"plot", "mixture", "C6H12O6", "--table", table, "-o", figure.string()};
        plot.insert(plot.end(), fractions.begin(), fractions.end());
        const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
        ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;

        const SvgFigure svg = ReadSvgFigure(figure);
        EXPECT_FALSE(TextsReading(svg, "labeled mixture").empty());
        const std::vector<SvgRect> green = RectsFilled(svg, kNativeBarPen);
        const std::vector<SvgRect> red = RectsFilled(svg, kLabeledBarPen);
        ASSERT_EQ(red.size(), peaks.size());
        ASSERT_FALSE(green.empty());
        for (std::size_t i = 0; i < red.size(); ++i) {
            SCOPED_TRACE(peaks[i].mass);
            // green[0] is the native 100 % peak.
            EXPECT_NEAR(red[i].height / green[0].height * 100, peaks[i].percent / largest * 100, 1e-3);
        }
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
        const std::filesystem::path figure = dir.path() / "mixture.PNG";
        std::vector<std::string> plot = {"plot", "--table", table, "mixture", "C6H12O6", "0", "30", "70",
                                         "-o", figure.string()};
        plot.insert(plot.end(), c.size.begin(), c.size.end());
        const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
        ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
        const QImage image(QString::fromStdString(figure.string()));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        const std::vector<PixelBar> green = BarsInImage(image, kNativeBarPen);
        const std::vector<PixelBar> red = BarsInImage(image, kLabeledBarPen);
        ASSERT_FALSE(green.empty());
        ASSERT_GE(red.size(), 2U);
        // 180 native is the tallest green bar; 182 the tallest red one, right of it.
        EXPECT_LT(green[0].right, red[1].left);
        EXPECT_NEAR(green[0].top, red[1].top, 1);
    }
}

TEST_F(PlotCommand, ReadsTheFormulaFromStandardInputAndReplacesTheFile)
{
    const std::filesystem::path figure = dir.write("glucose.svg", "an old figure");
    const ProgramRun plotted =
        RunProgram({"plot", "native", "--table", table, "-", "-o", figure.string()}, "# glucose\nC6H12O6\n");
    ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
    EXPECT_EQ(ReadSvgFigure(figure).title, "C6H12O6");
}

TEST_F(PlotCommand, AFailedCalculationLeavesTheFileAsItWas)
{
    const std::filesystem::path figure = dir.write("figure.svg", "an old figure");
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    const Case cases[] = {
        {{"native", "Zz"}, "isotope-pattern: Zz: "},                            // no such element
        {{"mixture", "C6H12O6", "0", "0"}, "C6H12O6: please enter values!"},  // every fraction 0
        {{"native", "--table", (dir.path() / "none.txt").string(), "CH4"}, "isotope table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        std::vector<std::string> args = {"plot", "--table", table, "-o", figure.string()};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(contents(figure), "an old figure");
    }
    const ProgramRun unwritable = RunProgram(
        {"plot", "native", "--table", table, "CH4", "-o", (dir.path() / "no" / "such" / "dir.png").string()});
    EXPECT_EQ(unwritable.exitCode, kExitCalculationFailed);
    EXPECT_THAT(unwritable.err, HasSubstr("could not be written to "));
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
        {{"native", "CH4", "-o"}, "-o needs the figure's file name"},
        {{"native", "CH4", "-o", "figure.jpg"}, "plot writes SVG or PNG: the file name figure.jpg must end in"},
        {{"native", "CH4", "-o", "figure"}, "plot writes SVG or PNG: the file name figure must end in .svg"},
        {{"native", "CH4", "-o", out, "--width", "99"}, "--width needs a whole number of pixels in 100 ... 10000"},
        {{"native", "CH4", "-o", out, "--height", "10001"}, "--height needs a whole number"},
        {{"native", "CH4", "-o", out, "--width", "640px"},
         "--width needs a whole number of pixels in 100 ... 10000, not \"640px\""},
        {{"native", "CH4", "-o", out, "--width", "6.4e2"}, "--width needs a whole number"},
        {{"native", "CH4", "-o", out, "--width", ""}, "--width needs a whole number"},
        {{"native", "CH4", "-o", out, "--height"}, "--height needs a number of pixels"},
        {{"native", "CH4", "-o", out, "--format", "tsv"}, "plot takes no --format"},
        {{"bars", "CH4", "-o", out}, "plot draws native or mixture, not bars"},
        {{"-o", out}, "plot needs what to draw"},
        {{"native", "-o", out}, "plot native needs one formula"},
        {{"native", "CH4", "C2H6", "-o", out}, "plot native needs one formula"},
        {{"mixture", "CH4", "-o", out}, "plot mixture needs a formula (or -) and at least one fraction"},
        {{"native", "-", "-o", out},
         "plot draws one formula per figure, and standard input holds 2",
         "CH4\nC2H6\n"},
        {{"native", "-", "-o", out}, "plot found no formula on standard input", "# none\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"plot"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = RunProgram(args, c.input);
        EXPECT_EQ(run.exitCode, kExitUsage);
        EXPECT_THAT(run.err, HasSubstr("isotope-pattern: " + c.message));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
