#include "commands.h"
#include "one_carbon_command_test.h"
#include "program_run.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// correct --explain and --explain-file of one tracer: the split worked by
// hand, and a file written whole or not at all, never over one the run reads.

namespace {

using ::testing::HasSubstr;

using CorrectExplanation = OneCarbonCommandTest;

// Half of each species, measured 0.545, 0.455, corrects to 0.5 and 0.5. By
// hand: species 0 puts 0.99 * 0.5 at M+0 (nothing moved: the label itself,
// here none) and 0.01 * 0.5 at M+1 (a natural 13C); species 1 puts 0.1 * 0.5
// at M+0 (its labeled atom is 12C: the impurity) and 0.9 * 0.5 at M+1.
TEST_F(CorrectExplanation, ExplanationSplitsEachFittedValueBySpeciesAndSourceAsWorkedByHand)
{
    TempDir dir;
    const std::string file = (dir.path() / "explained.tsv").string();
    const CommandRun run = runCorrect({"--table", table_, "CH4", "0.545", "0.455", "--explain", "--explain-file", file});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const std::vector<std::string> lines = SplitText(FileContents(file), '\n');
    ASSERT_EQ(lines.size(), 6u);  // the header, four shares, the empty rest
    EXPECT_EQ(lines[0], "sample\tmetabolite\tderivative\tisotopologue\tfitted\tspecies\tsource\tshare");
    const struct {
        std::string position;
        double fitted;
        std::string species;
        std::string source;
        double share;
    } expected[] = {
        {"0", 0.545, "0", "label itself", 0.495},
        {"0", 0.545, "1", "impurity of the C label", 0.05},
        {"1", 0.455, "0", "natural C", 0.005},
        {"1", 0.455, "1", "label itself", 0.45},
    };
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(lines[1 + r]);
        const std::vector<std::string> row = SplitText(lines[1 + r], '\t');
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 4),
                  (std::vector<std::string>{"", "CH4", "", expected[r].position}));
        EXPECT_NEAR(NumberIn(row[4]), expected[r].fitted, 1e-12);
        EXPECT_EQ(row[5], expected[r].species);
        EXPECT_EQ(row[6], expected[r].source);
        EXPECT_NEAR(NumberIn(row[7]), expected[r].share, 1e-12);
    }
    EXPECT_THAT(run.out, HasSubstr("isotopologue\tfitted\tspecies\tpart\tlabel itself\tnatural C\tnatural H\t"
                                   "impurity of the C label\n"
                                   "M+0\t0.545\t0\t0.495\t0.495\t0\t0\t0\n"
                                   "M+0\t0.545\t1\t0.05\t0\t0\t0\t0.05\n"));
}

// Under the tracer's own model: a purity of 95 % moves the impurity's share
// at M+0 to 0.05 of species 1's amount, which the 2 x 2 fit gives by hand; at
// high and ultra-high resolution (the exact table) every position's shares
// add up to its fitted value.
TEST_F(CorrectExplanation, EveryModelOfOneTracerIsExplained)
{
    TempDir dir;
    const std::string file = (dir.path() / "explained.tsv").string();
    const auto explained = [&](const std::vector<std::string>& model) {
        std::vector<std::string> args = {"CH4", "0.545", "0.455", "--explain-file", file};
        args.insert(args.end(), model.begin(), model.end());
        const CommandRun run = runCorrect(args);
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : SplitText(FileContents(file), '\n'))
            if (!line.empty() && !line.starts_with("sample\t"))
                rows.push_back(SplitText(line, '\t'));
        return rows;
    };
    // a0 (0.99, 0.01) + a1 (0.05, 0.95) = (0.545, 0.455)
    const double a1 = (0.455 * 0.99 - 0.545 * 0.01) / (0.99 * 0.95 - 0.01 * 0.05);
    bool found = false;
    for (const std::vector<std::string>& row : explained({"--table", table_, "--tracer-purity", "0.95"}))
        if (row[3] == "0" && row[5] == "1") {
            EXPECT_EQ(row[6], "impurity of the C label");
            EXPECT_NEAR(NumberIn(row[7]), 0.05 * a1, 1e-12);
            found = true;
        }
    EXPECT_TRUE(found);
    const std::string exact = ExactTablePath().string();
    for (const std::vector<std::string>& model :
         {std::vector<std::string>{"--table", exact, "--resolution", "70000"},
          std::vector<std::string>{"--table", exact, "--resolution", "ultra"}}) {
        SCOPED_TRACE(model.back());
        std::map<std::string, double> fitted;
        std::map<std::string, double> shares;
        for (const std::vector<std::string>& row : explained(model)) {
            fitted[row[3]] = NumberIn(row[4]);
            shares[row[3]] += NumberIn(row[7]);
        }
        EXPECT_EQ(fitted.size(), 2U);
        for (const auto& [position, value] : fitted)
            EXPECT_NEAR(shares[position], value, 1e-12) << position;
    }
}

