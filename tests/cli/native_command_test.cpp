#include "commands.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>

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

TEST(NativeCommand, PrintsTheResultListOfEachFormula)
{
    TempDir dir;
    const std::string table = dir.write("t.txt", kCH2Table).string();
    const CommandRun run = runNative({"--table", table, "CH2", "H"});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.out,
              "Mass - Abund.\n14  -  100\n15  -  1\n16  -  0\n"
              "\n"
              "Mass - Abund.\n1  -  100\n2  -  0\n");
    EXPECT_EQ(run.err, "");
}

TEST(NativeCommand, GoesOnAfterAFailingFormula)
{
    TempDir dir;
    const std::string table = dir.write("t.txt", kCH2Table).string();
    const CommandRun run = runNative({"--table", table, "h2o", "CH2", "CH2Zn"});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_EQ(run.out, "Mass - Abund.\n14  -  100\n15  -  1\n16  -  0\n");
    EXPECT_NE(run.err.find("h2o: ERROR: The formula is incorrect."), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("CH2Zn: The element Zn is not in the isotope table"), std::string::npos) << run.err;
}

TEST(NativeCommand, RejectsBadUsage)
{
    EXPECT_THROW(runNative({}), UsageError);
    EXPECT_THROW(runNative({"--table"}), UsageError);
    EXPECT_THROW(runNative({"--table", "t.txt"}), UsageError);
}

int exitCodeOf(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NativeCommand, ReadsTheTableInTheHomeDirectoryByDefault)
{
    TempDir home;
    home.write("QOB_Isotopetable.txt", kCH2Table);
    const std::string outFile = (home.path() / "out.txt").string();
    const std::string exe = ISOTOPE_PATTERN_EXE;
    EXPECT_EQ(exitCodeOf("HOME='" + home.path().string() + "' '" + exe + "' native CH2 > '" + outFile + "'"), 0);
    std::ifstream in(outFile);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "Mass - Abund.\n14  -  100\n15  -  1\n16  -  0\n");

    EXPECT_EQ(exitCodeOf("'" + exe + "' 2>/dev/null"), kExitUsage);
    EXPECT_EQ(exitCodeOf("'" + exe + "' frobnicate 2>/dev/null"), kExitUsage);
    EXPECT_EQ(exitCodeOf("HOME='" + home.path().string() + "/nowhere' '" + exe + "' native CH2 2>/dev/null"),
              kExitCalculationFailed);
}

}  // namespace
