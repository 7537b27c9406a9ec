#include "command_test.h"
#include "commands.h"
#include "one_carbon_table.h"
#include "temp_files.h"
#include "tsv_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// How correct and simulate model the measurement: the tracer's purity and
// natural abundance, and high resolution, from the options and the tables.

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CorrectionModel : public CommandTest {
protected:
    // The exact table carries exact masses, which high resolution needs; the natural one has whole
    // masses and serves low resolution alone.
    const std::string exact_ = ExactTablePath().string();
    const std::string natural_ = NaturalTablePath().string();
};

// simulate's TSV corrected back: every model gives back the fractions it
// was given, through both commands' options.
TEST_F(CorrectionModel, SimulatedClustersCorrectBackToTheirFractions)
{
    struct Case {
        const char* what;
        // Goes to both commands unchanged: a model option given to one side alone would break the
        // round trip.
        std::vector<std::string> model;
        std::vector<std::string> molecule;  // the formula, perhaps with --derivative
    };
    const std::vector<std::string> alanine = {"C3H7NO2"};
    const std::vector<std::string> tbdms = {"--derivative", "C6H15Si", "C3H7NO2"};
    const std::vector<Case> cases = {
        {"low resolution from the exact table", {}, alanine},
        {"low resolution, a derivative", {}, tbdms},
        {"low resolution, purity", {"--tracer-purity", "0.98"}, tbdms},
        {"low resolution, unlabeled atoms pure 12C", {"--no-tracer-natural-abundance"}, alanine},
        {"Orbitrap 60,000 at 200", {"--resolution", "60000", "--resolution-at", "200"}, alanine},
        {"Orbitrap 60,000 at 200, a derivative", {"--resolution", "60000", "--resolution-at", "200"}, tbdms},
        {"Orbitrap 140,000 at 200", {"--resolution", "140000", "--resolution-at", "200"}, tbdms},
        {"Orbitrap 280,000 at 200", {"--resolution", "280000", "--resolution-at", "200"}, alanine},
        {"Orbitrap 60,000 at 400", {"--resolution", "60000"}, tbdms},
        {"Orbitrap 140,000 at 400", {"--resolution", "140000"}, alanine},
        {"Orbitrap 280,000 at 400", {"--resolution", "280000"}, tbdms},
        {"FT-ICR 10^6 at 400", {"--resolution", "1000000", "--resolution-formula", "ft-icr"}, alanine},
        {"FT-ICR 10^6 at 400, a derivative", {"--resolution", "1e6", "--resolution-formula", "ft-icr"}, tbdms},
        {"constant R, charge 2", {"--resolution", "50000", "--resolution-formula", "constant", "--charge", "2"}, tbdms},
        {"high resolution, purity and no natural 13C",
         {"--resolution", "140000", "--resolution-at", "200", "--tracer-purity", "0.99",
          "--no-tracer-natural-abundance"},
         tbdms},
    };
    // These are the amounts 40, 10, 20 and 30 given to simulate, divided by their sum of 100.
    // Alanine's three C atoms make four species, M+0 to M+3, and four different values let a swap
    // of two species show up.
    const std::vector<double> fractions = {0.4, 0.1, 0.2, 0.3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> common = Joined({"--table", exact_, "--format", "tsv"}, c.model);
        // Peaks up to M+6 go beyond the four species, so the correction gets seven measured values
        // for four unknown fractions.
        const CommandRun simulated
            = runSimulate(Joined(Joined(common, {"--peaks", "6"}), Joined(c.molecule, {"40", "10", "20", "30"})));
        ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
        std::vector<std::string> values;
        // The values stay the text that simulate printed and are never parsed here, so the round
        // trip also shows that the TSV keeps enough digits for the 1e-9 below.
        for (const std::vector<std::string>& row : TsvRows(simulated.out))
            values.push_back(row.at(1));
        // M+0 to M+6 are seven peaks; another count would shift what the words after the formula
        // mean to correct.
        ASSERT_EQ(values.size(), 7u);
        const CommandRun corrected = runCorrect(Joined(Joined(common, c.molecule), values));
        ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
        const std::vector<std::vector<std::string>> rows = TsvRows(corrected.out);
        ASSERT_EQ(rows.size(), 7u) << corrected.out;
        // The TSV has a row for each of the seven values, but the first four are the species that
        // were given; their fraction is in the seventh column.
        for (std::size_t k = 0; k < fractions.size(); ++k)
            EXPECT_NEAR(std::stod(rows[k].at(6)), fractions[k], 1e-9) << "species " << k;
    }
}

