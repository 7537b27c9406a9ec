#include "commands.h"
#include "pattern_options.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct BatchRun {
    int exitCode;
    std::string out;
    std::string err;
};

using Command = int (*)(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream&);

BatchRun run(Command command, const std::vector<std::string>& args, const std::string& input = "")
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = command(args, in, out, err);
    return {exitCode, out.str(), err.str()};
}

class Batch : public ::testing::Test {
private:
    TempDir dir_;  // made before the table written into it

protected:
    std::string table_ = dir_.write("t.txt", "C,12,0.99,13,0.01\r\nH,1,0.99999,2,0.00001\r\nX,13,1\r\n").string();
};

TEST_F(Batch, ReadsFormulasFromStandardInputAndGoesOnAfterAFailure)
{
    const BatchRun result = run(RunNative, {"--table", table_, "-"},
                                "CH2\n"
                                "\n"              // blank: skipped
                                "# a comment\n"   // skipped
                                "h2o\n"           // line 4 fails
                                "  \t\r\n"        // blank with CR LF: skipped
                                "H\r\n");         // CR LF line ending
    EXPECT_EQ(result.exitCode, kExitCalculationFailed);
    EXPECT_EQ(result.out, "Mass - Abund.\n14  -  100\n15  -  1\n16  -  0\n\nMass - Abund.\n1  -  100\n2  -  0\n");
    EXPECT_EQ(result.err,
              "isotope-pattern: line 4: h2o: ERROR: The formula is incorrect.\nA formula starts with an element "
              "symbol (a capital letter, optionally one lower-case letter, then an optional count, as in C6H12O6); "
              "\"h2o\" does not.\n");
}

TEST_F(Batch, PrintsOneTsvRowPerPeak)
{
    const BatchRun result = run(RunNative, {"--format", "tsv", "--table", table_, "CH2", "-"}, "H\n");
    EXPECT_EQ(result.exitCode, kExitOk);
    EXPECT_EQ(result.out,
              "formula\tmass\tpercent\n"
              "CH2\t14\t100\n"
              "CH2\t15\t1\n"
              "CH2\t16\t0\n"
              "H\t1\t100\n"
              "H\t2\t0\n");
}

TEST_F(Batch, RunsTheMixtureForEveryFormulaOfStandardInput)
{
    const BatchRun result = run(RunMixture, {"--table", table_, "--format", "tsv", "-", "0", "1"}, "CH4\nCQ\nCH2\n");
    EXPECT_EQ(result.exitCode, kExitCalculationFailed);
    EXPECT_NE(result.err.find("line 2: CQ: The element Q is not in the isotope table"), std::string::npos)
        << result.err;
    std::istringstream rows(result.out);
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "formula\tmass\tpercent");
    int ch4 = 0;
    int ch2 = 0;
    while (std::getline(rows, line)) {
        ch4 += line.rfind("CH4\t", 0) == 0;
        ch2 += line.rfind("CH2\t", 0) == 0;
    }
    EXPECT_EQ(ch4, 101);  // every mass of the mixture list
    EXPECT_EQ(ch2, 101);
    EXPECT_NE(result.out.find("CH4\t17\t100\n"), std::string::npos);  // all of it one label: 13C + 4 H
}

TEST(PatternOptions, RejectsBadOptions)
{
    EXPECT_THROW(ParsePatternOptions({"--format"}), UsageError);
    EXPECT_THROW(ParsePatternOptions({"--format", "xml"}), UsageError);
    EXPECT_THROW(ParsePatternOptions({"--table"}), UsageError);
    const PatternOptions options = ParsePatternOptions({"A", "--format", "text", "B"});
    EXPECT_EQ(options.positional, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(options.format, OutputFormat::Text);
}

}  // namespace

namespace {

TEST(ExactMode, GivesTheExactPatternForNativeAndMixture)
{
    TempDir dir;
    const std::string table = dir.write("t.txt", "C,12,0.5,13,0.5\nH,1,1\nX,13,1\n").string();
    // Three halves of carbon: 1/8, 3/8, 3/8, 1/8 over the masses 36 .. 39.
    BatchRun native = run(RunNative, {"--exact", "--table", table, "C3"});
    EXPECT_EQ(native.exitCode, kExitOk) << native.err;
    EXPECT_EQ(native.out, "Mass - Abund.\n36  -  33.3\n37  -  100\n38  -  100\n39  -  33.3\n");

    BatchRun mixture = run(RunMixture, {"--exact", "--format", "tsv", "--table", table, "C1H4", "0", "1"});
    EXPECT_EQ(mixture.exitCode, kExitOk) << mixture.err;
    EXPECT_EQ(mixture.out.rfind("formula\tmass\tpercent\nC1H4\t16\t0\nC1H4\t17\t100\nC1H4\t18\t0\n", 0), 0u)
        << mixture.out;
}

TEST(ExactMode, DiffersFromTheCutEnumerationWhereThatLosesPeaks)
{
    const std::string table = NaturalTablePath().string();
    const BatchRun cut = run(RunNative, {"--table", table, "--format", "tsv", "C50H80N14O15S"});
    const BatchRun exact = run(RunNative, {"--table", table, "--format", "tsv", "--exact", "C50H80N14O15S"});
    EXPECT_NE(cut.out.find("C50H80N14O15S\t1151\t4.7\n"), std::string::npos) << cut.out;
    EXPECT_NE(exact.out.find("C50H80N14O15S\t1151\t8.3\n"), std::string::npos) << exact.out;
}

}  // namespace
