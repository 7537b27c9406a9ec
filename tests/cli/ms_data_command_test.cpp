/*
 * Tests the ms-data command, which reads a native and a labeled list of intensities, one per line
 * from M upwards, and reports the share of each labeled species. All tests but one write such
 * files into a temporary directory and call RunMsData in this process through runMsData; the other
 * starts the real program to see its exit codes. Bad input comes back as an exit code with a
 * message, while a bad option leaves runMsData as a UsageError.
 */
#include "commands.h"
#include "program_run.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// By hand, for native 100, 10, 0.5 and labeled 50, 5.2, 50.1: species 0 is 50, species 1 is 5.2 -
// 50 * 0.1 = 0.2, and species 2 is 50.1 - 50 * 0.005 - 0.2 * 0.1 = 49.83. The shares stand in that
// ratio. As printed they add up to 166.43, so the total has to be summed before rounding to read
// 166.44.
constexpr const char* kThreeSpeciesReport =
    "% labeled species:\n"
    "\n"
    "0 x: \t83.19\n"
    "1 x: \t0.33\n"
    "2 x: \t82.91\n"
    "\n"
    "total: 166.44%\n";

struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Nothing is caught here, so a UsageError from RunMsData reaches the test, and whatever the two
// streams held is lost.
CommandRun runMsData(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunMsData(args, out, err);
    return {exitCode, out.str(), err.str()};
}

TEST(MsDataCommandTest, ThreeSpeciesWithEitherLineEnding)
{
    struct Case {
        const char* why;
        const char* native;
        const char* labeled;
    };
    // The numbers are the same in each row and only the line ends differ, so one report fits all.
    // Losing the native 0.5 for want of a line break would raise species 2 from 49.83 to 50.08.
    const std::vector<Case> cases = {
        {"line feeds", "100\n10\n0.5\n", "50\n5.2\n50.1\n4.8\n0.2\n"},
        {"CR LF, no line break at the end", "100\r\n10\r\n0.5", "50\r\n5.2\r\n50.1\r\n4.8\r\n0.2"},
        {"one file of each kind", "100\r\n10\r\n0.5\r\n", "50\n5.2\n50.1\n4.8\n0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const TempDir dir;
        const CommandRun run = runMsData({dir.write("native.txt", c.native).string(),
                                          dir.write("labeled.txt", c.labeled).string()});
        EXPECT_EQ(run.exitCode, kExitOk);
        EXPECT_EQ(run.out, kThreeSpeciesReport);
        EXPECT_EQ(run.err, "");
    }
}

// A value that is no number is no longer read as 0: both methods name the file,
// the line and the peak, and print no report.
TEST(MsDataCommandTest, ALineThatIsNotANumberNamesTheFileAndLine)
{
    const TempDir dir;
    const std::string native = dir.write("native.txt", "100\n10\n0.5\n").string();
    const std::string labeled = dir.write("labeled.txt", "50\n5,2\n50.1\n").string();
    for (const char* method : {"peeling", "nnls"}) {
        SCOPED_TRACE(method);
        const CommandRun run = runMsData({"--method", method, native, labeled});
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("The labeled MS data file " + labeled
                               + ", line 2 (M+1): \"5,2\" is not a number. Use '.' as the decimal separator: 5.2."),
                  std::string::npos)
            << run.err;
    }
}

TEST(MsDataCommandTest, NativeZeroAtMAsksForValues)
{
    const TempDir dir;
    // A 0 at M is refused even though the next native peak has a value.
    const CommandRun run = runMsData({dir.write("native.txt", "0\n10\n").string(),
                               dir.write("labeled.txt", "50\n5\n").string()});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "isotope-pattern: please enter values!\n");
}

TEST(MsDataCommandTest, UnreadableFileIsNamed)
{
    const TempDir dir;
    const std::string readable = dir.write("native.txt", "100\n10\n").string();
    const std::string missing = (dir.path() / "missing.txt").string();
    // Linux lets a directory be opened for reading, so a failed open alone would not catch this
    // case.
    const std::string directory = dir.path().string();
    struct Case {
        const char* why;
        std::vector<std::string> args;
        std::string message;
    };
    // The first path is the native file, the second the labeled one. Each row has a single bad
    // path, so the expected message does not depend on which file is read first.
    const std::vector<Case> cases = {
        {"missing native file", {missing, readable}, "The native MS data file " + missing + " is missing or cannot be read."},
        {"missing labeled file", {readable, missing}, "The labeled MS data file " + missing + " is missing or cannot be read."},
        {"a directory", {directory, readable}, "The native MS data file " + directory + " is a directory, not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CommandRun run = runMsData(c.args);
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "isotope-pattern: " + c.message + "\n");
    }
}

