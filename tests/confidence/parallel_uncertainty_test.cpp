#include "parallel_uncertainty.h"

#include "calculation_error_matchers.h"
#include "calculation_stop.h"
#include "correction.h"
#include "correction_uncertainty.h"
#include "isotope_table.h"
#include "job_count.h"
#include "simulation.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::HasSubstr;

constexpr int kJobCounts[] = {1, 2, 3, 8};

// No natural 13C and a pure label: the species of C2 are the peaks themselves.
constexpr const char* kPlainTable = "C,12,1,13,0\nH,1,1\nX,13,1\n";

// Clusters of two molecules, each with its patterns and correction kept here
// for the UncertaintyClusters that point to them.
struct Batch {
    SpeciesPatterns plainC2 = BuildSpeciesPatterns(ParseIsotopeTable(kPlainTable, "fixture.txt"), "fixture.txt",
                                                   {"C2", "", std::nullopt}, Tracer{});
    SpeciesPatterns lactate = BuildSpeciesPatterns(LoadIsotopeTable(NaturalTablePath()), "table.txt",
                                                   {"C3H6O3", "", std::nullopt}, Tracer{});
    std::vector<ClusterCorrection> corrections;
    std::vector<UncertaintyCluster> clusters;

    // Room for every correction up front, so that the pointers stay valid.
    Batch() { corrections.reserve(16); }

    void add(const SpeciesPatterns& patterns, const std::vector<double>& measured, std::uint64_t number)
    {
        corrections.push_back(*CorrectCluster(patterns, measured));
        clusters.push_back({&patterns, &corrections.back(), number});
    }
};

// What EstimateUncertainty gives for each cluster on its own, run after run.
std::vector<ClusterUncertainty> estimatesAlone(const std::vector<UncertaintyCluster>& clusters,
                                               const MeasurementNoise& noise, int replicates, std::uint64_t seed)
{
    std::vector<ClusterUncertainty> estimates;
    for (const UncertaintyCluster& cluster : clusters) {
        ClusterUncertainty& estimate = estimates.emplace_back();
        estimate.problem = ThrownMessage([&] {
            estimate.uncertainty =
                EstimateUncertainty(*cluster.patterns, *cluster.correction, noise, replicates, seed, cluster.cluster);
        });
    }
    return estimates;
}

void expectSameBits(const Uncertainty& got, const Uncertainty& expected)
{
    EXPECT_EQ(got.value, expected.value);
    EXPECT_EQ(got.sd, expected.sd);
    EXPECT_EQ(got.low, expected.low);
    EXPECT_EQ(got.high, expected.high);
}

void expectSameResults(const std::vector<ClusterUncertainty>& got, const std::vector<ClusterUncertainty>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t c = 0; c < got.size(); ++c) {
        SCOPED_TRACE("cluster " + std::to_string(c));
        EXPECT_EQ(got[c].problem, expected[c].problem);
        ASSERT_EQ(got[c].uncertainty.has_value(), expected[c].uncertainty.has_value());
        if (!got[c].uncertainty)
            continue;
        const CorrectionUncertainty& g = *got[c].uncertainty;
        const CorrectionUncertainty& e = *expected[c].uncertainty;
        EXPECT_EQ(g.corrected, e.corrected);
        EXPECT_EQ(g.uncorrected, e.uncorrected);
        ASSERT_EQ(g.fractions.size(), e.fractions.size());
        for (std::size_t k = 0; k < g.fractions.size(); ++k)
            expectSameBits(g.fractions[k], e.fractions[k]);
        ASSERT_EQ(g.enrichments.size(), e.enrichments.size());
        for (std::size_t t = 0; t < g.enrichments.size(); ++t) {
            ASSERT_EQ(g.enrichments[t].has_value(), e.enrichments[t].has_value());
            if (g.enrichments[t])
                expectSameBits(*g.enrichments[t], *e.enrichments[t]);
        }
    }
}

