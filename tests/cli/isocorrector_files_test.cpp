#include "command_test.h"
#include "program_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// A natural carbon is 13C with 1 %, the tracer 13C of 90 % purity, hydrogen
// one isotope: CH4's species 0 gives 0.99, 0.01 at M+0, M+1 and species 1
// 0.1, 0.9, so that 3 : 1 of them are measured as 3.07, 0.93 (by hand).
constexpr const char* kElements = "Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\n"
                                  "C,0.01_1/0.99_0,1,0.9\n"
                                  "H,1_0,,\n"
                                  "N,0.99_0/0.01_1,1,1\n";
constexpr const char* kMolecules = "Molecule,MS ion or MS/MS product ion,MS/MS neutral loss\n"
                                   "Methane,CH4LabC1,\n";

// A command's TSV rows by column name, the header's.
std::vector<std::map<std::string, std::string>> tsvByName(const std::string& tsv)
{
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    const auto split = [](const std::string& text) {
        std::vector<std::string> cells;
        std::istringstream stream(text);
        for (std::string cell; std::getline(stream, cell, '\t');)
            cells.push_back(cell);
        return cells;
    };
    const std::vector<std::string> header = split(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(lines, line)) {
        const std::vector<std::string> cells = split(line);
        std::map<std::string, std::string>& row = rows.emplace_back();
        for (std::size_t c = 0; c < header.size() && c < cells.size(); ++c)
            row[header[c]] = cells[c];
    }
    return rows;
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

class IsoCorrectoRFilesTest : public CommandTest {
protected:
    CommandRun correct(const std::string& elements, const std::string& molecules, const std::string& measurements,
                       const std::vector<std::string>& more = {})
    {
        std::vector<std::string> words{"--table", path("elements.csv", elements), "--metabolites",
                                       path("molecules.csv", molecules), path("measurements.csv", measurements)};
        words.insert(words.end(), more.begin(), more.end());
        return runCorrect(words);
    }
};

TEST_F(IsoCorrectoRFilesTest, CorrectsWithTheElementsTracerAndPurity)
{
    // Comma and semicolon files (decimal commas there) read alike; a blank
    // after the last position is a position not measured.
    const std::string comma = "Measurements/Samples,S1,S2\nMethane_0,3.07,6.14\nMethane_1,0.93,1.86\nMethane_2,,\n";
    // One tracer's positions may also be written as its element's count.
    const std::string semicolon = "Measurements/Samples;S1;S2\nMethane_C0;3,07;6,14\nMethane_C1;0,93;1,86\n";
    const std::string elementsSemicolon = "Element;Isotope abundance_Mass shift;Tracer isotope mass shift;Tracer purity\n"
                                          "C;0,01_1/0,99_0;1;0,9\nH;1_0;;\n";
    // A byte order mark, CR LF line ends, and quoted fields with the separator and a quote in them.
    const std::string quoted = "\xEF\xBB\xBFMeasurements/Samples,S1,\"S2\"\r\n\"Methane, \"\"d4\"\"_0\",3.07,6.14\r\n"
                               "\"Methane, \"\"d4\"\"_1\",0.93,1.86\r\n";
    const std::string quotedMolecules = "Molecule,MS ion or MS/MS product ion\r\n\"Methane, \"\"d4\"\"\",CH4LabC1\r\n";
    const struct {
        std::string elements;
        std::string molecules;
        std::string measurements;
    } cases[] = {{kElements, kMolecules, comma}, {elementsSemicolon, kMolecules, semicolon},
                 {kElements, quotedMolecules, quoted}};
    for (const auto& c : cases) {
        const CommandRun run = correct(c.elements, c.molecules, c.measurements, {"--format", "tsv"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_THAT(run.err, HasSubstr("Tracers from "));
        EXPECT_THAT(run.err, HasSubstr("C (mass shift +1), purity 90.00 %"));
        // The rows measured: M+2's blanks are rows of values not measured.
        std::vector<std::map<std::string, std::string>> rows;
        for (auto& row : tsvByName(run.out))
            if (!row["area"].empty())
                rows.push_back(row);
        ASSERT_EQ(rows.size(), 4U);
        for (std::size_t sample = 0; sample < 2; ++sample) {
            EXPECT_NEAR(number(rows[2 * sample].at("isotopologue_fraction")), 0.75, 1e-9);
            EXPECT_NEAR(number(rows[2 * sample + 1].at("isotopologue_fraction")), 0.25, 1e-9);
            EXPECT_NEAR(number(rows[2 * sample].at("mean_enrichment")), 0.25, 1e-9);
        }
        EXPECT_EQ(rows[2].at("sample"), "S2");
        EXPECT_NEAR(number(rows[2].at("corrected_area")), 6.0, 1e-9);
    }
}

// A blank between measured positions is a position not measured, left out of
// the fit with a note; a molecule of no value in a sample is not a cluster.
TEST_F(IsoCorrectoRFilesTest, LeavesABlankOutOfTheFit)
{
    const CommandRun run = correct(kElements, kMolecules,
                                   "Measurements/Samples,S1,S2\nMethane_0,3.07,\nMethane_1,0.93,\nMethane_2,,\n"
                                   "Methane_3,0,NA\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("M+2 was not measured"));
    EXPECT_THAT(run.out, HasSubstr("M+0\t3.07\t3\t75 %"));
    EXPECT_THAT(run.out, Not(HasSubstr("sample S2")));
}

TEST_F(IsoCorrectoRFilesTest, TakesTheCommandLinesPurityAndSaysSo)
{
    // Purity 1: species 1 is 13C alone, so 3.07, 0.93 are 3.101 of species 0
    // and 0.899 of species 1 (0.93 - 0.031), by hand.
    const CommandRun run = correct(kElements, kMolecules, "Measurements/Samples,S1\nMethane_0,3.07\nMethane_1,0.93\n",
                                   {"--tracer-purity", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("purity 100.00 % (--tracer-purity)"));
    EXPECT_THAT(run.out, HasSubstr("3.10101"));
    EXPECT_THAT(run.out, HasSubstr("0.89899"));
}

// At ultra-high resolution the peak C_c N_n holds exactly c 13C and n 15N:
// for CN with both labelable and pure tracers, species (a, b) reaches (c, n)
// with the product of the carbon's and the nitrogen's chances, worked here as
// that product; the file writes N before C, the report C before N.
TEST_F(IsoCorrectoRFilesTest, ReadsSeveralTracersPeaksAtUltraHighResolution)
{
    const std::string elements = "Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\n"
                                 "C,0.99_0/0.01_1,1,1\nN,0.98_0/0.02_1,1,1\n";
    const double truth[2][2] = {{0.4, 0.3}, {0.2, 0.1}};  // [13C labels][15N labels]
    const auto chance = [](int label, int heavy, double natural) {
        return label == 1 ? (heavy == 1 ? 1.0 : 0.0) : (heavy == 1 ? natural : 1 - natural);
    };
    std::string measurements = "Measurements/Samples,S1\n";
    for (int c = 0; c < 2; ++c) {
        for (int n = 0; n < 2; ++n) {
            double value = 0;
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    value += truth[a][b] * chance(a, c, 0.01) * chance(b, n, 0.02);
            std::ostringstream row;
            row.precision(17);
            row << "CyN_N" << n << ".C" << c << "," << value << "\n";
            measurements += row.str();
        }
    }
    const CommandRun run = correct(elements, "Molecule,MS ion or MS/MS product ion\nCyN,CNLabC1LabN1\n",
                                   measurements, {"--resolution", "ultra", "--format", "tsv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = tsvByName(run.out);
    ASSERT_EQ(rows.size(), 4U);
    const std::map<std::string, double> expected{{"C0N0", 0.4}, {"C0N1", 0.3}, {"C1N0", 0.2}, {"C1N1", 0.1}};
    for (const auto& row : rows)
        EXPECT_NEAR(number(row.at("isotopologue_fraction")), expected.at(row.at("isotopologue")), 1e-9)
            << row.at("isotopologue");
}

// MS/MS of C2H6 as CH3 and a neutral loss of CH3, each one carbon: species
// (i, j) reaches (x, y) with the chance that the product ion's carbon (labeled
// when j = 1) is shifted by y times the loss's (labeled when i - j = 1) by
// x - y, worked here as that product; an MS molecule beside it is its own
// product ion, measured at (x, x).
TEST_F(IsoCorrectoRFilesTest, CorrectsMsMsRowsOfAProductIonAndItsNeutralLoss)
{
    const auto shifted = [](int labels, int shift) {
        const double heavy = labels == 1 ? 0.9 : 0.01;
        return shift == 1 ? heavy : 1 - heavy;
    };
    const std::map<std::string, double> truth{{"0.0", 0.4}, {"1.0", 0.3}, {"1.1", 0.2}, {"2.1", 0.1}};
    std::string measurements = "Measurements/Samples,S1\n";
    for (const auto& [position, fraction] : truth) {
        const int x = position[0] - '0';
        const int y = position[2] - '0';
        double value = 0;
        for (const auto& [species, amount] : truth) {
            const int i = species[0] - '0';
            const int j = species[2] - '0';
            value += amount * shifted(j, y) * shifted(i - j, x - y);
        }
        std::ostringstream row;
        row.precision(17);
        row << "Ethane_" << position << "," << value << "\n";
        measurements += row.str();
    }
    measurements += "Methane_0,3.07\nMethane_1,0.93\n";
    const CommandRun run = correct(kElements,
                                   "Molecule,MS ion or MS/MS product ion,MS/MS neutral loss\n"
                                   "Ethane,CH3LabC1,CH3\nMethane,CH4LabC1,\n",
                                   measurements, {"--format", "tsv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = tsvByName(run.out);
    ASSERT_EQ(rows.size(), 6U);
    for (std::size_t r = 0; r < 4; ++r)
        EXPECT_NEAR(number(rows[r].at("isotopologue_fraction")), truth.at(rows[r].at("isotopologue")), 1e-9)
            << rows[r].at("isotopologue");
    EXPECT_EQ(rows[4].at("isotopologue"), "0.0");
    EXPECT_NEAR(number(rows[4].at("isotopologue_fraction")), 0.75, 1e-9);
    EXPECT_NEAR(number(rows[5].at("isotopologue_fraction")), 0.25, 1e-9);

    // Rows named for the other kind of measurement are refused, naming them.
    const CommandRun wrong = correct(kElements,
                                     "Molecule,MS ion or MS/MS product ion,MS/MS neutral loss\n"
                                     "Ethane,CH3LabC1,CH3\nMethane,CH4LabC1,\n",
                                     "Measurements/Samples,S1\nEthane_0,1\nMethane_1.1,1\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_THAT(wrong.err, HasSubstr("line 2, column 1 (Measurements/Samples): \"Ethane_0\" names an MS position, "
                                     "but \"Ethane\" is measured by MS/MS"));
}

TEST_F(IsoCorrectoRFilesTest, SaysWhereAFileIsWrong)
{
    const std::string measurements = "Measurements/Samples,S1\nMethane_0,3.07\nMethane_1,0.93\n";
    const struct {
        std::string elements;
        std::string molecules;
        std::string measurements;
        std::vector<std::string> more;
        std::string message;
    } cases[] = {
        {"Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\nC,0.01-1/0.99_0,1,1\nH,1_0,,\n",
         kMolecules, measurements, {}, "elements.csv, line 2, column 2 (Isotope abundance_Mass shift): \"0.01-1\""},
        {"Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\nC,0.01_1/0.49_0,1,1\nH,1_0,,\n",
         kMolecules, measurements, {}, "line 2, column 2 (Isotope abundance_Mass shift): the abundances add up to 0.5"},
        {"Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\nC,0.01_1/0.99_0,2,1\nH,1_0,,\n",
         kMolecules, measurements, {}, "line 2, column 3 (Tracer isotope mass shift): \"2\" is not the mass shift"},
        {"Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\nC,0.01_1/0.99_0,1,1.5\nH,1_0,,\n",
         kMolecules, measurements, {}, "line 2, column 4 (Tracer purity): \"1.5\" is not a purity"},
        {"Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\nC,0.01_1/0.99_0,,\nH,1_0,,\n",
         kMolecules, measurements, {}, "gives no tracer isotope for C"},
        {kElements, kMolecules, measurements, {"--resolution", "70000"}, "high resolution needs an isotope table"},
        {kElements, "Molecule,MS ion or MS/MS product ion,MS/MS neutral loss\n\nMethane,CH4LabC2,\n", measurements, {},
         "molecules.csv, line 3, column 2 (MS ion or MS/MS product ion): The formula \"CH4LabC2\""},
        {kElements, "Molecule,MS ion or MS/MS product ion,MS/MS neutral loss\nMethane,CH3LabC1,CH(\n", measurements, {},
         "molecules.csv, line 2, column 3 (MS/MS neutral loss): The formula \"CH(\" cannot be read"},
        {kElements, kMolecules, "Measurements/Samples,S1\nMethane_0,3.07\nMethane_1.0,0.93\n", {},
         "measurements.csv, line 3, column 1 (Measurements/Samples): \"Methane_1.0\" is an MS/MS row (precursor "
         "and product ion's shifts), but \"Methane\" has no neutral loss"},
        {kElements, kMolecules, "Measurements/Samples,S1\nMethane_0,3.07\nEthane_1,0.93\n", {},
         "line 3, column 1 (Measurements/Samples): the molecule \"Ethane\" is not in the molecules file"},
        {kElements, kMolecules, "Measurements/Samples,S1\nMethane_0,3.07\nMethane_0,0.93\n", {},
         "\"Methane_0\" gives the isotopologue of line 2 again"},
        {kElements, kMolecules, "Measurements/Samples,S1,S1\nMethane_0,3.07,1\nMethane_1,0.93,1\n", {},
         "measurements.csv, line 1, column 3 (S1): the sample \"S1\" is also column 2"},
        {kElements, kMolecules, "Measurements/Samples,S1\nMethane_0,3.07\nMethane_1,x\n", {},
         "measurements.csv, line 3, column 2 (S1): \"x\" is not a number"},
        {kElements, "Molecule,MS ion or MS/MS product ion\nGly,C2H5NO2LabC2LabN1\n", measurements, {},
         "give two tracers: several tracers are corrected at ultra-high resolution only"},
    };
    // The molecules beside this program's own isotope table, whose tracer is C.
    const std::string ownTable = path("table.txt", "C,12,0.99,13,0.01\nH,1,1\nN,14,0.99,15,0.01\nX,12,0.1,13,0.9\n");
    const CommandRun own = runCorrect({"--table", ownTable, "--metabolites",
                                       path("n.csv", "Molecule,MS ion or MS/MS product ion\nAmine,CH5NLabN1\n"),
                                       path("m.csv", measurements)});
    EXPECT_EQ(own.exitCode, 1);
    EXPECT_THAT(own.err, HasSubstr("n.csv marks labelable atoms of N, which no tracer of the run is of"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CommandRun run = correct(c.elements, c.molecules, c.measurements, c.more);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.out, Not(HasSubstr("corrected area")));
    }
}

// The batch's own messages name the files' places: a molecule's line, and a
// cluster's lines and sample column in the measurements.
TEST_F(IsoCorrectoRFilesTest, NamesTheFilesPlacesInTheBatchsMessages)
{
    const CommandRun run = correct(kElements, "Molecule,MS ion or MS/MS product ion\n\nMethane,CH4LabC1\nSilane,SiH4\n",
                                   "Measurements/Samples,S1,S2\nMethane_0,3.07,1\nMethane_1,0.93,\nSilane_0,1,\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, AllOf(HasSubstr("Si"), HasSubstr("molecules.csv, line 4")));
    EXPECT_THAT(run.err, HasSubstr("measurements.csv, lines 2 to 3, column 3 (S2) (sample S2, metabolite Methane): "
                                   "M+1 was not measured"));
    EXPECT_THAT(run.out, HasSubstr("75 %"));
}

// A cause that stops the clusters of several samples is told once and counted,
// its place the file's, as for a table of ours.
TEST_F(IsoCorrectoRFilesTest, TellsACauseOfSeveralSamplesOnce)
{
    const CommandRun run = correct(kElements, "Molecule,MS ion or MS/MS product ion\nEthane,C2H6LabC2\n",
                                   "Measurements/Samples,S1,S2\nEthane_0,3.07,4\nEthane_1,0.93,1\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("measurements.csv, lines 2 to 3, column 2 (S1) (sample S1, metabolite Ethane): "
                                   "Only M+0 to M+1 were measured"));
    EXPECT_THAT(run.err, Not(HasSubstr("(sample S2")));
    EXPECT_THAT(run.err, HasSubstr("the same problem stopped 2 clusters, the first told above: Only M+0 to M+1"));
}

// plot correct reads the same files: a figure per corrected cluster, the
// tracers' line among its notes.
TEST_F(IsoCorrectoRFilesTest, PlotCorrectDrawsTheirClusters)
{
    const std::filesystem::path out = std::filesystem::path(path("elements.csv", kElements)).parent_path() / "figures";
    const ProgramRun run =
        RunProgram({"plot", "correct", "--table", path("elements.csv", kElements), "--metabolites",
                    path("molecules.csv", kMolecules),
                    path("measurements.csv", "Measurements/Samples,S1,S2\nMethane_0,3.07,6\nMethane_1,0.93,2\n"),
                    "-o", out.string() + "/"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Tracers from "));
    EXPECT_TRUE(std::filesystem::is_regular_file(out / "S1_Methane.svg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(out / "S2_Methane.svg"));
}

}  // namespace
