/*
 * Checks the refusal of text by the size a box would reach: a size exactly on both limits passes,
 * and one character or one line more is refused with a fixed message.
 */
#include "box_limits.h"

#include <gtest/gtest.h>

namespace {

TEST(BoxInputRefusal, TakesUpToTheBoundsAndRefusesBeyond)
{
    struct Case {
        const char* why;
        BoxSize after;
        const char* message;  // nullptr: taken
    };
    // The messages spell the limits out as digits, so changing kMaxBoxCharacters or kMaxBoxLines
    // fails here until these texts are changed too.
    const Case cases[] = {
        {"an empty box", {0, 1}, nullptr},
        {"every bound reached", {kMaxBoxCharacters, kMaxBoxLines}, nullptr},
        {"one character too many",
         {kMaxBoxCharacters + 1, 1},
         "The text was not taken: the box would hold 100001 characters, and a box holds at most 10000 lines and "
         "100000 characters. The box is as it was."},
        {"one line too many",
         {0, kMaxBoxLines + 1},
         "The text was not taken: the box would hold 10001 lines, and a box holds at most 10000 lines and "
         "100000 characters. The box is as it was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<std::string> refusal = BoxInputRefusal(c.after);
        if (c.message == nullptr)
            EXPECT_EQ(refusal, std::nullopt);
        else
            EXPECT_EQ(refusal, c.message);
    }
}

}  // namespace
