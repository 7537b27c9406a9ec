/*
 * Starts the built program on input that never ends, never arrives or is far too large, and checks
 * that it refuses quickly with a clear message. HostileFiles puts five such files behind ordinary
 * names and tries them in five places where a file is read; the other test does the same to
 * standard input. Each run has a time limit and a memory limit, so that waiting or unbounded
 * reading fails the test instead of blocking it.
 */
#include "commands.h"
#include "program_run.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A run that would wait or fill the memory before the fix fails within this.
constexpr std::chrono::milliseconds kHostileTimeout{20'000};
// 2^30 bytes, 1 GiB. The shift is done in std::size_t.
constexpr std::size_t kHostileMemoryBytes = std::size_t{1} << 30;

// Both limits in one place; tests that need an input of their own add it to the copy they get.
ProgramSetup hostileSetup()
{
    ProgramSetup setup;
    setup.timeout = kHostileTimeout;
    setup.memoryLimitBytes = kHostileMemoryBytes;
    return setup;
}

// Files that the program must refuse to read, each reached through a link
// named like an ordinary file, with what the message says after its name.
struct HostileFile {
    const char* why;
    std::filesystem::path target;
    // Begins with a blank, because it is joined directly to the link's name.
    std::string message;
};

class HostileFiles : public ::testing::Test {
protected:
    // ASSERT_EQ returns from the function it stands in, which a constructor does not allow, so the
    // files are made here.
    void SetUp() override
    {
        const auto fifo = dir_.path() / "fifo";
        // Opening a FIFO for reading normally waits until a writer opens it. None ever does here,
        // so a program that simply opened the file would run into the time limit.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const auto large = dir_.write("large.txt", "C,12,1\n");
        std::filesystem::resize_file(large, kLargeBytes);  // sparse: nothing is written
        files_ = {
            {"a named pipe, which no writer ever opens", fifo, " is a named pipe (FIFO), not a regular file."},
            {"an endless device", "/dev/zero", " is a character device, not a regular file."},
            {"an endless random device", "/dev/urandom", " is a character device, not a regular file."},
            {"a directory", dir_.path(), " is a directory, not a regular file."},
            {"a file far too large", large, " is too large (" + std::to_string(kLargeBytes) + " bytes)"},
        };
    }

    // A link to c.target; the program sees only this name.
    std::string linkTo(const HostileFile& c, const std::string& name) const
    {
        const auto link = dir_.path() / name;
        // The same name is used for each of the five files in turn, and create_symlink fails if it
        // exists. remove deletes the link, not its target, and does nothing the first time.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.target, link);
        return link.string();
    }

    static constexpr std::uintmax_t kLargeBytes = std::uintmax_t{512} * 1024 * 1024;  // beyond every bound
    TempDir dir_;
    std::vector<HostileFile> files_;
};

TEST_F(HostileFiles, AreRefusedWithoutWaitingWhereverAFileIsRead)
{
    // These three files are well formed, so in each run the link is the one input that can be
    // refused.
    const std::string table = dir_.write("t.txt", "C,12,0.99,13,0.01\nH,1,1\nX,13,1\n").string();
    const std::string labeled = dir_.write("labeled.txt", "50\n5\n").string();
    const std::string metabolites = dir_.write("metabolites.tsv", "name\tformula\nmethane\tCH4\n").string();
    using Words = std::vector<std::string>;
    const struct {
        const char* role;
        const char* name;  // of the link the program is given
        // A function, because the link's name is known only inside the loop. The lambdas hold
        // references to the strings above, which outlive them.
        std::function<Words(const std::string& link)> args;
        const char* messageStart;  // before the link's name
    } roles[] = {
        {"the isotope table", "QOB_Isotopetable.txt",
         [](const std::string& link) { return Words{"native", "--table", link, "CH4"}; },
         "isotope-pattern: CH4: The isotope table "},
        {"the table of the exact pattern", "QOB_Isotopetable.txt",
         [](const std::string& link) { return Words{"native", "--exact", "--table", link, "CH4"}; },
         "isotope-pattern: CH4: The isotope table "},
        {"the table of a mixture", "QOB_Isotopetable.txt",
         [](const std::string& link) { return Words{"mixture", "--table", link, "CH4", "1"}; },
         "isotope-pattern: CH4: The isotope table "},
        {"an MS data file", "native.txt", [&](const std::string& link) { return Words{"ms-data", link, labeled}; },
         "isotope-pattern: The native MS data file "},
        {"a measurement table", "measurements.tsv",
         [&](const std::string& link) { return Words{"correct", "--table", table, "--metabolites", metabolites, link}; },
         "isotope-pattern: The measurements file "},
    };
    // Five roles with five files each make 25 runs of the program.
    for (const auto& role : roles) {
        SCOPED_TRACE(role.role);
        for (const HostileFile& c : files_) {
            SCOPED_TRACE(c.why);
            const std::string link = linkTo(c, role.name);
            const ProgramRun run = RunProgram(role.args(link), hostileSetup());
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitCode, kExitCalculationFailed);
            EXPECT_EQ(run.out, "");
            // rfind with position 0 tests for a prefix, so the message may go on after the
            // expected part. It has to show the link's name and the kind of file behind it.
            EXPECT_EQ(run.err.rfind(role.messageStart + link + c.message, 0), 0u) << run.err;
        }
    }
}

// Reading line by line is not enough when a line never ends, so a line has a bound of its own,
// 65536 bytes.
TEST(HostileStandardInput, AnEndlessLineIsCutOffWithItsLineNumber)
{
    TempDir dir;
    const std::string table = dir.write("t.txt", kCH2Table).string();
    const std::string tooLong = "isotope-pattern: line 2 of standard input is longer than 65536 bytes, far too "
                                "long for a formula; the rest of standard input is not read.\n";
    // The first line is done before the endless second one is refused.
    ProgramSetup endless = hostileSetup();
    endless.input = "CH2\n";
    endless.endlessInput = "CH2";  // never a line break again
    const ProgramRun run = RunProgram({"native", "--table", table, "-"}, endless);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_EQ(run.out, "Formula: CH2\nMass - Abund.\n14  -  100\n15  -  1\n16  -  0\n");
    EXPECT_NE(run.err.find(tooLong), std::string::npos) << run.err;

    ProgramSetup zeros = hostileSetup();
    // Zero bytes contain no line break, so the very first line is already too long.
    zeros.inputFile = "/dev/zero";
    const ProgramRun fromZero = RunProgram({"native", "--table", table, "-"}, zeros);
    EXPECT_FALSE(fromZero.timedOut);
    EXPECT_EQ(fromZero.exitCode, kExitCalculationFailed);
    EXPECT_EQ(fromZero.err.rfind("isotope-pattern: line 1 of standard input is longer than", 0), 0u) << fromZero.err;

    ProgramSetup directory = hostileSetup();
    // A directory can be opened but not read. The failed read has to be reported, not taken for
    // the end of an empty input.
    directory.inputFile = dir.path().string();
    const ProgramRun fromDirectory = RunProgram({"native", "--table", table, "-"}, directory);
    EXPECT_EQ(fromDirectory.exitCode, kExitCalculationFailed);
    EXPECT_EQ(fromDirectory.err, "isotope-pattern: standard input cannot be read: Is a directory.\n");
}

}  // namespace
