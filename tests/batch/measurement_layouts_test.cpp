/*
 * Runs whole measurement tables, built as strings, through CorrectBatch and checks what comes out.
 * The constants hold the measured values of two samples, small builders write them in a given
 * layout, and the fixture corrects the text against the one-carbon table and compares the clusters
 * with fractions worked by hand. The later tests cover notes, isotopologues left out or not
 * measured, peak groups, rejected headers and fit warnings. The last one stands apart from the
 * fixture: it compares a two-tracer export with the same data in the long layout.
 */
#include "correction_batch.h"

#include "calculation_error_matchers.h"
#include "correction_report.h"
#include "fit_warnings.h"
#include "hcn_fixture.h"
#include "isotope_table.h"
#include "one_carbon_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Ethane's two carbons in the one-carbon table, worked by hand: species 0
// shows 0.9801, 0.0198, 0.0001 at M+0 .. M+2, species 1 0.099, 0.892, 0.009,
// species 2 0.01, 0.18, 0.81. Sample S1 holds them 5 : 3 : 2, S2 only species 0.
constexpr const char* kS1[] = {"0.52175", "0.3135", "0.16475"};
constexpr const char* kS2[] = {"0.9801", "0.0198", "0.0001"};
// S1's values mix the species' patterns in these shares: M+0 is 0.5 * 0.9801 + 0.3 * 0.099 + 0.2 *
// 0.01 = 0.52175. The correction has to undo that mixture, so a change to one array needs a change
// to the other.
const std::vector<double> kS1Fractions{0.5, 0.3, 0.2};
const std::vector<double> kS2Fractions{1, 0, 0};
constexpr const char* kMetabolites = "name\tformula\nethane\tC2H6\n";

// El-MAVEN's isotope export of ethane, the columns of its published layout
// before the samples'.
constexpr const char* kElMavenHeader = "label,metaGroupId,groupId,goodPeakCount,medMz,medRt,maxQuality,adductName,"
                                       "isotopeLabel,compound,compoundId,formula,expectedRtDiff,ppmDiff,parent,S1,S2\n";

// One row carries both samples' values at position i, which must be 0 to 2, the range of the value
// arrays. The label is passed separately, so the caller has to keep it in step with i. The group
// is written as metaGroupId, while groupId is i + 1.
std::string elMavenRow(const char* label, const char* formula, int i, int group = 0)
{
    return "," + std::to_string(group) + "," + std::to_string(i + 1) + ",2,30.05,1.2,0.8,[M+H]+," + label
           + ",ethane,e1," + formula + ",0,1.5,30.05," + kS1[i] + "," + kS2[i] + "\n";
}

// Writes three rows per sample, S1 before S2, which is the order expectFractions relies on. The
// header is copied as it stands, so it must use the same separator and end with its own line
// break.
std::string longTable(const std::string& header, char separator, bool decimalCommas = false)
{
    std::string text = header;
    for (const auto& [sample, values] : {std::pair{"S1", kS1}, std::pair{"S2", kS2}})
        for (int i = 0; i < 3; ++i) {
            std::string value = values[i];
            // 0.52175 becomes 0,52175, so decimal commas need a separator other than the comma, or
            // each value would fall into two fields.
            if (decimalCommas)
                std::replace(value.begin(), value.end(), '.', ',');
            text += std::string(sample) + separator + "ethane" + separator + std::to_string(i) + separator + value + "\n";
        }
    return text;
}

class MeasurementLayouts : public ::testing::Test {
protected:
    // An empty optional for the metabolites means that no such table is given, and the formulas
    // must then come from the measurements themselves. The default name m.csv recurs in the notes
    // and errors that the tests expect. Exceptions pass through to the caller.
    CorrectionBatch correct(const std::string& measurements, std::optional<std::string_view> metabolites = kMetabolites,
                            const std::string& name = "m.csv")
    {
        return CorrectBatch(table_, "t.txt", {measurements, name, metabolites, "met.tsv", std::nullopt, ""});
    }

