#include "cut_note.h"

#include "calculation_error.h"
#include "cut_reach.h"
#include "engine.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* why;
    std::vector<PatternRow> listed;
    std::vector<PatternRow> exact;
    std::optional<PrintedDifference> expected;
};

TEST(LargestPrintedDifference, ComparesEveryMassAtThePrintedDecimal)
{
    const Case cases[] = {
        {"the same values", {{14, 100}, {15, 1.1}}, {{14, 100}, {15, 1.1}}, std::nullopt},
        {"one row lower", {{14, 100}, {15, 0.7}, {16, 0.1}}, {{14, 100}, {15, 1}, {16, 0.1}},
         PrintedDifference{15, 0.7, 1}},
        {"the largest of two differences", {{14, 100}, {15, 0.9}, {16, 0.1}}, {{14, 100}, {15, 1}, {16, 0.5}},
         PrintedDifference{16, 0.1, 0.5}},
        {"a peak the list lacks", {{14, 100}, {15, 1}}, {{14, 100}, {15, 1}, {16, 0.4}},
         PrintedDifference{16, 0, 0.4}},
        {"a row the exact pattern trims reads 0 there", {{14, 100}, {15, 0}}, {{14, 100}}, std::nullopt},
        {"a peak lighter than the list", {{14, 100}, {15, 1}}, {{13, 0.2}, {14, 100}, {15, 1}},
         PrintedDifference{13, 0, 0.2}},
        {"a tie goes to the lightest mass", {{14, 100}, {15, 0.8}, {16, 0.5}}, {{14, 100}, {15, 1}, {16, 0.3}},
         PrintedDifference{15, 0.8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<PrintedDifference> found = LargestPrintedDifference(c.listed, c.exact);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_DOUBLE_EQ(found->mass, c.expected->mass);
            EXPECT_DOUBLE_EQ(found->listed, c.expected->listed);
            EXPECT_DOUBLE_EQ(found->exact, c.expected->exact);
        }
    }
}

TEST(CutNoteText, NamesTheDifferenceItsMassAndTheExactProgram)
{
    EXPECT_EQ(CutNoteText({183, 0.7, 1}, ','),
              "The 1e-6 cut changes this list by up to 0,3 points: mass 183 reads 0,7, exact 1. "
              "isotope-calculator --exact shows the exact pattern.");
}

class CutNoteOfTable : public testing::Test {
protected:
    std::optional<std::string> noteFor(const std::filesystem::path& table, const std::string& formula)
    {
        Engine engine(table);
        engine.CalculateIsotopePattern(formula);
        return CutNote(LoadIsotopeTable(table), formula, engine.Pattern, '.');
    }
};

TEST_F(CutNoteOfTable, GlucoseWithTheNaturalTableNeedsNone)
{
    EXPECT_EQ(noteFor(NaturalTablePath(), "C6H12O6"), std::nullopt);
}

TEST_F(CutNoteOfTable, TwentySulfurAtomsGetOne)
{
    const std::optional<std::string> note = noteFor(NaturalTablePath(), "S20");
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->rfind("The 1e-6 cut changes this list by up to ", 0), 0U) << *note;
}

TEST_F(CutNoteOfTable, NoneWhenTheExactPatternRefusesTheTable)
{
    // Masses that are not whole numbers: the enumeration takes them, the exact
    // pattern does not.
    const TempDir directory;
    const auto table = directory.write("QOB_Isotopetable.txt", "S,31.97,0.95,32.97,0.0075,33.97,0.0425\r\n");
    EXPECT_EQ(noteFor(table, "S20"), std::nullopt);
}

