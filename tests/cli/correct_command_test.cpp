/*
 * Checks the correct command, which turns measured isotopologue areas into the amounts of the
 * labeled species, for one cluster typed as words and for batches read from a file or standard
 * input. The expected numbers come from a table small enough to work by hand, written with the
 * metabolite list into the fixture's folder. Most tests call the command in this process and
 * compare exit code, output and messages. Those that limit memory or time start the program as a
 * process of its own, because such limits would otherwise bind the test itself. The last test
 * feeds the output of simulate back into correct.
 */
#include "command_test.h"
#include "commands.h"
#include "number_text.h"
#include "one_carbon_table.h"
#include "pattern.h"
#include "program_run.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// getline drops the line ends, and a final newline adds no empty entry, so the size of the result
// is the number of lines written.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

// Field number column (from 0) of a tab-separated line.
std::string fieldOf(const std::string& line, std::size_t column)
{
    // Empty fields count, which the checks of blank columns rely on: in "s1\tmethane\t\t0" column
    // 2 is empty and column 3 is "0". The line must have the column asked for.
    std::istringstream cells(line);
    std::string cell;
    for (std::size_t c = 0; c <= column; ++c)
        std::getline(cells, cell, '\t');
    return cell;
}

// One carbon worked by hand: 3 : 1 of species 0 and 1 show 3.07 and 0.93.
class CorrectCommand : public CommandTest {
protected:
    // The hand calculation: species 0 shows 0.99 and 0.01 at M+0 and M+1, species 1 shows 0.1 and
    // 0.9. Three parts and one part give 3 * 0.99 + 0.1 = 3.07 and 3 * 0.01 + 0.9 = 0.93, so
    // correcting these two values must return 3 and 1.
    std::string table_ = path("t.txt", OneCarbonTable());
    std::string metabolites_ = path("metabolites.tsv", "name\tformula\nmethane\tCH4\nmethanol\tCH4O\n");
};

// One cause is told once, however many clusters it stops: 40 samples of a
// metabolite the table lacks, and one text in the area of 12 rows.
TEST_F(CorrectCommand, EachCauseIsToldOnceWithItsCount)
{
    std::string rows = "sample\tmetabolite\tisotopologue\tarea\n";
    for (int s = 0; s < 40; ++s)
        rows += "s" + std::to_string(s) + "\tethane\t0\t1\ns" + std::to_string(s) + "\tethane\t1\t1\n";
    for (int s = 0; s < 12; ++s)
        rows += "t" + std::to_string(s) + "\tmethane\t0\t3.07\nt" + std::to_string(s) + "\tmethane\t1\tx\n";
    const std::string measurements = path("m.tsv", rows);
    const CommandRun run = runCorrect({"--table", table_, "--metabolites", metabolites_, "--format", "tsv", measurements});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    // The first case of each cause is told with its place; the counts follow after both of them.
    // The unknown metabolite is counted in clusters, the bad text in rows and clusters.
    EXPECT_EQ(run.err, "isotope-pattern: " + measurements
                           + ", line 2, column 2 (metabolite): the metabolite ethane is not in " + metabolites_
                           + ".\nisotope-pattern: " + measurements
                           + ", line 83, column 4 (area): \"x\" is not a number. Numbers use '.' as the decimal mark.\n"
                             "isotope-pattern: the same problem stopped 40 clusters, the first told above: the "
                             "metabolite ethane is not in " + metabolites_ + ".\n"
                             "isotope-pattern: the same problem on 12 rows (lines 83, 85 and 87 ...) of 12 clusters: "
                             "\"x\" is not a number. Numbers use '.' as the decimal mark.\n");
}

