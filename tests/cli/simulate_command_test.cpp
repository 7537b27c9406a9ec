/*
 * Drives simulate from its command words to its output and error text. The tests build a word
 * list, withTable puts the isotope table in front, and runSimulate hands back exit code, output
 * and errors; the round trip then feeds the simulated intensities to runCorrect. Failures come in
 * two kinds: wrong command words raise UsageError, while fractions that cannot be used come back
 * as kExitCalculationFailed. Two tests go through RunProgram instead, where the program's own
 * standard error or exit code is what counts.
 */
#include "command_test.h"
#include "commands.h"
#include "program_run.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The second column of every row after the header.
std::vector<std::string> secondColumn(const std::string& tsv)
{
    std::vector<std::string> values;
    std::istringstream lines(tsv);
    std::string line;
    // Reads the header and drops it, so that the loop below sees data rows only.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        // Takes the text between the first two tabs, or up to the line's end if there is no second
        // one: "a\tbc\td" has tabs at 1 and 4 and gives 4 - 1 - 1 = 2 characters, "bc". A line
        // without a tab comes back whole, because npos + 1 wraps to 0.
        values.push_back(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    }
    return values;
}

class SimulateCommand : public CommandTest {
protected:
    std::string table_ = NaturalTablePath().string();
    std::vector<std::string> withTable(std::vector<std::string> words) const
    {
        // The option goes in front, so the formula and the fractions after it keep their order.
        // The list is taken by value, which leaves the caller's own words unchanged for a second
        // run.
        words.insert(words.begin(), {"--table", table_});
        return words;
    }
};

// A round trip: what simulate prints for known fractions must lead correct back to them, so
// neither command's numbers need to be written down here.
TEST_F(SimulateCommand, ItsTsvCorrectsBackToTheFractions)
{
    // Labeled glucose as its five-carbon TBDMS fragment would never be: a
    // plain 30 / 0 / 20 / 0 / 0 / 0 / 50 mix, measured to M+8.
    const CommandRun simulated =
        runSimulate(withTable({"--format", "tsv", "--peaks", "8", "C6H12O6", "30", "0", "20", "0", "0", "0", "50"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    EXPECT_THAT(simulated.out, StartsWith("isotopologue\tintensity\n0\t"));
    std::vector<std::string> words = {"--format", "tsv", "C6H12O6"};
    for (const std::string& value : secondColumn(simulated.out))
        words.push_back(value);
    // Three fixed words and nine intensities, M+0 to M+8. A row too few or too many would shift
    // what correct reads, so the test stops here.
    ASSERT_EQ(words.size(), 3u + 9u);
    const CommandRun corrected = runCorrect(withTable(words));
    ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
    std::istringstream rows(corrected.out);
    std::string line;
    std::getline(rows, line);
    // The input sums to 100, so 30, 20 and 50 come back as 0.3, 0.2 and 0.5. Six carbons give
    // seven species, 0 to 6, and only their rows are compared.
    const std::vector<double> expected = {0.3, 0, 0.2, 0, 0, 0, 0.5};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        ASSERT_TRUE(std::getline(rows, line));
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        // Field 6, the isotopologue fraction, is read below; the check keeps a short row from
        // being indexed past its end.
        ASSERT_GE(fields.size(), 7u) << line;
        EXPECT_NEAR(std::stod(fields[6]), expected[k], 1e-9) << line;
    }
}

TEST_F(SimulateCommand, ReplicatesAreTheSameForASeed)
{
    const std::vector<std::string> words = {"--noise", "0.01", "--replicates", "200", "C3H7NO2", "50", "0", "0", "50"};
    // Copies the words on each call, so that one call's --seed does not stay in the list for the
    // next.
    auto seeded = [&](const char* seed) {
        std::vector<std::string> args = words;
        args.insert(args.begin(), {"--seed", seed});
        return runSimulate(withTable(args)).out;
    };
    const CommandRun unseeded = runSimulate(withTable(words));
    ASSERT_EQ(unseeded.exitCode, kExitOk) << unseeded.err;
    EXPECT_EQ(unseeded.out, seeded("1"));  // the default seed
    // Without this, a seed that is accepted but ignored would pass the comparison above.
    EXPECT_NE(seeded("2"), seeded("1"));
    EXPECT_THAT(unseeded.out, HasSubstr("200 noisy replicates (standard deviation 1 % of each value, seed 1), 200 "
                                        "corrected\nspecies\ttrue\tmean\tsd\n0\t50 %\t"));
    // Half the molecules carry no label and half carry it on all three carbons: (0.5 x 0 + 0.5 x
    // 3) / 3 = 50 %.
    EXPECT_THAT(unseeded.out, HasSubstr("\nmean enrichment\t50 %\t"));

    const std::vector<std::string> tsv = {"--format", "tsv", "--noise", "0.002abs", "--replicates", "200",
                                          "C3H7NO2",  "50",  "0",       "0",        "50"};
    const CommandRun table = runSimulate(withTable(tsv));
    ASSERT_EQ(table.exitCode, kExitOk) << table.err;
    EXPECT_THAT(table.out, StartsWith("quantity\ttrue\tmean\tsd\tcorrected_replicates\nfraction_0\t0.5\t"));
    EXPECT_THAT(table.out, HasSubstr("\nmean_enrichment\t0.5\t"));
}

// A fraction that cannot be used is no UsageError: the run returns an exit code, and the message
// names the formula and the species. Species count from 0, so the second value, "0,5", belongs to
// species 1.
TEST_F(SimulateCommand, BadFractionsAreReportedWithTheirSpecies)
{
    const CommandRun run = runSimulate(withTable({"C3H7NO2", "50", "0,5"}));
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "isotope-pattern: C3H7NO2: The fraction of species 1, \"0,5\", is not a number. Use '.' as the "
                       "decimal separator: 0.5.\n");
    // One carbon gives two species, unlabeled and labeled, so the third fraction has no species to
    // go to.
    const CommandRun tooMany = runSimulate(withTable({"CH4", "1", "1", "1"}));
    EXPECT_EQ(tooMany.exitCode, kExitCalculationFailed);
    EXPECT_THAT(tooMany.err, HasSubstr("3 fractions were given, but there are only 2 species"));
}

TEST_F(SimulateCommand, ALongRunWritesNoProgressWhereStandardErrorIsNoTerminal)
{
    // Some seconds of replicates (C100 with all 101 species in the sample),
    // past the delay after which a terminal would get a progress bar; here
    // standard error is a pipe.
    if (SanitizedBuild())
        GTEST_SKIP() << "a sanitized build takes minutes for these replicates";
    std::vector<std::string> args = {"simulate", "--table", table_, "--noise", "0.01", "--replicates", "5000",
                                      "--format", "tsv", "C100"};
    // One equal share for each species from 0 to 100 labeled carbons, which makes 101 values.
    args.insert(args.end(), 101, "1");
    // Runs the program itself, since the progress bar depends on what its standard error is
    // connected to.
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, StartsWith("quantity\ttrue\tmean\tsd\tcorrected_replicates\nfraction_0\t"));
}

