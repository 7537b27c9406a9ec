#include "commands.h"
#include "program_run.h"
#include "temp_files.h"
#include "tracer_command_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <vector>

// correct and simulate with two tracers: species and peaks named by their
// label counts (C2N1), at high resolution, and what cannot be told apart.

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using TwoTracers = TracerCommandTest;

TEST_F(TwoTracers, SimulatedClustersCorrectBackToTheirSpecies)
{
    struct Case {
        const char* what;
        std::vector<std::string> words;
    };
    const std::vector<std::string> cn = {"--tracer", "C=X", "--tracer", "N=Z"};
    const std::vector<Case> cases = {
        {"13C+15N, Orbitrap 60,000 at 200", Joined(cn, {"--resolution", "60000", "--resolution-at", "200"})},
        {"13C+15N, Orbitrap 140,000 at 200, a derivative",
         Joined(cn, {"--resolution", "140000", "--resolution-at", "200", "--derivative", "C6H15Si"})},
        {"13C+15N, Orbitrap 280,000 at 400", Joined(cn, {"--resolution", "280000"})},
        {"13C+15N, FT-ICR 10^6 at 400, a derivative",
         Joined(cn, {"--resolution", "1e6", "--resolution-formula", "ft-icr", "--derivative", "C6H15Si"})},
        {"15N first, then 13C, with purity",
         {"--tracer", "N=Z", "--tracer", "C=X", "--resolution", "140000", "--tracer-purity", "0.98"}},
        {"13C+2H, FT-ICR 10^6", {"--tracer", "C=X", "--tracer", "H=D", "--resolution", "1e6", "--resolution-formula",
                                 "ft-icr", "--no-tracer-natural-abundance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool nitrogenFirst = c.words[1] == "N=Z";
        const bool hydrogen = c.words[3] == "H=D";
        const std::string second = hydrogen ? "H" : "N";
        // 40 % unlabeled, 20 % with two 13C, 40 % with three and one of the second tracer.
        std::map<std::string, double> truth = {{"C0" + second + "0", 0.4}, {"C2" + second + "0", 0.2},
                                               {"C3" + second + "1", 0.4}};
        if (nitrogenFirst)
            truth = {{"N0C0", 0.4}, {"N0C2", 0.2}, {"N1C3", 0.4}};
        std::vector<std::string> fractions;
        for (const auto& [name, fraction] : truth)
            fractions.push_back(name + "=" + std::to_string(fraction));
        const std::vector<std::string> common = Joined({"--table", table_, "--format", "tsv"}, c.words);
        const CommandRun simulated = runSimulate(Joined(Joined(common, {"C3H7NO2"}), fractions));
        ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
        const CommandRun corrected = runCorrect(Joined(Joined(common, {"C3H7NO2"}), NamedValues(simulated.out)));
        ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
        const std::vector<std::vector<std::string>> rows = TsvRows(corrected.out);
        ASSERT_EQ(rows.size(), hydrogen ? 32u : 8u) << corrected.out;  // (3 + 1) x (7 + 1) or (3 + 1) x (1 + 1)
        for (const std::vector<std::string>& row : rows) {
            ASSERT_EQ(row.size(), 11u);
            const auto expected = truth.find(row[3]);
            EXPECT_NEAR(std::stod(row[6]), expected == truth.end() ? 0.0 : expected->second, 1e-9) << row[3];
        }
        // C: (2 x 0.2 + 3 x 0.4) / 3; the second tracer: 0.4 of its 1 or 7 atoms.
        const std::vector<std::string>& first = rows.front();
        EXPECT_NEAR(std::stod(first[nitrogenFirst ? 10 : 9]), 1.6 / 3, 1e-9);
        EXPECT_NEAR(std::stod(first[nitrogenFirst ? 9 : 10]), hydrogen ? 0.4 / 7 : 0.4, 1e-9);
    }
}

// At Orbitrap 5000 at 400 the limit for alanine is 13.95 mDa: 15N lies 6.32 mDa
// below 13C (0.997035 against 1.003355), so C1N0 and C0N1 are one peak.
TEST_F(TwoTracers, SpeciesWithinOneLimitAreOnePeakWithAWarning)
{
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z", "--resolution",
                                            "5000", "--format", "tsv", "C3H7NO2"};
    const CommandRun simulated = runSimulate(Joined(words, {"C0N0=40", "C1N0=30", "C0N1=30"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    EXPECT_THAT(simulated.out, StartsWith("isotopologue\tintensity\nC0N0\t"));
    EXPECT_THAT(simulated.out, HasSubstr("\nC0N1/C1N0\t"));
    const CommandRun corrected = runCorrect(Joined(words, NamedValues(simulated.out)));
    ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
    EXPECT_THAT(corrected.err, HasSubstr("isotope-pattern: C3H7NO2: C0N1 and C1N0 lie 6.32 mDa apart, within the "
                                         "correction limit of 13.95 mDa: they are measured as one peak.\n"));
    const std::vector<std::vector<std::string>> rows = TsvRows(corrected.out);
    ASSERT_EQ(rows.size(), 5u) << corrected.out;  // C0N0, C0N1/C1N0, C1N1/C2N0, C2N1/C3N0, C3N1
    EXPECT_EQ(rows[1][3], "C0N1/C1N0");
    EXPECT_NEAR(std::stod(rows[1][6]), 0.6, 1e-9);  // the two species together, never split
    // Every mean enrichment empty (the last empty field is not split off): they would need the split.
    ASSERT_EQ(rows[1].size(), 10u);
    EXPECT_EQ(rows[1][8] + rows[1][9], "");
}

// The peaks measured as one are the model's: a batch tells them for the first
// cluster of a molecule and sums up the rest in one line, not once per sample.
TEST_F(TwoTracers, ABatchTellsPeakNotesOncePerMolecule)
{
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z", "--resolution",
                                            "5000"};
    const CommandRun simulated = runSimulate(Joined(words, {"--format", "tsv", "C3H7NO2", "C0N0=40", "C1N0=60"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    std::string rows = "sample\tmetabolite\tisotopologue\tarea\n";
    for (const char* sample : {"S1", "S2", "S3"})
        for (const std::vector<std::string>& row : TsvRows(simulated.out))
            rows += std::string(sample) + "\talanine\t" + row.at(0) + "\t" + row.at(1) + "\n";
    const CommandRun corrected = runCorrect(
        Joined(words, {"--metabolites", path("m.tsv", "name\tformula\nalanine\tC3H7NO2\n"), path("b.tsv", rows)}));
    ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
    const std::string note = "C0N1 and C1N0 lie 6.32 mDa apart, within the correction limit of 13.95 mDa";
    EXPECT_THAT(corrected.err, HasSubstr("(sample S1, metabolite alanine): " + note));
    EXPECT_THAT(corrected.err, Not(HasSubstr("(sample S2, metabolite alanine): " + note)));
    EXPECT_THAT(corrected.err, HasSubstr("isotope-pattern: the notes above on the peaks measured as one of sample "
                                         "S1, metabolite alanine hold for 2 other clusters of the same molecule "
                                         "too.\n"));
    // The report still gives each cluster its own.
    EXPECT_THAT(corrected.out, HasSubstr("sample S3, metabolite alanine"));
}

// At Orbitrap 20,000 at 200 the limit for alanine (4.93 mDa) keeps C1N1 and
// C2N0 (6.32 mDa apart) as two peaks, but the single 18O of unlabeled alanine
// lies within both limits: 0.16 % of the cluster, counted in C2N0 alone, which
// simulate and correct warn of (the report too) without failing; at 40,000
// (2.47 mDa) nothing lies within two limits.
TEST_F(TwoTracers, AShareWithinTheLimitsOfTwoPeaksIsWarnedOf)
{
    const std::string note = "isotope-pattern: C3H7NO2: 0.16 % of the cluster's sum lies within the correction limit "
                             "of 4.93 mDa of two peak centres, most of it between C2N0 and C1N1 (6.32 mDa apart): "
                             "each such isotopologue is counted in the nearer peak only.\n";
    for (const char* resolution : {"20000", "40000"}) {
        SCOPED_TRACE(resolution);
        const bool shared = std::string(resolution) == "20000";
        const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z",
                                                "--resolution", resolution, "--resolution-at", "200", "C3H7NO2"};
        const CommandRun simulated =
            runSimulate(Joined(Joined(words, {"--format", "tsv"}), {"C0N0=40", "C2N0=20", "C3N1=40"}));
        ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
        EXPECT_EQ(simulated.err, shared ? note : "");
        const CommandRun corrected = runCorrect(Joined(words, NamedValues(simulated.out)));
        ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
        EXPECT_EQ(corrected.err, shared ? note : "");
        EXPECT_EQ(corrected.out.find("of the cluster's sum lies within") != std::string::npos, shared) << corrected.out;
    }
}

// At low resolution two 13C and one 18O both add 2 to the nominal mass.
TEST_F(TwoTracers, AtLowResolutionPeaksOfOneNominalMassAreOne)
{
    const std::string table = path("o18.txt", FileContents(ExactTablePath())
                                                  + "Q,15.99491461957,0.01,17.99915961286,0.99\n");
    const std::vector<std::string> words = {"--table", table, "--tracer", "C=X", "--tracer", "O=Q", "--format", "tsv",
                                            "C2H5NO2"};
    const CommandRun simulated = runSimulate(Joined(words, {"C0O0=50", "C2O0=25", "C0O1=25"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    EXPECT_THAT(simulated.err, HasSubstr("C2H5NO2: C0O1 and C2O0 have the same nominal mass: they are measured as "
                                         "one peak."));
    const CommandRun corrected = runCorrect(Joined(words, NamedValues(simulated.out)));
    ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
    const std::vector<std::vector<std::string>> rows = TsvRows(corrected.out);
    std::map<std::string, double> fractions;
    for (const std::vector<std::string>& row : rows)
        fractions[row.at(3)] = std::stod(row.at(6));
    EXPECT_NEAR(fractions["C0O0"], 0.5, 1e-9);
    EXPECT_NEAR(fractions["C0O1/C2O0"], 0.5, 1e-9);
    EXPECT_NEAR(fractions["C1O0"], 0.0, 1e-9);
}

TEST_F(TwoTracers, ABatchNamesItsPeaksInTheIsotopologueColumn)
{
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z",
                                            "--resolution-at", "200", "--format", "tsv"};
    const CommandRun simulated
        = runSimulate(Joined(words, {"--resolution", "140000", "C3H7NO2", "C0N0=50", "C3N1=50"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    // Sample s1 as simulated, its rows in reverse, the resolving power in its
    // column; s2 with an area that is no number.
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\tresolution\n";
    const std::vector<std::vector<std::string>> peaks = TsvRows(simulated.out);
    for (auto peak = peaks.rbegin(); peak != peaks.rend(); ++peak)
        measurements += "s1\tala\t" + peak->at(0) + "\t" + peak->at(1) + "\t140000\n";
    measurements += "s2\tala\tC0N0\t1\t\ns2\tala\tC1N0\tn/b\t\n";
    for (const std::vector<std::string>& peak : peaks)  // s3: the same molecule at twice the resolving power
        measurements += "s3\tala\t" + peak.at(0) + "\t" + peak.at(1) + "\t280000\n";
    const std::string metabolites = path("m.tsv", "name\tformula\nala\tC3H7NO2\n");
    const CommandRun run = runCorrect(Joined(words, {"--metabolites", metabolites, path("x.tsv", measurements)}));
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_THAT(run.err, HasSubstr("x.tsv, line 11, column 4 (area): \"n/b\" is not a number."));
    const std::vector<std::vector<std::string>> rows = TsvRows(run.out);
    ASSERT_EQ(rows.size(), 18u) << run.out;
    EXPECT_EQ(rows[0][3], "C3N1");
    EXPECT_NEAR(std::stod(rows[0][6]), 0.5, 1e-9);  // the fraction of C3N1
    EXPECT_NEAR(std::stod(rows[7][6]), 0.5, 1e-9);  // of C0N0, on the last row of s1
    EXPECT_NEAR(std::stod(rows[0][9]), 0.5, 1e-9);  // half the carbons labeled
    EXPECT_NEAR(std::stod(rows[0][10]), 0.5, 1e-9);  // and half the nitrogens
    EXPECT_EQ(rows[8][5], "");                       // s2: no result

    const CommandRun text = runCorrect({"--table", table_, "--tracer", "C=X", "--tracer", "N=Z", "--resolution-at",
                                        "200", "--metabolites", metabolites, path("x.tsv", measurements)});
    EXPECT_THAT(text.out, HasSubstr("sample s1, metabolite ala (C3H7NO2): 3 C atoms can carry the label X, 1 N "
                                    "atoms the label Z\nHigh resolution: Orbitrap, resolving power 140000 at m/z "
                                    "200, charge 1.\nCorrection limit 0.7 mDa.\n"));
    // Patterns kept for s1 are not those of s3: half the limit.
    EXPECT_THAT(text.out, HasSubstr("resolving power 280000 at m/z 200, charge 1.\nCorrection limit 0.35 mDa.\n"));
}

// A metabolites table that also serves one tracer may have a labelable
// column: an empty field is no count, a count fails its cluster, since two
// tracers label every atom of their elements.
TEST_F(TwoTracers, ALabelableCountInTheMetabolitesFailsItsCluster)
{
    const std::vector<std::string> words = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z",
                                            "--resolution", "140000", "--resolution-at", "200", "--format", "tsv"};
    const CommandRun simulated = runSimulate(Joined(words, {"C3H7NO2", "C0N0=50", "C3N1=50"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    for (const std::vector<std::string>& peak : TsvRows(simulated.out))
        measurements += "s1\tala\t" + peak.at(0) + "\t" + peak.at(1) + "\ns1\tser\t" + peak.at(0) + "\t"
                        + peak.at(1) + "\n";
    const std::string metabolites = path("m.tsv", "name\tformula\tlabelable\nala\tC3H7NO2\t\nser\tC3H7NO2\t2\n");
    const CommandRun run = runCorrect(Joined(words, {"--metabolites", metabolites, path("x.tsv", measurements)}));
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_THAT(run.err, HasSubstr("m.tsv, line 3, column 3 (labelable): a number of labelable atoms is for one "
                                   "tracer"));
    const std::vector<std::vector<std::string>> rows = TsvRows(run.out);
    ASSERT_EQ(rows.size(), 16u) << run.out;
    EXPECT_NEAR(std::stod(rows[0][6]), 0.5, 1e-9) << "ala, its field empty, is corrected";
    EXPECT_EQ(rows[1][5], "") << "ser has no result";
}

// On a terminal, a run that takes longer than the bar's delay shows it: the
// fit of one cluster in which each of C44H10N43's 1980 species (resolved at
// 10^12) is present takes seconds. The run is ended once its bar shows.
TEST_F(TwoTracers, ALongCorrectionOfOneClusterShowsItsProgressOnATerminal)
{
    const std::vector<std::string> model = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z",
                                            "--resolution", "1e12", "C44H10N43"};
    std::vector<std::string> species;
    for (int c = 0; c <= 44; ++c)
        for (int n = 0; n <= 43; ++n)
            species.push_back("C" + std::to_string(c) + "N" + std::to_string(n) + "=1");
    const CommandRun simulated = runSimulate(Joined(Joined(model, {"--format", "tsv"}), species));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;

    ProgramSetup setup;
    setup.errorOnTerminal = true;
    setup.signalOnceErrorHolds = "\rcorrecting";
    setup.timeout = std::chrono::seconds(60);
    const ProgramRun run = RunProgram(Joined(Joined({"correct"}, model), NamedValues(simulated.out)), setup);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, SIGTERM) << "the run ended without a bar: " << run.err;
}

// --explain names each peak and fit species as the report does and gives a
// source for each tracer's impurity; in the file each peak's shares add up to
// its fitted value, a merged peak's species together in its one fit species.
TEST_F(TwoTracers, TheExplanationSplitsEachPeakBySpeciesAndSource)
{
    const std::vector<std::string> model = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z",
                                            "--resolution", "5000"};
    const CommandRun simulated
        = runSimulate(Joined(model, {"--format", "tsv", "C3H7NO2", "C0N0=40", "C2N0=20", "C1N1=30", "C0N1=10"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    const std::string file = path("explained.tsv", "");
    const CommandRun run = runCorrect(
        Joined(Joined(model, {"--explain", "--explain-file", file, "C3H7NO2"}), NamedValues(simulated.out)));
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nisotopologue\tfitted\tspecies\tpart\tlabel itself\tnatural C\tnatural N\t"
                                   "natural H\tnatural O\timpurity of the C label\timpurity of the N label\n"));
    EXPECT_THAT(run.out, HasSubstr("\nC3N1\t"));
    EXPECT_THAT(run.out, HasSubstr("\tC0N1/C1N0\t"));

    std::map<std::string, double> fitted;
    std::map<std::string, double> shares;
    std::map<std::string, int> peaks;  // each peak's rows by the species named
    for (const std::vector<std::string>& row : TsvRows(FileContents(file))) {
        ASSERT_EQ(row.size(), 8U);
        fitted[row[3]] = std::stod(row[4]);
        shares[row[3]] += std::stod(row[7]);
        ++peaks[row[5]];
    }
    EXPECT_EQ(fitted.count("C0N1/C1N0"), 1U);
    EXPECT_EQ(peaks.count("C0N1"), 0U) << "a merged peak's species explained apart";
    for (const auto& [peak, value] : fitted) {
        SCOPED_TRACE(peak);
        EXPECT_NEAR(shares[peak], value, 1e-9 * value);
    }
}

TEST_F(TwoTracers, RefusalsSayWhatIsWrong)
{
    const std::vector<std::string> cn = {"--table", table_, "--tracer", "C=X", "--tracer", "N=Z"};
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"equal mass steps at low resolution", Joined(cn, {"C3H7NO2", "C0N0=1", "C1N0=1"}),
         "both add 1 to the nominal mass, so their labels cannot be told apart: use high resolution"},
        {"counts beyond the labelable atoms", Joined(cn, {"--resolution", "7e4", "C3H7NO2", "C4N0=1"}),
         "C4N0 counts 4 labeled atoms of C, but only 3 can carry the label"},
        {"a name of other elements", Joined(cn, {"--resolution", "7e4", "C3H7NO2", "C1H0=1"}),
         "names no peak of the tracers C and N"},
        // Refused at once, where its patterns would take hours.
        {"more species than the correction handles",
         Joined(cn, {"--resolution", "1e12", "C1000N1000", "C0N0=1"}),
         "C1000N1000: 1001 x 1001 = 1002001 species of two tracers (0 to 1000 labeled atoms of C, 0 to 1000 of "
         "N), more than the correction handles (2001): their patterns would be too large."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Run run : {Run{runCorrect}, Run{runSimulate}}) {
            const CommandRun result = run(c.words);
            EXPECT_EQ(result.exitCode, kExitCalculationFailed);
            EXPECT_EQ(result.out, "");
            EXPECT_THAT(result.err, HasSubstr(c.message));
        }
    }
    const CommandRun twice = runCorrect(Joined(cn, {"--resolution", "7e4", "C3H7NO2", "C0N0=1", "C0N0=2"}));
    EXPECT_THAT(twice.err, HasSubstr("The peak C0N0 is given twice"));
}

TEST_F(TwoTracers, BadWordsAreUsageErrorsBeforeAnyFileIsRead)
{
    const std::vector<std::string> cn = {"--table", "no-such-table.txt", "--tracer", "C=X", "--tracer", "N=Z"};
    const std::vector<std::vector<std::string>> cases = {
        {"--table", "t.txt", "C3H7NO2", "C2N1=40"},                            // a two-tracer name with one tracer
        // five tracers, one more than the correction models
        {"--tracer", "C=X", "--tracer", "N=Z", "--tracer", "H=D", "--tracer", "O=Q", "--tracer", "S=W", "C3H7NO2S",
         "C0N0H0O0S0=1"},
        Joined(cn, {"C3H7NO2", "100", "3"}),                                   // values without names
        Joined(cn, {"C3H7NO2", "=3"}),                                         // a value without its name
        Joined(cn, {"--labelable", "2", "C3H7NO2", "C0N0=1"}),                 // one tracer's option
        Joined(cn, {"--resolution-at", "200", "C3H7NO2", "C0N0=1"}),           // no resolving power
        // Two tracers that cannot label one molecule together.
        {"--tracer", "C=X", "--tracer", "C=Z", "--resolution", "1e5", "C3H7NO2", "C0C0=1"},  // one element
        {"--tracer", "C=X", "--tracer", "N=X", "--resolution", "1e5", "C3H7NO2", "C0N0=1"},  // one symbol
        {"--tracer", "C=X", "--tracer", "N=C", "--resolution", "1e5", "C3H7NO2", "C0N0=1"},  // a symbol that is the other
    };
    for (const std::vector<std::string>& words : cases) {
        SCOPED_TRACE(words.back());
        EXPECT_THROW(runCorrect(words), UsageError);
        EXPECT_THROW(runSimulate(words), UsageError);
    }
    EXPECT_THROW(runCorrect(Joined(cn, {"--metabolites", "m.tsv", "x.tsv", "y.tsv"})), UsageError);  // two batches
    EXPECT_THROW(runCorrect({"--tracer", "C=X", "--tracer", "C=Z", "--metabolites", "m.tsv", "x.tsv"}), UsageError);
    EXPECT_THROW(runSimulate(Joined(cn, {"--peaks", "3", "C3H7NO2", "C0N0=1"})), UsageError);
}

}  // namespace