TEST_F(CorrectCommand, BatchReportsABadClusterAndGoesOnWithTheOthers)
{
    // Three clusters with three outcomes: s1 can be corrected, s2 has a text for an area, and s3
    // is zero throughout. The derivative column is there but empty, which means none.
    const std::string measurements = path("m.tsv",
                                          "sample\tmetabolite\tderivative\tisotopologue\tarea\n"
                                          "s1\tmethane\t\t0\t3.07\n"
                                          "s1\tmethane\t\t1\t0.93\n"
                                          "s2\tmethanol\t\t0\t3.07\n"
                                          "s2\tmethanol\t\t1\tn/b\n"
                                          "s3\tmethane\t\t0\t0\n"
                                          "s3\tmethane\t\t1\t0\n");
    const CommandRun run =
        runCorrect({"--table", table_, "--metabolites", metabolites_, "--format", "tsv", measurements});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    const std::vector<std::string> rows = lines(run.out);
    // The header and all six measured rows: a cluster without a result keeps its rows, so the
    // output still lines up with the input.
    ASSERT_EQ(rows.size(), 7u) << run.out;
    EXPECT_EQ(rows[0], "sample\tmetabolite\tderivative\tisotopologue\tarea\tcorrected_area\tisotopologue_fraction\t"
                       "residuum\tmean_enrichment");
    EXPECT_THAT(rows[1], StartsWith("s1\tmethane\t\t0\t3.07\t"));
    // A tolerance, because the fraction 1 / (3 + 1) comes out of a floating-point fit and is
    // printed with more digits than the text report shows.
    EXPECT_NEAR(std::stod(fieldOf(rows[2], 6)), 0.25, 1e-12);  // the isotopologue fraction of species 1
    // The four columns after the area stay empty. Even the good value of s2 gets no result, since
    // a cluster is corrected as a whole or not at all.
    EXPECT_EQ(rows[3], "s2\tmethanol\t\t0\t3.07\t\t\t\t");
    EXPECT_EQ(rows[4], "s2\tmethanol\t\t1\tn/b\t\t\t\t");
    EXPECT_EQ(rows[5], "s3\tmethane\t\t0\t0\t\t\t\t");
    // A bad field is told with its line and column, while the zero cluster is told with the range
    // of its lines, because no single field is to blame.
    EXPECT_EQ(run.err, "isotope-pattern: " + measurements
                           + ", line 5, column 5 (area): \"n/b\" is not a number. Numbers use '.' as the decimal "
                             "mark.\nisotope-pattern: "
                           + measurements
                           + ", lines 6 to 7 (sample s3, metabolite methane): every measured value is 0, so there is "
                             "no result.\n");
}

TEST_F(CorrectCommand, BatchFromStandardInputWithDerivatives)
{
    // The methyl group's carbon stays natural. Species 0 is then C2: 0.9801,
    // 0.0198, 0.0001 at M+0..M+2; species 1 is C and X: 0.099, 0.892, 0.009.
    // 3 : 1 of them give 3.0393, 0.9514 and 0.0093.
    const std::string derivatives = path("derivatives.tsv", "name\tformula\nmethyl\tCH2\n");
    const CommandRun run = runCorrect({"--table", table_, "--metabolites", metabolites_, "--derivatives", derivatives,
                                       "-"},
                                      "sample\tmetabolite\tderivative\tisotopologue\tarea\n"
                                      "s1\tmethane\tmethyl\t0\t3.0393\n"
                                      "s1\tmethane\tmethyl\t1\t0.9514\n"
                                      "s1\tmethane\tmethyl\t2\t0.0093\n");
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    // One labelable carbon makes two species, so M+2 has no corrected area or fraction, only a
    // residuum. Three positions less two species leave the 1 degree of freedom named in the last
    // line.
    EXPECT_EQ(run.out,
              "sample s1, metabolite methane (CH4), derivative methyl (CH2): 1 of its 1 C atoms can carry the label X\n"
              "isotopologue\tarea\tcorrected area\tfraction\tresiduum\n"
              "M+0\t3.0393\t3\t75 %\t0 %\n"
              "M+1\t0.9514\t1\t25 %\t0 %\n"
              "M+2\t0.0093\t-\t-\t0 %\n"
              "mean enrichment: 25 %\n"
              "misfit: 0 % of the measured sum\n"
              "noise estimated from the residua: 0.00 % of the cluster's sum (1 degree of freedom)\n");
}

