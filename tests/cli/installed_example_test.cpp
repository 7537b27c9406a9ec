/*
 * Runs the built program from a scratch copy of its install tree and checks what it tells a user
 * whose home holds no isotope table. The fixture builds prefix and home for each test, and
 * runNative starts the program through the shell and hands back exit code and standard error. One
 * test runs the copy command found in that text and tries again; the other deletes the example
 * first.
 */
#include "example_table.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program as cmake --install lays it out, under a prefix whose name holds a
// quote and a blank, run by a user who has no isotope table yet.
class InstalledProgram : public testing::Test {
protected:
    InstalledProgram()
        : prefix_(directory_.path() / "it's a prefix"), home_(directory_.path() / "home"),
          program_(prefix_ / "bin" / "isotope-pattern"),
          example_(prefix_ / "share" / "isotope-pattern-calculator" / "QOB_Isotopetable.txt")
    {
        // copy_file makes no directories, so the parents must exist first.
        std::filesystem::create_directories(program_.parent_path());
        std::filesystem::create_directories(example_.parent_path());
        std::filesystem::create_directories(home_);
        std::filesystem::copy_file(ISOTOPE_PATTERN_EXE, program_);
        std::filesystem::copy_file(NaturalTablePath(), example_);
    }

    // Runs the installed program on CH2 with home_ as HOME; its exit code, standard error in err.
    int runNative(std::string& err)
    {
        const auto errFile = directory_.path() / "err.txt";
        // Setting HOME in front of the program's name changes it for this command only. Unquoted,
        // the prefix would be split at its blanks.
        const std::string command = "HOME=" + *ShellQuoted(home_.string()) + " " + *ShellQuoted(program_.string())
                                    + " native CH2 >/dev/null 2>" + *ShellQuoted(errFile.string());
        const int status = std::system(command.c_str());
        err = readFile(errFile);
        // A shell ended by a signal or never started gives -1, which matches neither expected
        // code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Must stay first: members are initialized in this order, and the paths below are built from
    // it.
    TempDir directory_;
    std::filesystem::path prefix_;
    std::filesystem::path home_;
    std::filesystem::path program_;
    std::filesystem::path example_;
};

TEST_F(InstalledProgram, AMissingTableNamesTheExampleAndTheCommandThatCopiesIt)
{
    std::string err;
    ASSERT_EQ(runNative(err), 1) << err;
    const std::filesystem::path table = home_ / "QOB_Isotopetable.txt";
    EXPECT_NE(err.find("The example table is at " + example_.string() + "."), std::string::npos) << err;
    const std::string marker = "Copy it into place with: ";
    const std::size_t at = err.find(marker);
    ASSERT_NE(at, std::string::npos) << err;
    std::string command = err.substr(at + marker.size());
    // Needs a line break after the command: without one find gives npos and erase throws.
    command.erase(command.find('\n'));
    EXPECT_EQ(command, "cp " + *ShellQuoted(example_.string()) + " " + *ShellQuoted(table.string()));

    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(readFile(table), readFile(example_));
    EXPECT_EQ(runNative(err), 0) << "with the table in place: " << err;
}

TEST_F(InstalledProgram, WithoutTheExampleTheMessageNamesNone)
{
    std::filesystem::remove(example_);
    std::string err;
    ASSERT_EQ(runNative(err), 1) << err;
    EXPECT_NE(err.find("is missing or cannot be read"), std::string::npos) << err;
    EXPECT_EQ(err.find("example table is installed"), std::string::npos) << err;
}

}  // namespace