TEST_F(CorrectExplanation, AnExplanationFileIsWrittenWholeOrNotAtAll)
{
    TempDir dir;
    const std::string kept = dir.write("kept.tsv", "as it was\n").string();
    // A run that fails leaves the file as it was.
    const CommandRun failed = runCorrect({"--table", table_, "--metabolites", metabolites_, "missing.tsv",
                                          "--explain-file", kept});
    EXPECT_EQ(failed.exitCode, kExitCalculationFailed);
    EXPECT_EQ(FileContents(kept), "as it was\n");
    // A folder is no file to write.
    const CommandRun folder = runCorrect({"--table", table_, "CH4", "0.545", "0.455", "--explain-file",
                                          dir.path().string()});
    EXPECT_EQ(folder.exitCode, kExitCalculationFailed);
    EXPECT_THAT(folder.err, HasSubstr("could not be written"));
    EXPECT_THAT(folder.err, HasSubstr("directory"));
    // Text only: the TSV's explanation has its file.
    EXPECT_THROW(runCorrect({"--table", table_, "CH4", "0.545", "0.455", "--explain", "--format", "tsv"}),
                 UsageError);
}

// Whatever name leads to it, a file that the run reads is refused as the
// explanation's before anything is read, and stays as it was.
TEST_F(CorrectExplanation, TheExplanationNeverReplacesAFileTheRunReads)
{
    const std::filesystem::path folder = std::filesystem::path(table_).parent_path();
    const std::string measurements = path("m.tsv", "sample\tmetabolite\tderivative\tisotopologue\tarea\n"
                                                   "S1\tmethane\t\t0\t545\nS1\tmethane\t\t1\t455\n");
    const std::string derivatives = path("d.tsv", "name\tformula\n");
    std::filesystem::create_symlink("m.tsv", folder / "latest.tsv");
    std::filesystem::create_hard_link(metabolites_, folder / "same.tsv");
    const std::vector<std::string> inputs = {table_, measurements, metabolites_, derivatives};
    std::vector<std::string> before;
    for (const std::string& input : inputs)
        before.push_back(FileContents(input));

    const struct {
        std::string explained;
        std::string overwritten;  // as the message names it
    } cases[] = {
        {measurements, "the measurements file " + measurements},
        {(folder / "latest.tsv").string(), "the measurements file " + measurements},  // a symbolic link
        {(folder / "same.tsv").string(), "the metabolites file " + metabolites_},     // a hard link
        {(folder / "." / "t.txt").string(), "the isotope table " + table_},           // another spelling
        {derivatives, "the derivatives file " + derivatives},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.explained);
        try {
            runCorrect({"--table", table_, "--metabolites", metabolites_, "--derivatives", derivatives, measurements,
                        "--explain-file", c.explained});
            ADD_FAILURE() << "no usage error";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.message, "--explain-file " + c.explained + " would write over " + c.overwritten
                                     + ", which this run reads: give the output another name");
        }
    }
    // Standard input read from the file, as `< m.tsv` does.
    ProgramSetup setup;
    setup.inputFile = measurements;
    const ProgramRun piped = RunProgram(
        {"correct", "--table", table_, "--metabolites", metabolites_, "-", "--explain-file", measurements}, setup);
    EXPECT_EQ(piped.exitCode, kExitUsage);
    EXPECT_THAT(piped.err, HasSubstr("would write over the measurements file on standard input, which this run reads"));

    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(FileContents(inputs[i]), before[i]) << inputs[i];
    // The explanation beside them is written.
    const CommandRun beside = runCorrect({"--table", table_, "--metabolites", metabolites_, measurements,
                                          "--explain-file", (folder / "e.tsv").string()});
    EXPECT_EQ(beside.exitCode, kExitOk) << beside.err;
    EXPECT_THAT(FileContents(folder / "e.tsv"), HasSubstr("S1\tmethane\t\t0\t"));
}

// The explanation is written to a new file beside its place from the start;
// an interrupt ends the program and takes that file with it.
TEST_F(CorrectExplanation, AnInterruptedExplanationLeavesTheOldFileAndNothingBeside)
{
    const std::filesystem::path folder = std::filesystem::path(table_).parent_path();
    const std::string explained = path("e.tsv", "as it was\n");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::vector<std::string> before = NamesIn(folder);
        ProgramSetup setup;
        // Measurements whose end never comes: the correction waits for them.
        setup.input = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
        setup.endlessInput = "S1\tmethane\t\t0\t545\n";
        setup.signalWhen = [&] { return NamesIn(folder).size() > before.size(); };
        setup.signalSent = signal;
        setup.timeout = std::chrono::seconds(20);
        const ProgramRun run = RunProgram(
            {"correct", "--table", table_, "--metabolites", metabolites_, "-", "--explain-file", explained}, setup);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.signal, signal) << "the signal ends the program as it would any other";
        EXPECT_EQ(FileContents(explained), "as it was\n");
        EXPECT_EQ(NamesIn(folder), before);
    }

    // `correct ... | head`: the closed pipe ends the program by SIGPIPE, as
    // the shell expects, in the midst of a batch far larger than a pipe holds.
    const std::vector<std::string> before = NamesIn(folder);
    std::string batch = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    constexpr int kClusters = 20000;
    for (int s = 0; s < kClusters; ++s)
        batch += "S" + std::to_string(s) + "\tmethane\t\t0\t545\nS" + std::to_string(s) + "\tmethane\t\t1\t455\n";
    ProgramSetup setup;
    setup.input = batch;
    setup.closeOutputOnceItHolds = "sample S0, metabolite methane";
    setup.timeout = std::chrono::seconds(20);
    const ProgramRun run = RunProgram(
        {"correct", "--table", table_, "--metabolites", metabolites_, "-", "--explain-file", explained}, setup);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, SIGPIPE);
    EXPECT_EQ(FileContents(explained), "as it was\n");
    EXPECT_EQ(NamesIn(folder), before);
}

}  // namespace
