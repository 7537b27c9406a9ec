/*
 * Draws figures into a temporary directory with WriteFigure and judges them by what is read back
 * from the files, not by the content that went in. An SVG is read into its texts and filled
 * rectangles, so bar heights, positions and labels can be compared as numbers. A PNG is loaded as
 * an image and its pixels are compared with the rectangles of an SVG drawn from the same content
 * at the same size. The remaining tests cover failed writes, which must leave existing files
 * alone, characters that XML restricts, and the choice of format by file extension.
 */
#include "figure_file.h"

#include "calculation_error_matchers.h"
#include "figure_content.h"
#include "figure_reading.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ::testing::HasSubstr;

// C6H12O6 as the native calculation gives it, with its zero tail.
const std::vector<PatternRow> kGlucose = {{180, 100}, {181, 6.9}, {182, 1.4}, {183, 0.1},
                                          {184, 0},   {185, 0},   {186, 0}};

// The labeled list of C6H12O6 with 30 and 70 % one and two labels, up to its last peak.
const double kLabeled[] = {0.42, 43.77, 100, 5.17, 1.31, 0.1};

// Liberation Sans writes a digit 0.556 of the font size wide (Arial's metrics).
constexpr double kDigitAdvance = 0.556;

// The zero tail stays in, so a figure drawn from this state also shows whether the tail is cut
// off.
NativeState glucose() { return NativeStateOf(kGlucose, 6, 0, '.'); }

// Gives 101 values, masses 180 to 280. The first six come from kLabeled and the other 95 are 0, so
// 185 is the last mass with a bar: m = 185 gives i = 5, the last entry, and m = 186 gives i = 6,
// past the end.
std::vector<MixtureValue> labeledGlucose()
{
    std::vector<MixtureValue> values;
    for (int m = 180; m <= 280; ++m) {
        const std::size_t i = static_cast<std::size_t>(m - 180);
        values.push_back({m, i < std::size(kLabeled) ? kLabeled[i] : 0.0});
    }
    return values;
}

double middle(const SvgRect& r) { return r.x + r.width / 2; }
// In SVG y grows downwards, so the foot of a bar is its y plus its height, and a text below it has
// the larger y.
double foot(const SvgRect& r) { return r.y + r.height; }

// The centre of a label of digits.
double labelCentre(const SvgText& t)
{
    // Takes t.x as the left edge of the text. Counting bytes is right for digits only: "180" at
    // font size 10 is 16.68 wide, so its centre lies 8.34 right of t.x.
    return t.x + kDigitAdvance * t.fontSize * static_cast<double>(t.text.size()) / 2;
}

// Keeps the order of the file; the test of special characters joins the texts and depends on it.
std::vector<std::string> textsOf(const SvgFigure& svg)
{
    std::vector<std::string> texts;
    for (const SvgText& t : svg.texts)
        texts.push_back(t.text);
    return texts;
}

class FigureFile : public ::testing::Test {
protected:
    // The framework makes a new fixture for each test, so a directory listing shows only files of
    // the running test.
    TempDir dir;
};