TEST_F(CorrectCommand, OneClusterTakesNegativeValuesAsValues)
{
    // The -0.04 must be read as a value although it starts like an option. Neither species reaches
    // M+2, so the amounts stay 3 and 1 and the whole value is left over: the sum is 3.96, and 0.04
    // / 3.96 is 1.01 %.
    const CommandRun run = runCorrect({"--table", table_, "CH4", "3.07", "0.93", "-0.04"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out,
              "CH4: 1 of its 1 C atoms can carry the label X\n"
              "isotopologue\tarea\tcorrected area\tfraction\tresiduum\n"
              "M+0\t3.07\t3\t75 %\t0 %\n"
              "M+1\t0.93\t1\t25 %\t0 %\n"
              "M+2\t-0.04\t-\t-\t-1.01 %\n"
              "mean enrichment: 25 %\n"
              "misfit: 1.01 % of the measured sum\n"
              "noise estimated from the residua: 1.01 % of the cluster's sum (1 degree of freedom)\n");
}

TEST_F(CorrectCommand, OneClusterFailuresSayWhatAndPrintNothing)
{
    struct Case {
        const char* why;
        std::vector<std::string> words;
        const char* message;
    };
    // C2H6 has three species, with no, one or two labeled carbons, so two values cannot tell them
    // apart. The labelable count of 2 fails against the single carbon of CH4. The derivative
    // message names both formulas, so that the reader knows which of them was refused.
    const std::vector<Case> cases = {
        {"too few positions", {"C2H6", "1", "2"}, "isotope-pattern: C2H6: Only M+0 to M+1 were measured (2 values), "
                                                   "but telling the 3 species"},
        {"a bad number", {"CH4", "3.07", "x"}, "isotope-pattern: CH4: Value 2 (M+1): \"x\" is not a number."},
        {"labelable beyond the formula", {"--labelable", "2", "CH4", "1", "2", "3"},
         "lies outside 0 to 1, the atoms of C in CH4"},
        {"a derivative the parser refuses", {"--derivative", "C99999", "CH4", "3.07", "0.93"},
         "isotope-pattern: CH4: the derivative C99999: The count after C is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args = {"--table", table_};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const CommandRun run = runCorrect(args);
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_EQ(run.out, "");
        // A substring is enough here, as each message goes on with an explanation.
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

TEST_F(CorrectCommand, AllZeroClusterHasNoResultButIsNoFailure)
{
    // With a sum of 0 there is nothing to take fractions of. The sentence is the answer to the one
    // cluster asked about, so it goes to standard output, whereas a batch tells it among its
    // messages.
    const CommandRun run = runCorrect({"--table", table_, "CH4", "0", "0"});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.out, "CH4: no result\nEvery measured value is 0, so there is no result.\n");
}

TEST_F(CorrectCommand, FilesThatCannotBeReadEndTheRun)
{
    // A name beside the table that no test writes. It serves first as the table and then as the
    // measurements, so each reading step meets a missing file.
    const std::string missing = table_ + ".missing";
    const CommandRun noTable = runCorrect({"--table", missing, "CH4", "1", "1"});
    EXPECT_EQ(noTable.exitCode, kExitCalculationFailed);
    EXPECT_THAT(noTable.err, HasSubstr("is missing or cannot be read"));
    const CommandRun noMeasurements = runCorrect({"--table", table_, "--metabolites", metabolites_, missing});
    EXPECT_EQ(noMeasurements.exitCode, kExitCalculationFailed);
    EXPECT_EQ(noMeasurements.err,
              "isotope-pattern: The measurements file " + missing + " is missing or cannot be read.\n");
    EXPECT_EQ(noMeasurements.out, "");
}

TEST_F(CorrectCommand, MeasurementsOfOnlyAHeaderHaveNothingToCorrect)
{
    const std::string measurements = path("m.tsv", "sample\tmetabolite\tderivative\tisotopologue\tarea\n\n");
    // Adds pure 14N and a nitrogen label Z, which lets the second set of words follow two tracers
    // at once.
    const std::string twoLabels = path("two.txt", OneCarbonTable() + "N,14,1,15,0\nZ,14,0.1,15,0.9\n");
    const std::vector<std::vector<std::string>> tracers = {
        {"--table", table_},
        {"--table", twoLabels, "--tracer", "C=X", "--tracer", "N=Z"},
    };
    // With one tracer or two, in text or TSV, the message must be the same and no column header
    // may come out before it.
    for (const std::vector<std::string>& tracer : tracers)
        for (const char* format : {"text", "tsv"}) {
            SCOPED_TRACE(tracer.size() == 2 ? "one tracer" : "two tracers");
            SCOPED_TRACE(format);
            std::vector<std::string> words = tracer;
            // The measurements file must stay the last word, since the second run below replaces
            // words.back().
            words.insert(words.end(), {"--metabolites", metabolites_, "--format", format, measurements});
            const CommandRun run = runCorrect(words);
            EXPECT_EQ(run.exitCode, kExitCalculationFailed);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "isotope-pattern: " + measurements
                                   + " holds a header but no measured rows: there is nothing to correct.\n");

            // A file that cannot be read: no TSV header before the message either.
            words.back() = path("unread.tsv", "");
            // Writing the file and then removing it leaves a path whose folder exists, so that
            // only the file itself is missing.
            std::filesystem::remove(words.back());
            const CommandRun unread = runCorrect(words);
            EXPECT_EQ(unread.exitCode, kExitCalculationFailed);
            EXPECT_EQ(unread.out, "");
        }
}

TEST_F(CorrectCommand, ClustersOfTooFewPositionsFailBeforeTheirPatternsAreBuilt)
{
    // Twenty metabolites of 10000 carbons measured at M+0 only: each cluster
    // would need M+0 to M+10000, and its 10001 species patterns 800 MB.
    std::string metabolites = "name\tformula\n";
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    constexpr int kMetabolites = 20;
    for (int i = 0; i < kMetabolites; ++i) {
        // The hydrogen count differs from one metabolite to the next, so each cluster has a
        // formula of its own and no pattern could serve two of them.
        metabolites += "m" + std::to_string(i) + "\tC10000H" + std::to_string(20000 + i) + "O5\n";
        measurements += "s1\tm" + std::to_string(i) + "\t0\t100\n";
    }
    ProgramSetup setup;
    // 10001 species of 10001 positions at 8 bytes each come to 800 MB, more than the 537 MB
    // allowed. The program can only report the missing positions if it compares the counts before
    // it allocates the patterns.
    setup.memoryLimitBytes = std::size_t{512} << 20;
    setup.timeout = std::chrono::seconds(20);
    const ProgramRun run = RunProgram(
        {"correct", "--table", table_, "--metabolites", path("big.tsv", metabolites), path("m.tsv", measurements)},
        setup);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    const std::vector<std::string> messages = lines(run.err);
    // The message gives the number of species and not the formula, so twenty different formulas
    // still make one cause.
    ASSERT_EQ(messages.size(), 2u) << run.err;  // the cause once, then how many clusters it stopped
    for (const std::string& message : messages)
        EXPECT_THAT(message, HasSubstr("Only M+0 was measured, but telling the 10001 species"));
    EXPECT_THAT(messages[1], HasSubstr("the same problem stopped " + std::to_string(kMetabolites) + " clusters"));
}

TEST_F(CorrectCommand, ALargeBatchRunsInMemoryInProportionToIt)
{
    // 8 MB of one-row clusters (water has no carbon: M+0 is a whole cluster),
    // under a 256 MB address space: holding every cluster at once took 480 MB.
    if (SanitizedBuild())
        GTEST_SKIP() << "a sanitized build's memory and pace are not the program's";
    constexpr std::size_t kMeasurementBytes = 8 * 1000 * 1000;
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    std::size_t rows = 0;
    // The row number is the sample name, so no two rows fall into the same cluster. At about 17
    // bytes a row this makes some 477,000 clusters.
    for (; measurements.size() < kMeasurementBytes; ++rows)
        measurements += std::to_string(rows) + "\twater\t0\t1\n";
    ProgramSetup setup;
    setup.memoryLimitBytes = std::size_t{256} << 20;
    // The results are thrown away; this test looks only at the exit code and the messages.
    setup.outputFile = "/dev/null";
    const ProgramRun run =
        RunProgram({"correct", "--table", table_, "--format", "tsv", "--metabolites",
                    path("water.tsv", "name\tformula\nwater\tH2O\n"), path("m.tsv", measurements)},
                   setup);
    EXPECT_FALSE(run.timedOut);
    // Cut to 1000 characters, as a failing batch of this size could print a message of many
    // megabytes.
    EXPECT_EQ(run.exitCode, kExitOk) << run.err.substr(0, 1000);
    EXPECT_EQ(run.err, "") << rows << " rows";
}

// Input that costs far more to read than its bytes, each under a limit on the
// address space that the reading once passed: a row of 16 MB of empty fields
// (a view of each, 268 MB), an isotope table line of 16 MB of commas and one of
// 16 MB of empty lines (the same), and C2000 typed with every value a cluster
// may have (its species padded to 32,768 positions, 780 MB).
TEST_F(CorrectCommand, WideLinesAndLongClustersTakeMemoryInProportionToTheirInput)
{
    // AddressSanitizer, for one, reserves far more address space than the limits below allow, so
    // the program could not even start under them.
    if (SanitizedBuild())
        GTEST_SKIP() << "a sanitized build's memory and pace are not the program's";
    // A string view takes 16 bytes on a 64-bit platform. A vector of 16 million of them that grows
    // by doubling ends at room for 2^24, which is 268,435,456 bytes, as much as the whole limit of
    // 256u << 20.
    constexpr std::size_t kLineBytes = 16 * 1000 * 1000;
    const std::string natural = NaturalTablePath().string();
    const std::string alanine = path("alanine.tsv", "name\tformula\nalanine\tC3H7NO2\n");
    // The 16 million tabs follow the area of the first row, so the extra fields lie beyond the
    // four named columns and are empty. The row must still be accepted: alanine has three carbons,
    // and its four rows give M+0 to M+3.
    const std::string wideRow =
        path("wide.tsv", "sample\tmetabolite\tisotopologue\tarea\ns\talanine\t0\t90" + std::string(kLineBytes, '\t')
                             + "\ns\talanine\t1\t3\ns\talanine\t2\t1\ns\talanine\t3\t1\n");
    const std::string tableText = OneCarbonTable();
    // A line that starts with a symbol and then holds only separators is refused as a table line,
    // while the empty lines of the next table are skipped.
    const std::string commas = path("commas.txt", tableText + "Q" + std::string(kLineBytes, ',') + "\n");
    const std::string emptyLines = path("empty-lines.txt", tableText + std::string(kLineBytes, '\n'));
    std::vector<std::string> everyPosition = {"correct", "--table", natural, "C2000"};
    // The values run from M+0 to M+kMaxPatternRows, hence the one more than the constant.
    everyPosition.insert(everyPosition.end(), kMaxPatternRows + 1, "1");
    struct Case {
        const char* why;
        std::vector<std::string> words;
        std::size_t memoryBytes;
        int exitCode;
        const char* message;  // the start of standard error
    };
    const std::vector<Case> cases = {
        {"a row of empty fields", {"correct", "--table", natural, "--metabolites", alanine, wideRow}, 256u << 20,
         kExitOk, ""},
        {"a table line of commas", {"correct", "--table", commas, "CH4", "3", "1"}, 256u << 20, kExitCalculationFailed,
         "isotope-pattern: The isotope table "},
        {"a table of empty lines", {"correct", "--table", emptyLines, "CH4", "3", "1"}, 256u << 20, kExitOk, ""},
        {"C2000 at every position", everyPosition, 512u << 20, kExitOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ProgramSetup setup;
        setup.memoryLimitBytes = c.memoryBytes;
        setup.outputFile = "/dev/null";
        const ProgramRun run = RunProgram(c.words, setup);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.substr(0, 1000);
        // Compares only as many characters as the expected text has. An empty text therefore
        // demands nothing of standard error, where a warning about the fit may stand, and the exit
        // code alone decides those cases.
        EXPECT_EQ(run.err.substr(0, std::string_view(c.message).size()), c.message) << run.err.substr(0, 1000);
    }
}

TEST_F(CorrectCommand, BadWordsAreUsageErrors)
{
    // No case names a table, and the files m.tsv and d.tsv are not written here, so the words
    // alone must be what is refused.
    const std::vector<std::vector<std::string>> cases = {
        {"--purity", "0.99", "CH4", "1", "1"},                            // no such option
        {"--tracer", "C", "CH4", "1", "1"},                               // not ELEMENT=SYMBOL
        {"--labelable", "two", "CH4", "1", "1"},                          // not a count
        {"--labelable", "-1", "CH4", "1", "1"},                           // below 0
        {"--metabolites", "m.tsv", "--labelable", "1", "measurements"},  // a batch has no --labelable
        {"--derivatives", "d.tsv", "CH4", "1", "1"},                      // one cluster names its derivative
        {"CH4"},                                                          // no values
        {"--format", "csv", "CH4", "1"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.front());
        // A usage error leaves the command as an exception, unlike a failed calculation, which
        // comes back as an exit code with a message.
        EXPECT_THROW(runCorrect(args), UsageError);
    }
}

TEST_F(CorrectCommand, HugeValuesPrintFiniteNumbersOrFailWithAMessage)
{
    const std::string natural = NaturalTablePath().string();
    struct Case {
        std::vector<std::string> values;  // after the formula
        int exitCode;
        const char* message;  // on standard error, after "isotope-pattern: FORMULA: "
    };
    // In the first case the values nearly cancel, so dividing the misfit by their sum of 1
    // overflows. In the second, less than all of the water shows at M+0, so the amount must be
    // larger than the measured value, which is already the largest double. In the third only the
    // sum of 3e308 is too large, and the command must get by without forming it directly.
    const std::vector<Case> cases = {
        {{"C2H6", "1.7e308", "-1.7e308", "1"}, kExitCalculationFailed,
         "The measured values cancel out too far: they add up to 1 beside a largest magnitude of 1.7e+308, and the "
         "misfit as a share of that sum lies beyond the range of numbers.\n"},
        {{"H2O", "1.7976931348623157e308"}, kExitCalculationFailed,
         "The measured values are too large: the corrected amount of species 0 lies beyond the range of numbers "
         "(about 1.8e+308).\n"},
        {{"C2H6", "1e308", "1e308", "1e308"}, kExitOk, ""},  // their sum is beyond a double, the amounts are not
    };
    for (const Case& c : cases) {
        for (const char* format : {"text", "tsv"}) {
            // The first entry of c.values is the formula, which names the case here and opens the
            // expected message below.
            SCOPED_TRACE(c.values.front() + " " + c.values[1] + ", " + format);
            std::vector<std::string> args = {"--table", natural, "--format", format};
            args.insert(args.end(), c.values.begin(), c.values.end());
            const CommandRun run = runCorrect(args);
            EXPECT_EQ(run.exitCode, c.exitCode);
            if (c.exitCode == kExitOk) {
                EXPECT_EQ(run.err, "");
                // Looks for these letters anywhere in the output, so a heading that contained them
                // would fail the test too.
                EXPECT_THAT(run.out, Not(AnyOf(HasSubstr("inf"), HasSubstr("nan"))));
            } else {
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(run.err, "isotope-pattern: " + c.values.front() + ": " + c.message);
            }
        }
    }
}

// values, each times 2^exponent (exact), as words that read back exactly.
std::vector<std::string> scaledWords(const std::vector<double>& values, int exponent)
{
    // ldexp changes only the exponent, so the ratios between the values stay exact as long as the
    // results keep all their bits: 1.5 scaled by 1023 is about 1.35e308, still a finite double.
    std::vector<std::string> words;
    for (const double value : values)
        words.push_back(RoundTripNumberText(std::ldexp(value, exponent)));
    return words;
}

// The report without the columns that have the unit of the values (area,
// corrected area): what scaling every value by a power of two leaves alone.
std::string unitFreeReport(const std::string& text)
{
    // Only the text report has lines that start with "M+". Of these the position, the fraction and
    // the residuum are kept; headings and closing lines are kept whole.
    std::string kept;
    for (const std::string& line : lines(text))
        kept += (line.starts_with("M+") ? fieldOf(line, 0) + "\t" + fieldOf(line, 3) + "\t" + fieldOf(line, 4) : line)
                + "\n";
    return kept;
}

// Values whose sum lies beyond the largest double are summed as the fit sums
// them, scaled by a power of two: their warnings, confidence and noise limits
// are those of the same values near 1, where their shares once came out 0.
TEST_F(CorrectCommand, ValuesNearTheLargestDoubleReportAsTheSameValuesNearOne)
{
    const std::string natural = NaturalTablePath().string();
    const std::vector<double> alanine = {1.5, 1, 1, 0.5, 1};  // 5 times 2^1023 is beyond a double
    // The second set adds noise and replicates, so the limits derived from them must also come out
    // the same at both scales.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--noise", "0.01", "--replicates", "50"}}) {
        SCOPED_TRACE(options.empty() ? "without noise" : "with noise");
        std::vector<std::string> args = {"--table", natural};
        args.insert(args.end(), options.begin(), options.end());
        args.emplace_back("C3H7NO2");
        std::vector<std::string> nearOne = args;
        std::vector<std::string> huge = args;
        for (const std::string& word : scaledWords(alanine, 0))
            nearOne.push_back(word);
        for (const std::string& word : scaledWords(alanine, 1023))
            huge.push_back(word);
        // The run near 1 is the reference and must succeed first, since two runs failing alike
        // would also compare equal.
        const CommandRun expected = runCorrect(nearOne);
        ASSERT_EQ(expected.exitCode, kExitOk) << expected.err;
        // Alanine has four species, which belong mainly at M+0 to M+3. The fifth value is 1 of a
        // sum of 5, or 20 %, and natural isotopes explain only a little of it, so the fit leaves
        // about 19 %.
        EXPECT_THAT(expected.err, HasSubstr("warning: M+4: the fit leaves 19.")) << "the case warns";
        const CommandRun run = runCorrect(huge);
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_EQ(run.err, expected.err);
        EXPECT_EQ(unitFreeReport(run.out), unitFreeReport(expected.out));
    }
}

// Below the smallest double of full precision the corrected amounts would
// lose their digits (4.9e-324 gave an amount of 4.9e-324 where 1.04 times it
// was due, and a fit warning of 0.00 %): such values are refused.
TEST_F(CorrectCommand, ValuesTooSmallForTheirAmountsAreRefused)
{
    // Both sets add up to less than 2^-1022, about 2.2e-308. The second sums to 1.75 * 2^-1024,
    // about 9.7e-309, and shows that ordinary ratios between the values do not help once the sum
    // is that small.
    for (const std::vector<std::string>& values :
         {std::vector<std::string>{"4.9e-324", "0", "0", "0"}, scaledWords({1, 0.25, 0.25, 0.25}, -1024)}) {
        SCOPED_TRACE(values.front());
        std::vector<std::string> args = {"--table", NaturalTablePath().string(), "C3H7NO2"};
        args.insert(args.end(), values.begin(), values.end());
        const CommandRun run = runCorrect(args);
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, StartsWith("isotope-pattern: C3H7NO2: The measured values are too small: they add up to "));
        EXPECT_THAT(run.err, HasSubstr(", below about 2.2e-308, where numbers lose their digits"));
    }
    // The limit itself: 2^-1022 is the smallest normal double, and a sum equal to it must still be
    // accepted.
    const CommandRun smallest = runCorrect(
        {"--table", NaturalTablePath().string(), "C3H7NO2", RoundTripNumberText(std::ldexp(1.0, -1022)), "0", "0", "0"});
    EXPECT_EQ(smallest.exitCode, kExitOk) << "a sum of the smallest normal double is corrected: " << smallest.err;
}

TEST_F(CorrectCommand, TheProgramRunsCorrectAndSimulate)
{
    // simulate scales its intensities to a sum of 1: the 3.07 and 0.93 of three parts to one,
    // divided by 4, are 0.7675 and 0.2325.
    const ProgramRun simulated =
        RunProgram({"simulate", "--table", table_, "--format", "tsv", "CH4", "3", "1"});
    ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
    EXPECT_EQ(simulated.out, "isotopologue\tintensity\n0\t0.7675\n1\t0.2325\n");
    const ProgramRun corrected = RunProgram({"correct", "--table", table_, "--format", "tsv", "CH4", "0.7675", "0.2325"});
    ASSERT_EQ(corrected.exitCode, 0) << corrected.err;
    const std::vector<std::string> rows = lines(corrected.out);
    ASSERT_EQ(rows.size(), 3u);
    // One cluster typed as words has no sample or derivative, so those columns are empty and the
    // formula stands in for the metabolite.
    EXPECT_THAT(rows[1], StartsWith("\tCH4\t\t0\t0.7675\t"));
    // The share of species 0 that went into simulate, 3 / (3 + 1), must come back from correct.
    EXPECT_NEAR(std::stod(fieldOf(rows[1], 6)), 0.75, 1e-12);
}

}  // namespace
