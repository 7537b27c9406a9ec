#include "correction_files.h"

#include "number_text.h"
#include "parallel_uncertainty.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

// No natural 13C and a pure label: methane's species 0 shows at M+0 only,
// species 1 at M+1 only, and nothing can reach M+3.
constexpr const char* kPlainTable = "C,12,1,13,0\nH,1,1\nX,13,1\n";

// Three clusters: A fits exactly; B has 25 of its 125 at M+3, which no species
// explains; C names a metabolite the metabolites table lacks.
constexpr const char* kMeasurements = "sample\tmetabolite\tisotopologue\tarea\n"
                                      "A\tmethane\t0\t80\nA\tmethane\t1\t20\n"
                                      "B\tmethane\t0\t80\nB\tmethane\t1\t20\nB\tmethane\t2\t0\nB\tmethane\t3\t25\n"
                                      "C\tethane\t0\t80\nC\tethane\t1\t20\n";

// The sd of species k's fraction that the corrected cluster numbered c gets
// when its replicates are drawn alone, on one thread; NaN for none.
double aloneSd(const BatchCluster& cluster, std::size_t c, const ReplicateSetup& setup, std::size_t k)
{
    const UncertaintyCluster one{&cluster.modelled->patterns, &*cluster.correction, c};
    const std::optional<std::vector<ClusterUncertainty>> expected =
        EstimateUncertainties(std::span(&one, 1), setup.noise, setup.replicates, setup.seed, 1);
    EXPECT_TRUE(expected.has_value() && expected->front().uncertainty.has_value());
    if (!expected || !expected->front().uncertainty)
        return std::nan("");
    return expected->front().uncertainty->fractions[k].sd;
}

class CorrectFilesTest : public testing::Test {
protected:
    CorrectionFiles files() const
    {
        return {directory_.write("table.txt", kPlainTable), directory_.write("m.tsv", kMeasurements),
                directory_.write("names.tsv", "name\tformula\nmethane\tCH4\n"), std::nullopt};
    }

    TempDir directory_;
};

TEST_F(CorrectFilesTest, EachClusterCarriesItsFitWarningsAndIsReportedAsDone)
{
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    const ProgressReport progress = [&](std::size_t done, std::size_t total) { reports.emplace_back(done, total); };
    const std::optional<CheckedBatch> checked = CorrectFiles(files(), {}, {}, {}, progress);
    ASSERT_TRUE(checked.has_value());
    EXPECT_THAT(reports, ElementsAre(Pair(1, 3), Pair(2, 3), Pair(3, 3)));

    ASSERT_EQ(checked->batch.clusters.size(), 3U);
    ASSERT_EQ(checked->warnings.size(), 3U) << "one list of warnings per cluster";
    EXPECT_TRUE(checked->warnings[0].empty()) << "an exact fit warns of nothing";
    EXPECT_EQ(checked->batch.clusters[2].outcome, ClusterOutcome::Failed);
    EXPECT_TRUE(checked->warnings[2].empty()) << "a cluster without correction has no fit to warn of";

    // By hand: 25 / 125 of the sum at M+3, where the fit puts nothing.
    ASSERT_EQ(checked->warnings[1].size(), 1U);
    const FitWarning& m3 = checked->warnings[1].front();
    EXPECT_EQ(m3.kind, FitWarningKind::Residuum);
    EXPECT_EQ(m3.position, 3);
    EXPECT_THAT(m3.message, HasSubstr("M+3: the fit leaves 20.00 % of the cluster's sum unexplained"));
}

