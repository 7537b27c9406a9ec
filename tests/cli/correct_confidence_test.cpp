#include "commands.h"
#include "one_carbon_command_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// correct's confidence of each value under a known noise, and what it says
// about the noise and the fit without one.

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using CorrectConfidence = OneCarbonCommandTest;

// By hand: the columns add up to 1, so the amounts add up to the measured sum
// m0 + m1 and f1 = (-0.01 m0 + 0.99 m1) / (0.89 (m0 + m1)). At the sum 1 a
// noise e0, e1 of sd s moves f1 by (-0.01 / 0.89 - f1) e0 + (0.99 / 0.89 - f1) e1,
// an sd of s * sqrt(0.5112^2 + 0.6124^2) = 0.7977 s at f1 = 0.5; the mean
// enrichment of one labelable atom is f1 itself, and the 95 % interval is
// +- 1.96 sd.
TEST_F(CorrectConfidence, TsvColumnsMatchTheSpreadWorkedByHand)
{
    const double noise = 0.001;
    const double expectedSd = noise * std::sqrt(std::pow(0.01 / 0.89 + 0.5, 2) + std::pow(0.99 / 0.89 - 0.5, 2));
    const std::string measurements = path("m.tsv", "sample\tmetabolite\tderivative\tisotopologue\tarea\n"
                                                   "S1\tmethane\t\t0\t545\nS1\tmethane\t\t1\t455\n");
    const CommandRun run = runCorrect({"--table", table_, "--metabolites", metabolites_, measurements, "--format",
                                       "tsv", "--noise", "0.001abs", "--replicates", "20000", "--seed", "7"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const std::vector<std::string> lines = SplitText(run.out, '\n');
    ASSERT_EQ(lines.size(), 4u);  // the header, two rows and the empty rest after the last line break
    const std::vector<std::string> header = SplitText(lines[0], '\t');
    ASSERT_EQ(header.size(), 15u);
    EXPECT_EQ(header[9], "isotopologue_fraction_sd");
    EXPECT_EQ(header[14], "mean_enrichment_high");
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const std::vector<std::string> row = SplitText(lines[1 + j], '\t');
        ASSERT_EQ(row.size(), 15u);
        const double fraction = NumberIn(row[6]);
        EXPECT_NEAR(fraction, 0.5, 1e-12);
        EXPECT_NEAR(NumberIn(row[9]), expectedSd, 0.03 * expectedSd);
        EXPECT_NEAR(NumberIn(row[10]), fraction - 1.96 * expectedSd, 0.1 * expectedSd);
        EXPECT_NEAR(NumberIn(row[11]), fraction + 1.96 * expectedSd, 0.1 * expectedSd);
        EXPECT_NEAR(NumberIn(row[12]), expectedSd, 0.03 * expectedSd);
        if (j == 1) {  // the enrichment is f1
            EXPECT_EQ(std::vector<std::string>(row.begin() + 12, row.end()),
                      std::vector<std::string>(row.begin() + 9, row.begin() + 12));
        }
    }
}

// Rows sorted by isotopologue reach the report after both clusters: each
// keeps its own cluster's figures, as when each cluster's rows stand together.
TEST_F(CorrectConfidence, TsvRowsOfClustersMixedTogetherGetTheirOwnClustersFigures)
{
    const std::string header = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    const std::string together = path("together.tsv", header + "S1\tmethane\t\t0\t545\nS1\tmethane\t\t1\t455\n"
                                                               "S2\tmethane\t\t0\t900\nS2\tmethane\t\t1\t100\n");
    const std::string mixed = path("mixed.tsv", header + "S1\tmethane\t\t0\t545\nS2\tmethane\t\t0\t900\n"
                                                         "S1\tmethane\t\t1\t455\nS2\tmethane\t\t1\t100\n");
    auto figures = [&](const std::string& measurements) {
        const CommandRun run = runCorrect({"--table", table_, "--metabolites", metabolites_, measurements, "--format",
                                           "tsv", "--noise", "0.01", "--replicates", "50"});
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        std::map<std::string, std::string> bySampleAndPosition;
        const std::vector<std::string> lines = SplitText(run.out, '\n');
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            const std::vector<std::string> row = SplitText(lines[i], '\t');
            if (row.size() != 15u) {
                ADD_FAILURE() << lines[i];
                continue;
            }
            std::string confidence;
            for (std::size_t c = 9; c < row.size(); ++c)
                confidence += row[c] + ' ';
            bySampleAndPosition[row[0] + " M+" + row[3]] = confidence;
        }
        return bySampleAndPosition;
    };
    const std::map<std::string, std::string> expected = figures(together);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_NE(expected.at("S1 M+0"), expected.at("S2 M+0"));
    EXPECT_EQ(figures(mixed), expected);
}