void expectEveryJobCountGives(const std::vector<ClusterUncertainty>& expected,
                              const std::vector<UncertaintyCluster>& clusters, const MeasurementNoise& noise,
                              int replicates, std::uint64_t seed)
{
    for (int jobs : kJobCounts) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const auto got = EstimateUncertainties(clusters, noise, replicates, seed, jobs);
        ASSERT_TRUE(got.has_value());
        expectSameResults(*got, expected);
    }
}

// Every job count gives, bit for bit, each cluster's EstimateUncertainty on
// its own: the draws follow the cluster's number, not its place or thread, and
// a cluster cut into runs of replicates is summed in the order of r.
TEST(ParallelUncertainty, EveryJobCountGivesEachClustersOwnEstimate)
{
    constexpr int kReplicates = 40;
    const MeasurementNoise noise{0.02, false};
    struct Case {
        const char* why;
        std::vector<std::vector<double>> lactateClusters;  // each measured M+0 .. M+5
        std::vector<std::uint64_t> numbers;                // the clusters' numbers in their batch
    };
    const std::vector<Case> cases = {
        {"many clusters, numbered out of order",
         {{0.5, 0.1, 0.2, 0.2, 0.01, 0}, {0.9, 0.05, 0.03, 0.02, 0, 0}, {0.1, 0.1, 0.1, 0.7, 0.02, 0.001}},
         {7, 3, 12}},
        {"one cluster, cut into runs of replicates", {{0.4, 0.1, 0.2, 0.3, 0.01, 0}}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Batch batch;
        for (std::size_t i = 0; i < c.lactateClusters.size(); ++i)
            batch.add(batch.lactate, c.lactateClusters[i], c.numbers[i]);
        if (c.lactateClusters.size() > 1)
            batch.add(batch.plainC2, {50, 20, 30, 1}, 0);  // another molecule in the same batch
        expectEveryJobCountGives(estimatesAlone(batch.clusters, noise, kReplicates, 42), batch.clusters, noise,
                                 kReplicates, 42);
    }
}

// Room for one cluster's summary at a time: the clusters wait for each other
// and still give, on every job count, each cluster's own estimate; a cluster
// whose summary alone needs more than the room fails with the limit named,
// before any of its work, and the others are estimated.
TEST(ParallelUncertainty, ClustersWaitForRoomAndOneTooLargeFailsAlone)
{
    constexpr int kReplicates = 200;
    const MeasurementNoise noise{0.02, false};
    Batch batch;
    for (std::uint64_t c = 0; c < 6; ++c)
        batch.add(batch.lactate, {0.5, 0.1, 0.2, 0.2, 0.01, 0}, c);
    // Lactate has 4 species and a mean enrichment.
    const std::size_t room = ReplicateSummaryBytes(5, kReplicates) * 3 / 2;
    const std::vector<ClusterUncertainty> expected = estimatesAlone(batch.clusters, noise, kReplicates, 3);
    for (int jobs : kJobCounts) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const auto got = EstimateUncertainties(batch.clusters, noise, kReplicates, 3, jobs, {}, {}, room);
        ASSERT_TRUE(got.has_value());
        expectSameResults(*got, expected);
    }

    // C2 has 3 species: its summary fits where lactate's does not.
    batch.add(batch.plainC2, {50, 20, 30, 1}, 6);
    const std::size_t small = (ReplicateSummaryBytes(4, kReplicates) + ReplicateSummaryBytes(5, kReplicates)) / 2;
    const auto got = EstimateUncertainties(batch.clusters, noise, kReplicates, 3, 2, {}, {}, small);
    ASSERT_TRUE(got.has_value());
    for (std::size_t c = 0; c < 6; ++c)
        EXPECT_THAT((*got)[c].problem, HasSubstr("more than the 0.00"));
    EXPECT_TRUE((*got)[6].uncertainty.has_value());
}

