/*
 * Runs plot correct on measurement tables written to a temporary folder, reads the SVG and PNG
 * files back, and compares their bars, error lines, dots and texts with the fractions that correct
 * lists for the same input. PlotBatch::SetUp writes both tables and runs correct once, so the
 * reference fractions stand ready before a test body starts; plot() then runs the drawing command
 * on the same tables. A figure holds pixels, not fractions, so the tests compare ratios of
 * heights, or take a pixels-per-fraction scale from one bar and hold the others to it. The refusal
 * tests check the exit code, the message and which files exist afterwards.
 */
#include "commands.h"
#include "figure_content.h"
#include "figure_reading.h"
#include "program_run.h"
#include "temp_files.h"
#include "tsv_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// plot correct of a measurements table: a folder of figures, one per cluster,
// per group of a column, or stacked per metabolite.

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Two conditions of alanine (species 0 .. 3) and one sample of acetate. "a b"
// and "a_b" come to the same file name.
const std::string kMetabolites = "name\tformula\nalanine\tC3H7NO2\nacetate\tC2H4O2\n";
// The column order is fixed by clusterRows, which writes its fields in this order. Messages count
// columns from 1, so area is column 5 and condition column 6 in the texts that the tests expect.
const std::string kHeader = "sample\tmetabolite\tderivative\tisotopologue\tarea\tcondition\n";

// Gives one cluster as rows, one per area, with the index of the area as its isotopologue: {"60",
// "25"} becomes the rows 0 and 1. The areas are text, so that a test can also pass one that is no
// number.
std::string clusterRows(const std::string& sample, const std::string& metabolite, const std::vector<std::string>& areas,
                        const std::string& condition)
{
    std::string rows;
    // The two tabs in a row after the metabolite leave the derivative field empty; with one tab
    // the area would slide into the isotopologue column.
    for (std::size_t k = 0; k < areas.size(); ++k)
        rows += sample + "\t" + metabolite + "\t\t" + std::to_string(k) + "\t" + areas[k] + "\t" + condition + "\n";
    return rows;
}

const std::string kMeasurements = kHeader + clusterRows("c1", "alanine", {"60", "25", "8", "7"}, "control")
                                  + clusterRows("c2", "alanine", {"55", "28", "10", "7"}, "control")
                                  + clusterRows("c3", "alanine", {"20", "30", "30", "20"}, "labeled")
                                  + clusterRows("c4", "alanine", {"25", "25", "30", "20"}, "labeled")
                                  + clusterRows("a b", "alanine", {"30", "20", "25", "25"}, "labeled")
                                  + clusterRows("a_b", "alanine", {"22", "33", "25", "20"}, "labeled")
                                  + clusterRows("c1", "acetate", {"90", "6", "4"}, "control");

