#include "calculation_stop.h"

#include "correction.h"
#include "correction_model.h"
#include "fine_structure.h"
#include "isotope_table.h"
#include "parallel_uncertainty.h"
#include "temp_files.h"
#include "tracer_species.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

// Whether call ends by throwing CalculationStopped.
template <typename Call>
bool stops(Call&& call)
{
    try {
        call();
    } catch (const CalculationStopped&) {
        return true;
    }
    return false;
}

TEST(StopScope, StopsTheCalculationsOfItsOwnThreadWhileItLives)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(stops(ThrowIfStopped)) << "a thread without a scope never stops";
    {
        const StopScope scope(stop.get_token());
        EXPECT_TRUE(stops(ThrowIfStopped));
        EXPECT_TRUE(CurrentStop().stop_requested());
        {
            // A token that cannot stop leaves the scope around it in force.
            const StopScope inner{std::stop_token()};
            EXPECT_TRUE(stops(ThrowIfStopped));
        }
        {
            std::stop_source other;
            const StopScope inner(other.get_token());
            EXPECT_FALSE(stops(ThrowIfStopped)) << "the innermost scope holds";
        }
        EXPECT_TRUE(stops(ThrowIfStopped)) << "the outer scope holds again";
        bool elsewhere = true;
        std::thread([&] { elsewhere = stops(ThrowIfStopped); }).join();
        EXPECT_FALSE(elsewhere) << "another thread has a scope of its own";
    }
    EXPECT_FALSE(stops(ThrowIfStopped));
    EXPECT_FALSE(CurrentStop().stop_possible());
}

// Each long loop, its stop requested from within it (through what it calls
// back, or by another thread meanwhile), ends at its next step: it throws
// CalculationStopped, which no step takes for a failure of its own, having
// done at most a step more.
TEST(StopScope, EveryLongLoopEndsAtItsNextStep)
{
    const IsotopeTable exact = LoadIsotopeTable(ExactTablePath());
    const IsotopeTable labeled = LoadIsotopeTable(std::filesystem::path(ISOTOPE_SOURCE_DIR) / "examples"
                                                  / "isotopes-15N-exact.txt");
    const SpeciesPatterns c500 =
        BuildSpeciesPatterns(LoadIsotopeTable(NaturalTablePath()), "table", {"C500", "", std::nullopt}, Tracer{});
    // Every species present alike: all 501 columns enter the fit, one step each.
    std::vector<double> alike(c500.species.front().size(), 0.0);
    for (const std::vector<double>& column : c500.species)
        for (std::size_t j = 0; j < alike.size(); ++j)
            alike[j] += column[j];

    struct Case {
        const char* loop;
        // Runs the loop, calling request() at one of its steps and counting them in steps.
        std::function<void(const std::function<void()>& request, std::size_t& steps)> run;
        std::size_t stepsAtMost;
    };
    const std::vector<Case> cases = {
        {"the fit's iteration",
         [&](const std::function<void()>& request, std::size_t& steps) {
             CorrectCluster(c500, alike, [&](std::size_t, std::size_t) {
                 if (++steps == 3)
                     request();
             });
         },
         3},
        {"the fine structure's walk",
         [&](const std::function<void()>& request, std::size_t& steps) {
             // Far more isotopologues than are walked before the stop.
             const AtomKind carbon{"C", {12, 13.00335483507}, {0.9893, 0.0107}, 200};
             const AtomKind sulfur{"S", {31.9720711744, 32.9714589098, 33.967867004, 35.96708071},
                                   {0.9499, 0.0075, 0.0425, 0.0001}, 50};
             VisitFineStructure({carbon, sulfur}, "the test molecule", [&](double, double) {
                 if (++steps == 1)
                     request();
             });
         },
         2048},
        {"two tracers' species patterns",
         [&](const std::function<void()>& request, std::size_t& steps) {
             BuildTracerGridPatterns(
                 labeled, "table", {"C20H10N20", "", std::nullopt},
                 {TracerLabel{{"C", "X"}, std::nullopt, {}}, TracerLabel{{"N", "Z"}, std::nullopt, {}}},
                 Resolution{1e6, 200, ResolutionFormula::Orbitrap, 1}, [&](std::size_t, std::size_t) {
                     if (++steps == 2)
                         request();
                 });
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        std::stop_source stop;
        const StopScope scope(stop.get_token());
        std::size_t steps = 0;
        EXPECT_TRUE(stops([&] { c.run([&] { stop.request_stop(); }, steps); })) << "the loop ran to its end";
        EXPECT_TRUE(stop.stop_requested());
        EXPECT_LE(steps, c.stepsAtMost);
    }

    // One tracer's species patterns have no step to call back from: another
    // thread asks for the stop while they are built, at high resolution for
    // seconds.
    std::stop_source stop;
    std::atomic<bool> started = false;
    std::jthread asking([&] {
        while (!started)
            std::this_thread::yield();
        stop.request_stop();
    });
    const StopScope scope(stop.get_token());
    CorrectionModel model;
    model.resolution = Resolution{1e7, 400, ResolutionFormula::Orbitrap, 1};
    EXPECT_TRUE(stops([&] {
        started = true;
        BuildModelPatterns(exact, "table", {"C2000", "", std::nullopt}, model);
    }));
}

}  // namespace