// Absolute noise far above the cluster's sum of 1 leaves some clusters with
// fewer than 2 corrected replicates: those fail with EstimateUncertainty's
// message, the others around them are estimated.
TEST(ParallelUncertainty, AFailingClusterFailsAloneAmongGoodOnes)
{
    constexpr int kReplicates = 3;
    constexpr int kClusters = 12;
    const MeasurementNoise huge{3, true};
    Batch batch;
    for (int c = 0; c < kClusters; ++c)
        batch.add(batch.plainC2, {50, 20, 30, 0}, static_cast<std::uint64_t>(c));
    const std::vector<ClusterUncertainty> expected = estimatesAlone(batch.clusters, huge, kReplicates, 9);
    int failing = 0;
    for (const ClusterUncertainty& e : expected) {
        if (!e.uncertainty) {
            ++failing;
            EXPECT_THAT(e.problem, HasSubstr("noisy replicates could be corrected"));
        }
    }
    // The fixture holds both kinds.
    ASSERT_GT(failing, 0);
    ASSERT_LT(failing, kClusters);
    expectEveryJobCountGives(expected, batch.clusters, huge, kReplicates, 9);
}

TEST(ParallelUncertainty, ProgressReachesTheTotalOnTheCallingThread)
{
    constexpr int kReplicates = 40;
    Batch batch;
    for (std::uint64_t c = 0; c < 4; ++c)
        batch.add(batch.lactate, {0.5, 0.1, 0.2, 0.2, 0.01, 0}, c);
    const std::size_t total = batch.clusters.size() * kReplicates;
    for (int jobs : kJobCounts) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        std::vector<std::size_t> reported;
        bool elsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        const auto got = EstimateUncertainties(batch.clusters, {0.02, false}, kReplicates, 1, jobs,
                                               [&](std::size_t done, std::size_t all) {
                                                   elsewhere = elsewhere || std::this_thread::get_id() != caller;
                                                   EXPECT_EQ(all, total);
                                                   EXPECT_GT(done, 0u);
                                                   EXPECT_LE(done, all);
                                                   if (!reported.empty()) {
                                                       EXPECT_GE(done, reported.back());
                                                   }
                                                   reported.push_back(done);
                                               });
        ASSERT_TRUE(got.has_value());
        EXPECT_FALSE(elsewhere);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), total);
    }
}

// A run of a million replicates stops at its first progress report, between
// replicates, without finishing.
TEST(ParallelUncertainty, StopEndsTheRunBetweenReplicates)
{
    Batch batch;
    batch.add(batch.lactate, {0.4, 0.1, 0.2, 0.3, 0.01, 0}, 0);
    const MeasurementNoise noise{0.02, false};

    std::stop_source before;
    before.request_stop();
    bool heard = false;
    EXPECT_FALSE(EstimateUncertainties(batch.clusters, noise, kMaxReplicates, 1, 2,
                                       [&](std::size_t, std::size_t) { heard = true; }, before.get_token())
                     .has_value());
    EXPECT_FALSE(heard);

    for (int jobs : kJobCounts) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        std::stop_source during;
        std::size_t doneAtStop = 0;
        const auto got = EstimateUncertainties(
            batch.clusters, noise, kMaxReplicates, 1, jobs,
            [&](std::size_t done, std::size_t) {
                if (!during.stop_requested())
                    doneAtStop = done;
                during.request_stop();
            },
            during.get_token());
        EXPECT_FALSE(got.has_value());
        EXPECT_GT(doneAtStop, 0u);
        EXPECT_LT(doneAtStop, static_cast<std::size_t>(kMaxReplicates));
    }
}

// One cluster whose replicates are no fit but what a test makes of them;
// each is counted as uncorrected.
class StandInClusters : public ReplicateClusters {
public:
    explicit StandInClusters(std::function<void()> replicate) : replicate_(std::move(replicate)) {}

