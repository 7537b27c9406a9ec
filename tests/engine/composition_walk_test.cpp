#include "atom_runs.h"
#include "composition_lines.h"
#include "engine.h"
#include "isotope_table.h"
#include "number_text.h"
#include "pattern_printing.h"
#include "temp_files.h"
#include "walk_outcomes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Holds the grouped result, where there is one, to the walk's; returns whether
// the grouped one was there.
bool expectSameAsWalk(const WalkInput& in, const EnumerationLimits& limits = {})
{
    const std::optional<WalkOutcome> grouped = OutcomeByComposition(in, limits);
    if (!grouped)
        return false;
    EXPECT_EQ(WalkOutcomeDifference(OutcomeByWalk(in, limits), *grouped), "");
    return true;
}

// A table of a few lines written for the case, a formula on it and why it matters.
struct TableCase {
    const char* why;
    const char* table;
    const char* formula;
    bool answers;  // whether the composition walk gives the result itself
};
constexpr bool kAnswers = true;
constexpr bool kHandsOver = false;

IsotopeTable natural() { return LoadIsotopeTable(NaturalTablePath()); }

TEST(WalkCompositions, GivesTheWalksPatternsAndCountsWithTheNaturalTable)
{
    const IsotopeTable table = natural();
    const char* const formulas[] = {
        "C6H12O6", "C3H7NO2S", "C10H16N5O13P3", "C27H46O", "C21H27N7O14P2",  // metabolites
        "C50H80N14O15S",                                                       // a peptide
        "S20", "Br20", "Cl12", "Se6", "Hg4", "Sn5", "Xe3", "Ca7", "Mo3",        // many isotopes, many atoms
        "CH3COOH", "C2H5OH", "HOCH2CHOHCH2OH", "CHClBrI", "C6H5Br3",         // terms repeated and interleaved
        "H", "C", "Sn", "C1000", "H2000", "C6H12O6C4X2",                       // single atoms, long runs, labels
        "C32767",  // the most atoms a formula may have: every branch pruned long before the last
        "H32767",  // the same in hydrogen: the walk stops at its step limit
    };
    int grouped = 0;
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        grouped += expectSameAsWalk(WalkInputOf(table, formula));
    }
    // Natural abundances seldom come near a rounding step: nearly all are grouped.
    EXPECT_GE(grouped, static_cast<int>(std::size(formulas)) - 2);
}

TEST(WalkCompositions, StopsAtTheWalksLimitsExactly)
{
    const IsotopeTable table = natural();
    const char* const formulas[] = {"CH2", "C6H12O6", "Br12", "S8Cl3"};
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        const WalkInput in = WalkInputOf(table, formula);
        const WalkOutcome walk = OutcomeByWalk(in, {});
        ASSERT_TRUE(walk.message.empty());
        const EnumerationLimits limits[] = {
            {walk.leaves, walk.steps},      // just enough
            {walk.leaves - 1, walk.steps},  // one leaf short
            {walk.leaves, walk.steps - 1},  // one step short
        };
        for (const EnumerationLimits& limit : limits) {
            SCOPED_TRACE(std::to_string(limit.maxLeaves) + " leaves, " + std::to_string(limit.maxCalls) + " steps");
            EXPECT_TRUE(expectSameAsWalk(in, limit));
        }
    }
    // Far beyond the limits: the walk's message after a few atoms, and where the
    // limits are the largest counts there are, the orderings pass 2^64 and stop too.
    const WalkInput huge = WalkInputOf(ParseIsotopeTable("Z,1,0.5,2,0.5,3,0.99,4,0.99", "t.txt"), "Z32767");
    EXPECT_EQ(OutcomeByComposition(huge, {})->message, TooLargeMessage({}));
    const EnumerationLimits largest = {UINT64_MAX - 1, UINT64_MAX - 1};
    EXPECT_EQ(OutcomeByComposition(huge, largest)->message, TooLargeMessage(largest));
}