TEST_F(SimulateCommand, ExtremeNoiseIsAUsageErrorBeforeAnyNumberLeavesTheRange)
{
    // A deviation of 1e308 would make noisy values and its percentage infinite.
    for (const char* noise : {"1e301", "1e308", "1e308abs"}) {
        // 1e301 lies just above the limit, and its percentage, 1e303, would still fit a double; it
        // tests the limit itself. For 1e308 the percentage would be 1e310, beyond a double's
        // range.
        SCOPED_TRACE(noise);
        const ProgramRun run
            = RunProgram({"simulate", "--table", table_, "--noise", noise, "--replicates", "10", "C2H6", "1", "1"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr("--noise needs a standard deviation from 0 to 1e+300"));
    }
    // The limit is inclusive: 1e300 still runs through to a normal exit.
    const CommandRun largest = runSimulate(withTable({"--noise", "1e300", "--replicates", "10", "C2H6", "1", "1"}));
    EXPECT_EQ(largest.exitCode, kExitOk) << largest.err;
}

TEST_F(SimulateCommand, BadWordsAreUsageErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--noise", "0.01", "CH4", "1"},                             // --noise without --replicates
        {"--replicates", "10", "CH4", "1"},                          // and the other way round
        {"--seed", "3", "CH4", "1"},                                 // a seed without noise
        {"--noise", "2%", "--replicates", "10", "CH4", "1"},         // not a number
        {"--noise", "-0.1", "--replicates", "10", "CH4", "1"},       // below 0
        {"--peaks", "1.5", "CH4", "1"},                              // not a count
        {"--metabolites", "m.tsv", "CH4", "1"},                      // correct's option
        {"CH4"},                                                     // no fraction
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.front());
        // The table is given in each case, so the words listed above are what has to raise the
        // error.
        EXPECT_THROW(runSimulate(withTable(args)), UsageError);
    }
}

}  // namespace
