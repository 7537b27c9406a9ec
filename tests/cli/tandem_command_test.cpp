/*
 * Checks correct and simulate for MS/MS clusters, whose species are positions x.y: x is the
 * precursor's shift and y the product ion's. Most tests simulate the same mix of 0.0, 1.1 and 3.2,
 * pass the printed intensities to correct, typed or as a batch, and expect the fractions and both
 * mean enrichments back. Further tests add noise for confidence figures and check the messages for
 * requests that are refused. TsvRows, NamedValues and Joined carry the output of one command into
 * the words of the next.
 */
#include "command_test.h"
#include "commands.h"
#include "program_run.h"
#include "correction_report.h"
#include "temp_files.h"
#include "tracer_command_test.h"
#include "tsv_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Holds the precursor and its two parts for the tests. The parts add up to the precursor, C3H5O2 +
// C2H4O = C5H9O3, and the tests' expected numbers rest on their three and two carbons.
class TandemCommand : public CommandTest {
protected:
    // Glutamate-like C5: a C3 product ion and a C2 neutral loss.
    std::vector<std::string> words(std::vector<std::string> more) const
    {
        // The formula comes last of the fixed words, so the added ones can be peak values
        // directly. Options such as --noise may follow the formula too. The output is TSV here, so
        // a test of the text report has to build its own list.
        return Joined({"--table", NaturalTablePath().string(), "--fragment", "C3H5O2", "--neutral-loss", "C2H4O",
                       "--format", "tsv", "C5H9O3"},
                      more);
    }
};