TEST_F(FigureFile, SvgOfANativePatternHoldsItsTextsAndOneBarPerPeakAtItsHeight)
{
    const std::filesystem::path path = dir.path() / "glucose.svg";
    // The formula starts with a blank on purpose: the title expected below has none.
    WriteFigure(NativeFigure(" C6H12O6", glucose(), PatternCalculation::Exact), kDefaultFigureSize, FigureFormat::Svg, path);
    const SvgFigure svg = ReadSvgFigure(path);

    EXPECT_EQ(svg.title, "C₆H₁₂O₆");
    EXPECT_EQ(svg.width, kDefaultFigureSize.width);
    EXPECT_EQ(svg.height, kDefaultFigureSize.height);
    EXPECT_THAT(textsOf(svg), ::testing::IsSupersetOf({"C₆H₁₂O₆", "nominal mass", "% of largest peak", "native",
                                                       "exact pattern", "0", "20", "40", "60", "80", "100", "180",
                                                       "181", "182", "183"}));
    // The zero tail is not shown.
    EXPECT_THAT(textsOf(svg), ::testing::Not(::testing::Contains("184")));
    ASSERT_EQ(TextsReading(svg, "% of largest peak").size(), 1U);
    EXPECT_TRUE(TextsReading(svg, "% of largest peak")[0].turned);

    // One green bar for each peak above 0, even the 0.1 % one, none for the zeros.
    const std::vector<SvgRect> bars = RectsFilled(svg, kFigureNativePen);
    // An ASSERT, because the lines below index the bars and read kGlucose in step with them.
    ASSERT_EQ(bars.size(), 4U);
    EXPECT_TRUE(RectsFilled(svg, kFigureLabeledPen).empty());
    // The distance between the centres of neighbouring bars, used as the measure of how far off a
    // label may be.
    const double slot = middle(bars[1]) - middle(bars[0]);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(kGlucose[i].mass);
        // The first bar is the 100 % peak, so dividing by its height removes the scale of the
        // drawing: 6.9 % must give 0.069. The tolerance is still only a hundredth of the smallest
        // ratio, 0.001 for the 0.1 % peak.
        EXPECT_NEAR(bars[i].height / bars[0].height, kGlucose[i].percent / 100, 1e-5);
        EXPECT_NEAR(foot(bars[i]), foot(bars[0]), 1e-3);  // on one baseline
        const std::vector<SvgText> label = TextsReading(svg, std::to_string(static_cast<int>(kGlucose[i].mass)));
        ASSERT_EQ(label.size(), 1U);
        // The label's width is estimated from the font's digit width, hence the leeway. A quarter
        // of a slot is still too little for a label to pass under the neighbouring bar.
        EXPECT_NEAR(labelCentre(label[0]), middle(bars[i]), slot / 4) << "the mass under its bar";
        EXPECT_GT(label[0].y, foot(bars[i]));
    }
}

TEST_F(FigureFile, SvgOfAMixtureSetsTheRedBarsBesideTheGreenOnes)
{
    const std::filesystem::path path = dir.path() / "mixture.svg";
    // The position in the list of shares is the number of labels: 0 % without a label, 30 % with
    // one, 70 % with two. The legend expected below leaves out the share of 0.
    WriteFigure(MixtureFigure("C6H12O6", glucose(), labeledGlucose(), {0, 30, 70}, PatternCalculation::Exact), kDefaultFigureSize, FigureFormat::Svg, path);
    const SvgFigure svg = ReadSvgFigure(path);

    EXPECT_THAT(textsOf(svg), ::testing::IsSupersetOf({"C₆H₁₂O₆", "native", "labeled mixture: 1 label 30 %, 2 labels 70 %", "185"}));
    EXPECT_THAT(textsOf(svg), ::testing::Not(::testing::Contains("186")));
    const std::vector<SvgRect> green = RectsFilled(svg, kFigureNativePen);
    const std::vector<SvgRect> red = RectsFilled(svg, kFigureLabeledPen);
    ASSERT_EQ(green.size(), 4U);
    ASSERT_EQ(red.size(), std::size(kLabeled));
    for (std::size_t i = 0; i < red.size(); ++i) {
        SCOPED_TRACE(180 + i);
        // On the axis that the green bars use: both largest peaks reach 100.
        EXPECT_NEAR(red[i].height / green[0].height, kLabeled[i] / 100, 1e-5);
        // There are six red bars and four green ones. Both series start at 180 without a gap, so
        // equal indices mean equal masses; 184 and 185 have no green bar to stand beside.
        if (i < green.size()) {
            EXPECT_NEAR(red[i].x, green[i].x + green[i].width, 1e-3) << "red just right of green";
        }
    }
}

// A corrected cluster with a negative measured value.
BatchCluster correctedAlanine()
{
    BatchCluster cluster;
    cluster.metabolite = "C3H7NO2";
    cluster.molecule = {"C3H7NO2", "", std::nullopt};
    cluster.measured = {60, 25, -8, 7, 1};
    cluster.outcome = ClusterOutcome::Corrected;
    // Fixed numbers, so the drawing is tested without running a correction. The measured -8 stands
    // against a 0 here.
    cluster.correction = ClusterCorrection{{62, 24, 0, 7}, {0.66, 0.26, 0, 0.08}, {0.17}, {}, 0};
    return cluster;
}

