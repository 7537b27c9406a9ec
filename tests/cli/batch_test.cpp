/*
 * Runs the native and mixture commands on formulas given as words and as lines of standard input,
 * and compares exit codes, results and messages. Most tests call a command function in this
 * process through run(), which hands it string streams. The test of a closing pipe starts the
 * program itself, because signals and an input that stays open need a real process. tsvRows turns
 * a TSV listing back into numbers, so that percents can be compared with products of isotope
 * shares. The closing tests set the exact mode against the enumeration that drops small products.
 */
#include "command_test.h"
#include "commands.h"
#include "number_text.h"
#include "pattern_options.h"
#include "program_run.h"
#include "temp_files.h"
#include "text_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct BatchRun {
    int exitCode;
    std::string out;
    std::string err;
};

using Command = int (*)(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream&);

// The input is a string that ends, so a command reading "-" meets the end of input after the last
// line. Results and messages land in separate buffers, which lets a test check that a failed
// formula leaves nothing among the results.
BatchRun run(Command command, const std::vector<std::string>& args, const std::string& input = "")
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = command(args, in, out, err);
    return {exitCode, out.str(), err.str()};
}

class Batch : public CommandTest {
protected:
    // Written while the fixture is built, after the base class has made its folder. The CR LF
    // endings make these tests cover such tables too. For CH2, 13C beside 12C is 0.01 / 0.99,
    // about 1.01 %, which the list rounds to 1.
    std::string table_ = path("t.txt", "C,12,0.99,13,0.01\r\nH,1,0.99999,2,0.00001\r\nX,13,1\r\n");
};

TEST_F(Batch, ReadsFormulasFromStandardInputAndGoesOnAfterAFailure)
{
    const BatchRun result = run(RunNative, {"--table", table_, "-"},
                                "CH2\n"
                                "\n"              // blank: skipped
                                "# a comment\n"   // skipped
                                "h2o\n"           // line 4 fails
                                "  \t\r\n"        // blank with CR LF: skipped
                                "H\r\n");         // CR LF line ending
    EXPECT_EQ(result.exitCode, kExitCalculationFailed);
    // The blank line separates two results, and the failed formula leaves neither a heading nor a
    // separator of its own. The zeros are peaks too small for the list: 2H beside 1H is 0.00001 /
    // 0.99999, about 0.001 %.
    EXPECT_EQ(result.out,
              "Formula: CH2\nMass - Abund.\n14  -  100\n15  -  1\n16  -  0\n"
              "\n"
              "Formula: H\nMass - Abund.\n1  -  100\n2  -  0\n");
    EXPECT_EQ(result.err,
              "isotope-pattern: line 4: h2o: ERROR: The formula is incorrect. A formula starts with an element "
              "symbol (a capital letter, optionally one lower-case letter, then an optional count, as in C6H12O6); "
              "\"h2o\" does not.\n");
}

TEST_F(Batch, SaysWhenStandardInputHoldsNoFormula)
{
    const struct {
        const char* input;
        const char* message;
    } cases[] = {
        {"", "isotope-pattern: standard input is empty: there is no formula to calculate.\n"},
        {"\n  \r\n# only a comment\n", "isotope-pattern: standard input holds only blank lines and comments: "
                                       "there is no formula to calculate.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
        const std::vector<std::vector<std::string>> commands = {{"-"}, {"-", "1"}};
        for (const std::vector<std::string>& words : commands) {
            std::vector<std::string> args = {"--table", table_};
            args.insert(args.end(), words.begin(), words.end());
            // One word selects native; the mixture also needs a share after the formula, so its
            // case has two. Both must give the same message for the same input.
            const BatchRun result = run(words.size() == 1 ? RunNative : RunMixture, args, c.input);
            EXPECT_EQ(result.exitCode, kExitOk);  // nothing to do is no failure
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, c.message);
        }
    }
    // A formula on the command line beside an empty standard input: said as well.
    EXPECT_EQ(run(RunNative, {"--table", table_, "CH2", "-"}).err, cases[0].message);
}

