#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "isotope_table.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

TEST(IsotopeTable, StoresEachLineAsWritten)
{
    const IsotopeTable table = ParseIsotopeTable(
        "C,12,0.9893,13,0.0107\r\n"  // two isotopes
        "Q\r\n"                      // a symbol alone: no isotope
        "Odd,1,0.5,2\r\n"            // three numbers: count 1.5
        "Five,1,0.5,2,0.5,3\r\n"     // five numbers: count 2.5
        " H,1,1\r\n"                 // the blank stays part of the symbol
        "C,13,1",                    // a second C line, no break at the end
        "t.txt");

    ASSERT_EQ(table.ElementInfo.size(), 6u);
    ASSERT_EQ(table.IsotopeData.size(), 6u);

    EXPECT_EQ(table.ElementInfo[0].symbol, "C");
    EXPECT_EQ(table.ElementInfo[0].isotopeCount, 2.0);
    const IsotopeRow& carbon = table.IsotopeData[0];
    EXPECT_EQ(carbon[0], 12);
    EXPECT_EQ(carbon[1], 0.9893);
    EXPECT_EQ(carbon[2], 13);
    EXPECT_EQ(carbon[3], 0.0107);
    for (std::size_t cell = 4; cell < kIsotopeCells; ++cell)
        EXPECT_EQ(carbon[cell], 0) << "cell " << cell;

    EXPECT_EQ(table.ElementInfo[1].symbol, "Q");
    EXPECT_EQ(table.ElementInfo[1].isotopeCount, 0.0);
    EXPECT_EQ(table.IsotopeData[1], IsotopeRow{});

    EXPECT_EQ(table.ElementInfo[2].isotopeCount, 1.5);
    EXPECT_EQ(table.IsotopeData[2][2], 2);
    EXPECT_EQ(table.IsotopeData[2][3], 0);
    EXPECT_EQ(table.ElementInfo[3].isotopeCount, 2.5);
    EXPECT_EQ(table.IsotopeData[3][4], 3);

    EXPECT_EQ(table.ElementInfo[4].symbol, " H");
    EXPECT_EQ(table.ElementInfo[5].symbol, "C");
    EXPECT_EQ(table.IsotopeData[5][0], 13);
}

