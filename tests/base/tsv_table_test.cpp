/*
 * Checks the reading of delimited text tables. A TsvTable is built from the content and a file
 * name used in messages; it finds out the separator, looks up columns by header name and gives the
 * data rows as records. The tests compare those records, their line numbers and the exact wording
 * of errors, which must lead a user to the faulty line or header.
 */
#include "tsv_table.h"

#include "calculation_error_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StrEq;

using Fields = std::vector<std::string>;

// Copies the fields into plain strings so that whole tables can be compared with literal rows. The
// header is not among the records, so expected rows start with the second line.
std::vector<Fields> fieldsOf(const TsvTable& table)
{
    std::vector<Fields> rows;
    for (const TsvRecord& record : table.records())
        rows.emplace_back(record.fields.begin(), record.fields.end());
    return rows;
}

TEST(TsvTable, ReadsTabCommaAndSemicolonTablesAsSpreadsheetsWriteThem)
{
    struct Case {
        const char* why;
        std::string content;
        char separator;
        std::vector<Fields> rows;
    };
    // Separators inside quotes do not count when the separator is sought: the header "a,b";c gives
    // a semicolon. A quote opens a quoted field only at its start, so 2" keeps its quote as text.
    // Rows whose fields are empty or blank are dropped.
    const std::vector<Case> cases = {
        {"tabs", "a\tb\n1\t2\n", '\t', {{"1", "2"}}},
        {"commas", "a,b\n1,2\n", ',', {{"1", "2"}}},
        {"semicolons, decimal commas kept", "a;b\n1,5;2\n", ';', {{"1,5", "2"}}},
        {"a byte order mark and CR LF", "\xEF\xBB\xBF" "a,b\r\n1,2\r\n\r\n", ',', {{"1", "2"}}},
        {"a quoted separator", "a,b\n\"1,5\",2\n", ',', {{"1,5", "2"}}},
        {"a doubled quote", "a,b\n\"say \"\"hi\"\"\",2\n", ',', {{"say \"hi\"", "2"}}},
        {"a line break inside quotes", "a,b\n\"x\r\ny\",2\n3,4\n", ',', {{"x\r\ny", "2"}, {"3", "4"}}},
        {"an empty quoted field, a quote within a field", "a,b\n\"\",2\"\n", ',', {{"", "2\""}}},
        {"a quoted header that holds commas", "\"a,b\";c\n1;2\n", ';', {{"1", "2"}}},
        {"the empty rows below a table", "a,b\n1,2\n,,\n , \n", ',', {{"1", "2"}}},
        {"one column", "a\n1\n", '\t', {{"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const TsvTable table(c.content, "m.csv");
        EXPECT_EQ(table.separator(), c.separator);
        EXPECT_EQ(fieldsOf(table), c.rows);
    }
}

TEST(TsvTable, ARecordAfterAQuotedLineBreakKeepsItsLineNumber)
{
    const TsvTable table("a,b\n\"x\ny\nz\",2\n3,4\n", "m.csv");
    const std::vector<TsvRecord> records = table.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].lineNumber, 2u);
    EXPECT_EQ(records[1].lineNumber, 5u);
    const TsvRecord copy = records[0];  // the unquoted text stays with the copy
    EXPECT_EQ(table.field(copy, 0), "x\ny\nz");
}

TEST(TsvTable, FindsColumnsWithoutRegardToCaseAndBlanks)
{
    const TsvTable table(" Sample ,METABOLITE,isotopeLabel\n", "m.csv");
    // Indexes count from 0, while the error messages number columns from 1.
    EXPECT_EQ(table.findColumn("sample"), 0u);
    EXPECT_EQ(table.findColumn("metabolite"), 1u);
    EXPECT_EQ(table.findColumn("IsotopeLabel"), 2u);
    EXPECT_EQ(table.findColumn("area"), std::nullopt);
    // Two headers that differ only in case are the same name to the lookup, so it throws rather
    // than pick one.
    EXPECT_THAT([&] { TsvTable("area,AREA\n", "m.csv").findColumn("area"); },
                ThrowsCalculationError(HasSubstr("columns 1 and 2 are both named area")));
}

TEST(TsvTable, AMissingColumnSaysTheSeparatorFoundAndTheColumnsSeen)
{
    // A semicolon file whose header a comma-reading program would see as one column.
    const TsvTable semicolons("sample;metabolite;isotopologue\n", "m.csv");
    EXPECT_THAT([&] { semicolons.column("area"); },
                ThrowsCalculationError(StrEq("m.csv, line 1: the header has no column area. Read as separated by "
                                             "semicolons, it holds 3 columns: \"sample\", \"metabolite\", "
                                             "\"isotopologue\".")));
    // Blanks do not separate columns. A header without any separator counts as one column of a
    // tab-separated table.
    const TsvTable one("sample metabolite area\n", "m.txt");
    EXPECT_THAT([&] { one.column("area"); },
                ThrowsCalculationError(HasSubstr("Read as separated by tabs, it holds the one column "
                                                 "\"sample metabolite area\".")));
    std::string wide = "c0";
    // Makes 30 columns, c0 to c29. The message names the first 20, up to c19, and counts the other
    // 10.
    for (int c = 1; c < 30; ++c)
        wide += ",c" + std::to_string(c);
    EXPECT_THAT([&] { TsvTable(wide, "w.csv").column("area"); },
                ThrowsCalculationError(HasSubstr("\"c19\" and 10 more.")));
}

TEST(TsvTable, AQuoteNeverClosedNamesItsLine)
{
    const TsvTable table("a,b\n1,2\n\"3,4\n5,6\n", "m.csv");
    EXPECT_THAT([&] { table.records(); },
                ThrowsCalculationError(StrEq("m.csv, line 3: a field opens with a double quote that is never closed.")));
}

}  // namespace