TEST_F(FigureFile, PngOfEveryKindHasItsSizeAndTheBarsWhereTheSvgHasThem)
{
    const LabeledMolecule alanine{"C3H7NO2", "", std::nullopt};
    struct Case {
        const char* kind;
        FigureContent content;
        FigureSize size;
    };
    // The sizes differ in shape, from 1200 by 500 to 500 by 800, so a mix-up of width and height
    // would show.
    const Case cases[] = {
        {"native", NativeFigure("C6H12O6", glucose(), PatternCalculation::Exact), kDefaultFigureSize},
        {"mixture", MixtureFigure("C6H12O6", glucose(), labeledGlucose(), {0, 30, 70}, PatternCalculation::Exact), {640, 480}},
        {"simulation", SimulationFigure(alanine, {0.96, 0.04, 0, 0}, {0.2, 0.3, 0.1, 0.4}), {1200, 500}},
        {"correction", CorrectionFigure(correctedAlanine()), {500, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        WriteFigure(c.content, c.size, FigureFormat::Png, dir.path() / "figure.png");
        // Content and size must be the same as for the PNG: the rectangles read from this file are
        // used as pixel positions in the image.
        WriteFigure(c.content, c.size, FigureFormat::Svg, dir.path() / "figure.svg");
        const QImage image(QString::fromStdString((dir.path() / "figure.png").string()));
        // A QImage is null if the file could not be loaded; the pixel checks would then mean
        // nothing.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.size.width);
        EXPECT_EQ(image.height(), c.size.height);
        // The resolution is stored per metre as a whole number: 300 / 0.0254 = 11811.02.
        EXPECT_EQ(image.dotsPerMeterX(), 11811);  // 300 dpi

        const SvgFigure svg = ReadSvgFigure(dir.path() / "figure.svg");
        std::size_t checked = 0;
        for (const FigureSeries& series : c.content.series) {
            for (const SvgRect& rect : RectsFilled(svg, series.pen)) {
                if (rect.width < 8 || rect.height < 8)
                    continue;  // too thin for a pixel of its own colour all round
                EXPECT_EQ(RectMismatch(image, rect, series.pen), "")
                    << series.name << " bar at x " << rect.x << ", height " << rect.height;
                ++checked;
            }
        }
        // Without this count the test would pass with nothing compared, for example if no
        // rectangle had the colour of its series.
        EXPECT_GE(checked, 2U);  // glucose: 180 and 181
    }
}

TEST_F(FigureFile, ReplacesAFileWholeOrLeavesItAsItWas)
{
    const std::filesystem::path path = dir.write("figure.svg", "the old figure");
    WriteFigure(NativeFigure("C6H12O6", glucose(), PatternCalculation::Exact), kDefaultFigureSize, FigureFormat::Svg, path);
    EXPECT_EQ(ReadSvgFigure(path).title, "C₆H₁₂O₆");

    // A figure that fails after the file is opened: nothing of it is left.
    const std::filesystem::path old = dir.write("old.png", "the old figure");
    // The only peak is 0 %, so there is no bar and writing has to fail.
    const NativeState nothing = NativeStateOf({{180, 0}}, 6, 0, '.');
    EXPECT_THAT([&] { WriteFigure(NativeFigure("C6H12O6", nothing, PatternCalculation::Exact), kDefaultFigureSize, FigureFormat::Png, old); },
                ThrowsCalculationError(HasSubstr("no bar to draw")));
    EXPECT_EQ(FileContents(old), "the old figure");
    // The list must match completely, so a temporary file left behind by either write would fail
    // here.
    EXPECT_THAT(NamesIn(dir.path()), ::testing::ElementsAre("figure.svg", "old.png"));
}

TEST_F(FigureFile, SaysWhereItCannotWrite)
{
    const std::filesystem::path file = dir.write("table.txt", "C,12,1");
    std::filesystem::create_directory(dir.path() / "folder.svg");
    const std::filesystem::path places[] = {
        dir.path() / "missing" / "figure.svg",  // no such directory
        file / "figure.svg",                    // a file in place of the directory
        dir.path() / "folder.svg",              // a directory of that name
    };
    for (const std::filesystem::path& place : places) {
        SCOPED_TRACE(place);
        EXPECT_THAT(
            [&] { WriteFigure(NativeFigure("C6H12O6", glucose(), PatternCalculation::Exact), kDefaultFigureSize, FigureFormat::Svg, place); },
            ThrowsCalculationError(HasSubstr("could not be written to " + place.string() + ": ")));
    }
    // The failed attempts must neither replace the directory nor change the file that stood in the
    // way.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.svg"));
    EXPECT_EQ(FileContents(file), "C,12,1");
}

TEST_F(FigureFile, SvgHoldsEveryTextWhateverItsCharactersInWellFormedXml)
{
    struct Case {
        const char* why;
        std::string text;
        std::string read;  // what an XML reader gives back
    };
    // The literal is split after \x01 because b is a hexadecimal digit: written together, \x01b
    // would be the single character 0x1B.
    const Case cases[] = {
        {"markup characters", "WT & KO, t<5 min > \"x\" 'y'", "WT & KO, t<5 min > \"x\" 'y'"},
        {"what looks like markup", "<title>]]><!-- &amp;", "<title>]]><!-- &amp;"},
        {"control characters, which XML cannot hold", "a\x01" "b\x1f", "a\uFFFD" "b\uFFFD"},
        {"a non-character, which XML cannot hold", "a\uFFFF", "a\uFFFD"},
        {"letters beyond ASCII", "\u00b9\u00b3C-Glucose \u03b1", "\u00b9\u00b3C-Glucose \u03b1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FigureContent content = NativeFigure("C6H12O6", glucose(), PatternCalculation::Exact);
        // The title goes in without a prefix and is compared whole. The other five texts get a
        // prefix of their own, so that one found in the file cannot stand in for another that is
        // lost.
        content.title = c.text;
        content.xTitle = "x " + c.text;
        content.yTitle = "y " + c.text;
        content.note = "note " + c.text;
        content.series[0].name = "series " + c.text;
        content.slots[0].label = "slot " + c.text;
        const std::filesystem::path path = dir.path() / "escaped.svg";
        WriteFigure(content, kDefaultFigureSize, FigureFormat::Svg, path);
        const SvgFigure svg = ReadSvgFigure(path);  // fails the test for a file that is not well-formed
        EXPECT_EQ(svg.title, c.read);
        // Qt writes a text in runs of one font each, an element a run, in order.
        std::string written;
        // Joining the runs makes a text findable even if it was split, as may happen to "slot
        // ¹³C-Glucose α" if one font lacks a character.
        for (const std::string& text : textsOf(svg))
            written += text;
        for (const std::string& text :
             {"x " + c.read, "y " + c.read, "note " + c.read, "series " + c.read, "slot " + c.read})
            EXPECT_THAT(written, HasSubstr(text));
    }
}

TEST(FigureFormat, FollowsTheExtensionInAnyCase)
{
    struct Case {
        const char* path;
        std::optional<FigureFormat> format;
    };
    // The expectations agree with std::filesystem::path::extension, which is empty for ".svg" and
    // ".txt" for "glucose.svg.txt".
    const Case cases[] = {
        {"glucose.svg", FigureFormat::Svg},
        {"out/Glucose.SVG", FigureFormat::Svg},
        {"glucose.png", FigureFormat::Png},
        {"glucose.Png", FigureFormat::Png},
        {"glucose.jpg", std::nullopt},      // Qt could write it, but no figure format is promised
        {"glucose", std::nullopt},          // no extension
        {".svg", std::nullopt},             // a hidden file named svg, no extension
        {"glucose.svg.txt", std::nullopt},  // the last extension counts
        {"figures.png/glucose", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FigureFormatOf(c.path), c.format);
    }
}

}  // namespace