// Small tables at the edges: where the composition walk answers, it answers as
// the walk does; where it cannot promise that, it hands the calculation over.
TEST(WalkCompositions, AnswersAsTheWalkOrHandsOver)
{
    const TableCase cases[] = {
        {"every branch pruned", "R,1,0.0000001", "R2", kAnswers},
        {"every branch pruned after a run of other atoms", "C,12,0.7,13,0.3\nR,1,0.001", "C10R3", kAnswers},
        {"no positive abundance", "Z,1,0,2,0", "Z", kAnswers},
        {"only a zero at the last atom", "C,12,0.5,13,0.5\nZ,1,0", "C4Z", kAnswers},
        {"masses too far apart for the pattern", "A,0,0.5,40000,0.5", "A", kAnswers},
        {"a half count: the second isotope has abundance 0", "O,1,0.5,2", "O3", kAnswers},
        {"negative masses", "N,-3,0.6,-1,0.4", "N5", kAnswers},
        {"a running product at the threshold itself", "A,1,0.001,2,0.999", "A3", kHandsOver},
        {"a percentage on a rounding step (0.15 / 0.8 is 18.75 %)", "Q,1,0.8,2,0.15", "Q", kHandsOver},
        {"abundances in percent", "C,12,98.93,13,1.07\nH,1,99.9885,2,0.0115", "CH4", kHandsOver},
        {"a mass that is not a whole number", "C,12,0.9893,13.003355,0.0107", "C6", kHandsOver},
        {"an abundance too small to bound", "B,10,1e-300,11,1", "B3", kHandsOver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(expectSameAsWalk(WalkInputOf(ParseIsotopeTable(c.table, "t.txt"), c.formula)), c.answers);
    }
}

TEST(WalkCompositions, MatchesTheWalkOnRandomPruningHeavyTables)
{
    std::mt19937 random(20070);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* const symbols[] = {"A", "B", "D", "E"};
    int grouped = 0;
    constexpr int kRounds = 400;
    for (int round = 0; round < kRounds; ++round) {
        std::string table;
        for (const char* symbol : symbols) {
            table += symbol;
            const int isotopes = 1 + static_cast<int>(random() % 5);
            for (int i = 0; i < isotopes; ++i) {
                // Skewed abundances, some 0, so that many branches fall below the threshold.
                const double a = random() % 10 == 0 ? 0.0 : std::pow(unit(random), 4);
                table += "," + std::to_string(static_cast<int>(random() % 6)) + "," + NumberToText(a, '.');
            }
            table += "\n";
        }
        // Terms in any order and repeated, so that the atoms of one line interleave.
        std::string formula;
        const int terms = 1 + static_cast<int>(random() % 6);
        for (int t = 0; t < terms; ++t)
            formula += std::string(symbols[random() % 4]) + std::to_string(1 + random() % 5);
        SCOPED_TRACE(table + formula);
        grouped += expectSameAsWalk(WalkInputOf(ParseIsotopeTable(table, "t.txt"), formula));
    }
    EXPECT_GT(grouped, kRounds * 9 / 10);
}

// One walker and one table's lines for many walks, in any order of sizes and
// lines, with room kept for none, some or all of the multisets: every walk
// gives, to the bit, what a walk with nothing kept from before gives.
TEST(WalkCompositions, GivesTheSameWithWhatEarlierWalksKept)
{
    const IsotopeTable table = natural();
    const char* const formulas[] = {
        "C60", "C6H12O6", "C100H202", "C3", "H2O", "C254H377N65O75S6", "C6H12O6", "Br20", "S20",
        "CH3COOH", "C6H5Br3", "C1000", "C60", "C21H27N7O14P2", "C6H12O6C4X2",
    };
    for (const std::size_t kept : {std::size_t{0}, std::size_t{7}, std::size_t{100}, kMaxKeptMultisets}) {
        SCOPED_TRACE(std::to_string(kept) + " multisets kept");
        CompositionLines lines(table.ElementInfo, table.IsotopeData, kept);
        CompositionWalker walker;
        std::vector<LeafRow> Leaves;
        for (const char* formula : formulas) {
            SCOPED_TRACE(formula);
            const WalkInput in = WalkInputOf(table, formula);
            std::vector<AtomRun> runs;
            AtomRunsOf(in.AtomIndex, runs);
            const std::optional<CompositionWalkCounts> counts = walker.Walk(runs, lines, {}, Leaves);
            const std::optional<CompositionWalkResult> fresh =
                WalkCompositions(in.atomCount, table.ElementInfo, table.IsotopeData, in.AtomIndex, {});
            ASSERT_EQ(counts.has_value(), fresh.has_value());
            if (!fresh)
                continue;
            EXPECT_EQ(counts->LeafCount, fresh->LeafCount);
            EXPECT_EQ(counts->steps, fresh->steps);
            EXPECT_EQ(counts->relativeError, fresh->relativeError);
            EXPECT_EQ(Leaves, fresh->Leaves);
        }
    }
}

// A line's multisets of each size start with those some composition can still
// carry to the band, the first of the whole size in its order, whether the size
// was kept or made again; what may follow them (of a kept size) is needed by
// none. Equal abundances make ties, whose order must not depend on what was made.
TEST(CompositionLines, GivesFirstTheMultisetsACompositionCanCarry)
{
    const IsotopeTable table = ParseIsotopeTable("Q,1,0.5,2,0.5,3,0.25,4,0.5\nR,1,1", "t.txt");
    constexpr std::int16_t kQ = 1;
    constexpr std::uint64_t kSizes = 24;
    constexpr double kLargest = 0.01;
    constexpr double kBelow = 1e-6;
    constexpr std::size_t kNoLimit = 1'000'000;
    const auto neededBy = [](double largest, const IsotopeMultiset& m) { return largest * m.abundance >= kBelow; };
    for (const std::size_t kept : {std::size_t{0}, std::size_t{40}, kMaxKeptMultisets}) {
        SCOPED_TRACE(std::to_string(kept) + " multisets kept");
        CompositionLines whole(table.ElementInfo, table.IsotopeData);
        CompositionLines lines(table.ElementInfo, table.IsotopeData, kept);
        CompositionLines noneAlive(table.ElementInfo, table.IsotopeData, kept);
        std::vector<IsotopeMultiset> scratch[3][2];
        std::span<const IsotopeMultiset> wholeSize = CompositionLines::Empty();
        std::span<const IsotopeMultiset> size = CompositionLines::Empty();
        std::span<const IsotopeMultiset> none = CompositionLines::Empty();
        for (std::uint64_t s = 1; s <= kSizes; ++s) {
            SCOPED_TRACE("size " + std::to_string(s));
            wholeSize = *whole.Multisets(kQ, s, wholeSize, 1, kDeadMultiset, kNoLimit, scratch[0][s % 2]);
            std::vector<IsotopeMultiset> expected;
            for (const IsotopeMultiset& m : wholeSize)
                if (neededBy(kLargest, m))
                    expected.push_back(m);
            size = *lines.Multisets(kQ, s, size, kLargest, kBelow, kNoLimit, scratch[1][s % 2]);
            ASSERT_GE(size.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(size[i].abundance, expected[i].abundance);
                EXPECT_EQ(size[i].mass, expected[i].mass);
                EXPECT_EQ(size[i].orderings, expected[i].orderings);
            }
            for (std::size_t i = expected.size(); i < size.size(); ++i)
                EXPECT_FALSE(neededBy(kLargest, size[i]));
            none = *noneAlive.Multisets(kQ, s, none, 0, kBelow, kNoLimit, scratch[2][s % 2]);
            for (const IsotopeMultiset& m : none)
                EXPECT_FALSE(neededBy(0, m));
            if (kept == 0) {
                EXPECT_TRUE(none.empty());
            }
        }
        if (kept == 0) {
            EXPECT_TRUE(size.empty());  // 0.5^24 is below what 0.01 carries to 1e-6
        }
    }
}

// The engine decides between the two: its pattern and counts are the walk's,
// whichever of them made it.
TEST(WalkCompositions, LeavesTheEngineWithTheWalksResult)
{
    TempDir dir;
    const struct {
        const char* table;
        const char* formula;
    } cases[] = {
        {"Q,1,0.8,2,0.15", "Q"},  // handed to the walk
        {kCH2Table, "CH2"},
        {"C,12,0.9893,13,0.0107\nH,1,0.999885,2,0.000115\nBr,79,0.5069,81,0.4931", "C6H5Br3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        Engine engine(dir.write("table.txt", c.table));
        engine.CalculateIsotopePattern(c.formula);
        const WalkOutcome walk = OutcomeByWalk(WalkInputOf(ParseIsotopeTable(c.table, "t.txt"), c.formula), {});
        EXPECT_EQ(engine.Pattern, walk.pattern);
        EXPECT_EQ(engine.LeafCount(), walk.leaves);
        ASSERT_EQ(engine.Leaves.size(), walk.merged.size());
        for (std::size_t r = 0; r < walk.merged.size(); ++r)
            EXPECT_EQ(engine.Leaves[r][0], walk.merged[r][0]);
    }
}

}  // namespace
