/*
 * Checks how the words of a command line are told apart, first in the scanner alone and then
 * through the whole program. ScanWords splits words into a map of options and a list of values,
 * and FirstValuePosition finds the word that names the command; both are given the known options,
 * which say whether an option takes the next word as its value. The program tests then confirm
 * that options may stand before the command and that a refused word ends in kExitUsage with
 * nothing on standard output.
 */
#include "commands.h"
#include "option_scanner.h"
#include "program_run.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The second string names the value in messages such as --table needs FILE; an empty one marks a
// flag that takes no value.
constexpr std::array<KnownOption, 2> kOptions = {{{"--table", "FILE"}, {"--exact", ""}}};

using Options = std::map<std::string, std::string, std::less<>>;
using Words = std::vector<std::string>;

TEST(OptionScanner, TellsOptionsFromValues)
{
    const struct {
        const char* why;
        Words words;
        Options options;
        Words values;
    } cases[] = {
        {"options anywhere, values in order", {"A", "--exact", "B", "--table", "t", "C"},
         {{"--exact", ""}, {"--table", "t"}}, {"A", "B", "C"}},
        {"the value after =", {"--table=t=u", "A"}, {{"--table", "t=u"}}, {"A"}},
        {"negative numbers and - are values", {"C2H6", "-5", "-.5", "-3.2", "-"}, {}, {"C2H6", "-5", "-.5", "-3.2", "-"}},
        {"after -- everything is a value", {"--exact", "--", "--table", "-x", "--"}, {{"--exact", ""}},
         {"--table", "-x", "--"}},
        {"a flag twice is the flag", {"--exact", "--exact"}, {{"--exact", ""}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Only the first = splits, so --table=t=u gives t=u. After a dash, a digit or a point
        // makes a value, as in -5 and -.5, and so does nothing at all. The first -- is dropped and
        // ends the options; a later one is a value like any other.
        const ScannedWords scanned = ScanWords(c.words, kOptions);
        EXPECT_EQ(scanned.options, c.options);
        EXPECT_EQ(scanned.values, c.values);
    }
}

TEST(OptionScanner, RefusesWhatItCannotRead)
{
    const struct {
        const char* why;
        Words words;
        std::string message;
    } cases[] = {
        {"an unknown option is no formula", {"--exakt", "CH4"}, "unknown option --exakt (put -- before values that start with -)"},
        {"a dash and a letter is an option", {"-x"}, "unknown option -x (put -- before values that start with -)"},
        {"the value missing at the end", {"A", "--table"}, "--table needs FILE"},
        {"an option is no value", {"--table", "--exact", "A"}, "--table needs FILE"},
        {"-- is no value", {"--table", "--", "A"}, "--table needs FILE"},
        {"an empty value", {"--table", "", "A"}, "--table needs FILE"},
        {"an empty value after =", {"--table=", "A"}, "--table needs FILE"},
        {"a flag takes no value", {"--exact=yes"}, "--exact takes no value"},
        {"which table would count?", {"--table", "a", "--table", "b"}, "--table is given twice"},
        {"an unknown option is quoted safely", {"--\x1b[2J"}, "unknown option --\\x1b[2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            ScanWords(c.words, kOptions);
            ADD_FAILURE() << "no UsageError";
        } catch (const UsageError& e) {
            // Only the beginning is compared, so a message may go on with a hint. The escape
            // character has to appear as the four characters \x1b, not as itself.
            EXPECT_EQ(e.message.substr(0, c.message.size()), c.message);
        }
    }
}

TEST(OptionScanner, FindsTheCommandAfterTheProgramsOptions)
{
    // Positions count from 0: --table is 0, its value native is 1, and the command native is 2.
    // When no word is a value the result is the number of words, as for --exact alone.
    EXPECT_EQ(FirstValuePosition(Words{"--table", "native", "native", "CH4"}, kOptions), 2u);  // a value is no command
    EXPECT_EQ(FirstValuePosition(Words{"--exact", "--table=t", "mixture"}, kOptions), 2u);
    EXPECT_EQ(FirstValuePosition(Words{"--", "native"}, kOptions), 1u);
    EXPECT_EQ(FirstValuePosition(Words{"--exact"}, kOptions), 1u);
    EXPECT_THROW(FirstValuePosition(Words{"--frobnicate", "native"}, kOptions), UsageError);
}

TEST(CommandLine, TakesOptionsBeforeTheCommandAndNegativeFractions)
{
    TempDir dir;
    // Each element has a single isotope, so CH4 has one row: 12 + 4 * 1 = 16 at 100 percent.
    const std::string table = dir.write("t.txt", "C,12,1\r\nH,1,1\r\nX,13,1\r\n").string();
    const ProgramRun before = RunProgram({"--table", table, "--format", "tsv", "native", "CH4"});
    EXPECT_EQ(before.exitCode, kExitOk) << before.err;
    EXPECT_EQ(before.out, "formula\tmass\tpercent\nCH4\t16\t100\n");

    // A negative fraction reaches the calculation as the window would take it.
    const ProgramRun negative = RunProgram({"mixture", "--table", table, "C2H6", "-5", "30"});
    const ProgramRun separated = RunProgram({"mixture", "--table", table, "C2H6", "--", "-5", "30"});
    // The same words in process must give the same text as the program does, with or without the
    // -- before -5. The first mass is 2 * 12 + 6 * 1 = 30.
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    RunMixture({"--table", table, "C2H6", "-5", "30"}, in, out, err);
    EXPECT_EQ(negative.exitCode, kExitOk) << negative.err;
    EXPECT_EQ(negative.out.rfind("Mass - Abun.\n30  -  ", 0), 0u) << negative.out;
    EXPECT_EQ(negative.out, separated.out);
    EXPECT_EQ(negative.out, out.str());
}

TEST(CommandLine, HelpVersionAndBadUsage)
{
    const ProgramRun version = RunProgram({"--version"});
    EXPECT_EQ(version.exitCode, kExitOk);
    EXPECT_EQ(version.out, std::string("isotope-pattern ") + ISOTOPE_VERSION + "\n");

    // Help wins when the version is asked for as well.
    for (const Words& words : {Words{"--help"}, Words{"-h"}, Words{"-h", "--version"}}) {
        SCOPED_TRACE(::testing::PrintToString(words));
        const ProgramRun help = RunProgram(words);
        EXPECT_EQ(help.exitCode, kExitOk);
        EXPECT_EQ(help.out.rfind("usage: isotope-pattern native", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos);
        EXPECT_EQ(help.err, "");
    }

    // In the last word the hex escape ends before i, which is no hex digit, so the word is nat, an
    // escape character and ive.
    const struct {
        Words words;
        std::string message;
    } bad[] = {
        {{"native", "--exakt", "CH4"}, "isotope-pattern: unknown option --exakt"},
        {{"ms-data", "--exact", "a", "b"}, "isotope-pattern: unknown option --exact"},  // not one of ms-data's
        {{"--exact"}, "isotope-pattern: no command given"},
        {{"nat\x1bive"}, "isotope-pattern: unknown command nat\\x1bive\n"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const ProgramRun run = RunProgram(c.words);
        EXPECT_EQ(run.exitCode, kExitUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
}

}  // namespace
