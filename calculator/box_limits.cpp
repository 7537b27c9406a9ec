/*
 * Checks the size a box would have after an input and words the refusal when it is too large.
 */
#include "box_limits.h"

std::optional<std::string> BoxInputRefusal(const BoxSize& after)
{
    if (after.lines <= kMaxBoxLines && after.characters <= kMaxBoxCharacters)
        return std::nullopt;
    // Lines take precedence: with both limits exceeded, only the line count is named.
    const std::string size = after.lines > kMaxBoxLines ? std::to_string(after.lines) + " lines"
                                                        : std::to_string(after.characters) + " characters";
    return "The text was not taken: the box would hold " + size + ", and a box holds at most "
           + std::to_string(kMaxBoxLines) + " lines and " + std::to_string(kMaxBoxCharacters)
           + " characters. The box is as it was.";
}