TEST_F(CorrectFilesTest, WithReplicatesEachReplicateIsAStepOfItsCluster)
{
    // A cluster's replicates can take a minute: the progress counts them, so
    // that it moves meanwhile. 3 clusters of 1 + 50 steps.
    constexpr int kReplicates = 50;
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    const ProgressReport progress = [&](std::size_t done, std::size_t total) { reports.emplace_back(done, total); };
    const std::optional<CheckedBatch> checked =
        CorrectFiles(files(), {}, ReplicateSetup{{0.01, false}, kReplicates, 1}, {}, progress);
    ASSERT_TRUE(checked.has_value());
    ASSERT_FALSE(reports.empty());
    const std::size_t total = 3 * (kReplicates + 1);
    for (std::size_t r = 0; r < reports.size(); ++r) {
        EXPECT_EQ(reports[r].second, total);
        EXPECT_GT(reports[r].first, 0U);
        if (r > 0) {
            EXPECT_GE(reports[r].first, reports[r - 1].first) << "the progress went back at report " << r;
        }
    }
    EXPECT_EQ(reports.back().first, total);
    EXPECT_LT(reports.front().first, total) << "the replicates are no steps of the clusters";
}

// The window's batch runs on the pool in blocks of clusters, as correct does:
// each cluster, in a later block too, keeps its own place, warnings and
// confidence, those that it gets alone.
TEST_F(CorrectFilesTest, ABatchOfManyBlocksGivesEachClusterWhatItGetsAlone)
{
    constexpr int kClusters = 4100;
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    for (int i = 0; i < kClusters; ++i) {
        const std::string sample = "S" + std::to_string(i);
        measurements += sample + "\tmethane\t0\t" + std::to_string(50 + i % 40) + "\n" + sample + "\tmethane\t1\t"
                        + std::to_string(10 + i % 7) + "\n" + sample + "\tmethane\t2\t" + std::to_string(i % 5)
                        + "\n";
    }
    const CorrectionFiles given{directory_.write("table.txt", kPlainTable), directory_.write("many.tsv", measurements),
                                directory_.write("names.tsv", "name\tformula\nmethane\tCH4\n"), std::nullopt};
    const ReplicateSetup setup{{0.01, false}, 8, 5};
    const std::optional<CheckedBatch> checked = CorrectFiles(given, {}, setup);
    ASSERT_TRUE(checked.has_value());
    ASSERT_EQ(checked->batch.clusters.size(), static_cast<std::size_t>(kClusters));
    ASSERT_EQ(checked->warnings.size(), static_cast<std::size_t>(kClusters));
    ASSERT_EQ(checked->uncertainties.size(), static_cast<std::size_t>(kClusters));
    std::size_t warned = 0;
    for (std::size_t c = 0; c < static_cast<std::size_t>(kClusters); c += 37) {
        SCOPED_TRACE("cluster " + std::to_string(c));
        const BatchCluster& cluster = checked->batch.clusters[c];
        EXPECT_EQ(cluster.sample, "S" + std::to_string(c));
        ASSERT_TRUE(cluster.correction.has_value());
        const ScaledCluster scaled = ScaleCluster(cluster.measured, *cluster.correction);
        const std::vector<FitWarning> alone =
            FitWarnings(cluster.modelled->patterns, scaled.measured, scaled.correction, setup.noise);
        ASSERT_EQ(checked->warnings[c].size(), alone.size());
        for (std::size_t w = 0; w < alone.size(); ++w)
            EXPECT_EQ(checked->warnings[c][w].message, alone[w].message);
        warned += alone.empty() ? 0 : 1;
        ASSERT_TRUE(checked->uncertainties[c].has_value());
        EXPECT_EQ(checked->uncertainties[c]->fractions[1].sd, aloneSd(cluster, c, setup, 1));
    }
    EXPECT_GT(warned, 0U) << "the M+2 values warn";
}

