/*
 * Checks the starting texts of two columns for peak counts of 0, 2 and 14: CR LF separates the
 * lines and none follows the last.
 */
#include "ms_table.h"

#include <gtest/gtest.h>

namespace {

TEST(MsTable, StartTextsHaveOneLinePerPeakWithoutATrailingBreak)
{
    EXPECT_EQ(MsDescriptionText(2), "M\r\nM+1\r\nM+2");
    EXPECT_EQ(MsZeroColumnText(2), "0\r\n0\r\n0");
    EXPECT_EQ(MsDescriptionText(0), "M");
    const std::string fourteen = MsDescriptionText(14);
    // Six characters: the two of the break and the four of M+14.
    EXPECT_EQ(fourteen.substr(fourteen.size() - 6), "\r\nM+14");
    std::size_t breaks = 0;
    for (std::size_t at = fourteen.find("\r\n"); at != std::string::npos; at = fourteen.find("\r\n", at + 1))
        ++breaks;
    EXPECT_EQ(breaks, 14U);  // 15 lines: M, M+1 ... M+14
}

}  // namespace
