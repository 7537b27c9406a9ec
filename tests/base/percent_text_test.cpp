/*
 * Checks a fraction printed as a percentage in two ways: with a fixed number of decimals, and in a
 * readable form that adds decimals when a small value would otherwise show as zero.
 */
#include "percent_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PercentText, SmallValuesKeepTheirFirstDigits)
{
    struct Case {
        double fraction;
        int decimals;
        const char* fixed;
        const char* readable;
    };
    // 4.9e-5 is 0.0049 percent: two decimals give 0.00, so the readable text goes on to two
    // significant digits. For -1e-9 the fixed text drops the minus sign too.
    const std::vector<Case> cases = {
        {0.50014, 2, "50.01", "50.01"},
        {0, 2, "0.00", "0.00"},
        {-1e-9, 2, "0.00", "-0.00000010"},
        {1e-6, 2, "0.00", "0.00010"},
        {4.9e-5, 2, "0.00", "0.0049"},
        {6e-5, 2, "0.01", "0.01"},     // rounds to a figure that is not 0
        {2e-6, 1, "0.0", "0.00020"},
        {1e-300, 2, "0.00", "0.000000000000000"},  // at most 15 decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(FixedPercentText(c.fraction, c.decimals), c.fixed);
        EXPECT_EQ(ReadablePercentText(c.fraction, c.decimals), c.readable);
    }
    EXPECT_EQ(ReadablePercentText(1e-6, 2, ','), "0,00010");
}

}  // namespace