    static void expectFractions(const CorrectionBatch& batch)
    {
        // A failed ASSERT leaves only this helper, so the loop over the layouts goes on with its
        // next case. The count also shows that no other column was taken for a sample.
        ASSERT_EQ(batch.clusters.size(), 2u);
        for (const auto& [c, fractions] : {std::pair{0, kS1Fractions}, std::pair{1, kS2Fractions}}) {
            const BatchCluster& cluster = batch.clusters[static_cast<std::size_t>(c)];
            SCOPED_TRACE(cluster.sample);
            // The first problem is printed on failure; the check for an empty list is needed
            // because front() on an empty vector is undefined.
            ASSERT_TRUE(cluster.correction) << (cluster.problems.empty() ? "" : cluster.problems.front());
            ASSERT_EQ(cluster.correction->fractions.size(), 3u);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(cluster.correction->fractions[k], fractions[k], 1e-9);
        }
        EXPECT_EQ(batch.clusters[0].sample, "S1");
        EXPECT_EQ(batch.clusters[1].sample, "S2");
    }

    // GoogleTest builds a new fixture object for each test, so the table is parsed afresh and no
    // state passes between tests.
    const IsotopeTable table_ = ParseIsotopeTable(OneCarbonTable(), "t.txt");
};

TEST_F(MeasurementLayouts, EveryLayoutAndSeparatorGivesTheHandWorkedFractions)
{
    struct Case {
        const char* why;
        std::string measurements;
        std::optional<std::string_view> metabolites = kMetabolites;
    };
    std::string wide = "sample\tmetabolite\tM+0\tM+1\tM+2\n";
    std::string wideM = "Sample,Metabolite,M0,M1,M2\n";  // and the names in capitals
    // The wide layout holds a sample's three positions in one row, so two rows carry what the long
    // layout spreads over six.
    for (const auto& [sample, values] : {std::pair{"S1", kS1}, std::pair{"S2", kS2}}) {
        wide += std::string(sample) + "\tethane\t" + values[0] + "\t" + values[1] + "\t" + values[2] + "\n";
        wideM += std::string(sample) + ",ethane," + values[0] + "," + values[1] + "," + values[2] + "\n";
    }
    // Here the samples are columns: three rows, one per label, hold both clusters.
    const std::string elMaven = std::string(kElMavenHeader) + elMavenRow("C12 PARENT", "C2H6", 0)
                                + elMavenRow("C13-label-1", "C2H6", 1) + elMavenRow("C13-label-2", "C2H6", 2);
    std::string accuCor = "Compound,Formula,IsotopeLabel,S1,S2\n";
    for (int i = 0; i < 3; ++i)
        accuCor += std::string("ethane,C2H6,") + (i == 0 ? "C12 PARENT" : "C13-label-" + std::to_string(i)) + ","
                   + kS1[i] + "," + kS2[i] + "\n";
    // Cases whose rows carry the right formula pass no metabolites table. One case writes CH4 in
    // its rows and does pass the table: methane's single carbon would give two fractions, so the
    // three that expectFractions demands show that the table's C2H6 takes precedence over the
    // column.
    const std::vector<Case> cases = {
        {"tabs", longTable("sample\tmetabolite\tisotopologue\tarea\n", '\t')},
        {"commas, a BOM, CR LF, names in capitals with blanks",
         "\xEF\xBB\xBF" + [] {
             std::string text = longTable("Sample, Metabolite ,ISOTOPOLOGUE,Area\n", ',');
             std::string crlf;
             // Each line feed becomes CR LF, so that the last field of a line, the header's
             // included, is followed by a carriage return.
             for (const char c : text)
                 crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }()},
        {"quoted fields", longTable("\"sample\",\"metabolite\",\"isotopologue\",\"area\"\n", ',')},
        {"semicolons and decimal commas", longTable("sample;metabolite;isotopologue;area\n", ';', true)},
        {"semicolons and decimal points", longTable("sample;metabolite;isotopologue;area\n", ';')},
        {"wide", wide},
        {"wide, Mk and commas", wideM},
        {"El-MAVEN's export, the formula from its column", elMaven, std::nullopt},
        {"El-MAVEN's export, the metabolites table naming the compound",
         std::string(kElMavenHeader) + elMavenRow("C12 PARENT", "CH4", 0) + elMavenRow("C13-label-1", "CH4", 1)
             + elMavenRow("C13-label-2", "CH4", 2)},
        {"AccuCor's sheet", accuCor, std::nullopt},
        {"AccuCor's sheet with m/z and retention time columns, which are no samples",
         [&] {
             // The mz and RT columns stand just before the samples. Taken as samples they would
             // make four clusters instead of two.
             std::string text = "Compound,Formula,IsotopeLabel,mz,RT,S1,S2\n";
             for (int i = 0; i < 3; ++i)
                 text += std::string("ethane,C2H6,") + (i == 0 ? "C12 PARENT" : "C13-label-" + std::to_string(i))
                         + ",31.05,2.5," + kS1[i] + "," + kS2[i] + "\n";
             return text;
         }(),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectFractions(correct(c.measurements, c.metabolites));
    }
}

TEST_F(MeasurementLayouts, TheReportSaysOnceHowTheTableWasRead)
{
    // Returns a copy of the notes, because the batches passed in are temporaries that end with
    // their statement.
    const auto notesOf = [](const CorrectionBatch& batch) { return batch.notes; };
    // A table read without any special interpretation adds no note.
    EXPECT_TRUE(notesOf(correct(longTable("sample\tmetabolite\tisotopologue\tarea\n", '\t'))).empty());
    const std::vector<std::string> commas
        = notesOf(correct(longTable("sample;metabolite;isotopologue;area\n", ';', true)));
    ASSERT_EQ(commas.size(), 1u);
    EXPECT_EQ(commas[0], "m.csv: its values are written with decimal commas, as its fields are separated by "
                         "semicolons: line 2's 0,52175 is read as 0.52175.");
    const std::vector<std::string> elMaven = notesOf(correct(std::string(kElMavenHeader) + elMavenRow("C12 PARENT", "C2H6", 0)
                                                                 + elMavenRow("C13-label-1", "C2H6", 1)
                                                                 + elMavenRow("C13-label-2", "C2H6", 2),
                                                             std::nullopt));
    ASSERT_EQ(elMaven.size(), 1u);
    EXPECT_EQ(elMaven[0], "m.csv is read as El-MAVEN's isotope export: a cluster per compound and sample, 2 samples "
                          "(S1 to S2); an isotopologue it leaves out is measured as 0.");
}

// El-MAVEN and AccuCor write no row for an isotopologue they found nothing
// at, and take it as 0: so is it here, up to the last one the molecule can
// carry, and the cluster's notes say which.
TEST_F(MeasurementLayouts, AnIsotopologueTheExportLeavesOutIsMeasuredAs0AndSaidSo)
{
    // The row for M+1 is missing, and M+2 follows M+0 directly. The position therefore has to come
    // from the label and not from the row's place in the file.
    const std::string leftOut = std::string(kElMavenHeader) + elMavenRow("C12 PARENT", "C2H6", 0)
                                + elMavenRow("C13-label-2", "C2H6", 2);
    const CorrectionBatch batch = correct(leftOut, std::nullopt);
    // The reference has the same values in the long layout with M+1 written as 0, so it needs no
    // rule for isotopologues left out.
    std::string zero = "sample\tmetabolite\tisotopologue\tarea\n";
    for (const auto& [sample, values] : {std::pair{"S1", kS1}, std::pair{"S2", kS2}})
        zero += std::string(sample) + "\tethane\t0\t" + values[0] + "\n" + sample + "\tethane\t1\t0\n" + sample
                + "\tethane\t2\t" + values[2] + "\n";
    const CorrectionBatch reference = correct(zero);
    ASSERT_EQ(batch.clusters.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        ASSERT_TRUE(batch.clusters[c].correction);
        ASSERT_TRUE(reference.clusters[c].correction);
        // Compared without a tolerance: both ways must hand the same numbers to the fit, so even
        // the last bit has to agree.
        EXPECT_EQ(batch.clusters[c].correction->fractions, reference.clusters[c].correction->fractions);
        EXPECT_THAT(batch.clusters[c].notes,
                    testing::Contains(HasSubstr("M+1 is not in m.csv: measured as 0, as El-MAVEN and AccuCor take")));
    }
    // The last positions too, up to the molecule's labelable atoms.
    const CorrectionBatch last = correct(std::string(kElMavenHeader) + elMavenRow("C12 PARENT", "C2H6", 0), std::nullopt);
    ASSERT_TRUE(last.clusters[0].correction);
    // C2H6 has two carbons to label, so the positions run from M+0 to M+2. The one row in the
    // export is filled up to three values, two of them 0.
    EXPECT_EQ(last.clusters[0].measured.size(), 3u);
    EXPECT_THAT(last.clusters[0].notes, testing::Contains(HasSubstr("M+1 and M+2 are not in m.csv")));
}

// A compound found in two peak groups (two retention times) is two
// clusters per sample, told apart by their group.
TEST_F(MeasurementLayouts, ElMavensPeakGroupsOfOneCompoundAreClustersOfTheirOwn)
{
    std::string twoGroups = kElMavenHeader;
    for (int group = 1; group <= 2; ++group)
        for (int i = 0; i < 3; ++i)
            twoGroups += elMavenRow(i == 0 ? "C12 PARENT" : i == 1 ? "C13-label-1" : "C13-label-2", "C2H6", i, group);
    const CorrectionBatch batch = correct(twoGroups, std::nullopt);
    // Two peak groups times two samples make four clusters.
    ASSERT_EQ(batch.clusters.size(), 4u);
    EXPECT_THAT(CorrectionText(batch), HasSubstr("sample S2, metabolite ethane (C2H6), peak group 2"));
    // Older versions write metaGroupId 0 for every group: a label met again opens the next.
    std::string oldVersion = kElMavenHeader;
    // The group only repeats the rows here and is not passed on, so metaGroupId stays 0 in all
    // six. The second C12 PARENT is the repeated label that has to open the next group.
    for (int group = 1; group <= 2; ++group)
        for (int i = 0; i < 3; ++i)
            oldVersion += elMavenRow(i == 0 ? "C12 PARENT" : i == 1 ? "C13-label-1" : "C13-label-2", "C2H6", i);
    const CorrectionBatch old = correct(oldVersion, std::nullopt);
    ASSERT_EQ(old.clusters.size(), 4u);
    for (const BatchCluster& cluster : old.clusters)
        EXPECT_EQ(cluster.outcome, ClusterOutcome::Corrected) << cluster.sample << " " << cluster.peakGroup;
}

TEST_F(MeasurementLayouts, AHeaderOfNoLayoutSaysWhatEachNeeds)
{
    // The call is wrapped in a lambda so that the matcher can make it and catch the exception. A
    // header with compound in place of metabolite matches neither the long nor the wide layout.
    EXPECT_THAT([&] { correct("sample,compound,M+0\nS1,ethane,1\n"); },
                ThrowsCalculationError(HasSubstr("m.csv, line 1: the header names no layout of measurements. The long "
                                                 "layout has the columns sample, metabolite, isotopologue and area")));
    // M+0 and M0 are two spellings of position 0. Neither column is preferred: the table is
    // refused, and the message counts columns from 1.
    EXPECT_THAT([&] { correct("sample,metabolite,M+0,M0\nS1,ethane,1,1\n"); },
                ThrowsCalculationError(HasSubstr("columns 3 (M+0) and 4 (M0) name the same isotopologue")));
    EXPECT_THAT([&] { correct("Compound,Formula,IsotopeLabel\nethane,C2H6,C12 PARENT\n", std::nullopt); },
                ThrowsCalculationError(HasSubstr("but no column of a sample's values")));
    // The long layout has no formula column, so without a metabolites table nothing gives ethane's
    // formula.
    EXPECT_THAT([&] { correct(longTable("sample\tmetabolite\tisotopologue\tarea\n", '\t'), std::nullopt); },
                ThrowsCalculationError(HasSubstr("have no formula column, and no metabolites table was given")));
}

// A peak that was not measured is left out of the fit; a written 0 is a
// measurement. Ethane's M+3 holds nothing: measured as 0 or not at all, the
// fractions are the same; M+1 not measured leaves species 1 unidentified.
TEST_F(MeasurementLayouts, AValueNotMeasuredIsLeftOutOfTheFitAndMarked)
{
    const std::string header = "sample\tmetabolite\tisotopologue\tarea\n";
    // Only the M+3 field varies. It is inserted exactly as given, blanks included, so that the
    // reader meets the marker as a file would hold it.
    const auto s1With = [&](const std::string& m3) {
        return header + "S1\tethane\t0\t0.52175\nS1\tethane\t1\t0.3135\nS1\tethane\t2\t0.16475\nS1\tethane\t3\t" + m3
               + "\n";
    };
    for (const char* missing : {"", "NA", "n/a", "N/A", "#N/A", "ND", "n.d.", " na "}) {
        SCOPED_TRACE(missing);
        const CorrectionBatch batch = correct(s1With(missing));
        ASSERT_EQ(batch.clusters.size(), 1u);
        ASSERT_TRUE(batch.clusters[0].correction) << batch.clusters[0].problems.front();
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(batch.clusters[0].correction->fractions[k], kS1Fractions[k], 1e-9);
        EXPECT_THAT(CorrectionText(batch), HasSubstr("\nM+3\tnot measured\t-\t-\t-\n"));
        EXPECT_THAT(batch.clusters[0].notes,
                    testing::Contains("M+3 was not measured (NA or an empty field): left out of the fit."));
        // The TSV repeats the field as the file wrote it, while the text report replaces each
        // marker with the words not measured.
        EXPECT_THAT(CorrectionTsv(batch), HasSubstr("\nS1\tethane\t\t3\t" + std::string(missing) + "\t\t\t\t"));
    }
    const CorrectionBatch zero = correct(s1With("0"));
    ASSERT_TRUE(zero.clusters[0].correction);
    // A written 0 keeps its residuum, 0 %, where the unmeasured peak above shows a dash, and it
    // adds no note.
    EXPECT_THAT(CorrectionText(zero), HasSubstr("\nM+3\t0\t-\t-\t0 %\n"));
    EXPECT_TRUE(zero.clusters[0].notes.empty());

    // M+0, M+2 and M+3 remain, but no species reaches M+3, so two informative peaks face three
    // unknown species: one position short. The cluster fails with a message that names its lines,
    // and the batch itself does not throw.
    const CorrectionBatch unidentified = correct(header + "S1\tethane\t0\t0.52175\nS1\tethane\t1\tNA\n"
                                                          "S1\tethane\t2\t0.16475\nS1\tethane\t3\t0\n");
    ASSERT_EQ(unidentified.clusters[0].outcome, ClusterOutcome::Failed);
    EXPECT_THAT(unidentified.clusters[0].problems.front(),
                HasSubstr("m.csv, lines 2 to 5 (sample S1, metabolite ethane): M+1 was not measured: without it the "
                          "measured peaks cannot tell the species 0, 1 and 2 apart, and the cluster lacks 1 position."));
}

// The fit warnings go by the peaks measured: an outlier at M+3 is named with
// or without noise, the peak not measured never.
TEST_F(MeasurementLayouts, FitWarningsLeaveAPeakNotMeasuredOut)
{
    // No species of ethane reaches M+3, so the fit cannot explain the 0.05 there, about 4.8 % of
    // the measured sum of 1.05.
    const CorrectionBatch batch = correct("sample\tmetabolite\tisotopologue\tarea\n"
                                          "S1\tethane\t0\t0.52175\nS1\tethane\t1\t0.3135\nS1\tethane\t2\t0.16475\n"
                                          "S1\tethane\t3\t0.05\nS1\tethane\t4\tNA\n");
    const BatchCluster& cluster = batch.clusters.at(0);
    ASSERT_TRUE(cluster.correction) << cluster.problems.front();
    for (const std::optional<MeasurementNoise>& noise :
         {std::optional<MeasurementNoise>(), std::optional(MeasurementNoise{0.01, false}),
          std::optional(MeasurementNoise{0.002, true})}) {
        SCOPED_TRACE(noise ? noise->sd : 0);
        // The warnings are computed directly from the batch's own results: the patterns the
        // cluster was corrected with, its measured values and its correction.
        const std::vector<FitWarning> warnings =
            FitWarnings(cluster.modelled->patterns, cluster.measured, *cluster.correction, noise);
        // Exactly one warning: M+4 must not add a second, nor may the peaks that the species
        // explain.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].position, 3);
        // The limit has to be above 0 without a noise model too.
        EXPECT_GT(warnings[0].limit, 0);
    }
}

// Two tracers' labels, C13N15-label-i-j, make a two-tracer cluster: HCN at
// high resolution, as El-MAVEN exports it and in the long layout.
TEST(SeveralTracerLayouts, ElMavensTwoTracerLabelsGiveTheClusterOfTheLongLayout)
{
    const IsotopeTable table = ParseIsotopeTable(kHcnFixture, "t.txt");
    const CorrectionModel model = HcnHighResolutionModel();
    // A few of the export's columns are enough. The sample is called a, and the parent column
    // beside it holds numbers as well but must not become a second sample.
    const std::string elMaven = "isotopeLabel,compound,formula,parent,a\n"
                                "C12 PARENT,hcn,HCN,27,13\n"
                                "C13-label-1,hcn,HCN,28,25\n"
                                "N15-label-1,hcn,HCN,28,2\n"
                                "C13N15-label-1-1,hcn,HCN,29,0\n";
    // The same four values in the same order: N15-label-1 corresponds to C0N1, and C12 PARENT to
    // C0N0. This layout lacks a formula, so the reference batch gets a metabolites table.
    const std::string longLayout = "sample\tmetabolite\tisotopologue\tarea\n"
                                   "a\thcn\tC0N0\t13\na\thcn\tC1N0\t25\na\thcn\tC0N1\t2\na\thcn\tC1N1\t0\n";
    const CorrectionBatch read = CorrectBatch(table, "t.txt", {elMaven, "e.csv", std::nullopt, "", std::nullopt, ""},
                                              model);
    const CorrectionBatch reference
        = CorrectBatch(table, "t.txt", {longLayout, "m.tsv", "name\tformula\nhcn\tHCN\n", "met.tsv", std::nullopt, ""},
                       model);
    ASSERT_EQ(read.clusters.size(), 1u);
    ASSERT_TRUE(read.clusters[0].correction) << read.clusters[0].problems.front();
    ASSERT_TRUE(reference.clusters[0].correction);
    // Both batches use the same table and model, so any difference would come from reading the
    // labels; hence the exact comparison.
    EXPECT_EQ(read.clusters[0].correction->fractions, reference.clusters[0].correction->fractions);
    const std::string tsv = CorrectionTsv(read);
    // The TSV keeps the export's own label instead of rewriting it as C1N1.
    EXPECT_THAT(tsv, HasSubstr("\na\thcn\t\tC13N15-label-1-1\t0\t"));
    // A label of an element that is no tracer says which --tracer it needs.
    CorrectionModel carbon;
    // With carbon as the only tracer, the rows labeled N15 cannot be placed. The cluster fails and
    // CorrectBatch still returns.
    carbon.tracers = {{"C", "X"}};
    const CorrectionBatch one = CorrectBatch(table, "t.txt", {elMaven, "e.csv", std::nullopt, "", std::nullopt, ""}, carbon);
    ASSERT_EQ(one.clusters[0].outcome, ClusterOutcome::Failed);
    EXPECT_THAT(one.clusters[0].problems.front(), HasSubstr("give a --tracer for every element the file labels"));
}

}  // namespace
