#include "commands.h"
#include "temp_files.h"
#include "tracer_command_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// correct --noise and simulate --noise with two tracers: a confidence for
// each peak's fraction and each tracer's mean enrichment.

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using TwoTracers = TracerCommandTest;

// With --noise each peak's fraction and each tracer's mean enrichment get
// their spread: nine TSV columns more, the same bytes for any number of jobs,
// empty fields for a cluster that failed; in the text a line per peak and
// per tracer.
TEST_F(TwoTracers, NoiseGivesEachPeakAndEachTracerAConfidence)
{
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z", "--resolution",
                                            "140000", "--resolution-at", "200"};
    const CommandRun simulated
        = runSimulate(Joined(words, {"--format", "tsv", "C3H7NO2", "C0N0=40", "C2N0=20", "C3N1=40"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    for (const char* sample : {"s1", "s3"})
        for (const std::vector<std::string>& peak : TsvRows(simulated.out))
            measurements += std::string(sample) + "\tala\t" + peak.at(0) + "\t" + peak.at(1) + "\n";
    measurements += "s2\tala\tC0N0\t1\ns2\tala\tC1N0\tn/a\n";
    const std::vector<std::string> batch
        = Joined(words, {"--format", "tsv", "--metabolites", path("m.tsv", "name\tformula\nala\tC3H7NO2\n"),
                         path("x.tsv", measurements)});

    std::vector<std::string> outputs;
    for (const char* jobs : {"1", "2", "7"}) {
        const CommandRun run = runCorrect(Joined(batch, {"--noise", "0.01", "--replicates", "200", "--jobs", jobs}));
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);  // s2's area
        outputs.push_back(run.out);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0], outputs[2]);
    const std::string& tsv = outputs[0];
    EXPECT_THAT(tsv, StartsWith("sample\tmetabolite\tderivative\tisotopologue\tarea\tcorrected_area\t"
                                "isotopologue_fraction\tresiduum\tmean_enrichment\tmean_enrichment_C\t"
                                "mean_enrichment_N\tisotopologue_fraction_sd\tisotopologue_fraction_low\t"
                                "isotopologue_fraction_high\tmean_enrichment_C_sd\tmean_enrichment_C_low\t"
                                "mean_enrichment_C_high\tmean_enrichment_N_sd\tmean_enrichment_N_low\t"
                                "mean_enrichment_N_high\n"));
    const std::vector<std::vector<std::string>> rows = TsvRows(tsv);
    ASSERT_EQ(rows.size(), 18u) << tsv;
    for (std::size_t r = 0; r < 16; ++r) {
        const std::vector<std::string>& row = rows[r];
        SCOPED_TRACE(row.at(0) + " " + row.at(3));
        ASSERT_EQ(row.size(), 20u);
        const double fraction = std::stod(row[6]);
        const double low = std::stod(row[12]);
        const double high = std::stod(row[13]);
        EXPECT_LE(low, fraction + 1e-12);
        EXPECT_GE(high, fraction - 1e-12);
        EXPECT_GE(std::stod(row[11]), 0.0);
        // The enrichments' figures stand on every row of their cluster.
        EXPECT_EQ(std::vector<std::string>(row.begin() + 14, row.end()),
                  std::vector<std::string>(rows[r < 8 ? 0 : 8].begin() + 14, rows[r < 8 ? 0 : 8].end()));
    }
    // 1 % of each value moves the fraction of 40 % by some tenths of a percent.
    const double sdOfC0N0 = std::stod(rows[0][11]);
    EXPECT_EQ(rows[0][3], "C0N0");
    EXPECT_GT(sdOfC0N0, 0.001);
    EXPECT_LT(sdOfC0N0, 0.01);
    EXPECT_NE(rows[0][11], rows[8][11]);  // s3 draws noise of its own
    // s2: every result field empty (the empty last one not split off).
    EXPECT_EQ(rows[16].size(), 19u);
    EXPECT_EQ(std::vector<std::string>(rows[16].begin() + 5, rows[16].end()), std::vector<std::string>(14));

    const CommandRun plain = runCorrect(batch);
    EXPECT_THAT(plain.out, StartsWith(std::string("sample\tmetabolite\tderivative\tisotopologue\tarea\t")));
    EXPECT_THAT(plain.out, Not(HasSubstr("_sd")));
    EXPECT_EQ(TsvRows(plain.out).front().size(), 11u);

    const CommandRun text = runCorrect(Joined(Joined(words, {"--noise", "0.01", "--replicates", "200", "C3H7NO2"}),
                                              NamedValues(simulated.out)));
    ASSERT_EQ(text.exitCode, kExitOk) << text.err;
    EXPECT_THAT(text.out, HasSubstr("misfit: 0 % of the measured sum\nconfidence (standard deviation and 95 % "
                                    "interval) from 200 noisy replicates (standard deviation 1 % of each value, "
                                    "seed 1):\nC0N0\t40.00 % ± 0."));
    EXPECT_THAT(text.out, HasSubstr("\nC3N1\t40.00 % ± 0."));
    EXPECT_THAT(text.out, HasSubstr("\nmean enrichment C\t53.33 % ± 0."));
    EXPECT_THAT(text.out, HasSubstr("\nmean enrichment N\t40.00 % ± 0."));
}

