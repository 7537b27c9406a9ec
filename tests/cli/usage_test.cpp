#include "commands.h"
#include "isotope_table.h"
#include "option_table.h"
#include "program_run.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr std::size_t kTerminalColumns = 80;

// ctest gives every test a HOME of its own; the tests below must not depend
// on it, but none may see the home of whoever runs the suite either.
TEST(TestHome, IsADirectoryOfTheBuildTreeWithoutATable)
{
    // An unset HOME gives a null pointer, from which no path may be built, so the check after it
    // has to end the test and not just note a failure.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr) << "run the tests through ctest, which gives each an empty HOME of its own";
    const std::filesystem::path path = std::filesystem::weakly_canonical(home);
    // Both paths are resolved alike, symbolic links included, or one directory reached by two
    // routes would be taken for two below.
    const std::filesystem::path build = std::filesystem::weakly_canonical(ISOTOPE_BINARY_DIR);
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    // The build path must run out before the two differ, which makes it a leading part of HOME.
    // Whole components are compared: with a build tree /b/t, /b/t/home passes while /b/tests
    // fails, though its text starts the same.
    EXPECT_EQ(std::mismatch(build.begin(), build.end(), path.begin(), path.end()).first, build.end())
        << path << " lies outside the build tree " << build << ": run the tests through ctest";
    EXPECT_FALSE(std::filesystem::exists(path / kIsotopeTableFileName)) << path;
}

// One faulty call: the words after the program's name, and a message that may stop early, as
// "--tracer: " does, where the rest of the line is left open.
struct BadUsage {
    std::vector<std::string> words;
    std::string message;  // the start of standard error's first line, after "isotope-pattern: "
};

// The command whose help the second line of a usage message names: the first
// of words that is one, or "" (the program's help).
std::string commandOf(const std::vector<std::string>& words)
{
    // Words are searched in their order, so "plot native CH4" gives plot and "frobnicate CH4"
    // gives none. Option values are not skipped: one spelled like a command must not stand ahead
    // of the real command in a case.
    for (const std::string& word : words)
        for (const char* command : {"native", "mixture", "ms-data", "correct", "simulate", "plot"})
            if (word == command)
                return word;
    return "";
}

// Words that are bad whatever the files hold. None of the files named exists
// and there is no isotope table anywhere: a command that read one before it
// looked at its words would say that it is missing and exit with 1.
const BadUsage kBadUsage[] = {
    {{}, "no command given"},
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
    {{"simulate", "--tracer", "C=X", "--tracer", "N=Z", "--resolution", "140000", "--noise", "0.01", "C3H7NO2",
      "C0N0=1"},
     "--noise SD and --replicates R go together"},
    {{"simulate", "--tracer", "C=X", "--tracer", "N=Z", "--resolution", "140000", "--seed", "3", "C3H7NO2",
      "C0N0=1"},
     "--seed goes with --noise SD and --replicates R"},
    {{"simulate", "--tracer", "C=X", "--tracer", "N=Z", "--resolution", "140000", "--noise", "0.01abs",
      "--replicates", "1", "C3H7NO2", "C0N0=1"},
     "--replicates needs a whole number in 2 ... 1000000, not \"1\""},
    {{"simulate", "--tracer", "C=X", "--tracer", "N=Z", "--resolution", "140000", "--noise", "0.01",
      "--replicates", "5", "--peaks", "3", "C3H7NO2", "C0N0=1"},
     "simulate with two tracers prints the cluster of every peak; --peaks is for one tracer"},
    {{"plot", "native", "CH4", "-o", "figure.jpg"}, "plot writes SVG or PNG"},
    {{"plot", "mixture", "C2H6", "-o", "figure.svg"}, "plot mixture needs a formula (or -) and at least one"},
    {{"plot", "simulate", "CH4", "1", "--peaks", "-1", "-o", "figure.svg"}, "--peaks needs a whole number in 0"},
    {{"plot", "correct", "CH4", "-o", "figure.svg"}, "plot correct needs a formula and the measured values"},
    {{"plot", "correct", "--metabolites", "m.tsv", "--derivative", "C2H6", "a.tsv", "-o", "figure.svg"},
     "--derivative and --labelable are for one cluster"},
    {{"correct", "--tracer", "C=X", "--tracer", "N=Z", "--tracer", "H=D", "--tracer", "O=Q", "--tracer", "S=W",
      "C3H7NO2S", "C0N0H0O0S0=1"},
     "--tracer is given more than 4 times"},
};

