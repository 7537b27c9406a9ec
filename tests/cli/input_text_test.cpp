/*
 * Checks that ReadInputText returns a text that just fits its bound and throws when there is one
 * byte more, for a named file and for standard input given as "-".
 */
#include "calculation_error_matchers.h"
#include "input_text.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using ::testing::StartsWith;

TEST(ReadInputText, ReadsAFileOrAllOfStandardInputUpToTheBound)
{
    TempDir dir;
    const std::string file = dir.write("m.tsv", "a\tb\n").string();
    // Must be passed, but a file name other than "-" leaves it unread.
    std::istringstream unused;
    EXPECT_EQ(ReadInputText(file, unused, 4, "The measurements file"), "a\tb\n");
    EXPECT_THAT([&] { ReadInputText(file, unused, 3, "The measurements file"); },
                ThrowsCalculationError(StartsWith("The measurements file " + file + " is too large (4 bytes)")));

    // "a", tab, "b" and line feed are 4 bytes, so the bound itself is still allowed.
    std::istringstream four("a\tb\n");
    EXPECT_EQ(ReadInputText("-", four, 4, "The measurements file"), "a\tb\n");
    std::istringstream five("a\tb\nc");
    EXPECT_THAT([&] { ReadInputText("-", five, 4, "The measurements file"); },
                ThrowsCalculationError("Standard input holds more than 4 bytes; more is not read."));
}

}  // namespace