TEST(MsDataCommandTest, ProgramReportsAndFailsWithItsExitCodes)
{
    const TempDir dir;
    const std::string native = dir.write("native.txt", "100\n10\n0.5\n").string();
    const std::string labeled = dir.write("labeled.txt", "50\n5.2\n50.1\n4.8\n0.2\n").string();

    const ProgramRun ok = RunProgram({"ms-data", native, labeled});
    EXPECT_EQ(ok.exitCode, kExitOk);
    EXPECT_EQ(ok.out, kThreeSpeciesReport);

    // Here a wrong number of files ends as an exit code and a pointer to the help, with no
    // exception for the caller to handle.
    const ProgramRun oneFile = RunProgram({"ms-data", native});
    EXPECT_EQ(oneFile.exitCode, kExitUsage);
    EXPECT_EQ(oneFile.out, "");
    EXPECT_EQ(oneFile.err, "isotope-pattern: ms-data needs a native and a labeled file\n"
                           "Try 'isotope-pattern ms-data --help' for its usage.\n");

    const ProgramRun threeFiles = RunProgram({"ms-data", native, labeled, labeled});
    EXPECT_EQ(threeFiles.exitCode, kExitUsage);
}

}  // namespace

namespace {

// Fifteen intensities of 1.3e307 add up to more than the largest double: both
// methods sum them scaled by a power of two and report what fifteen 1s give,
// where every species once came out 0 % (and the fit found none).
TEST(MsDataCommandTest, IntensitiesNearTheLargestDoubleReportAsTheSameIntensitiesNearOne)
{
    TempDir dir;
    std::string huge;
    std::string ones;
    // Thirteen of these still fit in a double (1.69e308), fourteen do not (1.82e308 against about
    // 1.80e308), so a plain running sum turns infinite before the end.
    for (int j = 0; j < 15; ++j) {
        huge += "1.3e307\n";
        ones += "1\n";
    }
    const std::string hugeFile = dir.write("huge.txt", huge).string();
    const std::string onesFile = dir.write("ones.txt", ones).string();
    for (const char* method : {"peeling", "nnls"}) {
        SCOPED_TRACE(method);
        const CommandRun expected = runMsData({"--method", method, onesFile, onesFile});
        ASSERT_EQ(expected.exitCode, kExitOk) << expected.err;
        EXPECT_NE(expected.out.find("\n0 x: \t"), std::string::npos);
        // The line break in front keeps the search from matching inside "10 x: ", the one behind
        // from matching a share such as 0.33. Without this check, two reports of nothing but zeros
        // would agree.
        EXPECT_EQ(expected.out.find("\n0 x: \t0\n"), std::string::npos) << "species 0 is there: " << expected.out;
        // Multiplying all labeled intensities by one factor changes no share, so the report must
        // be the same whether both files are huge or the labeled one alone.
        for (const auto& [native, labeled] : {std::pair{hugeFile, hugeFile}, std::pair{onesFile, hugeFile}}) {
            const CommandRun run = runMsData({"--method", method, native, labeled});
            EXPECT_EQ(run.exitCode, kExitOk) << run.err;
            EXPECT_EQ(run.out, expected.out) << native << " " << labeled;
        }
    }
}

TEST(MsDataCommandTest, FitsAllSpeciesAtOnceWithNnls)
{
    TempDir dir;
    // 60 parts of species 0 and 40 of species 2 of the native pattern 100, 10, 1.
    const std::string native = dir.write("native.txt", "100\n10\n1\n").string();
    // 60 * (1, 0.1, 0.01) is 60, 6, 0.6, and 40 times the same, two places on, is 40, 4, 0.4; they
    // overlap at M+2 as 40.6. The mixture is exact, hence the residual of 0.
    const std::string labeled = dir.write("labeled.txt", "60\n6\n40.6\n4\n0.4\n").string();
    const CommandRun fit = runMsData({"--method", "nnls", native, labeled});
    EXPECT_EQ(fit.exitCode, kExitOk) << fit.err;
    EXPECT_NE(fit.out.find("0 x: \t60\n1 x: \t0\n2 x: \t40\n3 x: \t0\n"), std::string::npos) << fit.out;
    // The fit's report runs on to species 14 although the labeled file has only five peaks.
    EXPECT_NE(fit.out.find("14 x: \t0\n"), std::string::npos) << fit.out;
    EXPECT_NE(fit.out.find("\nresidual: 0% of the labeled intensities\n"), std::string::npos) << fit.out;

    const std::string zero = dir.write("zero.txt", "0\n10\n").string();
    EXPECT_EQ(runMsData({"--method", "nnls", zero, labeled}).exitCode, kExitCalculationFailed);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(runMsData({"--method", "peeling", native, labeled}).out.rfind("% labeled species:\n", 0), 0u);
    // An unknown method, and --method with no value after it, are thrown rather than returned as
    // an exit code.
    EXPECT_THROW(runMsData({"--method", "lsq", native, labeled}), UsageError);
    EXPECT_THROW(runMsData({native, labeled, "--method"}), UsageError);
}

}  // namespace
