#pragma once

#include "command_test.h"
#include "number_text.h"
#include "one_carbon_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// What the tests of correct on the one-carbon table share.

// text's parts between separators; one that ends with a separator has an empty last part.
inline std::vector<std::string> SplitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// The number text writes, with '.' as its decimal mark; a failed expectation and NaN where it is none.
inline double NumberIn(const std::string& text)
{
    const std::optional<double> value = TextToNumber(text, '.');
    EXPECT_TRUE(value) << '"' << text << '"';
    return value.value_or(NAN);
}

// One carbon: species 0 shows 0.99, 0.01 and species 1 (90 % 13C) 0.1, 0.9,
// so a half of each is measured as 0.545, 0.455.
class OneCarbonCommandTest : public CommandTest {
protected:
    std::string table_ = path("t.txt", OneCarbonTable());
    std::string metabolites_ = path("metabolites.tsv", "name\tformula\nmethane\tCH4\n");
};