TEST_F(Batch, QuotesInputWithoutItsControlBytes)
{
    const std::string longLine = "C" + std::string(100, '9');
    // The first formula is a word of the command line, so its message has no line number; those of
    // the three input lines follow in input order.
    const BatchRun result =
        run(RunNative, {"--table", table_, "\x1b[2Jh2o", "-"}, "h2\x07o\n" + longLine + "\nCH2\x07\n");
    EXPECT_EQ(result.exitCode, kExitCalculationFailed);
    std::istringstream lines(result.err);
    std::string line;
    std::getline(lines, line);
    // rfind from position 0 can match only at the start, so this is a prefix test and leaves the
    // explanation after it open.
    EXPECT_EQ(line.rfind("isotope-pattern: \\x1b[2Jh2o: ", 0), 0u) << line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("isotope-pattern: line 1: h2\\x07o: ", 0), 0u) << line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("isotope-pattern: line 2: " + longLine.substr(0, 60) + "\u2026: ", 0), 0u) << line;
    // A control byte after the terms is refused, and the message shows it escaped.
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("isotope-pattern: line 3: CH2\\x07: The formula \"CH2\\x07\" cannot be read", 0), 0u)
        << line;
    EXPECT_EQ(result.out, "");
    // The cast matters where char is signed: the bytes of the UTF-8 ellipsis are 0x80 and above,
    // would count as negative and would fail the comparison with 0x20.
    for (char c : result.err + result.out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "a raw control byte";
}

TEST_F(Batch, ShowsEachResultAsItsLineComesAndEndsQuietlyWhenThePipeCloses)
{
    // `yes CH2 | isotope-pattern native - | head -n 2`: the first result must
    // come while standard input is still open, and the closed pipe end the run.
    const struct {
        const char* why;
        bool ignoreSigpipe;
        // A program ended by a signal has no exit code of its own, which -1 stands for; signal is
        // 0 when the program ended by itself.
        int exitCode;
        int signal;
    } cases[] = {
        {"killed by SIGPIPE, as the shell expects", false, -1, SIGPIPE},
        {"with SIGPIPE ignored, exit 1 at the first failed write", true, kExitCalculationFailed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ProgramSetup setup;
        // The input never ends, so a command that gathered all of it first, or held its results
        // back, would run into the timeout instead of showing the first heading.
        setup.endlessInput = "CH2\n";
        setup.closeOutputOnceItHolds = "Formula: CH2\nMass - Abund.\n";
        setup.ignoreSigpipe = c.ignoreSigpipe;
        setup.timeout = std::chrono::seconds(20);
        const ProgramRun result = RunProgram({"native", "--table", table_, "-"}, setup);
        EXPECT_FALSE(result.timedOut) << "no result came before the input ended";
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.signal, c.signal);
        EXPECT_EQ(result.err, "");  // quietly
    }
}

// The rows of a formula<TAB>mass<TAB>percent listing under its header.
struct TsvRow {
    std::string formula;
    double mass;
    double percent;
};

// Row 0 is the header and is skipped. The fields are views into tsv, so the formula is copied. A
// field that is no number fails the test but still gives a row with 0, while a row of fewer than
// three fields ends in the exception thrown by at().
std::vector<TsvRow> tsvRows(const std::string& tsv)
{
    std::vector<TsvRow> rows;
    const std::vector<std::string_view> lines = SplitLines(tsv);
    for (std::size_t r = 1; r < lines.size(); ++r) {
        const std::vector<std::string_view> fields = SplitFields(lines[r], '\t');
        EXPECT_EQ(fields.size(), 3u) << lines[r];
        const std::optional<double> mass = TextToNumber(fields.at(1), '.');
        const std::optional<double> percent = TextToNumber(fields.at(2), '.');
        EXPECT_TRUE(mass && percent) << lines[r];
        rows.push_back({std::string(fields[0]), mass.value_or(0), percent.value_or(0)});
    }
    return rows;
}

TEST_F(Batch, PrintsOneTsvRowPerPeakWithEveryDigitOfItsPercent)
{
    const BatchRun result = run(RunNative, {"--format", "tsv", "--table", table_, "CH2", "-"}, "H\n");
    EXPECT_EQ(result.exitCode, kExitOk);
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "formula\tmass\tpercent");
    // 12C 0.99, 13C 0.01, 1H 0.99999, 2H 1e-5; percent of 12C 1H 1H. The list
    // shows 100, 1, 0 and 100, 0.
    const double a = 0.99, c = 0.01, h = 0.99999, d = 1e-5;
    const double base = a * h * h;
    // Mass 15 is 13C with two 1H, or 12C with one 2H in either of two places, hence the factor 2:
    // about 1.0101 + 0.0020 = 1.0121 %. Mass 16 holds c * h * d once, not twice, because the
    // default mode drops the other order of the hydrogens.
    const TsvRow expected[] = {
        {"CH2", 14, 100},
        {"CH2", 15, (c * h * h + 2 * a * h * d) / base * 100},
        // 13C 1H 2H and 12C 2H 2H; 13C 2H is cut at 1e-7, before its last atom.
        {"CH2", 16, (c * h * d + a * d * d) / base * 100},
        {"H", 1, 100},
        {"H", 2, d / h * 100},
    };
    const std::vector<TsvRow> rows = tsvRows(result.out);
    ASSERT_EQ(rows.size(), std::size(expected)) << result.out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].formula + " " + std::to_string(rows[r].mass));
        EXPECT_EQ(rows[r].formula, expected[r].formula);
        EXPECT_EQ(rows[r].mass, expected[r].mass);
        EXPECT_DOUBLE_EQ(rows[r].percent, expected[r].percent);
    }
}