// Noise far beyond the cluster's sum leaves replicates that cannot be
// corrected; with too few corrected the cluster says why it has no
// confidence, in the text and on standard error, and its correction stands.
TEST_F(TwoTracers, ReplicatesBuriedInNoiseGiveNoConfidenceAndSayWhy)
{
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z", "--resolution",
                                            "140000", "--noise", "100abs", "--replicates", "3", "C3H7NO2", "C0N0=40",
                                            "C0N1=1", "C1N0=2", "C1N1=1", "C2N0=20", "C2N1=1", "C3N0=1", "C3N1=40"};
    bool found = false;
    for (int seed = 1; seed <= 50 && !found; ++seed) {
        const CommandRun run = runCorrect(Joined(words, {"--seed", std::to_string(seed)}));
        ASSERT_EQ(run.exitCode, kExitOk) << run.err;
        found = run.out.find("no confidence") != std::string::npos;
        if (found) {
            EXPECT_THAT(run.out, HasSubstr("misfit: "));
            EXPECT_THAT(run.out, HasSubstr("\nno confidence: Only "));
            EXPECT_THAT(run.out, HasSubstr(" of 3 noisy replicates could be corrected: the noise is too large for "
                                           "this cluster.\n"));
            EXPECT_THAT(run.err, HasSubstr("isotope-pattern: C3H7NO2: no confidence: Only "));
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(TwoTracers, ConfidenceOptionsAreCheckedBeforeAnyFileIsRead)
{
    const std::vector<std::string> cn = {"--table", "no-such-table.txt", "--tracer", "C=X", "--tracer", "N=Z",
                                         "--resolution", "140000"};
    const std::vector<std::vector<std::string>> cases = {
        {"--replicates", "100"},                   // without --noise
        {"--seed", "3"},
        {"--noise", "-0.01"},                      // below 0
        {"--noise", "1%"},                         // no number
        {"--noise", "0.01", "--replicates", "1"},  // no spread
        {"--noise", "0.01", "--replicates", "1000001"},
        {"--noise", "0.01", "--jobs", "0"},
        {"--noise", "0.01", "--jobs", "1025"},
    };
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(::testing::PrintToString(options));
        EXPECT_THROW(runCorrect(Joined(Joined(cn, options), {"C3H7NO2", "C0N0=1"})), UsageError);
        EXPECT_THROW(runCorrect(Joined(Joined(cn, options), {"--metabolites", "no-such.tsv", "no-such.tsv"})),
                     UsageError);
    }
    // simulate: --noise and --replicates together, --seed with them.
    const std::vector<std::vector<std::string>> simulateCases = {
        {"--noise", "0.01"},
        {"--replicates", "100"},
        {"--seed", "3"},
        {"--noise", "-0.01", "--replicates", "100"},
        {"--noise", "0.01", "--replicates", "1"},
        {"--noise", "0.01", "--replicates", "5", "--peaks", "3"},
    };
    for (const std::vector<std::string>& options : simulateCases) {
        SCOPED_TRACE(::testing::PrintToString(options));
        EXPECT_THROW(runSimulate(Joined(Joined(cn, options), {"C3H7NO2", "C0N0=1"})), UsageError);
    }
}

// simulate --noise with two tracers reports as one tracer does: the cluster,
// then per peak and per tracer's mean enrichment the true value and the mean
// and sd recovered from the noisy copies; the TSV the same figures by name.
TEST_F(TwoTracers, SimulatedReplicatesRecoverEveryPeakAndEnrichment)
{
    constexpr int kReplicates = 1000;
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z", "--resolution",
                                            "140000", "--resolution-at", "200", "--noise", "0.01", "--replicates",
                                            std::to_string(kReplicates), "--seed", "7", "C3H7NO2", "C0N0=40",
                                            "C2N0=20", "C3N1=40"};
    const CommandRun text = runSimulate(words);
    ASSERT_EQ(text.exitCode, kExitOk) << text.err;
    EXPECT_THAT(text.out, StartsWith("isotopologue\tintensity\nC0N0\t0.3859"));
    EXPECT_THAT(text.out, HasSubstr("\n\n1000 noisy replicates (standard deviation 1 % of each value, seed 7), "
                                    "1000 corrected\nspecies\ttrue\tmean\tsd\nC0N0\t40 %\t"));
    EXPECT_THAT(text.out, HasSubstr("\nC3N1\t40 %\t"));
    EXPECT_THAT(text.out, HasSubstr("\nmean enrichment C\t53.3333 %\t"));
    EXPECT_THAT(text.out, HasSubstr("\nmean enrichment N\t40 %\t"));

    const CommandRun tsv = runSimulate(Joined(words, {"--format", "tsv"}));
    ASSERT_EQ(tsv.exitCode, kExitOk) << tsv.err;
    EXPECT_THAT(tsv.out, StartsWith("quantity\ttrue\tmean\tsd\tcorrected_replicates\nfraction_C0N0\t0.4\t"));
    const std::map<std::string, double> truth = {
        {"fraction_C0N0", 0.4},     {"fraction_C0N1", 0},          {"fraction_C1N0", 0},
        {"fraction_C1N1", 0},       {"fraction_C2N0", 0.2},        {"fraction_C2N1", 0},
        {"fraction_C3N0", 0},       {"fraction_C3N1", 0.4},        {"mean_enrichment_C", 1.6 / 3},
        {"mean_enrichment_N", 0.4},
    };
    const std::vector<std::vector<std::string>> rows = TsvRows(tsv.out);
    ASSERT_EQ(rows.size(), truth.size());
    for (const std::vector<std::string>& row : rows) {
        SCOPED_TRACE(row.at(0));
        ASSERT_EQ(row.size(), 5u);
        ASSERT_TRUE(truth.contains(row[0]));
        EXPECT_NEAR(std::stod(row[1]), truth.at(row[0]), 1e-15);
        const double sd = std::stod(row[3]);
        // Species that are absent come back as small positive amounts, clipped at 0.
        EXPECT_NEAR(std::stod(row[2]), truth.at(row[0]), 4 * sd / std::sqrt(kReplicates) + 2e-4);
        EXPECT_EQ(row[4], "1000");
    }
    // 1 % of each value moves the fraction of 40 % by some tenths of a percent.
    EXPECT_GT(std::stod(rows[0][3]), 0.001);
    EXPECT_LT(std::stod(rows[0][3]), 0.01);
}