// What the window warns of: values whose sum is beyond the largest double are
// summed as the fit sums them, scaled by a power of two, and warn as the same
// values near 1 do (their shares once came out 0 % of a sum of inf).
TEST_F(CorrectFilesTest, ValuesNearTheLargestDoubleWarnAsTheSameValuesNearOne)
{
    const std::vector<double> values = {1.5, 1.5, 0, 0.5};  // M+3 unexplained; times 2^1023 beyond a double
    std::vector<FitWarning> warnings[2];
    for (const int exponent : {0, 1023}) {
        std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
        for (std::size_t j = 0; j < values.size(); ++j)
            measurements += "B\tmethane\t" + std::to_string(j) + "\t" + RoundTripNumberText(std::ldexp(values[j], exponent))
                            + "\n";
        const CorrectionFiles given{directory_.write("table.txt", kPlainTable),
                                    directory_.write("huge.tsv", measurements),
                                    directory_.write("names.tsv", "name\tformula\nmethane\tCH4\n"), std::nullopt};
        for (const std::optional<ReplicateSetup>& replicates :
             {std::optional<ReplicateSetup>{}, std::optional<ReplicateSetup>{ReplicateSetup{{0.01, false}, 20, 1}}}) {
            const std::optional<CheckedBatch> checked = CorrectFiles(given, {}, replicates);
            ASSERT_TRUE(checked.has_value());
            ASSERT_EQ(checked->warnings.size(), 1U);
            ASSERT_EQ(checked->warnings[0].size(), 1U) << "noise " << replicates.has_value();
            warnings[exponent == 0 ? 0 : 1].push_back(checked->warnings[0].front());
        }
    }
    ASSERT_EQ(warnings[1].size(), warnings[0].size());
    for (std::size_t w = 0; w < warnings[0].size(); ++w) {
        EXPECT_EQ(warnings[1][w].position, 3);
        EXPECT_EQ(warnings[1][w].measured, warnings[0][w].measured);
        EXPECT_EQ(warnings[1][w].fitted, warnings[0][w].fitted);
        EXPECT_EQ(warnings[1][w].limit, warnings[0][w].limit);
        EXPECT_EQ(warnings[1][w].message, warnings[0][w].message);
    }
    EXPECT_THAT(warnings[1].front().message, HasSubstr("M+3: the fit leaves 14.29 % of the cluster's sum unexplained"));
}

TEST_F(CorrectFilesTest, AStopRequestedDuringTheBatchEndsItAtTheNextCluster)
{
    std::stop_source stop;
    std::size_t reports = 0;
    const ProgressReport progress = [&](std::size_t, std::size_t) {
        ++reports;
        stop.request_stop();
    };
    const std::optional<CheckedBatch> checked = CorrectFiles(files(), {}, {}, stop.get_token(), progress);
    EXPECT_FALSE(checked.has_value());
    EXPECT_EQ(reports, 1U) << "the correction went on past the cluster after the stop";
}

}  // namespace

