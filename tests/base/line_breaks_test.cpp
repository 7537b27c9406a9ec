#include "line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LinesCase {
    std::string text;
    std::vector<std::string> lines;
};

TEST(SplitAtCrLf, CutsAtCrLfPairsOnly)
{
    const std::vector<LinesCase> cases = {
        {"", {}},                                // an empty text has no line
        {"0\r\n0\r\n", {"0", "0", ""}},          // as a native calculation leaves it
        {"0\r\n30\r\n70", {"0", "30", "70"}},    // no CR LF at the end
        {"\r\n", {"", ""}},                      // one pair, two empty lines
        {"1\n2\r3", {"1\n2\r3"}},                // a lone LF or CR does not cut
        {"1\r\r\n2", {"1\r", "2"}},              // the pair is CR directly before LF
        {"  \r\n5", {"  ", "5"}},                // blanks are kept
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(SplitAtCrLf(c.text), c.lines);
    }
}

TEST(LineFeeds, ConvertOnlyWholePairs)
{
    const struct {
        const char* crLf;
        const char* lineFeeds;
    } cases[] = {
        {"", ""},
        {"a\r\nb", "a\nb"},
        {"a\r\nb\r\n", "a\nb\n"},  // a break after the last line stays one
        {"a\rb", "a\rb"},              // a lone CR is kept both ways
        {"\r\n\r\n", "\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.crLf));
        EXPECT_EQ(ToLineFeeds(c.crLf), c.lineFeeds);
        EXPECT_EQ(ToCrLf(c.lineFeeds), c.crLf);
    }
    EXPECT_EQ(ToCrLf("a\r\nb\nc"), "a\r\nb\r\nc");  // a file of both kinds
    EXPECT_EQ(ToLineFeeds("a\r\r\nb"), "a\r\nb");     // the pair is CR directly before LF
}

}  // namespace
