#include "commands.h"
#include "figure_content.h"
#include "figure_reading.h"
#include "hcn_fixture.h"
#include "plot_test_support.h"
#include "program_run.h"
#include "temp_files.h"
#include "tsv_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// plot with several tracers: a figure per cluster, stacked bars by peak, and
// the simulated cluster of every peak.

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// QSvgGenerator writes coordinates with 6 significant digits: 254.242.
constexpr double kSvgPrecision = 3e-3;

const std::vector<std::string> kHcnPeaks = {"C0N0", "C0N1", "C1N0", "C1N1"};

// A batch of 13C and 15N: a figure per corrected cluster, named as for one
// tracer; a failed cluster reported as correct reports it.
TEST(PlotTwoTracerBatch, WritesAFigurePerCorrectedClusterAndReportsTheFailedOne)
{
    const TempDir dir;
    const std::string table
        = (std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples" / "isotopes-15N-exact.txt").string();
    const std::string metabolites = dir.write("metabolites.tsv", "name\tformula\nalanine\tC3H7NO2\n").string();
    const std::vector<std::pair<std::string, std::string>> areas = {
        {"C0N0", "385906"}, {"C0N1", "1410"},   {"C1N0", "16426"}, {"C1N1", "178"},
        {"C2N0", "193512"}, {"C2N1", "12350"}, {"C3N0", "5973"},  {"C3N1", "384246"}};
    std::string measured = "sample\tmetabolite\tisotopologue\tarea\n";
    for (const char* sample : {"A", "B", "c d"})
        for (const auto& [peak, area] : areas)
            measured += std::string(sample) + "\talanine\t" + peak + "\t"
                        + (std::string(sample) == "B" && peak == "C1N0" ? "x" : area) + "\n";
    const std::string measurements = dir.write("measurements.tsv", measured).string();
    const auto run = [&](const std::vector<std::string>& command, const std::vector<std::string>& more) {
        return RunProgram(Joined(Joined(command, {"--table", table, "--tracer", "C=X", "--tracer", "N=Z",
                                                  "--resolution", "140000", "--resolution-at", "200",
                                                  "--metabolites", metabolites, measurements}),
                                 more));
    };
    const ProgramRun corrected = run({"correct"}, {"--format", "tsv"});
    ASSERT_EQ(corrected.exitCode, kExitCalculationFailed);
    ASSERT_THAT(corrected.err, HasSubstr("line 12, column 4 (area)"));

    const std::filesystem::path folder = dir.path() / "figures";
    const ProgramRun plotted = run({"plot", "correct"}, {"-o", folder.string() + "/"});
    EXPECT_EQ(plotted.exitCode, kExitCalculationFailed);
    // As for one tracer, the failure is named by its cluster before correct's message.
    const std::string prefix = "isotope-pattern: ";
    EXPECT_EQ(plotted.err, prefix + "sample B, metabolite alanine: " + corrected.err.substr(prefix.size()));
    EXPECT_THAT(NamesIn(folder), ElementsAreArray({"A_alanine.svg", "c_d_alanine.svg"}));
    const SvgFigure figure = ReadSvgFigure(folder / "c_d_alanine.svg");
    EXPECT_EQ(figure.title, "c d, alanine: C₃H₇NO₂");
    EXPECT_EQ(RectsFilled(figure, kFigureLabeledPen).size(), areas.size());

    // One cluster chosen goes into a file; three clusters do not.
    const std::filesystem::path one = dir.path() / "A.svg";
    const ProgramRun chosen = run({"plot", "correct"}, {"--sample", "A", "-o", one.string()});
    ASSERT_EQ(chosen.exitCode, kExitOk) << chosen.err;
    EXPECT_EQ(ReadSvgFigure(one).title, "A, alanine: C₃H₇NO₂");
    const ProgramRun all = run({"plot", "correct"}, {"-o", (dir.path() / "all.svg").string()});
    EXPECT_EQ(all.exitCode, kExitUsage);
    EXPECT_THAT(all.err, HasSubstr("these measurements make 3"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "all.svg"));
}

// With pure labels and no natural heavy isotope HCN's correction is the
// identity: each sample's bar stacks its measured shares by peak, C0N0 at the
// foot; C1N1, at 0 in every sample, is left out of the legend.
TEST(PlotTracers, StackedBarsStackEachPeaksFractionInItsOrder)
{
    const TempDir dir;
    const std::string table = dir.write("hcn.txt", kPureHcnTable).string();
    const std::string metabolites = dir.write("metabolites.tsv", "name\tformula\nhcn\tHCN\n").string();
    const std::vector<std::pair<std::string, std::vector<double>>> samples = {{"s1", {4, 1, 5, 0}},
                                                                            {"s2", {2, 6, 2, 0}}};
    std::string measured = "sample\tmetabolite\tisotopologue\tarea\n";
    for (const auto& [sample, areas] : samples)
        for (std::size_t p = 0; p < kHcnPeaks.size(); ++p)
            measured += sample + "\thcn\t" + kHcnPeaks[p] + "\t" + std::to_string(areas[p]) + "\n";
    const std::string measurements = dir.write("measurements.tsv", measured).string();
    const std::filesystem::path figure = dir.path() / "stacked.svg";
    const ProgramRun run
        = RunProgram({"plot", "correct", "--table", table, "--tracer", "C=X", "--tracer", "N=Z", "--resolution", "1e6",
                      "--metabolites", metabolites, measurements, "--stacked", "-o", figure.string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;

    const SvgFigure svg = ReadSvgFigure(figure);
    double legendX = -1;
    for (const char* peak : {"C0N0", "C0N1", "C1N0"}) {
        const std::vector<SvgText> entry = TextsReading(svg, peak);
        ASSERT_EQ(entry.size(), 1U) << peak;
        EXPECT_GT(entry[0].x, legendX) << "the legend in the peaks' order";
        legendX = entry[0].x;
    }
    EXPECT_TRUE(TextsReading(svg, "C1N1").empty());
    EXPECT_TRUE(RectsFilled(svg, SpeciesPen(3)).empty());
    const std::vector<SvgRect> foots = RectsFilled(svg, SpeciesPen(0));
    ASSERT_EQ(foots.size(), samples.size());
    for (std::size_t s = 0; s < samples.size(); ++s) {
        SCOPED_TRACE(samples[s].first);
        const std::vector<double>& areas = samples[s].second;
        const double unit = foots[s].height / (areas[0] / 10);
        double top = foots[s].y;
        for (std::size_t k = 1; k < 3; ++k) {
            const SvgRect band = RectsFilled(svg, SpeciesPen(k)).at(s);
            EXPECT_NEAR(band.y + band.height, top, kSvgPrecision) << kHcnPeaks[k] << " stands on the band below";
            EXPECT_NEAR(band.height, areas[k] / 10 * unit, kSvgPrecision) << kHcnPeaks[k];
            top = band.y;
        }
    }
}

// plot simulate draws what simulate lists, one place per peak named by it.
TEST(PlotTracers, SimulateDrawsTheClusterOfEveryPeak)
{
    const TempDir dir;
    const std::string table = dir.write("hcn.txt", kHcnFixture).string();
    const std::vector<std::string> words = {"--table", table, "--tracer", "C=X", "--tracer", "N=Z", "--resolution",
                                            "1e6", "HCN", "C1N0=3", "C1N1=1"};
    const ProgramRun listed = RunProgram(Joined({"simulate", "--format", "tsv"}, words));
    ASSERT_EQ(listed.exitCode, kExitOk) << listed.err;
    const std::vector<std::vector<std::string>> rows = TsvRows(listed.out);
    ASSERT_EQ(rows.size(), kHcnPeaks.size());

    const std::filesystem::path figure = dir.path() / "simulated.svg";
    const ProgramRun plotted = RunProgram(Joined({"plot", "simulate", "-o", figure.string()}, words));
    ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
    const SvgFigure svg = ReadSvgFigure(figure);
    for (const std::string& peak : kHcnPeaks)
        EXPECT_EQ(TextsReading(svg, peak).size(), 1U) << peak;
    // The labels are 90 % and 80 %: every peak holds some of the cluster; the
    // unlabeled molecule is all C0N0.
    const std::vector<SvgRect> red = RectsFilled(svg, kFigureLabeledPen);
    ASSERT_EQ(red.size(), kHcnPeaks.size());
    EXPECT_EQ(RectsFilled(svg, kFigureNativePen).size(), 1U);
    const std::vector<double> simulated = TsvColumn(listed.out, 1);
    for (std::size_t p = 0; p < red.size(); ++p) {
        SCOPED_TRACE(rows[p][0]);
        EXPECT_EQ(rows[p][0], kHcnPeaks[p]);
        EXPECT_NEAR(red[p].height / TallestOf(red), simulated[p] / LargestOf(simulated), 1e-5);
    }
    // A resolving power that merges C0N1 with C1N0 is said, as simulate says it.
    const ProgramRun merged = RunProgram({"plot", "simulate", "--table", table, "--tracer", "C=X", "--tracer", "N=Z",
                                          "--resolution", "500", "HCN", "C1N0=1", "-o", figure.string()});
    ASSERT_EQ(merged.exitCode, kExitOk) << merged.err;
    EXPECT_THAT(merged.err, HasSubstr("isotope-pattern: HCN: C0N1 and C1N0 lie 6.32 mDa apart"));
    EXPECT_EQ(TextsReading(ReadSvgFigure(figure), "C0N1/C1N0").size(), 1U);
}

}  // namespace