namespace {

TEST_F(CorrectFilesTest, AClusterOfItsOwnResolutionGetsWarningsAndConfidenceOfItsOwnModel)
{
    // B as above, its rows given a resolving power of their own: at high
    // resolution its fit is checked and its confidence drawn against the
    // patterns it was corrected with, those of its own resolving power; at
    // low resolution the column is left out. Either way its M+3 is unexplained.
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\tresolution\n"
                               "A\tmethane\t0\t80\t\nA\tmethane\t1\t20\t\n";
    for (const char* row : {"0\t80", "1\t20", "2\t0", "3\t25"})
        measurements += std::string("B\tmethane\t") + row + "\t70000\n";
    CorrectionFiles given = files();
    // kPlainTable with the exact masses that high resolution needs.
    given.table = directory_.write("exact.txt", "C,12,1,13.0033548,0\nH,1.0078250,1\nX,13.0033548,1\n");
    given.measurements = directory_.write("own.tsv", measurements);
    const ReplicateSetup replicates{MeasurementNoise{0.01, false}, 50, 1};
    CorrectionModel high;
    high.resolution = Resolution{1e5, 200, ResolutionFormula::Orbitrap, 1};
    for (const CorrectionModel& model : {high, CorrectionModel{}}) {
        const bool own = model.resolution.has_value();
        SCOPED_TRACE(own ? "high resolution" : "low resolution");
        const std::optional<CheckedBatch> checked = CorrectFiles(given, model, replicates);
        ASSERT_TRUE(checked.has_value());
        ASSERT_EQ(checked->batch.clusters.size(), 2U);
        const BatchCluster& b = checked->batch.clusters[1];
        ASSERT_EQ(b.outcome, ClusterOutcome::Corrected) << (b.problems.empty() ? "" : b.problems.front());
        ASSERT_TRUE(b.modelled);
        ASSERT_EQ(b.modelled->model.resolution.has_value(), own);
        if (own) {
            EXPECT_EQ(b.modelled->model.resolution->resolvingPower, 70000) << "the cluster's own resolving power";
        }
        const ScaledCluster scaled = ScaleCluster(b.measured, *b.correction);
        const std::vector<FitWarning> expected =
            FitWarnings(b.modelled->patterns, scaled.measured, scaled.correction, replicates.noise);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(checked->warnings[1].size(), expected.size());
        EXPECT_EQ(checked->warnings[1].front().message, expected.front().message);
        ASSERT_EQ(checked->uncertainties.size(), 2U);
        EXPECT_TRUE(checked->uncertainties[0].has_value()) << "the run's own cluster has a confidence";
        EXPECT_TRUE(checked->uncertainties[1].has_value()) << "so has the cluster of its own model";
        ASSERT_EQ(checked->batch.notes.size(), own ? 0U : 1U);
        if (!own) {
            EXPECT_THAT(checked->batch.notes.front(), HasSubstr("Low resolution: the resolution column of "));
        }
    }
}

}  // namespace

