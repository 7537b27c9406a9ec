#include "calculation_error.h"
#include "correction.h"
#include "correction_uncertainty.h"
#include "fit_warnings.h"
#include "isotope_table.h"
#include "normal_deviates.h"
#include "parallel_uncertainty.h"
#include "simulation.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kClusters = 200;
constexpr int kReplicates = 200;
constexpr std::uint64_t kSeed = 5;

struct Scenario {
    const char* why;
    const char* formula;
    std::vector<double> fractions;
    int peaks;
    MeasurementNoise noise;
    double outlier;  // added at the last position, beyond every species; 0: none
};

// Clusters that follow the noise model, each corrected and with the
// replicates' limit that correct --noise takes for its fit warnings.
struct Experiment {
    SpeciesPatterns patterns;
    std::deque<std::vector<double>> measured;
    std::deque<ClusterCorrection> corrections;
    std::vector<UncertaintyCluster> clusters;

    Experiment(const Scenario& s, std::uint64_t noiseSeed)
        : patterns(BuildSpeciesPatterns(LoadIsotopeTable(NaturalTablePath()), "table.txt",
                                        {s.formula, "", std::nullopt}, Tracer{}))
    {
        const std::vector<double> clean = SimulateCluster(patterns, s.fractions, s.peaks);
        NormalDeviates deviates(noiseSeed);
        for (int c = 0; c < kClusters; ++c) {
            std::vector<double> values = clean;
            for (double& value : values)
                value += s.noise.sd * (s.noise.absolute ? 1.0 : value) * deviates.next();
            add(values, s.noise, static_cast<std::uint64_t>(c));
        }
    }

    // A draw whose sum is 0 or less has nothing to correct and is left out.
    void add(const std::vector<double>& values, const MeasurementNoise& noise, std::uint64_t number)
    {
        std::optional<ClusterCorrection> correction;
        try {
            correction = CorrectCluster(patterns, values);
        } catch (const CalculationError&) {
            return;
        }
        ASSERT_TRUE(correction.has_value());
        measured.push_back(values);
        corrections.push_back(*correction);
        clusters.push_back({&patterns, &corrections.back(), number,
                            ReplicateResiduumScales(patterns, values, *correction, noise)});
    }
};

// Where noise moves species in and out of the non-negative fit, the linear
// propagation through the fit understates the residua's spread: with the
// normal limit alone, 24 of these glucose clusters at 0.15abs warned and 36
// of the palmitate clusters at 0.1abs. The residua of the cluster's own
// replicates, drawn with the same noise, set the limit so that noise alone
// warns in at most 1 % of clusters, while a gross outlier beyond every
// species still warns there alone, also where it leaves a third of the sum
// unexplained.
TEST(ReplicateWarningLimit, NoiseAloneSeldomWarnsAndAnOutlierStillDoes)
{
    const std::vector<Scenario> scenarios = {
        {"glucose 50/0…0/50, 0.15abs", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 7, {0.15, true}, 0},
        {"palmitate unlabeled, 0.1abs", "C16H32O2", {1}, 18, {0.1, true}, 0},
        {"glucose 50/0…0/50, 0.05abs", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 7, {0.05, true}, 1},
        {"alanine 60/10/5/25, 0.2 relative", "C3H7NO2", {60, 10, 5, 25}, 5, {0.2, false}, 0.5},
        {"glucose 50/0…0/50, 0.01 relative", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 7, {0.01, false}, 0.05},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.why);
        Experiment experiment(s, 2026);
        const std::vector<double> clean = SimulateCluster(experiment.patterns, s.fractions, s.peaks);
        std::vector<double> outlier = clean;
        outlier.back() += s.outlier;
        if (s.outlier > 0)
            experiment.add(outlier, s.noise, kClusters);
        const auto results = EstimateUncertainties(experiment.clusters, s.noise, kReplicates, kSeed, 3);
        ASSERT_TRUE(results.has_value());
        int warned = 0;
        const std::size_t drawn = experiment.clusters.size() - (s.outlier > 0 ? 1 : 0);
        for (std::size_t c = 0; c < drawn; ++c) {
            const std::optional<CorrectionUncertainty>& uncertainty = (*results)[c].uncertainty;
            ASSERT_TRUE(uncertainty.has_value());
            ASSERT_TRUE(uncertainty->warningSds.has_value());
            warned += FitWarnings(experiment.patterns, experiment.measured[c], experiment.corrections[c], s.noise,
                                  uncertainty->warningSds)
                              .empty()
                          ? 0
                          : 1;
        }
        EXPECT_LE(warned, static_cast<int>(drawn / 100));

        if (s.outlier == 0)
            continue;
        const std::optional<CorrectionUncertainty>& gross = results->back().uncertainty;
        ASSERT_TRUE(gross.has_value());
        const std::vector<FitWarning> warnings = FitWarnings(experiment.patterns, outlier,
                                                             experiment.corrections.back(), s.noise, gross->warningSds);
        ASSERT_EQ(warnings.size(), 1U);
        EXPECT_EQ(warnings[0].position, s.peaks);
    }
}

// The limit is an order statistic of the replicates' largest scaled residua:
// the same bits for any number of threads.
TEST(ReplicateWarningLimit, TheSameForAnyJobCount)
{
    const Scenario glucose{"glucose", "C6H12O6", {50, 0, 0, 0, 0, 0, 50}, 7, {0.05, true}, 0};
    Experiment experiment(glucose, 7);
    experiment.clusters.resize(20);
    const auto one = EstimateUncertainties(experiment.clusters, glucose.noise, kReplicates, kSeed, 1);
    ASSERT_TRUE(one.has_value());
    for (int jobs : {2, 3, 8}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const auto got = EstimateUncertainties(experiment.clusters, glucose.noise, kReplicates, kSeed, jobs);
        ASSERT_TRUE(got.has_value());
        for (std::size_t c = 0; c < experiment.clusters.size(); ++c)
            EXPECT_EQ((*got)[c].uncertainty->warningSds, (*one)[c].uncertainty->warningSds) << "cluster " << c;
    }
    // Without the fit warnings' scales a cluster's replicates give no limit.
    UncertaintyCluster plain = experiment.clusters.front();
    plain.residuumScales.clear();
    const auto without = EstimateUncertainties(std::span(&plain, 1), glucose.noise, kReplicates, kSeed, 2);
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->front().uncertainty->warningSds.has_value());
}

}  // namespace