// A round trip holds whether an option is used or not; these hold only when it is.
TEST_F(CorrectionModel, TracerOptionsChangeTheSpeciesAsByHand)
{
    const std::string table = path("t.txt", OneCarbonTable());
    const std::string edited = path("edited.txt", OneCarbonTable("X,12,0.2,13,0.8\n"));
    const auto fraction1 = [](const CommandRun& run) { return std::stod(TsvRows(run.out).at(1).at(6)); };

    // Purity as an option is the label line edited to it.
    const CommandRun purity = runCorrect({"--table", table, "--format", "tsv", "--tracer-purity", "0.8", "CH4", "3",
                                          "1"});
    const CommandRun byLine = runCorrect({"--table", edited, "--format", "tsv", "CH4", "3", "1"});
    ASSERT_EQ(purity.exitCode, kExitOk) << purity.err;
    EXPECT_EQ(purity.out, byLine.out);

    // Unlabeled carbon as pure 12C: a + 0.1 b = 3.07 and 0.9 b = 0.93, so
    // b = 1.0333 and a = 2.9667, a fraction of 0.25833 for species 1 (with
    // natural 13C it is 0.25).
    const CommandRun pure = runCorrect({"--table", table, "--format", "tsv", "--no-tracer-natural-abundance", "CH4",
                                        "3.07", "0.93"});
    ASSERT_EQ(pure.exitCode, kExitOk) << pure.err;
    EXPECT_NEAR(fraction1(pure), (0.93 / 0.9) / 4, 1e-12);
    EXPECT_NEAR(fraction1(runCorrect({"--table", table, "--format", "tsv", "CH4", "3.07", "0.93"})), 0.25, 1e-12);
}

// No resolution option is given, so the exact masses must make no difference: the reports have to
// agree to the last character.
TEST_F(CorrectionModel, LowResolutionGivesTheSameReportFromEitherTable)
{
    // The inputs are the example tables of the source tree, so a change to those files changes
    // what this test runs on.
    const std::string examples = std::string(ISOTOPE_SOURCE_DIR) + "/examples/";
    const auto report = [&](const std::string& table) {
        return runCorrect({"--table", table, "--metabolites", examples + "metabolites.tsv", "--derivatives",
                           examples + "derivatives.tsv", examples + "measurements.tsv"});
    };
    const CommandRun nominal = report(natural_);
    // Checked first, because two failed runs with empty output would compare equal below.
    ASSERT_EQ(nominal.exitCode, kExitOk) << nominal.err;
    EXPECT_EQ(report(exact_).out, nominal.out);
}

