/*
 * Checks the native command, which prints the isotope pattern of each formula it is given from an
 * isotope table. runNative calls RunNative in process with an empty standard input; the tests
 * write their table into a TempDir and name it with --table, except the last, which lets the
 * program find it through HOME. A formula that fails leaves its message on the error stream and
 * sets the exit code, without holding back the patterns of the others.
 */
#include "commands.h"
#include "program_run.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

CommandRun runNative(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    const int exitCode = RunNative(args, in, out, err);
    return {exitCode, out.str(), err.str()};
}

TEST(NativeCommand, PrintsTheResultListOfEachFormulaNamedWhenThereAreSeveral)
{
    TempDir dir;
    const std::string table = dir.write("t.txt", kCH2Table).string();
    const CommandRun several = runNative({"--table", table, "CH2", "H"});
    EXPECT_EQ(several.exitCode, kExitOk);
    EXPECT_EQ(several.out,
              "Formula: CH2\nMass - Abund.\n14  -  100\n15  -  1\n16  -  0\n"
              "\n"
              "Formula: H\nMass - Abund.\n1  -  100\n2  -  0\n");
    EXPECT_EQ(several.err, "");

    const CommandRun one = runNative({"--table", table, "CH2"});
    EXPECT_EQ(one.out, "Mass - Abund.\n14  -  100\n15  -  1\n16  -  0\n");  // the window's list alone
}

TEST(NativeCommand, GoesOnAfterAFailingFormula)
{
    TempDir dir;
    const std::string table = dir.write("t.txt", kCH2Table).string();
    // Characters count from 1: CH2 takes up three, so the point in CH2.H2 is character 4.
    const CommandRun run = runNative({"--table", table, "h2o", "CH2", "CH2Zn", "CH2.H2"});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    // CH2 is the only formula that succeeds, yet it keeps its heading, because four were named.
    EXPECT_EQ(run.out, "Formula: CH2\nMass - Abund.\n14  -  100\n15  -  1\n16  -  0\n");
    EXPECT_NE(run.err.find("h2o: ERROR: The formula is incorrect."), std::string::npos) << run.err;
    // Not the pattern of CH2: the characters after it are refused.
    EXPECT_NE(run.err.find("stopped at character 4, before \".H2\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("CH2Zn: The element Zn is not in the isotope table"), std::string::npos) << run.err;
}

// Table numbers that make no pattern print nothing but the message, in both modes.
TEST(NativeCommand, PrintsNoPatternForTableNumbersThatMakeNone)
{
    // The first table adds up to 1e200 + 1e200 = 2e200, and a C2 pattern would need products near
    // 1e400, past the largest double of about 1.8e308. In the third, 0,9893 falls apart into the
    // fields 0 and 9893. The mass in the last is beyond 2^53, about 9.0e15, where neighbouring
    // doubles are more than 1 apart.
    const struct {
        const char* table;
        const char* formula;
        const char* message;
    } cases[] = {
        {"C,12,1e200,13,1e200\nH,1,1\n", "C2", "line 1 (C), has abundances that add up to 2e+200"},
        {"C,12,-0.9893,13,0.0107\nH,1,1\n", "CH4", "line 1 (C), gives isotope 1 (mass 12) the negative"},
        {"C,12,0,9893,13,0,0107\nH,1,1\n", "CH4", "line 1 (C), looks typed with decimal commas"},
        {"C,123456789012345678,1\nH,1,1\n", "CH4", "a double cannot count masses in steps of 1 exactly"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string table = dir.write("t.txt", c.table).string();
        for (const bool exact : {false, true}) {
            std::vector<std::string> args = {"--table", table, c.formula};
            if (exact)
                args.insert(args.begin(), "--exact");
            if (exact && std::string(c.formula) == "C2")
                continue;  // the exact mode scales the abundances and has a pattern
            const CommandRun run = runNative(args);
            EXPECT_EQ(run.exitCode, kExitCalculationFailed);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
    }
}

TEST(NativeCommand, RejectsBadUsage)
{
    // No formula at all, then an option without its value, then a table without a formula. No
    // t.txt is written, so the last is a usage error and not a failed read.
    EXPECT_THROW(runNative({}), UsageError);
    EXPECT_THROW(runNative({"--table"}), UsageError);
    EXPECT_THROW(runNative({"--table", "t.txt"}), UsageError);
}

TEST(NativeCommand, ReadsTheTableInTheHomeDirectoryByDefault)
{
    TempDir home;
    home.write("QOB_Isotopetable.txt", kCH2Table);
    // HOME is handed to the started program; runNative has no way to set it.
    const ProgramRun run = RunProgram({"native", "CH2"}, {}, {"HOME=" + home.path().string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Mass - Abund.\n14  -  100\n15  -  1\n16  -  0\n");

    EXPECT_EQ(RunProgram({}).exitCode, kExitUsage);
    EXPECT_EQ(RunProgram({"frobnicate"}).exitCode, kExitUsage);
    // A home directory that does not exist is a failed run, not bad usage.
    EXPECT_EQ(RunProgram({"native", "CH2"}, {}, {"HOME=" + home.path().string() + "/nowhere"}).exitCode,
              kExitCalculationFailed);
}

}  // namespace