// kBadUsage and the cases too long to write out: one more typed value than a
// cluster may have positions.
std::vector<BadUsage> badUsage()
{
    std::vector<BadUsage> cases(std::begin(kBadUsage), std::end(kBadUsage));
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"correct"}, std::vector<std::string>{"plot", "correct", "-o", "figure.svg"}}) {
        BadUsage tooMany{command, command.front() == "plot" ? "plot correct" : "correct"};
        tooMany.words.emplace_back("CH4");
        tooMany.words.insert(tooMany.words.end(), 32769, "1");
        tooMany.message += ": 32769 values were given, more than the 32768 (M+0 to M+32767) a cluster may have.";
        cases.push_back(std::move(tooMany));
    }
    return cases;
}

TEST(Usage, BadWordsExitWithTwoBeforeAnyFileIsRead)
{
    const TempDir home;
    for (const BadUsage& c : badUsage()) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const ProgramRun run = RunProgram(c.words, "", {"HOME=" + home.path().string()});
        EXPECT_EQ(run.exitCode, kExitUsage) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, StartsWith("isotope-pattern: " + c.message));
        // What is wrong in one line, where the usage is in a second.
        const std::string command = commandOf(c.words);
        const std::string hint = "Try 'isotope-pattern " + (command.empty() ? "" : command + " ") + "--help' for its usage.\n";
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
        EXPECT_TRUE(run.err.ends_with("\n" + hint)) << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

// Lines of text longer than a terminal's 80 columns.
std::vector<std::string> longLines(const std::string& text)
{
    // The lines themselves are returned, not their number, so that a failed IsEmpty shows which
    // ones are too long.
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline, so 80 characters pass and 81 do not. The size is in bytes: a
    // character stored in several bytes counts as several columns.
    for (std::string line; std::getline(in, line);)
        if (line.size() > kTerminalColumns)
            lines.push_back(line);
    return lines;
}

TEST(Usage, EachCommandHasAHelpOfItsOwnWithEveryOptionItsParserTakes)
{
    const ProgramRun overview = RunProgram({"--help"});
    ASSERT_EQ(overview.exitCode, kExitOk);
    EXPECT_THAT(longLines(overview.out), IsEmpty());
    for (const std::string command : {"native", "mixture", "ms-data", "correct", "simulate", "plot"}) {
        SCOPED_TRACE(command);
        EXPECT_THAT(overview.out, HasSubstr("\n  " + command + "  "));  // listed with what it does
        // Asked for after the command, among its words, or with options before it.
        for (const std::vector<std::string>& words : {std::vector<std::string>{command, "--help"},
                                                      {command, "CH4", "1", "-h"},
                                                      {"--table", "t.txt", command, "--help"}}) {
            const ProgramRun help = RunProgram(words);
            EXPECT_EQ(help.exitCode, kExitOk);
            EXPECT_EQ(help.err, "");
            EXPECT_THAT(help.out, StartsWith("usage: isotope-pattern " + command + " "));
            EXPECT_THAT(help.out, HasSubstr("Exit codes: "));
            EXPECT_THAT(longLines(help.out), IsEmpty());
            for (const KnownOption& option : CommandOptions(command)) {  // the table its parser reads
                // "  --table FILE   the isotope table; ...": the option with what it means.
                const std::string label = "\n  " + std::string(option.name)
                                          + (option.valueName.empty() ? "" : " " + std::string(option.valueName));
                const std::size_t at = help.out.find(label + "  ");
                ASSERT_NE(at, std::string::npos) << option.name << " is missing from\n" << help.out;
                const std::size_t text = help.out.find_first_not_of(' ', at + label.size());
                EXPECT_NE(help.out[text], '\n') << option.name << " has no text";
            }
        }
    }
}

// Before a command's name the program reads each option as the command does:
// the one declaration of it.
TEST(OptionTable, EachOptionIsReadTheSameBeforeAndAfterTheCommand)
{
    const std::span<const KnownOption> program = ProgramOptions();
    for (const std::string command : {"native", "mixture", "ms-data", "correct", "simulate", "plot"}) {
        for (const KnownOption& option : CommandOptions(command)) {
            SCOPED_TRACE(command + " " + std::string(option.name));
            EXPECT_EQ(std::count_if(program.begin(), program.end(),
                                    [&](const KnownOption& o) { return o.name == option.name; }),
                      1);
            const auto before = std::find_if(program.begin(), program.end(),
                                             [&](const KnownOption& o) { return o.name == option.name; });
            ASSERT_NE(before, program.end());
            EXPECT_EQ(before->valueName, option.valueName);
            EXPECT_EQ(before->maxGiven, option.maxGiven);
            EXPECT_FALSE(OptionHelp(command, option.name).empty());
        }
    }
    // An option's help is asked for only where the command takes it.
    EXPECT_THROW(OptionHelp("native", "--tracer"), std::logic_error);
    EXPECT_THROW(CommandOptions("frobnicate"), std::logic_error);
}

}  // namespace