// Glycine, M0 = 75.0320 u, at Orbitrap 70,000 at m/z 200: a limit of
// 1.66 * 75.032^1.5 / (70000 * sqrt(200)) = 1.09 mDa. 17O lies 0.86 mDa above
// 13C (1.004217 - 1.003355), so M+1 pools it; at charge 2 the limit is
// 2 * 1.66 * 37.516^1.5 / (70000 * sqrt(200)) = 0.77 mDa, and it is resolved.
TEST_F(CorrectionModel, TheReportNamesTheResolutionAndWhatEachPeakPools)
{
    const std::vector<std::string> words = {"--table", exact_, "--resolution", "70000", "--resolution-at", "200"};
    const CommandRun single = runCorrect(Joined(words, {"C2H5NO2", "100", "3", "1"}));
    ASSERT_EQ(single.exitCode, kExitOk) << single.err;
    // One string spans the line breaks, so it also fixes the order of the lines and that nothing
    // stands between them. 2H lies 2.92 mDa above 13C and 15N 6.32 mDa below it, both beyond the
    // limit of 1.09 mDa; 18O lies 2.46 mDa below 13C2 and is resolved too.
    EXPECT_THAT(single.out, HasSubstr("C2H5NO2: 2 of its 2 C atoms can carry the label X\n"
                                      "High resolution: Orbitrap, resolving power 70000 at m/z 200, charge 1.\n"
                                      "Correction limit 1.09 mDa: M+1 pools 13C with 17O; resolves 2H, 15N. M+2 "
                                      "holds 13C2 alone; resolves 18O.\nisotopologue\t"));
    // The 0.86 mDa between 17O and 13C falls between the two limits, 0.77 and 1.09 mDa, so the
    // charge alone moves 17O from the pooled to the resolved isotopes.
    const CommandRun doubly = runCorrect(Joined(words, {"--charge", "2", "C2H5NO2", "100", "3", "1"}));
    EXPECT_THAT(doubly.out, HasSubstr("charge 2.\nCorrection limit 0.77 mDa: M+1 holds 13C alone; resolves 2H, "
                                      "15N, 17O."));
    // The text of low resolution is as it always was.
    EXPECT_THAT(runCorrect({"--table", exact_, "C2H5NO2", "100", "3", "1"}).out,
                Not(HasSubstr("resolution")));
}

// The resolving power comes from a column of the measurements, the labelable atoms and the charge
// from columns of the metabolites table. Each of the two molecules leaves some of these fields
// empty.
TEST_F(CorrectionModel, BatchTablesGiveResolutionLabelableAtomsAndCharge)
{
    const std::string metabolites = path("m.tsv", "name\tformula\tlabelable\tcharge\n"
                                                  "gly\tC2H5NO2\t\t2\n"
                                                  "ala\tC3H7NO2\t2\t\n");
    const std::string measurements = path("x.tsv", "sample\tmetabolite\tisotopologue\tarea\tresolution\n"
                                                   "s1\tgly\t0\t100\t70000\n"
                                                   "s1\tgly\t1\t3\t70000\n"
                                                   "s1\tgly\t2\t1\t70000\n"
                                                   "s1\tala\t0\t100\t\n"
                                                   "s1\tala\t1\t4\t\n"
                                                   "s1\tala\t2\t1\t\n"
                                                   "s2\tgly\t0\t100\t140000\n"
                                                   "s2\tgly\t1\t3\t140000\n"
                                                   "s2\tgly\t2\t1\t140000\n");
    // With a measurements table --resolution-at may stand without --resolution, as the column can
    // supply the resolving power. For a single cluster the same words are a usage error, tested at
    // the end of this file.
    const CommandRun run = runCorrect({"--table", exact_, "--resolution-at", "200", "--metabolites", metabolites,
                                       measurements});
    // One failed cluster decides the exit code but does not stop the run: gly of s2 comes after
    // ala and is still reported below.
    ASSERT_EQ(run.exitCode, kExitCalculationFailed) << run.out;
    // gly at the column's resolution and the table's charge; ala has no resolving power.
    EXPECT_THAT(run.out, HasSubstr("High resolution: Orbitrap, resolving power 70000 at m/z 200, charge 2.\n"
                                   "Correction limit 0.77 mDa"));
    EXPECT_THAT(run.err, HasSubstr("lines 5 to 7 (sample s1, metabolite ala): the rows give no resolving power"));
    // The same molecule at another resolution has patterns of its own: half the limit.
    EXPECT_THAT(run.out, HasSubstr("resolving power 140000 at m/z 200, charge 2.\nCorrection limit 0.39 mDa"));

    // Without --resolution-at an empty resolution field is no error: ala is corrected at low
    // resolution, with no resolution line between its heading and its table. The labelable column
    // shows as 2 of 3 C atoms.
    const CommandRun low = runCorrect({"--table", exact_, "--metabolites", metabolites, measurements});
    EXPECT_THAT(low.out, HasSubstr("metabolite ala (C3H7NO2): 2 of its 3 C atoms can carry the label X\n"
                                   "isotopologue\t"));
    EXPECT_EQ(low.exitCode, kExitOk) << low.err;
}

