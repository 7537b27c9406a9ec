/*
 * Checks how foreign text is made fit for a message: InputExcerpt escapes control and malformed
 * bytes and cuts after 60 characters, while PathForMessage escapes but does not cut.
 */
#include "message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InputExcerpt, KeepsMessagesOneReadableLine)
{
    const std::string sixty(60, 'C');
    const struct {
        const char* why;
        std::string input;
        std::string shown;
    } cases[] = {
        {"ordinary input stays", "C6H12O6", "C6H12O6"},
        {"exactly the limit stays whole", sixty, sixty},
        {"one more is cut", sixty + "H", sixty + "\u2026"},
        {"a NUL byte no longer ends the message", std::string("C6\0H", 4), "C6\\0H"},
        {"an escape sequence is not sent to the terminal", "\x1b[2J", "\\x1b[2J"},
        {"line breaks and tabs are written out", "a\r\nb\tc", "a\\r\\nb\\tc"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"UTF-8 stays and counts as one character", "\u00c4" + std::string(59, 'x') + "y",
         "\u00c4" + std::string(59, 'x') + "\u2026"},
        {"a byte that is not UTF-8 is escaped", "a\xff" "b", "a\\xffb"},
        {"a cut UTF-8 sequence is escaped", "a\xc3", "a\\xc3"},
        {"an overlong form is escaped", "\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(InputExcerpt(c.input), c.shown);
    }
}

}  // namespace

namespace {

TEST(PathForMessage, KeepsAFileNameWholeButEscapesControlBytes)
{
    // At 227 characters this is far beyond the 60 that InputExcerpt keeps.
    const std::string deep = "/data/" + std::string(200, 'd') + "/QOB_Isotopetable.txt";
    EXPECT_EQ(PathForMessage(deep), deep);
    EXPECT_EQ(PathForMessage("/tmp/\x1b[31mred.txt"), "/tmp/\\x1b[31mred.txt");
}

}  // namespace
