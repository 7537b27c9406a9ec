/*
 * Checks that result lists with CR LF lines turn into tab-separated tables with a header row and
 * LF after every row. Whole strings are compared, so a stray blank row or a changed digit fails.
 */
#include "list_table.h"

#include <gtest/gtest.h>

namespace {

TEST(ListAsTable, PatternListsGiveMassAndPercentRows)
{
    struct Case {
        const char* why;
        const char* list;
        const char* table;
    };
    // Numbers pass through as text, so 1,1 keeps its comma. A row needs one separator with a value
    // on both sides: in the last case only 15 and 7 survive.
    const Case cases[] = {
        {"the native list, numbers as shown", "Mass - Abund.\r\n14  -  100\r\n15  -  1,1\r\n16  -  0",
         "mass\tpercent\n14\t100\n15\t1,1\n16\t0\n"},
        {"the labeled list's header", "Mass - Abun.\r\n1049  -  100.05\r\n1050  -  0.44",
         "mass\tpercent\n1049\t100.05\n1050\t0.44\n"},
        {"an empty box", "", "mass\tpercent\n"},
        {"lines of another form are left out", "Mass - Abund.\r\n\r\n14  -  \r\n  -  3\r\n1  -  2  -  3\r\n15  -  7",
         "mass\tpercent\n15\t7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PatternListAsTable(c.list), c.table);
    }
}

TEST(ListAsTable, TheMsDataReportGivesSpeciesAndPercentRows)
{
    // The worked example's report; the total is no species.
    const char* report = "% labeled species:\r\n\r\n0 x: \t83.19\r\n1 x: \t0.33\r\n2 x: \t82.91\r\n\r\ntotal: 166.44%";
    EXPECT_EQ(SpeciesReportAsTable(report), "species\tpercent\n0\t83.19\n1\t0.33\n2\t82.91\n");
}

}  // namespace
