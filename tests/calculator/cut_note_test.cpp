/*
 * Tests the note on how far a listed pattern strays from the exact one, in three steps: the
 * comparison of two row lists, the wording, and the whole path from a table file through Engine to
 * CutNote.
 */
#include "cut_note.h"

#include "engine.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
    const char* why;
    std::vector<PatternRow> listed;
    std::vector<PatternRow> exact;
    std::optional<PrintedDifference> expected;
};

TEST(LargestPrintedDifference, ComparesEveryMassAtThePrintedDecimal)
{
    // In the tie, masses 15 and 16 both differ by 0.2, in opposite directions, so the sign does
    // not count. In doubles 1 - 0.8 comes out slightly below 0.5 - 0.3, so comparing the raw
    // differences would pick 16.
    const Case cases[] = {
        {"the same values", {{14, 100}, {15, 1.1}}, {{14, 100}, {15, 1.1}}, std::nullopt},
        {"one row lower", {{14, 100}, {15, 0.7}, {16, 0.1}}, {{14, 100}, {15, 1}, {16, 0.1}},
         PrintedDifference{15, 0.7, 1}},
        {"the largest of two differences", {{14, 100}, {15, 0.9}, {16, 0.1}}, {{14, 100}, {15, 1}, {16, 0.5}},
         PrintedDifference{16, 0.1, 0.5}},
        {"a peak the list lacks", {{14, 100}, {15, 1}}, {{14, 100}, {15, 1}, {16, 0.4}},
         PrintedDifference{16, 0, 0.4}},
        {"a row the exact pattern trims reads 0 there", {{14, 100}, {15, 0}}, {{14, 100}}, std::nullopt},
        {"a tie goes to the lightest mass", {{14, 100}, {15, 0.8}, {16, 0.5}}, {{14, 100}, {15, 1}, {16, 0.3}},
         PrintedDifference{15, 0.8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<PrintedDifference> found = LargestPrintedDifference(c.listed, c.exact);
        // Has to stop the test: the block below checks only found, and would read an empty
        // c.expected if a difference turned up where none is due.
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
    // The 0,3 is 1 - 0.7. The separator applies to the values, while 1e-6 stays as it is.
    EXPECT_EQ(CutNoteText({183, 0.7, 1}, ','),
              "The 1e-6 cut changes this list by up to 0,3 points: mass 183 reads 0,7, exact 1. "
              "isotope-calculator --exact shows the exact pattern.");
}

class CutNoteOfTable : public testing::Test {
protected:
    // The calculation must come first, since CutNote is given the rows it leaves in
    // engine.Pattern.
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
    // rfind from position 0 can match only at the start, so the size of the difference stays open.
    EXPECT_EQ(note->rfind("The 1e-6 cut changes this list by up to ", 0), 0U) << *note;
}

TEST_F(CutNoteOfTable, NoneWhenTheExactPatternRefusesTheTable)
{
    // Masses that are not whole numbers: the enumeration takes them, the exact
    // pattern does not.
    const TempDir directory;
    const auto table = directory.write("QOB_Isotopetable.txt", "S,31.97,0.95,32.97,0.0075,33.97,0.0425\r\n");
    // S20 does get a note with the natural table, so its absence here comes from this table, not
    // from the formula.
    EXPECT_EQ(noteFor(table, "S20"), std::nullopt);
}

}  // namespace