TEST(IsotopeTable, AcceptsEveryLineBreakAndNoExtraLineAtTheEnd)
{
    const struct {
        const char* content;
        std::size_t lines;
    } cases[] = {
        {"A,1,1\r\nB,2,1\r\n", 2},  // CR LF, break at the very end
        {"A,1,1\nB,2,1\n", 2},      // LF alone (files written on Linux)
        {"A,1,1\rB,2,1\r", 2},      // CR alone
        {"A,1,1\nB,2,1", 2},        // last line without a break
        {"A,1,1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.content)));
        const IsotopeTable table = ParseIsotopeTable(c.content, "t.txt");
        ASSERT_EQ(table.ElementInfo.size(), c.lines);
        EXPECT_EQ(table.ElementInfo.back().symbol, c.lines == 1 ? "A" : "B");
    }
}

TEST(IsotopeTable, AcceptsTheLimits)
{
    std::string thousandLines;
    for (int i = 0; i < 1000; ++i)
        thousandLines += "E,1,1\r\n";
    EXPECT_EQ(ParseIsotopeTable(thousandLines, "t.txt").ElementInfo.size(), 1000u);

    std::string fullLine = "Big";
    for (std::size_t j = 1; j <= kIsotopeCells; ++j)
        fullLine += "," + std::to_string(j);
    const IsotopeTable table = ParseIsotopeTable(fullLine, "t.txt");
    EXPECT_EQ(table.ElementInfo[0].isotopeCount, 50.5);
    EXPECT_EQ(table.IsotopeData[0][100], 101);
}

TEST(IsotopeTable, RejectsWhatCannotBeLoadedWithFileAndLine)
{
    std::string tooLong;
    for (int i = 0; i < 1001; ++i)
        tooLong += "E,1,1\n";
    std::string tooManyFields = "Big";
    for (std::size_t j = 1; j <= kIsotopeCells + 1; ++j)
        tooManyFields += ",1";

    const struct {
        std::string content;
        std::string expected;  // a part of the message
    } cases[] = {
        {"", "is empty"},                                     // nothing at all
        {"\r\n\n\r", "is empty"},                              // empty lines only
        {"\xef\xbb\xbf\n", "is empty"},                          // a byte-order mark and a break
        {tooLong, "more than 1000 lines"},
        {tooManyFields, "line 1 has 102 number fields"},
        {"C,12,0.99,13,0.01,\r\n", "line 1 (C): number field 5 is empty"},  // trailing comma
        {"C,12,,13,0.01", "number field 2 is empty"},
        {"H,1,1\nC,12,98.9%", "line 2 (C): number field 2 \"98.9%\" is not a number"},
        {"C,12,0.9893,13,0.0107\nN,14,0;99", "line 2 (N): number field 2"},
        {"C,12,0.9893\nH,1,1.0.0", "line 2 (H): number field 2"},
        {"C,12,1e-400", "number field 2 \"1e-400\" is a number too small for a double"},
        {"C,1e400,1", "number field 1 \"1e400\" is a number too large for a double"},
        {"C,12,1\n\n\nH,1,x", "line 4 (H)"},                  // the file's line, empty lines counted
        {"\xef\xbb\xbf\r\nC,12,1\r\nH,x", "line 3 (H)"},      // the same after a byte-order mark
        {"\x1b[2J,1,x", "line 1 (\\x1b[2J)"},                  // the symbol shown escaped
        {"C,12," + std::string(200, '7') + "%", "\"" + std::string(60, '7') + "\u2026\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_THAT([&] { ParseIsotopeTable(c.content, "my-table.txt"); },
                    ThrowsCalculationError(AllOf(HasSubstr("my-table.txt"), HasSubstr(c.expected))));
    }
}

TEST(IsotopeTable, SkipsAByteOrderMarkAndEmptyLines)
{
    const IsotopeTable table = ParseIsotopeTable("\xef\xbb\xbf"  // written by editors on Windows
                                                 "\r\n"
                                                 "C,12,0.99,13,0.01\r\n"
                                                 "\r\n\r\n"
                                                 "H,1,1\r\n"
                                                 "\r\n",  // a blank line at the end
                                                 "t.txt");
    ASSERT_EQ(table.ElementInfo.size(), 2u);
    EXPECT_EQ(table.ElementInfo[0].symbol, "C");  // no mark in front of the symbol
    EXPECT_EQ(table.ElementInfo[0].fileLine, 2u);
    EXPECT_EQ(table.ElementInfo[1].symbol, "H");
    EXPECT_EQ(table.ElementInfo[1].fileLine, 5u);
    EXPECT_EQ(table.IsotopeData[1][0], 1);

    std::string thousandLines;
    for (int i = 0; i < 1000; ++i)
        thousandLines += "E,1,1\n\n";  // the empty lines do not count towards the limit
    EXPECT_EQ(ParseIsotopeTable(thousandLines, "t.txt").ElementInfo.size(), 1000u);
    // A mark later in the file is part of the text.
    EXPECT_EQ(ParseIsotopeTable("C,12,1\n\xef\xbb\xbfH,1,1", "t.txt").ElementInfo[1].symbol, "\xef\xbb\xbfH");
}

// A line typed with decimal commas is read into other numbers than meant; the
// row keeps the reading that was meant, for the message when it is used.
TEST(IsotopeTable, RecognizesALineTypedWithDecimalCommas)
{
    const struct {
        const char* line;
        const char* reading;  // "" for none
    } cases[] = {
        {"C,12,0,9893,13,0,0107", "C,12,0.9893,13,0.0107"},
        {"O,16,0,99757,17,0,00038,18,0,00205", "O,16,0.99757,17,0.00038,18,0.00205"},
        {"Cl,35,0,7576,37,0,2424", "Cl,35,0.7576,37,0.2424"},
        {"P,31,1,32,0,0", ""},                  // makes sense as written
        {"F,19,1", ""},                         // one isotope, nothing to join
        {"C,12,0.9893,13,0.0107", ""},          // decimal points
        {"C,12,98.93,13,1.07", ""},             // percent: no sense either way, no commas suspected
        {"C,12,0,9893,13,0,5", ""},             // joined, the abundances add up to 1.4893
        {"C,12.5,0,5,13,0,5", ""},              // a mass that is not whole
        {"Q", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseIsotopeTable(c.line, "t.txt").ElementInfo[0].decimalCommaReading, c.reading);
    }
}

TEST(IsotopeTable, NamesAMissingFile)
{
    TempDir dir;
    const auto missing = dir.path() / "QOB_Isotopetable.txt";
    EXPECT_THAT([&] { LoadIsotopeTable(missing); },
                ThrowsCalculationError("The isotope table " + missing.string()
                                       + " is missing or cannot be read. Put the table there: one line per "
                                         "element, for example C,12,0.9893,13,0.0107"));
    EXPECT_THAT([&] { LoadIsotopeTable(dir.path()); },
                ThrowsCalculationError(HasSubstr("is a directory, not a regular file")));
}

TEST(IsotopeTable, RefusesAFileFarLargerThanAnyTableUnread)
{
    TempDir dir;
    const auto path = dir.write("t.txt", "C,12,1\r\n");
    std::filesystem::resize_file(path, kMaxTableFileBytes + 1);  // sparse: nothing is written
    EXPECT_THAT([&] { LoadIsotopeTable(path); },
                ThrowsCalculationError(HasSubstr("is too large (" + std::to_string(kMaxTableFileBytes + 1)
                                                 + " bytes)")));
}

TEST(IsotopeTable, ReadsTheFileAgainEveryTime)
{
    TempDir dir;
    const auto path = dir.write("t.txt", "C,12,1\r\n");
    EXPECT_EQ(LoadIsotopeTable(path).IsotopeData[0][0], 12);
    dir.write("t.txt", "C,13,1\r\nH,1,1\r\n");
    const IsotopeTable edited = LoadIsotopeTable(path);
    EXPECT_EQ(edited.IsotopeData[0][0], 13);
    EXPECT_EQ(edited.ElementInfo.size(), 2u);
}

TEST(IsotopeTable, ShipsTheNaturalTableWithALabeledCarbonLine)
{
    const IsotopeTable table = LoadIsotopeTable(NaturalTablePath());
    bool hasC = false;
    bool hasX = false;
    for (std::size_t b = 0; b < table.ElementInfo.size(); ++b) {
        double sum = 0;
        const int isotopes = static_cast<int>(table.ElementInfo[b].isotopeCount);
        for (int i = 0; i < isotopes; ++i)
            sum += table.IsotopeData[b][2 * i + 1];
        EXPECT_NEAR(sum, 1.0, 1e-4) << table.ElementInfo[b].symbol << ": abundances are fractions of 1";
        hasC = hasC || table.ElementInfo[b].symbol == "C";
        hasX = hasX || table.ElementInfo[b].symbol == "X";
    }
    EXPECT_TRUE(hasC);
    EXPECT_TRUE(hasX);
}

}  // namespace