    std::size_t size() const override { return 1; }
    std::uint64_t number(std::size_t) const override { return 0; }
    std::vector<double> clean(std::size_t, const std::vector<double>&) const override { return {0.5, 0.5}; }
    MatrixColumns columns(std::size_t) const override { return {}; }
    ReplicateCentres centres(std::size_t) const override { return {{0.5, 0.5}, {}}; }
    void addReplicate(std::size_t, const std::vector<double>&, ReplicateValues& values) const override
    {
        replicate_();
        values.add(std::nullopt);
    }
    void finish(std::size_t, ReplicateSummary) override {}
    void fail(std::size_t, std::string) override {}

private:
    std::function<void()> replicate_;
};

// Each worker holds a cluster's fit in memory (tens of MB for C2000): jobs
// beyond the processors start no further threads. Each thread's first
// replicate waits until more threads than processors have come, or a while:
// threads beyond the processors would all have started by then.
TEST(ParallelUncertainty, JobsBeyondTheProcessorsStartNoFurtherThreads)
{
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors == 0 || processors >= static_cast<unsigned>(kMaxJobs))
        GTEST_SKIP() << "the processors cannot be told, or are as many as the jobs allowed";
    constexpr std::chrono::milliseconds kWhile{200};
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
    StandInClusters clusters([&] {
        std::unique_lock lock(mutex);
        if (!threads.insert(std::this_thread::get_id()).second)
            return;
        arrived.notify_all();
        arrived.wait_for(lock, kWhile, [&] { return threads.size() > processors; });
    });
    RunReplicates(clusters, {0.01, false}, 20'000, 1, kMaxJobs);
    EXPECT_LE(threads.size(), processors);
}

// Under a StopScope (a window's run), its stop ends the workers within a
// replicate's fit too, and the run throws CalculationStopped: a caller that
// passes no stop of its own must not take an unfinished run for a whole one.
TEST(ParallelUncertainty, TheCallersScopeStopsTheWorkersWithinAReplicate)
{
    // Each replicate a fit that ends only once stopped, or after a long while;
    // the stop is asked for once a fit has begun.
    std::atomic<bool> begun = false;
    const auto longFit = [&begun] {
        begun = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until)
            ThrowIfStopped();
    };
    StandInClusters clusters(longFit);
    std::stop_source stop;
    const std::jthread asking([&] {
        while (!begun)
            std::this_thread::yield();
        stop.request_stop();
    });
    const StopScope scope(stop.get_token());
    bool stopped = false;
    try {
        RunReplicates(clusters, {0.01, false}, 4, 1, 4);
    } catch (const CalculationStopped&) {
        stopped = true;
    }
    EXPECT_TRUE(stopped);
}

TEST(ParallelUncertainty, RefusesSettingsBeforeAnyWork)
{
    struct Case {
        const char* why;
        MeasurementNoise noise;
        int replicates;
        int jobs;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no worker", {0.01, false}, 100, 0, "The number of jobs, 0, lies outside 1 to 1024."},
        {"more workers than allowed", {0.01, false}, 100, kMaxJobs + 1, "The number of jobs, 1025, lies outside"},
        {"one replicate has no spread", {0.01, false}, 1, 4, "The number of replicates, 1, lies outside 2 to"},
        {"a negative sd", {-0.01, true}, 100, 4, "The noise's standard deviation, -0.01, is not a number"},
    };
    Batch batch;
    batch.add(batch.plainC2, {50, 20, 30, 0}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (std::span<const UncertaintyCluster> clusters :
             {std::span<const UncertaintyCluster>(batch.clusters), std::span<const UncertaintyCluster>()})
            EXPECT_THAT([&] { EstimateUncertainties(clusters, c.noise, c.replicates, 1, c.jobs); },
                        ThrowsCalculationError(HasSubstr(c.message)));
    }
}

TEST(JobCount, EveryProcessorWithinTheBounds)
{
    struct Case {
        unsigned processors;
        int jobs;
    };
    const std::vector<Case> cases = {
        {0, 1},        // the system cannot tell: one job
        {1, 1},
        {15, 15},
        {1024, 1024},
        {100'000, kMaxJobs},  // more than a run may start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processors);
        EXPECT_EQ(JobCountFor(c.processors), c.jobs);
    }
}

}  // namespace
