#include "commands.h"
#include "program_run.h"
#include "temp_files.h"
#include "tracer_command_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// correct and simulate with three tracers, and at ultra-high resolution.

namespace {

using ::testing::StartsWith;

using SeveralTracers = TracerCommandTest;

// Three tracers at once, 13C, 15N and 2H in alanine at Orbitrap 140,000:
// species named C2N1H0; simulate's cluster corrects back to its species, typed
// or as a batch, whose TSV gives each tracer's mean enrichment and whose
// groups give each tracer's too.
TEST_F(SeveralTracers, ThreeTracersCorrectBackToTheirSimulatedSpecies)
{
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z", "--tracer",
                                            "H=D", "--resolution", "140000", "--resolution-at", "200"};
    const CommandRun simulated =
        runSimulate(Joined(words, {"--format", "tsv", "C3H7NO2", "C0N0H0=40", "C2N0H0=20", "C3N1H2=40"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    const std::vector<std::vector<std::string>> peaks = TsvRows(simulated.out);
    // 4 x 2 x 8 species; C0N1H(d) and C3N0H(d - 2) lie 0.48 mDa apart, one peak each for d = 2 .. 7.
    ASSERT_EQ(peaks.size(), 64U - 6U);
    const std::map<std::string, double> truth = {{"C0N0H0", 0.4}, {"C2N0H0", 0.2}, {"C3N1H2", 0.4}};

    const CommandRun typed = runCorrect(Joined(Joined(words, {"--format", "tsv", "C3H7NO2"}), NamedValues(simulated.out)));
    ASSERT_EQ(typed.exitCode, kExitOk) << typed.err;
    const std::vector<std::vector<std::string>> rows = TsvRows(typed.out);
    ASSERT_EQ(rows.size(), peaks.size());
    for (const std::vector<std::string>& row : rows) {
        ASSERT_EQ(row.size(), 12U) << "the mean enrichment of each of three tracers";
        const auto expected = truth.find(row[3]);
        EXPECT_NEAR(std::stod(row[6]), expected == truth.end() ? 0.0 : expected->second, 1e-9) << row[3];
    }
    // C (2 x 0.2 + 3 x 0.4) / 3, N 0.4 of its one atom, H 2 x 0.4 of its 7.
    EXPECT_NEAR(std::stod(rows.front()[9]), 1.6 / 3, 1e-9);
    EXPECT_NEAR(std::stod(rows.front()[10]), 0.4, 1e-9);
    EXPECT_NEAR(std::stod(rows.front()[11]), 0.8 / 7, 1e-9);

    // The same cluster twice in a batch, one group: the group's means are the cluster's.
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\tcondition\n";
    for (const char* sample : {"s1", "s2"})
        for (const std::vector<std::string>& peak : peaks)
            measurements += std::string(sample) + "\tala\t" + peak.at(0) + "\t" + peak.at(1) + "\tfed\n";
    const std::string metabolites = path("m.tsv", "name\tformula\nala\tC3H7NO2\n");
    const CommandRun groups = runCorrect(Joined(words, {"--group-by", "condition", "--format", "tsv", "--metabolites",
                                                        metabolites, path("x.tsv", measurements)}));
    ASSERT_EQ(groups.exitCode, kExitOk) << groups.err;
    EXPECT_THAT(groups.out, StartsWith("group\tmetabolite\tderivative\tisotopologue\tisotopologue_fraction_mean\t"
                                       "isotopologue_fraction_sd\tisotopologue_fraction_count\tmean_enrichment_C_mean\t"
                                       "mean_enrichment_C_sd\tmean_enrichment_C_count\tmean_enrichment_N_mean\t"));
    std::map<std::string, double> grouped;
    for (const std::vector<std::string>& row : TsvRows(groups.out))
        grouped[row.at(3)] = std::stod(row.at(4));
    for (const auto& [name, fraction] : truth)
        EXPECT_NEAR(grouped[name], fraction, 1e-9) << name;
}

// At ultra-high resolution every composition is a peak of its own: the
// simulated cluster corrects back, any table's masses serving.
TEST_F(SeveralTracers, UltraHighResolutionCorrectsBackItsSimulation)
{
    const std::string nominal =
        path("nominal.txt", FileContents(NaturalTablePath()) + "Z,14,0.01,15,0.99\nD,1,0.01,2,0.99\n");
    for (const std::string& table : {table_, nominal}) {
        SCOPED_TRACE(table);
        const std::vector<std::string> words = {"--table", table, "--tracer", "C=X", "--tracer", "N=Z", "--tracer",
                                                "H=D", "--resolution", "ultra", "--format", "tsv", "C3H7NO2"};
        const CommandRun simulated = runSimulate(Joined(words, {"C0N0H0=50", "C3N1H0=50"}));
        ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
        const CommandRun corrected = runCorrect(Joined(words, NamedValues(simulated.out)));
        ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
        for (const std::vector<std::string>& row : TsvRows(corrected.out))
            EXPECT_NEAR(std::stod(row.at(6)), row[3] == "C0N0H0" || row[3] == "C3N1H0" ? 0.5 : 0.0, 1e-9) << row[3];
    }
    EXPECT_THROW(runCorrect({"--tracer", "C=X", "--resolution", "ultra", "--resolution-at", "200", "CH4", "1", "1"}),
                 UsageError);
}

}  // namespace
