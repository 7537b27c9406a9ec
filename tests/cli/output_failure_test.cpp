/*
 * Makes standard output fail and checks that the program says so once and ends with
 * kExitCalculationFailed. The first test gives every command a short output on /dev/full or on a
 * closed descriptor; the second feeds thousands of lines to the batch commands, so that the output
 * fails part way through. ProgramSetup carries the input and the kind of output for each run, and
 * SmallDisk supplies a file system that fills up where one can be mounted.
 */
#include "commands.h"
#include "program_run.h"
#include "small_file_system.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kNoSpace = "isotope-pattern: cannot write the output: No space left on device\n";
constexpr const char* kClosed = "isotope-pattern: cannot write the output: Bad file descriptor\n";
// Writes to this Linux device fail with ENOSPC, so it acts as a full disk without any mounting.
constexpr const char* kDevFull = "/dev/full";

// A file system of 16 KiB of its own where the test can mount one, so that a
// redirected output meets a full disk.
class SmallDisk {
public:
    SmallDisk() : disk_(dir_.path() / "disk", "16k") {}

    // A file on the small disk, or /dev/full where none could be mounted; empty
    // when neither is there.
    std::string outputFile() const
    {
        if (disk_.mounted())
            return (dir_.path() / "disk" / "out.tsv").string();
        return std::filesystem::exists(kDevFull) ? kDevFull : "";
    }

private:
    // The order matters: dir_ is built first because disk_ is mounted inside it, and destroyed
    // last, after disk_ is gone.
    TempDir dir_;
    SmallFileSystem disk_;
};

std::string repeatedLines(const std::string& line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

struct CommandCase {
    const char* why;
    std::vector<std::string> args;
    std::string input;
};

// The arguments hold paths into dir, so the cases are good only as long as dir lives.
std::vector<CommandCase> everyCommand(const TempDir& dir)
{
    const std::string table = dir.write("t.txt", "C,12,0.99,13,0.01\r\nH,1,1\r\nX,13,1\r\n").string();
    const std::string native = dir.write("native.txt", "100\n10\n0.5\n").string();
    const std::string labeled = dir.write("labeled.txt", "50\n5.2\n50.1\n4.8\n0.2\n").string();
    return {
        {"native", {"native", "--table", table, "CH4"}, ""},
        {"native from standard input", {"native", "--table", table, "-"}, "CH4\nC2H6\n"},
        {"mixture", {"mixture", "--table", table, "--format", "tsv", "C2H6", "0", "1"}, ""},
        {"ms-data", {"ms-data", native, labeled}, ""},
        {"ms-data fit", {"ms-data", "--method", "nnls", native, labeled}, ""},
        {"correct", {"correct", "--table", table, "CH4", "0.7675", "0.2325"}, ""},
        {"simulate", {"simulate", "--table", table, "CH4", "3", "1"}, ""},
        {"the version", {"--version"}, ""},
        {"the help", {"--help"}, ""},
    };
}

TEST(OutputFailure, EveryCommandSaysItCannotWriteAndFails)
{
    if (!std::filesystem::exists(kDevFull))
        GTEST_SKIP() << "no /dev/full";
    const struct {
        const char* why;
        std::string outputFile;
        bool closeOutput;
        const char* message;
    } outputs[] = {
        {"a full disk", kDevFull, false, kNoSpace},
        {"standard output closed", "", true, kClosed},
    };
    TempDir dir;
    for (const CommandCase& c : everyCommand(dir)) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(c.why) + " on " + output.why);
            ProgramSetup setup;
            setup.input = c.input;
            setup.outputFile = output.outputFile;
            setup.closeOutput = output.closeOutput;
            // A short output can stay in a stream's buffer and fail only when that is flushed,
            // after the command's own work is done. The error text is compared whole, so nothing
            // else may be reported.
            const ProgramRun run = RunProgram(c.args, setup);
            EXPECT_EQ(run.exitCode, kExitCalculationFailed);
            EXPECT_EQ(run.err, output.message);
        }
    }
}

TEST(OutputFailure, AFullDiskInTheMiddleOfTheOutputStopsTheBatchAndFails)
{
    SmallDisk disk;
    if (disk.outputFile().empty())
        GTEST_SKIP() << "no small disk can be mounted and there is no /dev/full";
    const std::string table = NaturalTablePath().string();
    // Far more than the disk holds: each formula or cluster gives rows of tens of bytes.
    const std::string formulas = repeatedLines("C6H12O6", 2000);
    // Each sample gets 7 rows, one per count of labeled carbons from 0 to 6 in C6H12O6, so 14000
    // rows in all.
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    for (int sample = 0; sample < 2000; ++sample)
        for (int position = 0; position <= 6; ++position)
            measurements += std::to_string(sample) + "\tglucose\t" + std::to_string(position) + "\t"
                            + (position == 0 ? "9" : "1") + "\n";
    TempDir dir;
    const std::string metabolites = dir.write("metabolites.tsv", "name\tformula\nglucose\tC6H12O6\n").string();
    const struct {
        const char* why;
        std::vector<std::string> args;
        // A reference saves copying the long texts; formulas and measurements must outlive the
        // table of cases.
        const std::string& input;
    } cases[] = {
        {"native", {"native", "--format", "tsv", "--table", table, "-"}, formulas},
        {"mixture", {"mixture", "--format", "tsv", "--table", table, "-", "0", "50", "50"}, formulas},
        {"correct", {"correct", "--format", "tsv", "--table", table, "--metabolites", metabolites, "-"}, measurements},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ProgramSetup setup;
        setup.input = c.input;
        setup.outputFile = disk.outputFile();
        const ProgramRun run = RunProgram(c.args, setup);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        // One message for the whole batch, not one for each of the 2000 formulas or samples.
        EXPECT_EQ(run.err, kNoSpace);
    }
}

}  // namespace
