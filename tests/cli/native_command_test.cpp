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
    const CommandRun run = runNative({"--table", table, "h2o", "CH2", "CH2Zn"});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_EQ(run.out, "Formula: CH2\nMass - Abund.\n14  -  100\n15  -  1\n16  -  0\n");
    EXPECT_NE(run.err.find("h2o: ERROR: The formula is incorrect."), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("CH2Zn: The element Zn is not in the isotope table"), std::string::npos) << run.err;
}

TEST(NativeCommand, RejectsBadUsage)
{
    EXPECT_THROW(runNative({}), UsageError);
    EXPECT_THROW(runNative({"--table"}), UsageError);
    EXPECT_THROW(runNative({"--table", "t.txt"}), UsageError);
}

TEST(NativeCommand, ReadsTheTableInTheHomeDirectoryByDefault)
{
    TempDir home;
    home.write("QOB_Isotopetable.txt", kCH2Table);
    const ProgramRun run = RunProgram({"native", "CH2"}, {}, {"HOME=" + home.path().string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Mass - Abund.\n14  -  100\n15  -  1\n16  -  0\n");

    EXPECT_EQ(RunProgram({}).exitCode, kExitUsage);
    EXPECT_EQ(RunProgram({"frobnicate"}).exitCode, kExitUsage);
    EXPECT_EQ(RunProgram({"native", "CH2"}, {}, {"HOME=" + home.path().string() + "/nowhere"}).exitCode,
              kExitCalculationFailed);
}

}  // namespace