// Where the engine says that the cut cannot change a printed value, the exact
// pattern prints as the list does; where a note is due, the engine says it may.
// Formulas of every element of metabolites, small and large, on the natural
// table and on one whose rare isotopes are common enough for the cut to drop a
// lot (what the cut drops then moves many values).
TEST(CutMayChangePattern, IsFalseOnlyWhereTheExactPatternPrintsTheSame)
{
    const TempDir directory;
    const std::filesystem::path tables[] = {
        NaturalTablePath(),
        directory.write("QOB_Isotopetable.txt", "C,12,0.9,13,0.1\nH,1,0.99,2,0.01\nN,14,0.9,15,0.1\n"
                                                "O,16,0.9,17,0.04,18,0.06\nS,32,0.8,33,0.05,34,0.1,36,0.05\n"
                                                "P,31,1\nBr,79,0.5069,81,0.4931\nCl,35,0.7576,37,0.2424\n"),
    };
    const char* const symbols[] = {"C", "H", "N", "O", "S", "P", "Br", "Cl"};
    const int largest[] = {30, 50, 10, 20, 4, 3, 20, 6};
    std::mt19937 random(30);
    for (const std::filesystem::path& table : tables) {
        SCOPED_TRACE(table.string());
        const IsotopeTable loaded = LoadIsotopeTable(table);
        Engine engine(table);
        int skipped = 0;
        int notes = 0;
        constexpr int kFormulas = 400;
        for (int f = 0; f < kFormulas; ++f) {
            std::string formula;
            for (std::size_t e = 0; e < std::size(symbols); ++e)
                // Few atoms of most elements, so that small molecules dominate.
                if (const int n = static_cast<int>(random() % static_cast<unsigned>(largest[e] + 1)) >> (random() % 4); n > 0)
                    formula += symbols[e] + std::to_string(n);
            if (formula.empty())
                continue;
            SCOPED_TRACE(formula);
            try {
                engine.CalculateIsotopePattern(formula);
            } catch (const CalculationError&) {
                continue;  // beyond the walk's limits
            }
            const std::optional<std::string> note = CutNote(loaded, formula, engine.Pattern, '.');
            notes += note.has_value();
            if (!engine.CutMayChangePattern()) {
                ++skipped;
                EXPECT_EQ(note, std::nullopt);
            }
        }
        EXPECT_GT(skipped, 0);
        EXPECT_GT(notes, 0);
    }
}

// What makes the window's list of a small molecule cheap: no exact pattern.
TEST(CutMayChangePattern, IsFalseForGlucoseCysteineAndTwentyBromineAtoms)
{
    Engine engine(NaturalTablePath());
    for (const char* formula : {"C6H12O6", "C3H7NO2S", "Br20"}) {
        SCOPED_TRACE(formula);
        engine.CalculateIsotopePattern(formula);
        EXPECT_FALSE(engine.CutMayChangePattern());
    }
    engine.CalculateIsotopePattern("S20");
    EXPECT_TRUE(engine.CutMayChangePattern());
}

// The bounds on the exact percentages, from sums of a subset of the isotopologues
// and their total: 0.5, 0.3 and 0.2 of a total of 1 print 100, 60 and 40.
TEST(CutMayChangePercents, AsksForTheExactPatternWhereWhatWasDroppedCanCrossARoundingStep)
{
    const std::vector<LeafRow> bins{{0, 0.5}, {1, 0.3}, {2, 0.2}};
    const struct {
        const char* why;
        double total;
        bool mayChange;
    } cases[] = {
        {"nothing dropped", 1.0, false},
        {"0.0001 dropped: 40 can become at most 40.02, 60 at most 60.02", 1.0001, false},
        {"0.0003 dropped: 40 can become 40.06 and a mass beyond 0.06", 1.0003, true},
        {"a total below the sums: the bounds cannot tell", 0.9, true},
        {"no total", 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CutMayChangePercents(bins, 0.0, c.total, 0.0), c.mayChange);
    }
    // Errors of the sums far below a step move nothing; 0.24974 of 0.5 prints
    // 49.9, and with the 0.0002 dropped it could be 49.988, which prints 50.
    EXPECT_FALSE(CutMayChangePercents({{0, 0.5}, {1, 0.3}}, 1e-9, 0.8, 1e-9));
    EXPECT_TRUE(CutMayChangePercents({{0, 0.5}, {1, 0.24974}}, 0.0, 0.74994, 0.0));
}

}  // namespace