// Below 13C against 15N's 6.3 mDa apart, a peak holds C0N1 and C1N0: its row
// counts them as one, and its amount in every copy leaves the mean
// enrichments undefined, which the report says in place of their figures.
TEST_F(TwoTracers, SimulatedReplicatesWithMergedPeaksSayWhyNoEnrichmentIsSummarized)
{
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z", "--resolution",
                                            "10000", "--resolution-at", "200", "--noise", "0.01", "--replicates",
                                            "200", "C3H7NO2", "C0N0=40", "C1N0=30", "C3N1=30"};
    const CommandRun text = runSimulate(words);
    ASSERT_EQ(text.exitCode, kExitOk) << text.err;
    EXPECT_THAT(text.err, HasSubstr("C0N1 and C1N0 lie 6.32 mDa apart"));
    EXPECT_THAT(text.out, HasSubstr("\nC0N1/C1N0\t30 %\t"));
    EXPECT_THAT(text.out, HasSubstr("\nmean enrichment C\t40 %\tnone: in 200 of the 200 corrected replicates a peak "
                                    "measured as one, which holds species of different counts, takes an amount, so "
                                    "that their mean enrichment is not defined\n"));
    const CommandRun tsv = runSimulate(Joined(words, {"--format", "tsv"}));
    ASSERT_EQ(tsv.exitCode, kExitOk) << tsv.err;
    EXPECT_THAT(tsv.out, HasSubstr("\nfraction_C0N1/C1N0\t0.3\t"));
    const std::vector<std::vector<std::string>> rows = TsvRows(tsv.out);
    ASSERT_EQ(rows.size(), 7u);
    const std::vector<std::string> noFigures = {"", "", "200"};
    EXPECT_EQ(rows[5][0], "mean_enrichment_C");
    EXPECT_NEAR(std::stod(rows[5][1]), 0.4, 1e-15);
    EXPECT_EQ(std::vector<std::string>(rows[5].begin() + 2, rows[5].end()), noFigures);
    EXPECT_EQ(rows[6], (std::vector<std::string>{"mean_enrichment_N", "0.3", "", "", "200"}));
}

}  // namespace
