/*
 * Checks the note that the native and mixture commands write to standard error when the 1e-6 cut
 * visibly changes a list. The first test runs a table of command lines and compares standard error
 * as a whole, including what comes before the note when there are several formulas or standard
 * input. The second calculates the same formula through Engine and shows that the note leaves the
 * list on standard output as it is.
 */
#include "command_run.h"
#include "commands.h"
#include "engine.h"
#include "line_breaks.h"
#include "native_calculation.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the window shows under its status line for C55H98O6 (a triglyceride)
// with the example table: the walk loses most of M+3.
constexpr const char* kTriglycerideNote =
    "The 1e-6 cut changes this list by up to 3.6 points: mass 857 reads 0.7, exact 4.3. "
    "isotope-calculator --exact shows the exact pattern.";

using Command = int (*)(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream&);

TEST(CutNoteOnStandardError, SaysWhatTheWindowSaysAndNamesTheFormulaInABatch)
{
    const std::string table = NaturalTablePath().string();
    // A std::string, so that + can join it to the literals below. Its numbers belong together: 4.3
    // - 0.7 = 3.6 points, and mass 857 is M+3 of C55H98O6, whose M0 is 55 * 12 + 98 + 6 * 16 =
    // 854.
    const std::string note = kTriglycerideNote;
    const struct {
        const char* name;
        Command command;
        std::vector<std::string> words;  // after --table FILE
        std::string input;
        std::string err;
    } cases[] = {
        {"one formula", RunNative, {"C55H98O6"}, "", "isotope-pattern: " + note + "\n"},
        {"glucose loses nothing it prints", RunNative, {"C6H12O6"}, "", ""},
        {"the exact pattern has no cut", RunNative, {"--exact", "C55H98O6"}, "", ""},
        {"a TSV is noted as well", RunNative, {"--format", "tsv", "C55H98O6"}, "", "isotope-pattern: " + note + "\n"},
        {"several formulas", RunNative, {"C6H12O6", "C55H98O6"}, "", "isotope-pattern: C55H98O6: " + note + "\n"},
        {"standard input", RunNative, {"-"}, "C6H12O6\nC55H98O6\n",
         "isotope-pattern: line 2: C55H98O6: " + note + "\n"},
        // The window notes the native list only, never the labeled one.
        {"mixture", RunMixture, {"C55H98O6", "0", "30", "70"}, "", "isotope-pattern: native pattern: " + note + "\n"},
        {"mixture of glucose", RunMixture, {"C6H12O6", "0", "30", "70"}, "", ""},
        {"exact mixture", RunMixture, {"--exact", "C55H98O6", "0", "30", "70"}, "", ""},
        {"mixture from standard input", RunMixture, {"-", "0", "30", "70"}, "# fat\nC55H98O6\n",
         "isotope-pattern: line 2: C55H98O6: native pattern: " + note + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--table", table};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const CommandRun run = RunCommand(c.command, args, c.input);
        // The note is no failure: the exit code stays kExitOk and the list is still printed.
        EXPECT_EQ(run.exitCode, kExitOk);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(run.out.empty());
    }
}

TEST(CutNoteOnStandardError, LeavesTheListOnStandardOutputAsTheWindowShowsIt)
{
    const std::string table = NaturalTablePath().string();
    // Calculates without the command, so the expected text does not come from the code under test.
    Engine engine(table);
    engine.CalculateIsotopePattern("C55H98O6");
    const std::string windowList = ToLineFeeds(NativeResultText(engine.Pattern, '.')) + "\n";
    // Makes sure the list really holds the value that the note quotes; without it, a change of the
    // table could leave the comparison true but beside the point.
    ASSERT_NE(windowList.find("\n857  -  0.7\n"), std::string::npos) << windowList;

    const CommandRun run = RunCommand(RunNative, {"--table", table, "C55H98O6"});
    EXPECT_EQ(run.out, windowList);
    // The note has to be there in this same run, otherwise the equal lists would prove nothing
    // about it.
    EXPECT_NE(run.err, "");

    const CommandRun exact = RunCommand(RunNative, {"--table", table, "--exact", "C55H98O6"});
    EXPECT_NE(exact.out.find("\n857  -  4.3\n"), std::string::npos) << exact.out;  // what the note says
}

}  // namespace