// A batch in the form of IsoCor's measurement files: every row carries the
// resolving power of its instrument, every metabolite its charge, and
// high resolution is asked for by the options alone.
TEST_F(CorrectionModel, ResolutionAndChargeColumnsCountOnlyWhenHighResolutionIsAskedFor)
{
    const std::string header = "sample\tmetabolite\tderivative\tisotopologue\tarea";
    const std::vector<std::string> rows = {"s1\tala\t\t0\t100", "s1\tala\t\t1\t40", "s1\tala\t\t2\t30",
                                           "s1\tala\t\t3\t20", "s1\tgly\t\t0\t100", "s1\tgly\t\t1\t20",
                                           "s1\tgly\t\t2\t10"};
    std::string isoCor = header + "\tresolution\n";
    std::string plain = header + "\n";
    for (const std::string& row : rows) {
        isoCor += row + "\t70000\n";
        plain += row + "\n";
    }
    const std::string withColumns = path("Data.tsv", isoCor);
    const std::string withCharge = path("Metabolites.dat", "name\tformula\tcharge\tinchi\nala\tC3H7NO2\t-1\t\n"
                                                           "gly\tC2H5NO2\t-1\t\n");
    const std::string derivatives = path("Derivatives.dat", "name\tformula\n");
    const std::vector<std::string> batch = {"--metabolites", withCharge, "--derivatives", derivatives, withColumns};
    const std::vector<std::string> plainBatch = {"--metabolites", path("m.tsv", "name\tformula\nala\tC3H7NO2\n"
                                                                              "gly\tC2H5NO2\n"),
                                                 "--derivatives", derivatives, path("plain.tsv", plain)};
    const std::string note = "Low resolution: the resolution column of " + withColumns + " and the charge column of "
                             + withCharge + " are read and checked but left out; a cluster gets a resolving power "
                                            "or charge of its own only when high resolution is asked for.\n";

    // The whole-mass table at low resolution: the report of the same rows
    // without the columns, after one line that says they are left out.
    const CommandRun low = runCorrect(Joined({"--table", natural_}, batch));
    ASSERT_EQ(low.exitCode, kExitOk) << low.err;
    const CommandRun lowPlain = runCorrect(Joined({"--table", natural_}, plainBatch));
    ASSERT_EQ(lowPlain.exitCode, kExitOk) << lowPlain.err;
    EXPECT_EQ(low.out, note + "\n" + lowPlain.out);
    EXPECT_EQ(low.err, "");
    const CommandRun lowTsv = runCorrect(Joined({"--table", natural_, "--format", "tsv"}, batch));
    EXPECT_EQ(lowTsv.out, runCorrect(Joined({"--table", natural_, "--format", "tsv"}, plainBatch)).out);
    EXPECT_EQ(lowTsv.err, "isotope-pattern: " + note);

    // Asked for, high resolution takes both, and a refusal says what asked.
    const CommandRun high = runCorrect(Joined({"--table", exact_, "--resolution-at", "200"}, batch));
    ASSERT_EQ(high.exitCode, kExitOk) << high.err;
    EXPECT_THAT(high.out, HasSubstr("High resolution: Orbitrap, resolving power 70000 at m/z 200, charge -1.\n"));
    EXPECT_THAT(high.out, Not(HasSubstr("Low resolution")));
    const CommandRun whole = runCorrect(Joined({"--table", natural_, "--resolution-at", "200"}, batch));
    EXPECT_EQ(whole.exitCode, kExitCalculationFailed);
    EXPECT_THAT(whole.err, HasSubstr("but high resolution (asked for by --resolution-at 200) needs their exact masses"));
    // --charge alone asks for nothing.
    EXPECT_THROW(runCorrect(Joined({"--table", natural_, "--charge", "2"}, batch)), UsageError);
}