// Reads a field with from_chars, which takes a point as the decimal mark whatever the locale. The
// result of the conversion is not looked at: a field that does not start with a number gives 0.
double number(const std::string& field)
{
    double value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

// The species fractions that correct's TSV lists, by sample and metabolite.
std::map<std::pair<std::string, std::string>, std::vector<double>> correctedFractions(const std::string& tsv)
{
    // The rows of a cluster are appended in the order listed, so index k of a vector is species k
    // as long as the listing runs from species 0 upwards. Rows that are too short or have an empty
    // seventh field are passed over, since they carry no species fraction.
    std::map<std::pair<std::string, std::string>, std::vector<double>> fractions;
    for (const std::vector<std::string>& fields : TsvRows(tsv))
        if (fields.size() > 6 && !fields[6].empty())
            fractions[{fields[0], fields[1]}].push_back(number(fields[6]));
    return fractions;
}

// Needs at least one value: an empty vector would divide 0 by 0 and give NaN.
double meanOf(const std::vector<double>& values)
{
    double sum = 0;
    for (const double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

// The sample standard deviation, in two passes.
double sdOf(const std::vector<double>& values)
{
    // The first pass finds the mean, the second sums the squared distances from it. For 1 and 3
    // the mean is 2, the squares sum to 2, and the result is the root of 2 / 1, about 1.414.
    const double mean = meanOf(values);
    double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    // The divisor is one less than the count, so two values are the least that have a result; a
    // single one gives 0 / 0. The group test therefore handles a group of one sample before it
    // calls this.
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

// QSvgGenerator writes coordinates with 6 significant digits: 254.242.
constexpr double kSvgPrecision = 3e-3;

// In SVG y grows downwards and a rect's y is its top edge, so the lower edge, where a bar stands,
// is y plus height. The larger of two y values is the lower one on the page.
double foot(const SvgRect& r) { return r.y + r.height; }

// Holds the two tables on disk and the fractions that correct finds for them. GoogleTest makes a
// new object for each test, so what one test writes into dir is not seen through the dir of
// another.
class PlotBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        metabolites = dir.write("metabolites.tsv", kMetabolites).string();
        measurements = dir.write("measurements.tsv", kMeasurements).string();
        // The reference comes from the program's own correct command with the same natural table
        // and metabolites as plot() passes, so a difference between them lies in the drawing and
        // not in the calculation.
        const ProgramRun listed = RunProgram({"correct", "--format", "tsv", "--table", table, "--metabolites",
                                              metabolites, measurements});
        // A fatal failure in SetUp keeps the test body from running, so no test looks up fractions
        // of a listing that failed.
        ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
        fractions = correctedFractions(listed.out);
        // One entry per cluster of kMeasurements. If two clusters fell under one key, their
        // fractions would run on in one vector and the count would be below 7.
        ASSERT_EQ(fractions.size(), 7U);
    }

    // Runs plot correct with the fixture's natural table and metabolites; words adds the
    // measurements, the output and further options after them. A measurements word of "-" takes
    // the table from input. Tests that need another metabolites table call RunProgram themselves.
    ProgramRun plot(std::vector<std::string> words, const std::string& input = {}) const
    {
        std::vector<std::string> args = {"plot", "correct", "--table", table, "--metabolites", metabolites};
        args.insert(args.end(), words.begin(), words.end());
        return RunProgram(args, input);
    }

    TempDir dir;
    std::string table = NaturalTablePath().string();
    std::string metabolites;
    std::string measurements;
    // Keyed by sample and metabolite together, because sample c1 has a cluster of both alanine and
    // acetate. Tests read it with at(), which throws on a pair that was not listed instead of
    // adding an empty one.
    std::map<std::pair<std::string, std::string>, std::vector<double>> fractions;
};

TEST_F(PlotBatch, WritesAFigurePerClusterIntoAFolderThatItMakes)
{
    // Neither of the two levels exists yet, so the command has to make both. The slash added to
    // the text below matters: -o names a folder only when it ends in one.
    const std::filesystem::path folder = dir.path() / "new" / "figures";
    const ProgramRun run = plot({measurements, "-o", folder.string() + "/"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    // "a b" is made safe and then clashes with "a_b", which gets the number.
    EXPECT_THAT(NamesIn(folder), ElementsAreArray({"a_b_alanine-2.svg", "a_b_alanine.svg", "c1_acetate.svg",
                                                   "c1_alanine.svg", "c2_alanine.svg", "c3_alanine.svg",
                                                   "c4_alanine.svg"}));
    // The titles keep the sample names as they were typed, so they show which cluster got which
    // file: "a b" comes first in the table and takes the plain name, "a_b" comes later and takes
    // -2.
    EXPECT_EQ(ReadSvgFigure(folder / "a_b_alanine.svg").title, "a b, alanine: C₃H₇NO₂");
    EXPECT_EQ(ReadSvgFigure(folder / "a_b_alanine-2.svg").title, "a_b, alanine: C₃H₇NO₂");

    const struct {
        const char* file;
        std::string sample;
        std::string metabolite;
    } figures[] = {{"c1_alanine.svg", "c1", "alanine"}, {"c3_alanine.svg", "c3", "alanine"},
                   {"a_b_alanine-2.svg", "a_b", "alanine"}, {"c1_acetate.svg", "c1", "acetate"}};
    for (const auto& f : figures) {
        SCOPED_TRACE(f.file);
        const std::vector<double>& expected = fractions.at({f.sample, f.metabolite});
        const std::vector<SvgRect> corrected = RectsFilled(ReadSvgFigure(folder / f.file), kCorrectedBarPen);
        std::vector<double> shown;
        // A species at exactly 0 gets no rect, so the zeros are dropped from the expected values
        // too. Otherwise the counts would differ and every bar after the gap would be compared
        // with its neighbour's fraction.
        for (const double v : expected)
            if (v != 0)
                shown.push_back(v);
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same k.
        ASSERT_EQ(corrected.size(), shown.size());
        // One scale for all: each height's share of the first is its fraction's share.
        for (std::size_t k = 0; k < shown.size(); ++k)
            EXPECT_NEAR(corrected[k].height / corrected[0].height, shown[k] / shown[0], 1e-5) << k;
    }

    // PNG with --image, a title of one's own; the folder exists already.
    const ProgramRun png = plot({measurements, "-o", folder.string() + "/", "--image", "png", "--title", "Figure 2",
                                 "--metabolite", "acetate"});
    ASSERT_EQ(png.exitCode, kExitOk) << png.err;
    QImage image;
    // The name ends in .png although -o names only the folder: with a folder, the format comes
    // from --image.
    ASSERT_TRUE(image.load(QString::fromStdString((folder / "c1_acetate.png").string())));
    EXPECT_EQ(image.width(), kDefaultFigureSize.width);
    // The title is also stored in the PNG as a text entry under the key Title, which QImage::text
    // reads. Here it is the one given with --title and not the sample and formula.
    EXPECT_EQ(image.text(QStringLiteral("Title")).toStdString(), "Figure 2");
}

TEST_F(PlotBatch, SampleAndMetaboliteChooseTheClusters)
{
    // Each case gives options and the files they should leave, sorted by name as NamesIn lists
    // them. Given together, the two options narrow each other: c1 alone has two clusters, c1 with
    // alanine has one.
    const struct {
        std::vector<std::string> choice;
        std::vector<std::string> files;
    } cases[] = {
        {{"--sample", "c2"}, {"c2_alanine.svg"}},
        {{"--sample", " c1 "}, {"c1_acetate.svg", "c1_alanine.svg"}},  // compared without blanks around
        {{"--metabolite", "acetate"}, {"c1_acetate.svg"}},
        {{"--sample", "c1", "--metabolite", "alanine"}, {"c1_alanine.svg"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.choice));
        // Every case gets a folder of its own, chosen1, chosen2 and so on. In a shared one the
        // files of earlier cases would still be there and the list of names would not match.
        const std::filesystem::path folder = dir.path() / ("chosen" + std::to_string(++n));
        std::vector<std::string> words = {measurements, "-o", folder.string() + "/"};
        words.insert(words.end(), c.choice.begin(), c.choice.end());
        const ProgramRun run = plot(words);
        ASSERT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_THAT(NamesIn(folder), ElementsAreArray(c.files));
    }
    // One cluster chosen goes into a file of its own, as from standard input.
    const std::filesystem::path one = dir.path() / "c3.svg";
    // The output may be a plain file here because sample and metabolite together leave one
    // cluster; the same table without them is refused for a file, as it makes 7 figures.
    const ProgramRun single = plot({"-", "-o", one.string(), "--sample", "c3", "--metabolite", "alanine"}, kMeasurements);
    ASSERT_EQ(single.exitCode, kExitOk) << single.err;
    EXPECT_EQ(ReadSvgFigure(one).title, "c3, alanine: C₃H₇NO₂");
}

TEST_F(PlotBatch, AFailedClusterOrFigureIsReportedAndTheOthersAreDrawn)
{
    const std::string bad = kMeasurements + clusterRows("bad", "alanine", {"60", "x", "8", "7"}, "control");
    const std::filesystem::path folder = dir.path() / "figures";
    std::filesystem::create_directories(folder / "c2_alanine.svg");  // a folder where one figure would go
    const ProgramRun run = plot({"-", "-o", folder.string() + "/"}, bad);
    // One failed cluster is enough for the failure exit code, even though the other figures were
    // written. The checks below show that both kinds of failure, in the calculation and in the
    // writing, leave the rest of the batch going.
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_THAT(run.err, HasSubstr("isotope-pattern: sample bad, metabolite alanine: standard input, line 30, column 5 (area)"));
    EXPECT_THAT(run.err, HasSubstr("c2_alanine.svg: it is a directory"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "c1_alanine.svg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "a_b_alanine-2.svg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "bad_alanine.svg"));
}

TEST_F(PlotBatch, AGroupShowsTheMeanWithOneSdAndADotPerSample)
{
    const std::filesystem::path folder = dir.path() / "groups";
    const ProgramRun run = plot({measurements, "--group-by", "condition", "-o", folder.string() + "/"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(NamesIn(folder), ElementsAreArray({"control_acetate.svg", "control_alanine.svg", "labeled_alanine.svg"}));

    // The samples of a group in any order, since only their mean, their spread and their sorted
    // values are used. The group of one sample has a note of its own without an SD.
    const struct {
        const char* file;
        std::vector<std::string> samples;
        const char* note;
    } groups[] = {
        {"labeled_alanine.svg", {"c3", "c4", "a b", "a_b"}, "mean of 4 samples \u00B1 1 SD"},
        {"control_alanine.svg", {"c1", "c2"}, "mean of 2 samples \u00B1 1 SD"},
        {"control_acetate.svg", {"c1"}, "mean of 1 sample, dots: samples"},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.file);
        const SvgFigure svg = ReadSvgFigure(folder / g.file);
        // Cuts the metabolite out of the file name between the underscore and the point. In
        // labeled_alanine.svg they stand at 7 and 15, so 7 characters are taken from position 8:
        // alanine. This holds while a group's name has no underscore.
        const std::string metabolite = std::string(g.file).substr(std::string(g.file).find('_') + 1,
                                                                   std::string(g.file).find('.') - std::string(g.file).find('_') - 1);
        EXPECT_TRUE(std::any_of(svg.texts.begin(), svg.texts.end(),
                                [&](const SvgText& t) { return t.text.find(g.note) == 0; }));
        // Set by the first species with a bar, whose own height check then holds by construction.
        // The other species, the error lines and the dots are what is really measured against it.
        double unit = 0;  // pixels per fraction, from M+0
        for (std::size_t k = 0; k < fractions.at({g.samples[0], metabolite}).size(); ++k) {
            SCOPED_TRACE(k);
            std::vector<double> values;
            for (const std::string& sample : g.samples)
                values.push_back(fractions.at({sample, metabolite})[k]);
            const double mean = meanOf(values);
            const std::vector<SvgRect> bar = RectsFilled(svg, SpeciesPen(k));
            // When all samples have 0 for a species the mean is exactly 0, and there is neither a
            // bar nor a place to look for a line or dots.
            if (mean == 0) {
                EXPECT_TRUE(bar.empty());
                continue;
            }
            ASSERT_EQ(bar.size(), 1U) << "each species in its own colour";
            if (unit == 0)
                unit = bar[0].height / mean;
            EXPECT_NEAR(bar[0].height, mean * unit, kSvgPrecision);
            // The error line is looked for at the middle of the bar, above its foot; the bar's
            // foot also serves as the zero line for the heights that follow.
            const double centre = bar[0].x + bar[0].width / 2;
            const std::vector<SvgLine> lines = VerticalLinesAbove(svg, centre, foot(bar[0]));
            if (values.size() == 1) {
                EXPECT_TRUE(lines.empty()) << "one sample has no SD";
            } else {
                // Exactly one vertical line is expected. Its ends may come in either order, so the
                // checks below take the larger y as the lower end and the smaller y as the upper
                // one.
                ASSERT_EQ(lines.size(), 1U);
                const double sd = sdOf(values);
                // From mean - SD (but not below 0) to mean + SD.
                EXPECT_NEAR(std::max(lines[0].y1, lines[0].y2), foot(bar[0]) - std::max(0.0, mean - sd) * unit, kSvgPrecision);
                EXPECT_NEAR(std::min(lines[0].y1, lines[0].y2), foot(bar[0]) - (mean + sd) * unit, kSvgPrecision);
            }
            // A dot per sample, at its own fraction.
            std::vector<SvgCircle> dots = CirclesBetween(svg, bar[0].x, bar[0].x + bar[0].width);
            ASSERT_EQ(dots.size(), values.size());
            // Sorted from the largest down, because the largest fraction lies highest and has the
            // smallest cy. The dots are compared in the order from top to bottom, so it does not
            // matter which sample a dot belongs to.
            std::sort(values.begin(), values.end(), std::greater<>());
            for (std::size_t i = 0; i < dots.size(); ++i)
                EXPECT_NEAR(dots[i].cy, foot(bar[0]) - values[i] * unit, kSvgPrecision) << i;
        }
    }
}

TEST_F(PlotBatch, GroupsReadTheirColumnWhicheverTableStandardInputHolds)
{
    // Standard input holds the measurements in one case and the metabolites in the other. The
    // condition column has to be found both times, so neither the grouping nor the correction may
    // use up the input that the other still needs.
    const struct {
        std::string metabolitesWord;
        std::string measurementsWord;
        std::string input;
    } cases[] = {
        {metabolites, "-", kMeasurements},
        {"-", measurements, kMetabolites},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::filesystem::path folder = dir.path() / ("groups" + std::to_string(++n));
        // Calls RunProgram directly, as plot() would pass the metabolites file and leave no way to
        // give "-" in its place.
        const ProgramRun run = RunProgram({"plot", "correct", "--table", table, "--metabolites", c.metabolitesWord,
                                           c.measurementsWord, "--group-by", "condition", "-o", folder.string() + "/"},
                                          c.input);
        ASSERT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_THAT(NamesIn(folder),
                    ElementsAreArray({"control_acetate.svg", "control_alanine.svg", "labeled_alanine.svg"}));
    }
}

TEST_F(PlotBatch, StackedBarsShowEverySamplesFractionsOnEachOther)
{
    const std::filesystem::path folder = dir.path() / "stacked";
    const ProgramRun run = plot({measurements, "--stacked", "-o", folder.string() + "/"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(NamesIn(folder), ElementsAreArray({"acetate.svg", "alanine.svg"}));

    const SvgFigure svg = ReadSvgFigure(folder / "alanine.svg");
    // The order of the table, which is also the order of the stacks from left to right: foots[s]
    // below is taken as the stack of samples[s].
    const std::vector<std::string> samples = {"c1", "c2", "c3", "c4", "a b", "a_b"};
    // The legend names the species in their order, left to right.
    double legendX = -1;
    for (const char* species : {"M+0", "M+1", "M+2", "M+3"}) {
        const std::vector<SvgText> entry = TextsReading(svg, species);
        ASSERT_EQ(entry.size(), 1U) << species;
        // Starting from -1 lets the first entry pass at any x from 0 on; after that each name must
        // lie to the right of the one before.
        EXPECT_GT(entry[0].x, legendX);
        legendX = entry[0].x;
    }
    // Pixels per fraction: the stacks all reach 1.
    const std::vector<SvgRect> foots = RectsFilled(svg, SpeciesPen(0));
    // One M+0 band per sample. This needs a nonzero M+0 in every sample, which the measurements
    // are chosen to give; a missing one would shift the index of all later stacks.
    ASSERT_EQ(foots.size(), samples.size());
    for (std::size_t s = 0; s < samples.size(); ++s) {
        SCOPED_TRACE(samples[s]);
        EXPECT_FALSE(TextsReading(svg, samples[s]).empty());
        const std::vector<double>& f = fractions.at({samples[s], "alanine"});
        // Walks up the stack: top starts at the foot of M+0 and moves to the upper edge of each
        // band drawn. A band whose foot is not there would leave a gap or overlap the one below.
        double top = foot(foots[s]);
        for (std::size_t k = 0; k < f.size(); ++k) {
            std::vector<SvgRect> bands;
            for (const SvgRect& r : RectsFilled(svg, SpeciesPen(k)))
                if (std::abs(r.x - foots[s].x) < kSvgPrecision)
                    bands.push_back(r);
            // A species at 0 has no band, and top stays where it is, so the next band must stand
            // directly on the last one drawn.
            if (f[k] == 0) {
                EXPECT_TRUE(bands.empty()) << k;
                continue;
            }
            ASSERT_EQ(bands.size(), 1U) << k;
            EXPECT_NEAR(foot(bands[0]), top, kSvgPrecision) << "M+" << k << " stands on the band below";
            // A very small fraction is drawn at least this thick so that it can be seen, so the
            // height of a band is not always its fraction. For this reason the loop checks only
            // the lower bound, and exact heights are checked on c3 alone.
            EXPECT_GE(bands[0].height, kThinnestStackedBar - kSvgPrecision);
            top = bands[0].y;
        }
    }
    // Fractions well above the thinnest band are drawn at their height: M+1 ... M+3 of c3.
    const std::vector<double>& c3 = fractions.at({"c3", "alanine"});
    // Foot less top edge is the height of c3's M+0 band; divided by its fraction it gives the
    // pixels per fraction. c3 is index 2 in the samples.
    const double unit = (foot(foots[2]) - foots[2].y) / c3[0];
    for (std::size_t k = 1; k < c3.size(); ++k) {
        const std::vector<SvgRect> band = RectsFilled(svg, SpeciesPen(k));
        // Index 2 is c3 here too because c1 and c2 also have a band of each species; a zero in one
        // of them would move c3 to the front.
        EXPECT_NEAR(band[2].height, c3[k] * unit, kSvgPrecision) << k;
    }

    // With --group-by, a bar per group at its mean fractions, titled by the column.
    const ProgramRun grouped =
        plot({measurements, "--stacked", "--group-by", "condition", "--metabolite", "alanine", "-o",
              (dir.path() / "grouped.svg").string()});
    // One metabolite with one figure for both groups makes a single file enough for -o.
    ASSERT_EQ(grouped.exitCode, kExitOk) << grouped.err;
    const SvgFigure means = ReadSvgFigure(dir.path() / "grouped.svg");
    for (const char* text : {"control", "labeled", "condition"})
        EXPECT_FALSE(TextsReading(means, text).empty()) << text;
    const std::vector<SvgRect> m0 = RectsFilled(means, SpeciesPen(0));
    ASSERT_EQ(m0.size(), 2U);
    // The expected bars are means of the samples' fractions, two for control and four for labeled.
    // Only the ratio of the two heights is compared, which needs no pixel scale.
    const double control = meanOf({fractions.at({"c1", "alanine"})[0], fractions.at({"c2", "alanine"})[0]});
    const double labeled = meanOf({fractions.at({"c3", "alanine"})[0], fractions.at({"c4", "alanine"})[0],
                                   fractions.at({"a b", "alanine"})[0], fractions.at({"a_b", "alanine"})[0]});
    EXPECT_NEAR(m0[1].height / m0[0].height, labeled / control, 1e-5);
}

TEST_F(PlotBatch, RefusesWhatItCannotDrawAndSaysWhy)
{
    const std::string out = (dir.path() / "f.svg").string();
    const std::string folder = (dir.path() / "d").string() + "/";
    const std::string file = dir.write("plain", "a file").string();
    const std::string disagreeing = kHeader + clusterRows("c1", "alanine", {"60", "25", "8", "7"}, "control")
                                    + "c1\talanine\t\t4\t1\tlabeled\n"
                                    + clusterRows("c2", "alanine", {"55", "28", "10", "7"}, "control");
    // Usage errors are those that the words alone, or the number of figures against a file name,
    // can show; a missing column, an unknown sample, a folder that cannot be made or rows that
    // disagree are failures of the calculation.
    const struct {
        std::vector<std::string> words;
        std::string input;
        int exitCode;
        std::string message;
    } cases[] = {
        {{measurements, "-o", out}, "", kExitUsage, "these measurements make 7; give -o a folder (ending in /)"},
        {{measurements, "-o", out, "--image", "png"}, "", kExitUsage, "--image chooses the format of a folder"},
        {{measurements, "-o", folder, "--image", "jpg"}, "", kExitUsage, "--image takes svg or png, not jpg"},
        {{measurements, "-o", folder, "--group-by", "treatment"}, "", kExitCalculationFailed, "treatment"},
        {{measurements, "-o", folder, "--sample", "c9"}, "", kExitCalculationFailed,
         "The measurements hold no cluster of sample c9."},
        {{measurements, "-o", file + "/"}, "", kExitCalculationFailed, "for the figures could not be made"},
        // One cluster's rows name two conditions: it is left out, the other group is drawn.
        {{"-", "-o", folder, "--group-by", "condition"}, disagreeing, kExitCalculationFailed,
         "sample c1, metabolite alanine: standard input, line 6, column 6 (condition) gives \"labeled\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const ProgramRun run = plot(c.words, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
    // Checked after the loop, over all cases at once: nothing may be written to the file, and the
    // folder holds only the one figure of the last case. A figure left by any refused case would
    // show up here.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_THAT(NamesIn(dir.path() / "d"), ElementsAreArray({"control_alanine.svg"}));

    // The choices of a batch belong to plot correct, and to a table.
    const ProgramRun native = RunProgram({"plot", "native", "CH4", "-o", out, "--stacked"});
    EXPECT_EQ(native.exitCode, kExitUsage);
    EXPECT_THAT(native.err, HasSubstr("plot native takes no --stacked"));
    // A cluster typed on the command line has no columns, so there is nothing that --group-by
    // could read.
    const ProgramRun typed = RunProgram({"plot", "correct", "--table", table, "C3H7NO2", "60", "25", "8", "7", "-o",
                                         out, "--group-by", "condition"});
    EXPECT_EQ(typed.exitCode, kExitUsage);
    EXPECT_THAT(typed.err, HasSubstr("not for one typed cluster"));
}

// A metabolite missing from the metabolites table stops each of its clusters:
// told once with a count, as correct tells it, and the other figures drawn.
TEST_F(PlotBatch, ACauseThatStopsManyClustersIsToldOnce)
{
    const std::string unknown = dir.write("unknown.tsv", kHeader + clusterRows("c1", "lactate", {"9", "1"}, "x")
                                                           + clusterRows("c2", "lactate", {"8", "2"}, "x")
                                                           + clusterRows("c3", "lactate", {"7", "3"}, "x")
                                                           + clusterRows("c1", "acetate", {"90", "6", "4"}, "x"))
                                    .string();
    const std::filesystem::path folder = dir.path() / "unknown";
    const ProgramRun run = plot({unknown, "-o", folder.string() + "/"});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    const std::string cause = "the metabolite lactate is not in " + metabolites + ".";
    EXPECT_THAT(run.err, HasSubstr("sample c1, metabolite lactate: " + unknown + ", line 2"));
    EXPECT_THAT(run.err, HasSubstr(cause));
    // Only the first cluster is named in full; c2 and c3 appear just in the count of 3, which
    // includes the one told above.
    EXPECT_THAT(run.err, Not(HasSubstr("sample c2, metabolite lactate")));
    EXPECT_THAT(run.err, HasSubstr("isotope-pattern: the same problem stopped 3 clusters, the first told above: "));
    EXPECT_THAT(NamesIn(folder), ElementsAreArray({"c1_acetate.svg"}));
}

// An MS/MS batch draws each cluster over its positions x.y under an axis
// that says so; stacked bars, whose species are named M+k, are refused.
TEST_F(PlotBatch, AnMsMsClusterIsDrawnOverItsPositions)
{
    // The fragment and the neutral loss add up to the formula: C3H5O2 and C2H4O make C5H9O3. The
    // fragment has 3 carbons and the lost part 2.
    const std::string parts = dir.write("parts.tsv", "name\tformula\tfragment\tneutral_loss\n"
                                                     "glu\tC5H9O3\tC3H5O2\tC2H4O\n")
                                  .string();
    std::string rows = "sample\tmetabolite\tisotopologue\tarea\n";
    // In a position x.y, y can be 0 to 3 for the fragment's carbons and x - y can be 0 to 2 for
    // those lost, which gives 4 times 3, or 12 positions. 4.1 is not among them, as it would need
    // 3 labels in the lost part.
    for (const char* position : {"0.0", "1.0", "1.1", "2.0", "2.1", "2.2", "3.1", "3.2", "3.3", "4.2", "4.3", "5.3"})
        rows += std::string("s\tglu\t") + position + "\t" + (std::string(position) == "3.2" ? "40" : "5") + "\n";
    const std::string msms = dir.write("msms.tsv", rows).string();
    const std::filesystem::path folder = dir.path() / "msms";
    const ProgramRun run = RunProgram({"plot", "correct", "--table", table, "--metabolites", parts, msms, "-o",
                                       folder.string() + "/"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const SvgFigure svg = ReadSvgFigure(folder / "s_glu.svg");
    EXPECT_EQ(TextsReading(svg, "M+3.2").size(), 1U);
    EXPECT_EQ(TextsReading(svg, "precursor.product ion shift (x.y; species i.j at its own)").size(), 1U);
    const ProgramRun stacked = RunProgram({"plot", "correct", "--table", table, "--metabolites", parts, msms,
                                           "--stacked", "-o", (dir.path() / "stacked-msms").string() + "/"});
    EXPECT_EQ(stacked.exitCode, kExitCalculationFailed);
    EXPECT_THAT(stacked.err, HasSubstr("--stacked is for one stage"));

    // --heat-map: the species in a grid; a cluster of one stage has none to draw.
    const std::filesystem::path heat = dir.path() / "heat";
    const ProgramRun mapped = RunProgram({"plot", "correct", "--table", table, "--metabolites", parts, msms,
                                          "--heat-map", "-o", heat.string() + "/"});
    ASSERT_EQ(mapped.exitCode, kExitOk) << mapped.err;
    const SvgFigure grid = ReadSvgFigure(heat / "s_glu.svg");
    EXPECT_EQ(TextsReading(grid, "precursor shift x (species i)").size(), 1U);
    EXPECT_EQ(TextsReading(grid, "product ion shift y (j)").size(), 1U);
    // The opposite refusal: the fixture's measurements have one stage, whose species carry a
    // single index and so fill no grid.
    const ProgramRun oneStage = plot({measurements, "--heat-map", "-o", (dir.path() / "heat-one").string() + "/"});
    EXPECT_EQ(oneStage.exitCode, kExitCalculationFailed);
    EXPECT_THAT(oneStage.err, HasSubstr("--heat-map draws the species (i, j) of an MS/MS cluster"));
}

}  // namespace