namespace {

// Every element of one isotope but the labels, 90 % 13C and 80 % 15N, with
// exact masses, as high resolution needs; three clusters of HCN, the second
// naming a metabolite the metabolites table lacks.
TEST_F(CorrectFilesTest, TwoTracersReportEachClusterDoneAndStopAtTheNextStep)
{
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    for (const char* cluster : {"A\thcn", "B\tnone", "C\thcn"})
        for (const char* row : {"\tC0N0\t13\n", "\tC0N1\t0\n", "\tC1N0\t27\n", "\tC1N1\t0\n"})
            measurements += cluster + std::string(row);
    const CorrectionFiles given{directory_.write("pure.txt", "C,12,1,13.00335483507,0\nH,1.00782503223,1\n"
                                                             "N,14.00307400443,1,15.00010889888,0\n"
                                                             "X,12,0.1,13.00335483507,0.9\n"
                                                             "Z,14.00307400443,0.2,15.00010889888,0.8\n"),
                                directory_.write("two.tsv", measurements),
                                directory_.write("hcn.tsv", "name\tformula\nhcn\tHCN\n"), std::nullopt};
    CorrectionModel model;
    model.tracers = {{"C", "X"}, {"N", "Z"}};
    model.resolution = Resolution{1e5, 200, ResolutionFormula::Orbitrap, 1};

    // The reports, each told once: within a cluster the batch tells again how
    // many were done before it.
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    const ProgressReport progress = [&](std::size_t done, std::size_t total) {
        if (done > 0 && (reports.empty() || reports.back() != std::pair(done, total)))
            reports.emplace_back(done, total);
    };
    const std::optional<CheckedBatch> checked = CorrectFiles(given, model, std::nullopt, {}, progress);
    ASSERT_TRUE(checked.has_value());
    EXPECT_TRUE(checked->uncertainties.empty());
    const CorrectionBatch* batch = &checked->batch;
    EXPECT_THAT(reports, ElementsAre(Pair(1, 3), Pair(2, 3), Pair(3, 3))) << "a failed cluster is done as well";
    ASSERT_EQ(batch->clusters.size(), 3U);
    EXPECT_FALSE(batch->clusters[1].correction.has_value());
    ASSERT_TRUE(batch->clusters[2].correction.has_value());
    // 10 unlabeled and 30 C1N0 molecules: 30 * 0.1 show at C0N0.
    EXPECT_NEAR(batch->clusters[2].correction->fractions[2], 0.75, 1e-9);
    // A large batch repeats a few molecules: their clusters hold one copy of the patterns.
    EXPECT_EQ(batch->clusters[0].modelled, batch->clusters[2].modelled);

    // With replicates: each cluster's confidence as the batch's own estimate
    // gives it, each cluster and its replicates a step of the progress, as for one tracer.
    const ReplicateSetup setup{{0.01, false}, 20, 3};
    reports.clear();
    const std::optional<CheckedBatch> sure = CorrectFiles(given, model, setup, {}, progress);
    ASSERT_TRUE(sure.has_value());
    ASSERT_EQ(sure->uncertainties.size(), 3U);
    EXPECT_FALSE(sure->uncertainties[1].has_value());
    for (std::size_t c : {0U, 2U}) {
        ASSERT_TRUE(sure->uncertainties[c].has_value());
        EXPECT_EQ(sure->uncertainties[c]->fractions[2].sd, aloneSd(batch->clusters[c], c, setup, 2));
    }
    ASSERT_GE(reports.size(), 3U);
    const std::pair<std::size_t, std::size_t> end{3 * 21, 3 * 21};
    EXPECT_EQ(reports.back(), end) << "the last cluster ends the progress";
    for (std::size_t r = 1; r < reports.size(); ++r)
        EXPECT_LE(reports[r - 1].first * reports[r].second, reports[r].first * reports[r - 1].second)
            << "the share done went back at report " << r;

    std::stop_source stop;
    std::size_t stopReports = 0;
    const ProgressReport stopping = [&](std::size_t, std::size_t) {
        ++stopReports;
        stop.request_stop();
    };
    EXPECT_FALSE(CorrectFiles(given, model, std::nullopt, stop.get_token(), stopping).has_value());
    EXPECT_EQ(stopReports, 1U) << "the correction went on past the step after the stop";
}


// IsoCorrectoR's files, told by their headers: the tracer is the element the
// molecules' Lab terms name, whatever the model's was, with the elements
// file's purity of 90 %, so that 3.07, 0.93 of methane are 3 : 1 (by hand);
// the line on it is the batch's first note.
TEST_F(CorrectFilesTest, IsoCorrectoRsFilesSetTheTracersAndSayWhichFirst)
{
    const CorrectionFiles isoCorrectoR{
        directory_.write("elements.csv", "Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\n"
                                         "C,0.01_1/0.99_0,1,0.9\nH,1_0,,\nN,0.99_0/0.01_1,1,1\n"),
        directory_.write("measurements.csv", "Measurements/Samples,S1\nMethane_0,3.07\nMethane_1,0.93\n"),
        directory_.write("molecules.csv", "Molecule,MS ion or MS/MS product ion\nMethane,CH4LabC1\n"), std::nullopt};
    CorrectionModel nitrogen;
    nitrogen.tracers = {ParseTracer("N=Z")};
    const std::optional<CheckedBatch> checked = CorrectFiles(isoCorrectoR, nitrogen);
    ASSERT_TRUE(checked.has_value());
    ASSERT_EQ(checked->batch.model.tracers.size(), 1U);
    EXPECT_EQ(checked->batch.model.tracers.front().element, "C");
    ASSERT_FALSE(checked->batch.notes.empty());
    EXPECT_EQ(checked->batch.notes.front(),
              "Tracers from " + isoCorrectoR.table.string() + ": C (mass shift +1), purity 90.00 %.");
    ASSERT_EQ(checked->batch.clusters.size(), 1U);
    const BatchCluster& methane = checked->batch.clusters.front();
    ASSERT_EQ(methane.outcome, ClusterOutcome::Corrected);
    EXPECT_THAT(methane.correction->fractions,
                ElementsAre(testing::DoubleNear(0.75, 1e-9), testing::DoubleNear(0.25, 1e-9)));
}

}  // namespace