TEST_F(CorrectConfidence, TextShowsEachFractionWithItsSpreadAndTheSameSeedRepeatsIt)
{
    const std::vector<std::string> args = {"--table", table_, "CH4", "0.545", "0.455", "--noise", "0.01"};
    const CommandRun run = runCorrect(args);
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(run.out, HasSubstr("from 1000 noisy replicates (standard deviation 1 % of each value, seed 1)"));
    EXPECT_THAT(run.out, testing::ContainsRegex("\nM\\+0\t50\\.00 % ± 0\\.[0-9]{2} \\(4[89]\\.[0-9] – 5[01]\\.[0-9]\\)\n"));
    EXPECT_THAT(run.out, testing::ContainsRegex("\nmean enrichment\t50\\.00 % ± "));
    EXPECT_EQ(runCorrect(args).out, run.out);
    std::vector<std::string> reseeded = args;
    reseeded.insert(reseeded.end(), {"--seed", "2"});
    EXPECT_NE(runCorrect(reseeded).out, run.out);
}

TEST_F(CorrectConfidence, WithoutNoiseTheTsvKeepsItsColumns)
{
    const CommandRun run = runCorrect({"--table", table_, "CH4", "0.545", "0.455", "--format", "tsv"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(SplitText(SplitText(run.out, '\n')[0], '\t').size(), 9u);
    EXPECT_THAT(run.out, Not(HasSubstr("_sd")));
}

// The species patterns of CH4 end at M+1, so whatever is measured past it is
// left as residuum, a share of the measured sum: 0.01 of 1.01 at M+2, and
// sqrt((0.01^2 + 0.02^2) / 2) of 1.03 with M+3 as well (2 positions left over
// for 2 species).
TEST_F(CorrectConfidence, WithoutNoiseTheResiduaEstimateItWherePositionsAreLeftOver)
{
    const struct {
        std::vector<std::string> values;
        std::string line;
    } cases[] = {
        {{"0.545", "0.455"}, "no noise estimate: 2 positions for 2 species leave no residua to estimate it from\n"},
        {{"0.545", "0.455", "0.01"}, "noise estimated from the residua: 0.99 % of the cluster's sum (1 degree of "
                                     "freedom)\n"},
        {{"0.545", "0.455", "0.01", "0.02"}, "noise estimated from the residua: 1.54 % of the cluster's sum (2 "
                                             "degrees of freedom)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args = {"--table", table_, "CH4"};
        args.insert(args.end(), c.values.begin(), c.values.end());
        const CommandRun run = runCorrect(args);
        ASSERT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_THAT(run.out, HasSubstr("misfit: ")) << "the line follows the cluster's table";
        EXPECT_THAT(run.out, testing::EndsWith(c.line));
        args.insert(args.end(), {"--noise", "0.01"});
        EXPECT_THAT(runCorrect(args).out, Not(HasSubstr("noise estimate")));
        args.insert(args.end(), {"--format", "tsv"});
        EXPECT_THAT(runCorrect(args).out, Not(HasSubstr("noise")));
    }
}

// CH4's patterns end at M+1: what is measured at M+2 is all residuum.
TEST_F(CorrectConfidence, APositionTheFitCannotFollowIsWarnedOfInTheReportAndOnStandardError)
{
    const std::string measurements = path("m.tsv", "sample\tmetabolite\tderivative\tisotopologue\tarea\n"
                                                   "good\tmethane\t\t0\t545\ngood\tmethane\t\t1\t455\n"
                                                   "good\tmethane\t\t2\t1\n"
                                                   "odd\tmethane\t\t0\t545\nodd\tmethane\t\t1\t455\n"
                                                   "odd\tmethane\t\t2\t50\n");
    for (const char* format : {"text", "tsv"}) {
        SCOPED_TRACE(format);
        const CommandRun run =
            runCorrect({"--table", table_, "--metabolites", metabolites_, measurements, "--format", format});
        EXPECT_EQ(run.exitCode, kExitOk) << "a warning fails nothing";
        ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_THAT(run.err, testing::StartsWith("isotope-pattern: sample odd, metabolite methane (CH4): warning: "
                                                   "M+2: the fit leaves 4.76 % of the cluster's sum unexplained"));
        EXPECT_THAT(run.err, HasSubstr("Likely causes: "));
        if (std::string(format) == "text") {
            EXPECT_THAT(run.out, HasSubstr("\nwarning: M+2: the fit leaves 4.76 %"));
            EXPECT_THAT(run.out.substr(0, run.out.find("sample odd")), Not(HasSubstr("warning")));
        }
    }
}

// A residuum of 1 % is within what noise explains without a noise level
// (2 % of the sum), but beyond the limit of 3.14 standard deviations (for 3
// positions) of a known 0.1 %.
TEST_F(CorrectConfidence, AKnownNoiseLevelSetsTheLimitOfAWarning)
{
    const struct {
        std::vector<std::string> noise;
        bool warned;
    } cases[] = {{{}, false}, {{"--noise", "0.001abs"}, true}, {{"--noise", "0.01abs"}, false}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--table", table_, "CH4", "0.545", "0.455", "0.0101"};
        args.insert(args.end(), c.noise.begin(), c.noise.end());
        SCOPED_TRACE(args.back());
        const CommandRun run = runCorrect(args);
        ASSERT_EQ(run.exitCode, kExitOk);
        EXPECT_EQ(run.err.find("warning: M+2") != std::string::npos, c.warned) << run.err;
    }
}

// A million replicates of C170's 171 fractions and mean enrichment would keep
// 66 MB of copies: the cluster says so before any replicate is drawn, with
// the most replicates within the limit, and its correction stands.
TEST_F(CorrectConfidence, ReplicatesBeyondTheMemoryLimitGiveNoConfidenceAndSayWhy)
{
    std::vector<std::string> args = {"--table", table_, "--noise", "0.01", "--replicates", "1000000", "C170", "1"};
    args.insert(args.end(), 170, "0.01");
    const CommandRun run = runCorrect(args);
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nmean enrichment: "));
    EXPECT_THAT(run.out, HasSubstr("\nno confidence: The 95 % intervals of 1000000 replicates of this cluster's 172 "
                                   "values need 65.9 MB to keep the replicates' smallest and largest values, more "
                                   "than the 64 MB a run may use for them: give at most 97"));
    EXPECT_THAT(run.err, HasSubstr("isotope-pattern: C170: no confidence: The 95 % intervals"));
}

// Three samples of methane in two conditions: the group's mean and standard
// deviation are those of the fractions that correct gives each sample.
class CorrectGroups : public CorrectConfidence {
protected:
    std::string measurements_ = "sample\tmetabolite\tderivative\tisotopologue\tarea\tcondition\n"
                                "a1\tmethane\t\t0\t545\tlight\na1\tmethane\t\t1\t455\tlight\n"
                                "a2\tmethane\t\t0\t700\tlight\na2\tmethane\t\t1\t300\tlight\n"
                                "b1\tmethane\t\t0\t200\t heavy \nb1\tmethane\t\t1\t800\theavy\n";
};

TEST_F(CorrectGroups, EachGroupHasTheMeanSdAndCountOfItsSamplesFractions)
{
    const CommandRun plain = runCorrect({"--table", table_, "--metabolites", metabolites_, "-", "--format", "tsv"},
                                        measurements_);
    ASSERT_EQ(plain.exitCode, kExitOk) << plain.err;
    const std::vector<std::string> rows = SplitText(plain.out, '\n');
    auto fraction = [&](std::size_t row) { return NumberIn(SplitText(rows[row], '\t')[6]); };
    const double light0[] = {fraction(1), fraction(3)};
    const double mean0 = (light0[0] + light0[1]) / 2;
    const double sd0 = std::abs(light0[0] - light0[1]) / std::sqrt(2.0);

    const CommandRun run = runCorrect({"--table", table_, "--metabolites", metabolites_, "-", "--format", "tsv",
                                       "--group-by", "condition"},
                                      measurements_);
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const std::vector<std::string> lines = SplitText(run.out, '\n');
    ASSERT_EQ(lines.size(), 6u) << run.out;  // the header, 2 species of 2 groups, the empty rest
    EXPECT_EQ(lines[0], "group\tmetabolite\tderivative\tisotopologue\tisotopologue_fraction_mean\t"
                        "isotopologue_fraction_sd\tisotopologue_fraction_count\tmean_enrichment_mean\t"
                        "mean_enrichment_sd\tmean_enrichment_count");
    const std::vector<std::string> light = SplitText(lines[1], '\t');
    ASSERT_EQ(light.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(light.begin(), light.begin() + 4),
              (std::vector<std::string>{"light", "methane", "", "0"}));
    EXPECT_NEAR(NumberIn(light[4]), mean0, 1e-15);
    EXPECT_NEAR(NumberIn(light[5]), sd0, 1e-15);
    EXPECT_EQ(light[6], "2");
    EXPECT_NEAR(NumberIn(light[7]), 1 - mean0, 1e-15);  // one labelable atom: the enrichment is f1
    EXPECT_NEAR(NumberIn(light[8]), sd0, 1e-15);
    const std::vector<std::string> heavy = SplitText(lines[4], '\t');
    ASSERT_EQ(heavy.size(), 10u);
    EXPECT_EQ(heavy[0], "heavy") << "values compared without their blanks";
    EXPECT_NEAR(NumberIn(heavy[4]), fraction(6), 1e-15);
    EXPECT_EQ(heavy[5], "") << "one sample has no standard deviation";
    EXPECT_EQ(heavy[6], "1");

    const CommandRun text = runCorrect({"--table", table_, "--metabolites", metabolites_, "-", "--group-by",
                                        "condition"},
                                       measurements_);
    ASSERT_EQ(text.exitCode, kExitOk) << text.err;
    EXPECT_THAT(text.out, HasSubstr("sample b1, metabolite methane (CH4)")) << "the clusters come first";
    EXPECT_THAT(text.out, HasSubstr("\n\ncondition light, metabolite methane (CH4): 2 samples\n"
                                    "isotopologue\tmean fraction\tstandard deviation\n"));
    EXPECT_THAT(text.out, HasSubstr("\ncondition heavy, metabolite methane (CH4): 1 sample\n"));
    EXPECT_THAT(text.out, HasSubstr("\nM+1\t88.76 %\t-\n"));
}

TEST_F(CorrectGroups, ASampleOfTwoValuesIsLeftOutAndAMissingColumnEndsTheRun)
{
    std::string disputed = measurements_;
    disputed.replace(disputed.find("\tlight\na2"), 6, "\theavy");  // a1's second row
    const CommandRun run = runCorrect({"--table", table_, "--metabolites", metabolites_, "-", "--format", "tsv",
                                       "--group-by", "condition"},
                                      disputed);
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_THAT(run.err, HasSubstr("sample a1, metabolite methane (CH4): "));
    const std::vector<std::string> lines = SplitText(run.out, '\n');
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(SplitText(lines[1], '\t')[6], "1") << "light holds a2 alone";

    const CommandRun missing = runCorrect({"--table", table_, "--metabolites", metabolites_, "-", "--group-by",
                                           "dose"},
                                          measurements_);
    EXPECT_EQ(missing.exitCode, kExitCalculationFailed);
    EXPECT_THAT(missing.err, HasSubstr("dose"));
    EXPECT_EQ(missing.out, "") << "a column that is not there is found before any cluster is reported";
}

TEST_F(CorrectConfidence, BadReplicateOptionsAreUsageErrorsBeforeAnyFileIsRead)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--noise", "-0.01"},          {"--noise", "1%"},           {"--noise", "abs"},
        {"--noise", "0.01", "--replicates", "1"}, {"--noise", "0.01", "--replicates", "1000001"},
        {"--replicates", "100"},       {"--seed", "3"},             {"--noise", "0.01", "--seed", "-1"},
        {"--group-by", ""},
        // A deviation whose percentage could not be printed: 1e308 is "inf %".
        {"--noise", "1e301"},          {"--noise", "1e308"},        {"--noise", "1e308abs"},
    };
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        args.insert(args.end(), {"--table", "missing.txt", "--metabolites", "missing.tsv", "missing.tsv"});
        EXPECT_THROW(runCorrect(args), UsageError);
    }
    // plot correct draws the fractions alone.
    for (const char* option : {"--noise", "--explain-file"}) {
        std::istringstream in;
        std::ostringstream err;
        EXPECT_THROW(RunPlot({"correct", "-o", "figure.svg", "--table", "missing.txt", option, "0.01", "CH4", "1", "1"},
                             in, err),
                     UsageError)
            << option;
    }
    // Groups are of a table's samples.
    EXPECT_THROW(runCorrect({"--table", "missing.txt", "--group-by", "condition", "CH4", "1", "1"}), UsageError);
}

