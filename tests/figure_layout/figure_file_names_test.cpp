#include "figure_file_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

TEST(FigureFileNames, NamesAreMadeOfSafeCharactersOnly)
{
    const struct {
        std::vector<std::string> parts;
        std::string stem;
    } cases[] = {
        {{"S1", "alanine", "TBDMS-260"}, "S1_alanine_TBDMS-260"},
        {{"S1", "glucose", ""}, "S1_glucose"},            // no derivative
        {{"liver 30 min", "3-PG"}, "liver_30_min_3-PG"},
        {{"../../etc", "passwd"}, "_._.._etc_passwd"},  // no way out of the folder
        {{".hidden"}, "_hidden"},
        {{"a/b\\c:d*e?f"}, "a_b_c_d_e_f"},
        {{"Glukose-6-phosphat", "\xC3\xA4"}, "Glukose-6-phosphat___"},  // each byte of a non-ASCII character
        {{"", ""}, "figure"},
        {{std::string(300, 'x')}, std::string(kMaxFigureStemBytes, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileStem(c.parts), c.stem) << ::testing::PrintToString(c.parts);
}

TEST(FigureFileNames, ClashesGetTheFirstFreeNumber)
{
    // "a b" and "a_b" both become "a_b"; "S1" and "s1" are one file where case is not told apart;
    // "a_b-2" is a figure's own name, so the second "a_b" skips it.
    EXPECT_THAT(UniqueFileStems({"a_b", "S1", "a_b", "s1", "a_b-2", "x"}),
                ElementsAre("a_b", "S1", "a_b-3", "s1-2", "a_b-2", "x"));
}

}  // namespace