// At low resolution as well: the columns are checked even where they are left out.
TEST_F(CorrectionModel, BadTableFieldsFailTheirClusterSayingWhere)
{
    struct Case {
        const char* what;
        std::string metabolite;  // the metabolites table's row of gly
        std::string resolution;  // the resolution column's three fields
        std::string message;
        std::vector<std::string> model{};  // none: low resolution
    };
    const std::vector<Case> cases = {
        {"labelable not a count", "gly\tC2H5NO2\tall\t", "\t\t", "m.tsv, line 2, column 3 (labelable): \"all\" is not"},
        {"more labelable atoms than the formula has", "gly\tC2H5NO2\t3\t", "\t\t", "lies outside 0 to 2, the atoms of C"},
        {"a charge of 0", "gly\tC2H5NO2\t\t0\t", "7e4\t7e4\t7e4", "line 2, column 4 (charge): a charge of 0"},
        {"a resolution that is no number", "gly\tC2H5NO2\t\t", "7e4\tfine\t7e4", "line 3, column 5 (resolution)"},
        {"a resolution below 0", "gly\tC2H5NO2\t\t", "-5\t-5\t-5", "\"-5\" is not a resolving power above 0"},
        {"two resolutions in one cluster", "gly\tC2H5NO2\t\t", "7e4\t7e4\t8e4",
         "line 4, column 5 (resolution): the resolving power 80000 differs from the 70000 of line 2"},
        // Blamed on the field, not on the metabolite's formula.
        {"a limit of half a mass unit", "gly\tC2H5NO2\t\t", "1\t1\t1",
         "x.tsv, line 2, column 5 (resolution): At a resolving power of 1 the correction limit for m/z 75.03 is",
         {"--resolution-at", "200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string metabolites = path("m.tsv", "name\tformula\tlabelable\tcharge\n" + c.metabolite + "\n");
        std::istringstream areas(c.resolution);
        std::string measured = "sample\tmetabolite\tisotopologue\tarea\tresolution\n";
        std::string resolution;
        for (int j = 0; std::getline(areas, resolution, '\t') || j < 3; ++j)
            measured += "s\tgly\t" + std::to_string(j) + "\t" + std::to_string(100 / (j + 1)) + "\t" + resolution
                        + "\n";
        const CommandRun run
            = runCorrect(Joined(Joined({"--table", exact_}, c.model), {"--metabolites", metabolites, path("x.tsv", measured)}));
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

// Both commands have to refuse the same model with the same message, since a cluster that can be
// simulated should also be correctable.
TEST_F(CorrectionModel, RefusalsSayWhatIsWrong)
{
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::string message;
    };
    // For alanine, M0 = 89.05 u, a resolving power of 100 at m/z 400 gives a limit of 1.66 *
    // 89.05^1.5 / (100 * 20) = 0.70 u.
    const std::vector<Case> cases = {
        {"a limit of 0.5 u or more", {"--table", exact_, "--resolution", "100"}, "use low resolution"},
        {"whole masses at high resolution", {"--table", natural_, "--resolution", "70000"},
         "needs their exact masses: use the table QOB_Isotopetable_exact.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four areas for correct, M+0 to M+3, and two fractions for simulate are valid input, so
        // the model options are what fails.
        const CommandRun corrected = runCorrect(Joined(c.words, {"C3H7NO2", "100", "3", "1", "0"}));
        EXPECT_EQ(corrected.exitCode, kExitCalculationFailed);
        EXPECT_THAT(corrected.err, HasSubstr(c.message));
        const CommandRun simulated = runSimulate(Joined(c.words, {"C3H7NO2", "1", "1"}));
        EXPECT_EQ(simulated.exitCode, kExitCalculationFailed);
        EXPECT_THAT(simulated.err, HasSubstr(c.message));
    }
}

// A label line's masses name isotopes of its element: at high resolution to
// within 1e-5 u, where a heavy mass of 13.01 would move every labeled peak by
// 6.6 mDa per atom and give other fractions without a word; at low
// resolution by their nearest whole numbers.
TEST_F(CorrectionModel, ALabelMassThatIsNoIsotopeOfItsElementIsRefused)
{
    const std::string exactText = FileContents(exact_);
    const std::string exactLabel = "X,12,0.01,13.00335483507,0.99";
    ASSERT_NE(exactText.find(exactLabel), std::string::npos);
    const auto tableWith = [&](const std::string& label) {
        std::string text = exactText;
        text.replace(text.find(exactLabel), exactLabel.size(), label);
        return path("label.txt", text);
    };
    const std::vector<std::string> high = {"--resolution", "60000", "--resolution-at", "200"};
    const std::vector<std::string> cluster = {"C3H7NO2", "387999", "113696", "204947", "293133", "224"};
    const CommandRun reference = runCorrect(Joined(Joined({"--table", exact_}, high), cluster));
    ASSERT_EQ(reference.exitCode, kExitOk) << reference.err;
    const CommandRun lowReference = runCorrect(Joined({"--table", exact_}, cluster));
    struct Case {
        const char* heavy;
        bool atHigh;
        std::string refusal;  // "": corrected as with the exact label
    };
    const std::string nearest = "which is no isotope of C (12, 13.00335483507) in the isotope table ";
    const std::vector<Case> cases = {
        {"13.01", true, "X (line 85) has the isotope mass 13.01, " + nearest},
        {"13.1", true, "the nearest is 13.00335483507, 0.09665 u away"},
        {"13.49", true, "has the isotope mass 13.49"},
        {"12.51", true, "has the isotope mass 12.51"},
        {"14.0032", true, "has the isotope mass 14.0032"},
        {"13.0033550", true, ""},  // 1.6e-7 u off: the element's isotope, written with fewer digits
        {"13.01", false, ""},
        {"14.0032", false, "has the isotope mass 14.0032, which is no isotope of C (12, 13) in the isotope table "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heavy) + (c.atHigh ? " at high resolution" : " at low resolution"));
        const std::string table = tableWith(std::string("X,12,0.01,") + c.heavy + ",0.99");
        const CommandRun run
            = runCorrect(Joined(Joined({"--table", table}, c.atHigh ? high : std::vector<std::string>{}), cluster));
        if (c.refusal.empty()) {
            EXPECT_EQ(run.exitCode, kExitOk) << run.err;
            EXPECT_EQ(run.out, (c.atHigh ? reference : lowReference).out);
        } else {
            EXPECT_EQ(run.exitCode, kExitCalculationFailed);
            EXPECT_THAT(run.err, HasSubstr(c.refusal));
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST_F(CorrectionModel, BadModelOptionsAreUsageErrorsBeforeAnyFileIsRead)
{
    // The table named does not exist: a usage error comes first.
    const std::vector<std::vector<std::string>> cases = {
        {"--tracer-purity", "0"},                 // no heavy isotope at all
        {"--tracer-purity", "1.5"},               // more than all
        {"--tracer-purity", "99%"},               // not a number
        {"--resolution", "0"},                    // not above 0
        {"--resolution", "-70000"},               // below 0
        {"--resolution", "7e4", "--resolution-at", "0"},  // no m/z
        {"--resolution", "7e4", "--resolution-formula", "tof"},  // no such formula
        {"--resolution", "7e4", "--charge", "0"},          // no m/z at charge 0
        {"--resolution", "7e4", "--charge", "1.5"},        // not a charge
        {"--resolution-at", "200"},               // high resolution without R for one cluster
        {"--no-tracer-natural-abundance=yes"},    // a flag takes no value
    };
    for (const std::vector<std::string>& words : cases) {
        SCOPED_TRACE(words.front() + " " + words.back());
        // CH4 with two numbers is valid for both commands, as two areas or as two fractions, which
        // leaves the option under test as the one thing wrong on the command line.
        const std::vector<std::string> args = Joined(Joined({"--table", "no-such-table.txt"}, words), {"CH4", "1", "1"});
        EXPECT_THROW(runCorrect(args), UsageError);
        EXPECT_THROW(runSimulate(args), UsageError);
    }
}

}  // namespace