// The clusters are corrected, and their replicates drawn, on as many threads
// as --jobs says (every processor without it), with the same bytes for every
// number of them: text and TSV, with and without a noise level, over blocks
// of clusters some of whose rows lie far apart, with failed and all-0 ones.
TEST_F(CorrectConfidence, JobsChangeNothingButTheThreads)
{
    std::string rows = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";
    std::string apart;
    for (int i = 0; i < 400; ++i) {
        const std::string sample = "S" + std::to_string(i);
        const char* metabolite = i % 89 == 5 ? "ethane" : "methane";
        const bool zero = i % 67 == 3;
        rows += sample + "\t" + metabolite + "\t\t0\t" + (zero ? "0" : std::to_string(500 + i)) + "\n";
        (i % 4 == 0 ? apart : rows) += sample + "\t" + metabolite + "\t\t1\t" + (zero ? "0" : std::to_string(400 + i % 50)) + "\n";
        if (i % 150 == 149) {
            rows += apart;
            apart.clear();
        }
    }
    const std::string measurements = path("m.tsv", rows + apart);
    for (const char* format : {"text", "tsv"}) {
        for (const std::vector<std::string>& noise :
             std::vector<std::vector<std::string>>{{}, {"--noise", "0.01", "--replicates", "30"}}) {
            SCOPED_TRACE(std::string(format) + " " + ::testing::PrintToString(noise));
            std::vector<std::string> base = {"--table", table_, "--metabolites", metabolites_, measurements, "--format",
                                             format};
            base.insert(base.end(), noise.begin(), noise.end());
            std::vector<std::string> one = base;
            one.insert(one.end(), {"--jobs", "1"});
            const CommandRun alone = runCorrect(one);
            ASSERT_EQ(alone.exitCode, kExitCalculationFailed) << "the unknown metabolite fails its clusters";
            ASSERT_THAT(alone.err, HasSubstr("ethane"));
            for (const char* jobs : {"2", "7", ""}) {
                SCOPED_TRACE(std::string("jobs ") + jobs);
                std::vector<std::string> args = base;
                if (*jobs != '\0')
                    args.insert(args.end(), {"--jobs", jobs});
                const CommandRun run = runCorrect(args);
                EXPECT_EQ(run.exitCode, alone.exitCode);
                EXPECT_EQ(run.out, alone.out);
                EXPECT_EQ(run.err, alone.err);
            }
        }
    }
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--noise", "0.01", "--jobs", "0", "CH4", "1", "1"},     // below one thread
             {"--noise", "0.01", "--jobs", "1025", "CH4", "1", "1"},  // beyond the bound
         }) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_THROW(runCorrect(args), UsageError);
    }
}

}  // namespace