TEST_F(Batch, RunsTheMixtureForEveryFormulaOfStandardInput)
{
    const BatchRun result = run(RunMixture, {"--table", table_, "--format", "tsv", "-", "0", "1"}, "CH4\nCQ\nCH2\n");
    EXPECT_EQ(result.exitCode, kExitCalculationFailed);
    EXPECT_NE(result.err.find("line 2: CQ: The element Q is not in the isotope table"), std::string::npos)
        << result.err;
    std::istringstream rows(result.out);
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "formula\tmass\tpercent");
    int ch4 = 0;
    int ch2 = 0;
    while (std::getline(rows, line)) {
        ch4 += line.rfind("CH4\t", 0) == 0;
        ch2 += line.rfind("CH2\t", 0) == 0;
    }
    EXPECT_EQ(ch4, 101);  // every mass of the mixture list
    EXPECT_EQ(ch2, 101);
    EXPECT_NE(result.out.find("CH4\t17\t100\n"), std::string::npos);  // all of it one label: 13C + 4 H
}

TEST(PatternOptions, RejectsBadOptions)
{
    EXPECT_THROW(ParsePatternOptions({"--format"}), UsageError);
    EXPECT_THROW(ParsePatternOptions({"--format", "xml"}), UsageError);
    EXPECT_THROW(ParsePatternOptions({"--table"}), UsageError);
    // Options may stand between the positional words, which keep their order.
    const PatternOptions options = ParsePatternOptions({"A", "--format", "text", "B"});
    EXPECT_EQ(options.positional, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(options.format, OutputFormat::Text);
}

}  // namespace

namespace {

TEST(ExactMode, GivesTheExactPatternForNativeAndMixture)
{
    TempDir dir;
    const std::string table = dir.write("t.txt", "C,12,0.5,13,0.5\nH,1,1\nX,13,1\n").string();
    // Three halves of carbon: 1/8, 3/8, 3/8, 1/8 over the masses 36 .. 39.
    BatchRun native = run(RunNative, {"--exact", "--table", table, "C3"});
    EXPECT_EQ(native.exitCode, kExitOk) << native.err;
    EXPECT_EQ(native.out, "Mass - Abund.\n36  -  33.3\n37  -  100\n38  -  100\n39  -  33.3\n");

    // X is pure 13 in this table, so one label moves the whole pattern to 13 + 4 = 17 and leaves 0
    // at 16 and 18. Only the start of the longer list is compared.
    BatchRun mixture = run(RunMixture, {"--exact", "--format", "tsv", "--table", table, "C1H4", "0", "1"});
    EXPECT_EQ(mixture.exitCode, kExitOk) << mixture.err;
    EXPECT_EQ(mixture.out.rfind("formula\tmass\tpercent\nC1H4\t16\t0\nC1H4\t17\t100\nC1H4\t18\t0\n", 0), 0u)
        << mixture.out;
}

TEST(ExactMode, DiffersFromTheCutEnumerationWhereThatLosesPeaks)
{
    // The lightest mass is 50 * 12 + 80 + 14 * 14 + 15 * 16 + 32 = 1148, so the 1151 looked for
    // below is M+3.
    const std::string table = NaturalTablePath().string();
    const BatchRun cut = run(RunNative, {"--table", table, "--format", "tsv", "C50H80N14O15S"});
    const BatchRun exact = run(RunNative, {"--table", table, "--format", "tsv", "--exact", "C50H80N14O15S"});
    EXPECT_NE(run(RunNative, {"--table", table, "C50H80N14O15S"}).out.find("\n1151  -  4.7\n"), std::string::npos);
    EXPECT_NE(run(RunNative, {"--table", table, "--exact", "C50H80N14O15S"}).out.find("\n1151  -  8.3\n"),
              std::string::npos);
    // M+3 of the peptide, as the accuracy table of the user documentation gives it.
    const auto m3 = [](const std::string& tsv) {
        for (const TsvRow& row : tsvRows(tsv))
            if (row.mass == 1151)
                return row.percent;
        // A percent is not negative, so a listing without mass 1151 fails both comparisons below.
        return -1.0;
    };
    EXPECT_NEAR(m3(cut.out), 4.702, 5e-4) << cut.out;
    EXPECT_NEAR(m3(exact.out), 8.295, 5e-4) << exact.out;
}

}  // namespace
