/*
 * Runs plot correct as a whole program, reads back the SVG it writes and compares the bars with
 * what correct prints as TSV for the same input, so the listing serves as the expected figure.
 * Bars are told apart by pen: one for measured shares, one for corrected fractions. Heights come
 * in drawing units, so they are divided by a unit taken from the first measured bar and its known
 * share. The remaining tests cover batches of one, two and no clusters, and values too large to
 * add up.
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

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// plot correct of one cluster: the measured share beside the corrected
// fractions, for one tracer and two.

namespace {

using ::testing::HasSubstr;

TEST_F(PlotCommand, CorrectDrawsTheMeasuredShareBesideTheCorrectedFractions)
{
    // A negative area (noise after background subtraction) is measured too.
    const std::vector<std::string> values = {"60", "25", "-8", "7", "1"};
    std::vector<std::string> list = {"correct", "--format", "tsv", "--table", table, "C3H7NO2"};
    // The values follow the formula as plain words, so -8 has to be taken as a value and not as an
    // option.
    list.insert(list.end(), values.begin(), values.end());
    const ProgramRun listed = RunProgram(list);
    ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
    const std::vector<double> areas = TsvColumn(listed.out, 4);
    // A fraction of 0 gets no corrected bar, so zeros are dropped here to leave one entry for each
    // bar.
    const std::vector<double> fractions = NonZero(TsvColumn(listed.out, 6));
    // The sum keeps signs: with the areas as typed it is 60 + 25 - 8 + 7 + 1 = 85, which makes the
    // share of M+0 about 0.706 and that of M+2 about -0.094.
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
    // Both sizes are asserted, not just expected, because the loops below index bars and numbers
    // together.
    ASSERT_EQ(measured.size(), areas.size());
    ASSERT_EQ(corrected.size(), fractions.size());
    // The measured M+0 is the tallest bar: every height is a share of its 0.6.
    const double unit = measured[0].height / (areas[0] / sum);
    // A rectangle has no negative height, so M+2 is compared as 0.094. Its sign shows in its place
    // instead: y grows downward, so y + height of M+0 is the zero line, where the top of M+2 must
    // lie.
    for (std::size_t j = 0; j < measured.size(); ++j)
        EXPECT_NEAR(measured[j].height / unit, std::abs(areas[j] / sum), 1e-5) << "M+" << j;
    // Dividing by the unit of the measured bars also proves that both sets are drawn to one scale.
    for (std::size_t k = 0; k < corrected.size(); ++k)
        EXPECT_NEAR(corrected[k].height / unit, fractions[k], 1e-5) << k;
    // The negative bar hangs from the line the others stand on.
    EXPECT_NEAR(measured[2].y, measured[0].y + measured[0].height, 1e-3);
}

// One table is extended or emptied from run to run: one cluster gives a figure, two are a usage
// error, and a bare header is a failed calculation. The refused runs must leave no file behind.
TEST_F(PlotCommand, CorrectDrawsTheOneClusterOfABatch)
{
    const std::string metabolites = dir.write("metabolites.tsv", "name\tformula\nalanine\tC3H7NO2\n").string();
    const std::string header = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    // The isotopologue column mixes plain numbers with M+3, and both spellings must land in the
    // same cluster.
    const std::string s1 = "s1\talanine\t\t0\t60\ns1\talanine\t\t1\t25\ns1\talanine\t\t2\t8\ns1\talanine\t\tM+3\t7\n";
    const std::filesystem::path figure = dir.path() / "s1.svg";

    // The lone - makes the program read its measurements from standard input, which is the second
    // argument of RunProgram.
    const ProgramRun one = RunProgram(
        {"plot", "correct", "--table", table, "--metabolites", metabolites, "-", "-o", figure.string()}, header + s1);
    ASSERT_EQ(one.exitCode, kExitOk) << one.err;
    const SvgFigure svg = ReadSvgFigure(figure);
    EXPECT_EQ(svg.title, "s1, alanine: C₃H₇NO₂");
    EXPECT_EQ(RectsFilled(svg, kCorrectedBarPen).size(), 4U);

    // The rows of s2 form a second cluster, too many for an -o that names a single file.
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
    // The whole of the error text is compared, so an additional warning would fail the test as
    // well.
    EXPECT_EQ(none.err, "isotope-pattern: standard input holds a header but no measured rows: there is nothing to "
                        "draw.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.svg"));

    const std::filesystem::path examples = std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples";
    // With two tracers the same empty input must end in the same words, hence the comparison with
    // none.err below.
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
    // These words go unchanged to correct and to plot correct, so both calculate with the same
    // model.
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
    const std::vector<double> areas = TsvColumn(listed.out, 4);
    // Zeros stay in this list, unlike in the one-tracer test, so that fractions[p] still belongs
    // to peaks[p].
    const std::vector<double> fractions = TsvColumn(listed.out, 6);
    // The order is that of the listed rows, with nitrogen running fastest: CiNj stands at 2i + j,
    // so C2N1 is at 5.
    const std::vector<std::string> peaks = {"C0N0", "C0N1", "C1N0", "C1N1", "C2N0", "C2N1", "C3N0", "C3N1"};
    ASSERT_EQ(areas.size(), peaks.size());
    std::vector<std::string> typed = {"C3H7NO2"};
    double sum = 0;
    for (std::size_t p = 0; p < peaks.size(); ++p) {
        // The cast drops any decimals, so the typed cluster equals the batch as long as the
        // example's areas are whole numbers.
        typed.push_back(peaks[p] + "=" + std::to_string(static_cast<long long>(areas[p])));
        sum += areas[p];
    }

    // Both forms must give the same bars; the title differs, since a typed cluster has no sample
    // or metabolite name to show.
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
        // Exactly one text for each peak: a missing label and a doubled one both fail.
        for (const std::string& peak : peaks)
            EXPECT_EQ(TextsReading(svg, peak).size(), 1U) << peak;
        const std::vector<SvgRect> measured = RectsFilled(svg, kFigureLabeledPen);
        const std::vector<SvgRect> corrected = RectsFilled(svg, kCorrectedBarPen);
        ASSERT_EQ(measured.size(), peaks.size());
        ASSERT_EQ(corrected.size(), NonZero(fractions).size());
        const double unit = measured[0].height / (areas[0] / sum);
        // Counts the corrected bars used so far and falls behind p at each zero fraction. If just
        // fractions[1] were 0, corrected[1] would belong to peaks[2].
        std::size_t bar = 0;
        for (std::size_t p = 0; p < peaks.size(); ++p) {
            EXPECT_NEAR(measured[p].height / unit, areas[p] / sum, 1e-5) << peaks[p];
            if (fractions[p] == 0)
                continue;
            // Beside its peak's measured bar, before the next peak's.
            const SvgRect& c = corrected[bar++];
            EXPECT_NEAR(c.height / unit, fractions[p], 1e-5) << peaks[p];
            EXPECT_GT(c.x, measured[p].x) << peaks[p];
            // The last peak has no right neighbour to compare with.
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
    // Each value is below 2, so it still fits a double after scaling by 2^1023. The sums do not:
    // the first five give 5 and all eight give 6.75, while doubles end just below 2 times 2^1023.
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
        // Scaling by a power of two changes just the exponent, so the ratios between the values
        // stay exactly the same.
        for (const int exponent : {0, 1023}) {
            const std::filesystem::path figure = dir.path() / ("scaled" + std::to_string(exponent) + ".svg");
            std::vector<std::string> plot = {"plot", "correct", "-o", figure.string()};
            plot.insert(plot.end(), c.words.begin(), c.words.end());
            // The number of names decides how many values are typed: five for one tracer, eight
            // for two.
            for (std::size_t j = 0; j < c.names.size(); ++j)
                plot.push_back(c.names[j] + RoundTripNumberText(std::ldexp(values[j], exponent)));
            const ProgramRun plotted = RunProgram(plot, {}, kNoDisplay);
            ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
            std::ifstream in(figure, std::ios::binary);
            figures[exponent == 0 ? 0 : 1].assign(std::istreambuf_iterator<char>(in), {});
        }
        // Two figures that both lack measured bars would also be equal, so the bars are checked to
        // exist first.
        EXPECT_FALSE(RectsFilled(ReadSvgFigure(dir.path() / "scaled0.svg"), kFigureLabeledPen).empty());
        // The files are compared byte for byte, so a figure must not contain anything that varies
        // by run, such as its own file name.
        EXPECT_EQ(figures[1], figures[0]);
    }
}

}  // namespace
