/*
 * Checks the mixture command, mostly by calling RunMixture with string streams and at the end
 * through the built program. The isotope table has one isotope per element, so each species is a
 * single peak and the expected lists can be worked out by hand. The tests cover the list and the
 * TSV, the formula as the native run passes it on, and the two kinds of failure: a message with an
 * exit code, and a UsageError for a command line that makes no sense.
 */
#include "commands.h"
#include "number_text.h"
#include "program_run.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One isotope per element: each isotopologue is a single peak of 100 %.
constexpr const char* kOneIsotopeTable = "C,12,1\r\nH,1,1\r\nX,13,1\r\nCl,35,1\r\n";

struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Standard input is empty, as these tests give the formula as a word. A UsageError passes through
// to the caller, which RejectsBadUsage depends on.
CommandRun runMixture(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    const int exitCode = RunMixture(args, in, out, err);
    return {exitCode, out.str(), err.str()};
}

// The C2H6 listing for 30 % one label and 70 % two labels, masses 30 .. 130.
std::string ethaneListing()
{
    // Unlabeled C2H6 has mass 2 * 12 + 6 = 30, and each label adds 13 - 12 = 1. The largest peak
    // is set to 100, so 30 % beside 70 % reads 30 / 70 * 100 = 42.86.
    std::string text = "Mass - Abun.\n30  -  0\n31  -  42.86\n32  -  100\n";
    // The list does not stop at the last peak: masses without one are printed as 0.
    for (int m = 33; m <= 130; ++m)
        text += std::to_string(m) + "  -  0\n";
    return text;
}

TEST(MixtureCommand, PrintsTheListingWithLineFeeds)
{
    TempDir dir;
    const std::string table = dir.write("table.txt", kOneIsotopeTable).string();
    // Four ways to write the same mixture, which must all print the same text. In the second, the
    // empty word stands where the others have the fraction 0.
    const std::vector<std::vector<std::string>> sameMixture = {
        {"--table", table, "C2H6", "0", "30", "70"},
        {"--table", table, "C2H6", "", "30", "70"},           // "" is an empty line, skipped
        {"C2H6", "0", "30", "70", "--table", table},           // the option after the words
        {"--table", table, "C2H6", "0", "3e1", "70", "junk"},  // lines after C are not read
    };
    for (const std::vector<std::string>& args : sameMixture) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CommandRun run = runMixture(args);
        EXPECT_EQ(run.exitCode, kExitOk);
        EXPECT_EQ(run.out, ethaneListing());
        EXPECT_EQ(run.err, "");
    }
}

TEST(MixtureCommand, WritesTheValuesBeforeTheirRoundingAsTsv)
{
    TempDir dir;
    const std::string table = dir.write("table.txt", kOneIsotopeTable).string();
    const CommandRun run = runMixture({"--table", table, "--format", "tsv", "C2H6", "0", "30", "70"});
    EXPECT_EQ(run.exitCode, kExitOk);
    // 30 of 70 is 42.86 in the list; a program reading the TSV gets 300 / 7.
    const std::string row = "C2H6\t31\t";
    const std::size_t at = run.out.find(row);
    ASSERT_NE(at, std::string::npos) << run.out;
    // The text between the second tab and the end of the line. The search for the line break
    // starts at the row itself, as earlier rows have line breaks too.
    const std::string value = run.out.substr(at + row.size(), run.out.find('\n', at) - at - row.size());
    // Compared without a tolerance: the TSV must have enough digits to give back the very same
    // double.
    EXPECT_EQ(TextToNumber(value, '.'), 300.0 / 7) << value;
    EXPECT_NE(run.out.find("C2H6\t32\t100\n"), std::string::npos);
}

TEST(MixtureCommand, UsesTheFormulaAsTheNativeCalculationLeavesIt)
{
    TempDir dir;
    const std::string table = dir.write("table.txt", kOneIsotopeTable).string();
    // " CH4 ": B 16, C 1 from the native run; the blanks go from the remainder.
    const CommandRun run = runMixture({"--table", table, " CH4 ", "1", "3"});
    EXPECT_EQ(run.exitCode, kExitOk);
    // CH4 has mass 12 + 4 = 16. The fractions 1 and 3 need not add up to 100: the larger becomes
    // 100 and the other 1 / 3 of it, 33.33.
    const std::string start = "Mass - Abun.\n16  -  33.33\n17  -  100\n18  -  0\n";
    EXPECT_EQ(run.out.substr(0, start.size()), start);
}

struct FailureCase {
    std::vector<std::string> words;  // after --table FILE
    // Looked for anywhere in the message, so the rest of the wording may change.
    std::string expectedPart;
};

TEST(MixtureCommand, ReportsFailuresOnStandardError)
{
    TempDir dir;
    const std::string table = dir.write("table.txt", kOneIsotopeTable).string();
    const std::vector<FailureCase> cases = {
        {{"C2H6", "0", "x"}, "1x:"},                    // not a number
        {{"C2H6", "0", "0", "0"}, "please enter values!"},  // all zero
        {{"C2H6", ""}, "please enter values!"},         // only an empty line
        {{"C2H6", "1000"}, "too large"},                // largest sum 100000
        {{"C2H6", "0,5"}, "0x:"},                       // "." is the decimal mark
        {{"Zz", "1"}, "Zz"},                            // the native run fails
        {{"ClCH3", "0", "1"}, "\"lCH3C1X0\", is no formula"},  // the first "C" is that of Cl
        {{"C2H5C2", "0", "1"}, "removes every \"C2\", 2 times"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        std::vector<std::string> args = {"--table", table};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const CommandRun run = runMixture(args);
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        // A failed mixture prints no part of a list, so a reader of standard output cannot take it
        // for a result.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("isotope-pattern: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.expectedPart), std::string::npos) << run.err;
    }

    // A table that does not exist is a failed calculation, not bad usage: the command line itself
    // is in order.
    const CommandRun missingTable = runMixture({"--table", (dir.path() / "none.txt").string(), "CH4", "1"});
    EXPECT_EQ(missingTable.exitCode, kExitCalculationFailed);
    EXPECT_EQ(missingTable.out, "");
}

// These are thrown before anything is calculated and so have no exit code here; the program turns
// them into kExitUsage, as the next test shows.
TEST(MixtureCommand, RejectsBadUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {},                       // nothing
        {"CH4"},                  // no fraction
        {"CH4", "1", "--table"},  // --table without a file
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_THROW(runMixture(args), UsageError);
    }
}

// Runs the program itself, with the subcommand as first word, to cover what direct calls of
// RunMixture leave out: finding the command and turning its outcome into an exit code.
TEST(MixtureCommand, ProgramExitCodes)
{
    TempDir dir;
    const std::string table = dir.write("table.txt", kOneIsotopeTable).string();
    const ProgramRun ok = RunProgram({"mixture", "--table", table, "C2H6", "", "30", "70"});
    EXPECT_EQ(ok.exitCode, kExitOk);
    EXPECT_EQ(ok.out, ethaneListing());
    EXPECT_EQ(RunProgram({"mixture", "--table", table, "C2H6", "0", "0"}).exitCode, kExitCalculationFailed);
    EXPECT_EQ(RunProgram({"mixture", "C2H6"}).exitCode, kExitUsage);
}

}  // namespace
