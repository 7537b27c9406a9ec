#include "commands.h"
#include "program_run.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// ctest gives every test a HOME of its own; the tests below must not depend
// on it, but none may see the home of whoever runs the suite either.
TEST(TestHome, IsADirectoryOfTheBuildTreeWithoutATable)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::filesystem::path path = std::filesystem::weakly_canonical(home);
    const std::filesystem::path build = std::filesystem::weakly_canonical(ISOTOPE_BINARY_DIR);
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    EXPECT_EQ(std::mismatch(build.begin(), build.end(), path.begin(), path.end()).first, build.end())
        << path << " lies outside the build tree " << build;
    EXPECT_FALSE(std::filesystem::exists(path / "QOB_Isotopetable.txt")) << path;
}

struct BadUsage {
    std::vector<std::string> words;
    std::string message;  // the first line of standard error, after "isotope-pattern: "
};

// Words that are bad whatever the files hold. None of the files named exists
// and there is no isotope table anywhere: a command that read one before it
// looked at its words would say that it is missing and exit with 1.
const BadUsage kBadUsage[] = {
    {{"--table", "t.txt"}, "no command given"},
    {{"frobnicate", "CH4"}, "unknown command frobnicate"},
    {{"native"}, "native needs at least one formula"},
    {{"native", "--format", "csv", "CH4"}, "unknown format csv"},
    {{"mixture", "C2H6"}, "mixture needs a formula (or -) and at least one fraction"},
    {{"ms-data", "native.txt"}, "ms-data needs a native and a labeled file"},
    {{"ms-data", "--method", "lsq", "native.txt", "labeled.txt"}, "unknown method lsq"},
    {{"correct", "CH4"}, "correct needs a formula and the measured values of M+0, M+1"},
    {{"correct", "--tracer", "C", "CH4", "1", "1"}, "--tracer: "},
    {{"correct", "--labelable", "32768", "CH4", "1", "1"}, "--labelable needs a whole number in 0 ... 32767"},
    {{"correct", "--derivatives", "d.tsv", "CH4", "1", "1"}, "--derivatives FILE goes with --metabolites FILE"},
    {{"correct", "--metabolites", "m.tsv", "a.tsv", "b.tsv"}, "correct --metabolites FILE needs one measurements"},
    {{"correct", "--metabolites", "m.tsv", "--labelable", "1", "a.tsv"}, "--derivative and --labelable are for one"},
    {{"correct", "--metabolites", "-", "-"}, "standard input (-) holds one table"},
    {{"simulate", "CH4"}, "simulate needs a formula and the fractions"},
    {{"simulate", "--noise", "0.01", "--replicates", "1", "CH4", "1"},
     "--replicates needs a whole number in 2 ... 1000000, not \"1\""},
    {{"simulate", "--noise", "0.01", "--replicates", "2147483648", "CH4", "1"},  // beyond a 32-bit int
     "--replicates needs a whole number in 2 ... 1000000, not \"2147483648\""},
    {{"simulate", "--noise", "0.01", "--replicates", "5", "--seed", "-1", "CH4", "1"},
     "--seed needs a whole number in 0 ... 18446744073709551615"},
    {{"simulate", "--peaks", "32768", "CH4", "1"}, "--peaks needs a whole number in 0 ... 32767"},
    {{"simulate", "--noise", "0.01", "CH4", "1"}, "--noise SD and --replicates R go together"},
    {{"plot", "native", "CH4", "-o", "figure.jpg"}, "plot writes SVG or PNG"},
    {{"plot", "mixture", "C2H6", "-o", "figure.svg"}, "plot mixture needs a formula (or -) and at least one"},
    {{"plot", "simulate", "CH4", "1", "--peaks", "-1", "-o", "figure.svg"}, "--peaks needs a whole number in 0"},
    {{"plot", "correct", "CH4", "-o", "figure.svg"}, "plot correct needs a formula and the measured values"},
    {{"plot", "correct", "--metabolites", "m.tsv", "--derivative", "C2H6", "a.tsv", "-o", "figure.svg"},
     "--derivative and --labelable are for one cluster"},
};

TEST(Usage, BadWordsExitWithTwoBeforeAnyFileIsRead)
{
    const TempDir home;
    for (const BadUsage& c : kBadUsage) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const ProgramRun run = RunProgram(c.words, "", {"HOME=" + home.path().string()});
        EXPECT_EQ(run.exitCode, kExitUsage) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, StartsWith("isotope-pattern: " + c.message));
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

}  // namespace
