#include "command_test.h"
#include "program_run.h"
#include "tsv_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

const std::string kExamples = (std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples").string();

// The alanine example, simulated at Orbitrap 140,000, as El-MAVEN exports
// such a cluster: a row per isotope label, the labels it found nothing at
// (C13N15-label-1-1) left out.
constexpr const char* kElMavenAlanine
    = "label,metaGroupId,groupId,goodPeakCount,medMz,medRt,maxQuality,adductName,isotopeLabel,compound,compoundId,"
      "formula,expectedRtDiff,ppmDiff,parent,A\n"
      ",1,1,1,90.05,3.2,0.9,[M+H]+,C12 PARENT,alanine,ala,C3H7NO2,0,1.2,90.055,385906\n"
      ",1,2,1,91.05,3.2,0.9,[M+H]+,N15-label-1,alanine,ala,C3H7NO2,0,1.2,90.055,1410\n"
      ",1,3,1,91.05,3.2,0.9,[M+H]+,C13-label-1,alanine,ala,C3H7NO2,0,1.2,90.055,16426\n"
      ",1,4,1,92.06,3.2,0.9,[M+H]+,C13-label-2,alanine,ala,C3H7NO2,0,1.2,90.055,193512\n"
      ",1,5,1,93.05,3.2,0.9,[M+H]+,C13N15-label-2-1,alanine,ala,C3H7NO2,0,1.2,90.055,12350\n"
      ",1,6,1,93.06,3.2,0.9,[M+H]+,C13-label-3,alanine,ala,C3H7NO2,0,1.2,90.055,5973\n"
      ",1,7,1,94.06,3.2,0.9,[M+H]+,C13N15-label-3-1,alanine,ala,C3H7NO2,0,1.2,90.055,384246\n";

// The same cluster converted by hand into the long layout, the peak left out at 0.
constexpr const char* kLongAlanine = "sample\tmetabolite\tisotopologue\tarea\n"
                                     "A\talanine\tC0N0\t385906\nA\talanine\tC0N1\t1410\nA\talanine\tC1N0\t16426\n"
                                     "A\talanine\tC1N1\t0\nA\talanine\tC2N0\t193512\nA\talanine\tC2N1\t12350\n"
                                     "A\talanine\tC3N0\t5973\nA\talanine\tC3N1\t384246\n";

class OtherToolsFiles : public CommandTest {
protected:
    const std::vector<std::string> model_ = {"--table",      kExamples + "/isotopes-15N-exact.txt",
                                             "--tracer",     "C=X",
                                             "--tracer",     "N=Z",
                                             "--resolution", "140000",
                                             "--resolution-at", "200",
                                             "--metabolites", kExamples + "/metabolites.tsv"};

    CommandRun correct(const std::string& file) const
    {
        std::vector<std::string> words = model_;
        words.push_back(file);
        return runCorrect(words);
    }
};

TEST_F(OtherToolsFiles, ElMavensExportAt140000IsCorrectedAsItsLongLayoutIs)
{
    const CommandRun elMaven = correct(path("alanine.csv", kElMavenAlanine));
    const CommandRun converted = correct(path("alanine.tsv", kLongAlanine));
    ASSERT_EQ(elMaven.exitCode, 0) << elMaven.err;
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    // The same report, with what was read and filled said.
    const std::string read = "alanine.csv is read as El-MAVEN's isotope export: a cluster per compound and sample, "
                             "1 sample (A); an isotopologue it leaves out is measured as 0.\n\n";
    ASSERT_THAT(elMaven.out, HasSubstr(read));
    std::string report = elMaven.out.substr(elMaven.out.find(read) + read.size());
    const std::string filled = "C1N1 is not in " + path("alanine.csv", kElMavenAlanine)
                               + ": measured as 0, as El-MAVEN and AccuCor take an isotopologue the export leaves out.\n";
    ASSERT_THAT(report, HasSubstr(filled));
    report.erase(report.find(filled), filled.size());
    EXPECT_EQ(report, converted.out);
    EXPECT_THAT(converted.out, HasSubstr("\nC3N1\t384246\t"));
}

// The same cluster as a wide table, a column per peak, gives the example's report.
TEST_F(OtherToolsFiles, AWideTableOfTwoTracersIsCorrectedAsItsLongLayoutIs)
{
    const CommandRun wide = correct(path("wide.tsv", "sample\tmetabolite\tC0N0\tC0N1\tC1N0\tC1N1\tC2N0\tC2N1\tC3N0\tC3N1\n"
                                                     "A\talanine\t385906\t1410\t16426\t178\t193512\t12350\t5973\t384246\n"));
    const CommandRun example = correct(kExamples + "/alanine-13C-15N.tsv");
    ASSERT_EQ(wide.exitCode, 0) << wide.err;
    ASSERT_EQ(example.exitCode, 0) << example.err;
    const std::string read = "wide.tsv is read as a wide table: a cluster per row, 8 columns of isotopologues.\n\n";
    ASSERT_THAT(wide.out, HasSubstr(read));
    EXPECT_EQ(wide.out.substr(wide.out.find(read) + read.size()), example.out);
}

// --group-by reads a long table's sample column: an export without one is
// refused before any cluster is corrected and reported.
TEST_F(OtherToolsFiles, GroupingAnExportWithoutASampleColumnFailsBeforeAnyCluster)
{
    std::vector<std::string> words = model_;
    for (const char* word : {"--group-by", "formula"})
        words.push_back(word);
    words.push_back(path("alanine.csv", kElMavenAlanine));
    const CommandRun run = runCorrect(words);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("sample"));
}

// An export that names each compound's formula needs no metabolites table:
// the same report as with one; without a formula column the message says what
// is missing, and a formula typed without its values is still a usage error.
TEST_F(OtherToolsFiles, AFileThatNamesItsFormulasNeedsNoMetabolitesTable)
{
    const std::string file = path("alanine.csv", kElMavenAlanine);
    const std::vector<std::string> model(model_.begin(), model_.end() - 2);  // without --metabolites FILE
    const CommandRun alone = runCorrect(Joined(model, {file}));
    const CommandRun withTable = correct(file);
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_EQ(alone.out, withTable.out);

    const CommandRun noFormulas = runCorrect(Joined(model, {path("long.tsv", kLongAlanine)}));
    EXPECT_EQ(noFormulas.exitCode, 1);
    EXPECT_THAT(noFormulas.err, HasSubstr("have no formula column, and no metabolites table was given"));
    const ProgramRun typo = RunProgram(Joined(Joined({"correct"}, model), {"C3H7NO2"}));
    EXPECT_EQ(typo.exitCode, kExitUsage);
    EXPECT_THAT(typo.err, HasSubstr("needs a formula and"));
}

}  // namespace