// simulate prints every (x, y) of the species; correct reads them back by
// name and recovers the species, the rows naming each one's product ion shift.
TEST_F(TandemCommand, SimulatedPositionsCorrectBackToTheSpecies)
{
    const CommandRun simulated = runSimulate(words({"0.0=50", "1.1=10", "3.2=40"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    EXPECT_THAT(simulated.out, StartsWith("isotopologue\tintensity\nM+0.0\t"));
    // y runs from 0 to 3 and x - y from 0 to 2, so there are 4 x 3 = 12 positions.
    ASSERT_EQ(TsvRows(simulated.out).size(), 12u);  // (0,0) to (5,3)
    const CommandRun corrected = runCorrect(words(NamedValues(simulated.out)));
    ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
    EXPECT_THAT(corrected.out, StartsWith(std::string(kCorrectionTsvHeader) + kTandemTsvColumns + "\n"));
    for (const std::vector<std::string>& row : TsvRows(corrected.out)) {
        SCOPED_TRACE(row.at(3));
        ASSERT_EQ(row.size(), 11u);
        // The shares 50, 10 and 40 sum to 100 and come back as 0.5, 0.1 and 0.4. The other nine
        // positions must return to 0.
        const double expected = row[3] == "M+0.0" ? 0.5 : row[3] == "M+1.1" ? 0.1 : row[3] == "M+3.2" ? 0.4 : 0.0;
        EXPECT_NEAR(std::stod(row[6]), expected, 1e-9);
        // (0.1 x 1 + 0.4 x 3) / 5 = 0.26, weighted by x over the precursor's five carbons.
        EXPECT_NEAR(std::stod(row[8]), (0.1 * 1 + 0.4 * 3) / 5, 1e-9);  // the precursor's mean enrichment
        // The last character is the whole of y, as y is at most 3 here.
        EXPECT_EQ(row[9], row[3].substr(row[3].size() - 1));
        // (0.1 x 1 + 0.4 x 2) / 3 = 0.3, weighted by y over the product ion's three carbons.
        EXPECT_NEAR(std::stod(row[10]), (0.1 * 1 + 0.4 * 2) / 3, 1e-9);
    }
    // The same values in their order, unnamed, give the same rows under x.y names.
    std::vector<std::string> plain;
    for (const std::vector<std::string>& row : TsvRows(simulated.out))
        plain.push_back(row.at(1));
    const CommandRun ordered = runCorrect(words(plain));
    ASSERT_EQ(ordered.exitCode, kExitOk) << ordered.err;
    const std::vector<std::vector<std::string>> rows = TsvRows(ordered.out);
    ASSERT_EQ(rows.size(), 12u);
    // Unnamed values are taken by x, then y: 0.0, 1.0, 1.1, 2.0, 2.1, 2.2, 3.1, 3.2 and so on. 3.0
    // does not occur, since the neutral loss has only two carbons, so 2.0 is row 3 and 3.2 is row
    // 7.
    EXPECT_EQ(rows[3].at(3), "2.0");
    EXPECT_NEAR(std::stod(rows[7].at(6)), 0.4, 1e-9);  // 3.2
}

// A batch's metabolites give the product ion and neutral loss; its rows name
// their positions x.y or M+x.y in any order, and a position outside the
// species fails its own cluster only.
TEST_F(TandemCommand, BatchReadsTheMetabolitesPartsAndNamedPositions)
{
    const CommandRun simulated = runSimulate(words({"0.0=50", "1.1=10", "3.2=40"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    const std::vector<std::vector<std::string>> rows = TsvRows(simulated.out);
    // The test in the loop's head compares before it decrements, so the body sees 11 down to 0 and
    // the unsigned index stops in time. Even rows lose their "M+": row 11 is written as M+5.3 and
    // row 10 as 4.3.
    for (std::size_t r = rows.size(); r-- > 0;)  // backwards, half without the prefix
        measurements += "a\tglu\t" + (r % 2 == 0 ? rows[r].at(0).substr(2) : rows[r].at(0)) + "\t" + rows[r].at(1) + "\n";
    // Sample b has one valid position and 1.2, where the product ion would be shifted further than
    // the precursor it comes from.
    measurements += "b\tglu\t0.0\t1\nb\tglu\t1.2\t1\n";
    const std::string metabolites = path("metabolites.tsv", "name\tformula\tfragment\tneutral_loss\n"
                                                            "glu\tC5H9O3\tC3H5O2\tC2H4O\n");
    // No --fragment or --neutral-loss here: the batch takes both from the metabolites table's
    // columns.
    const CommandRun corrected = runCorrect({"--table", NaturalTablePath().string(), "--metabolites", metabolites,
                                             "--format", "tsv", path("measurements.tsv", measurements)});
    // One failed cluster sets the exit code of the whole run, although sample a's results are
    // still written.
    EXPECT_EQ(corrected.exitCode, kExitCalculationFailed);
    EXPECT_THAT(corrected.err, HasSubstr("1.2 lies outside the species of this product ion and neutral loss: 3 "
                                         "atoms of the product ion and 2 of the neutral loss can carry the label, so "
                                         "a position x.y has y from 0 to 3 (and at most x) and x - y from 0 to 2"));
    EXPECT_THAT(corrected.out, StartsWith(std::string(kCorrectionTsvHeader) + kTandemTsvColumns + "\n"));
    const std::vector<std::vector<std::string>> out = TsvRows(corrected.out);
    // Twelve rows of sample a and the two of sample b, which keeps its rows although it failed.
    ASSERT_EQ(out.size(), 14u);
    for (std::size_t r = 0; r < 12; ++r) {
        const std::string& name = out[r].at(3);
        SCOPED_TRACE(name);
        // Rows keep the name they were given, with or without the prefix, so it is removed before
        // comparing. What follows the point is then y: "3.2" gives "2".
        const std::string position = name.starts_with("M+") ? name.substr(2) : name;
        const double expected = position == "0.0" ? 0.5 : position == "1.1" ? 0.1 : position == "3.2" ? 0.4 : 0.0;
        EXPECT_NEAR(std::stod(out[r].at(6)), expected, 1e-9);
        EXPECT_EQ(out[r].at(9), position.substr(2));
        EXPECT_NEAR(std::stod(out[r].at(10)), 0.3, 1e-9);
    }
    EXPECT_EQ(out[13].at(9), "2");  // the product ion's shift of a row without a result
    // The explanation of each share is one stage's: an MS/MS batch says so instead of leaving it out unsaid.
    const CommandRun explained = runCorrect({"--table", NaturalTablePath().string(), "--metabolites", metabolites,
                                             "--explain", path("measurements.tsv", measurements)});
    EXPECT_THAT(explained.err, HasSubstr("no explanation: the explanation of each share is for one stage")) << explained.err;
}

// The replicates of a noisy MS/MS cluster give the product ion's mean
// enrichment its confidence beside the precursor's.
TEST_F(TandemCommand, NoiseGivesBothMeanEnrichmentsTheirConfidence)
{
    const CommandRun simulated = runSimulate(words({"0.0=50", "1.1=10", "3.2=40"}));
    ASSERT_EQ(simulated.exitCode, kExitOk) << simulated.err;
    const CommandRun corrected
        = runCorrect(words(Joined({"--noise", "0.01", "--replicates", "200"}, NamedValues(simulated.out))));
    ASSERT_EQ(corrected.exitCode, kExitOk) << corrected.err;
    // Only the end of the header is compared: the product ion's three columns must come after the
    // precursor's three.
    EXPECT_THAT(corrected.out.substr(0, corrected.out.find('\n')),
                testing::EndsWith("\tmean_enrichment_sd\tmean_enrichment_low\tmean_enrichment_high"
                                  "\tproduct_mean_enrichment_sd\tproduct_mean_enrichment_low"
                                  "\tproduct_mean_enrichment_high"));
    const std::vector<std::string> row = TsvRows(corrected.out).front();
    // Eleven columns as without noise, then standard deviation, low and high for the fraction (11
    // to 13), the precursor's mean enrichment (14 to 16) and the product ion's (17 to 19).
    ASSERT_EQ(row.size(), 20u);
    const double product = 0.9 / 3;
    EXPECT_GT(std::stod(row[17]), 0);
    // The true value, 0.3, has to lie strictly inside the interval, which also shows that the
    // noise gave it a width.
    EXPECT_LT(std::stod(row[18]), product);
    EXPECT_GT(std::stod(row[19]), product);
    // Spelled out instead of using words(), which would ask for TSV and not for the text report.
    const CommandRun text = runCorrect(Joined({"--table", NaturalTablePath().string(), "--fragment", "C3H5O2",
                                               "--neutral-loss", "C2H4O", "--noise", "0.01", "--replicates", "200",
                                               "C5H9O3"},
                                              NamedValues(simulated.out)));
    ASSERT_EQ(text.exitCode, kExitOk) << text.err;
    EXPECT_THAT(text.out, HasSubstr("\nmean enrichment of the product ion\t30.00 % ± "));

    // simulate's replicates recover both as well, the product ion's last.
    const CommandRun precision = runSimulate(words({"--noise", "0.01", "--replicates", "200", "0.0=50", "1.1=10",
                                                    "3.2=40"}));
    ASSERT_EQ(precision.exitCode, kExitOk) << precision.err;
    const std::vector<std::vector<std::string>> quantities = TsvRows(precision.out);
    // Guards the size() - 2 below, which would wrap around for a shorter list.
    ASSERT_GE(quantities.size(), 2u);
    const std::vector<std::string>& precursorRow = quantities[quantities.size() - 2];
    const std::vector<std::string>& productRow = quantities.back();
    EXPECT_EQ(precursorRow.at(0), "mean_enrichment");
    EXPECT_EQ(productRow.at(0), "product_mean_enrichment");
    // The true value is computed from the given species and must be exact but for rounding; the
    // mean comes from noisy replicates and gets the wider tolerance of 0.01.
    EXPECT_NEAR(std::stod(productRow.at(1)), product, 1e-12);
    EXPECT_NEAR(std::stod(productRow.at(2)), product, 0.01);
}

TEST_F(TandemCommand, RefusesWhatItCannotModel)
{
    struct Case {
        const char* what;
        std::vector<std::string> words;
        // A part of the expected text, enough to show that the error was raised for the intended
        // reason and not for another one in the same words.
        std::string message;
    };
    const std::string table = NaturalTablePath().string();
    const std::vector<Case> cases = {
        {"a neutral loss alone", {"--neutral-loss", "CH2", "C3H6O", "1", "2"}, "goes with --fragment FORMULA"},
        {"high resolution", {"--fragment", "C2H4O", "--resolution", "70000", "C3H6O", "1"}, "low resolution only"},
        {"ultra-high resolution", {"--fragment", "C2H4O", "--resolution", "ultra", "C3H6O", "1"}, "low resolution only"},
        {"two tracers", {"--fragment", "C2H4O", "--tracer", "C=X", "--tracer", "N=Z", "C3H6O", "1"}, "for one tracer"},
        {"a batch", {"--fragment", "C2H4O", "--metabolites", "m.tsv", "x.tsv"}, "metabolites table's fragment"},
        {"named and plain values", {"--fragment", "C2H4O", "C3H6O", "1", "M+1.0=2"}, "not some of each"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Caught by hand because the message has to be read as well. The failure line after
            // this call is reached only if nothing was thrown, and it lets the remaining cases
            // run.
            runCorrect(Joined({"--table", table}, c.words));
            ADD_FAILURE() << "no usage error";
        } catch (const UsageError& e) {
            EXPECT_THAT(e.message, HasSubstr(c.message));
        }
    }
    // plot is run through the program, so its refusal is seen as an exit code and error text and
    // not as an exception.
    const ProgramRun plotted = RunProgram({"plot", "simulate", "--table", table, "--fragment", "C2H4O",
                                           "--neutral-loss", "CH2", "C3H6O", "0.0=1", "-o", path("sim.svg", "")});
    EXPECT_EQ(plotted.exitCode, kExitUsage);
    EXPECT_THAT(plotted.err, HasSubstr("plot simulate draws one stage's cluster"));
    // These words are well formed, so no UsageError is raised: the calculation itself reports that
    // two values cannot determine 12 species.
    const CommandRun parts = runCorrect(words({"1", "2"}));
    EXPECT_EQ(parts.exitCode, kExitCalculationFailed);
    EXPECT_THAT(parts.err, HasSubstr("2 peaks were measured, but telling the 12 species apart"));
}

}  // namespace
