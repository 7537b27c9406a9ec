/*
 * Checks how the names of isotopologues are read: as one tracer's position, as a count per tracer,
 * and as a peak name of label counts. The tests pass literal names and the two shared tracers to
 * free functions and compare the results, with an empty optional standing for a name that cannot
 * be read.
 */
#include "isotopologue_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

const Tracer kCarbon{"C", "X"};
const Tracer kNitrogen{"N", "Z"};

TEST(TracerPosition, ReadsNumbersMPlusMkAndElMavenLabels)
{
    struct Case {
        const char* text;
        // Empty means that the text gives no position for the tracer; position 0, the unlabeled
        // peak, is a valid answer and must stay distinct from it.
        std::optional<std::size_t> position;
    };
    const Case cases[] = {
        {"0", 0},          {"3", 3},          {"M+3", 3},       {" M+12 ", 12},  // blanks around
        {"M3", 3},         {"m+1", 1},        {"M", {}},        {"M+", {}},
        {"-1", {}},        {"+1", {}},        {"1.0", {}},      {"", {}},
        {"99999999999999999999", {}},  // beyond any pattern
        {"C12 PARENT", 0}, {"C13-label-3", 3}, {" C13-label-0 ", 0},
        {"N15-label-1", {}},  // another element's label
        {"C13-label-", {}}, {"C13-label-x", {}}, {"C13N15-label-1", {}},  // a count short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TracerPosition(c.text, kCarbon), c.position);
    }
}

TEST(ElMavenLabelCounts, CountsEveryTracerAndLeavesTheOthersAt0)
{
    using Counts = std::optional<std::vector<int>>;
    const std::vector<Tracer> both{kCarbon, kNitrogen};
    EXPECT_EQ(ElMavenLabelCounts("C13N15-label-2-1", both), Counts(std::vector<int>{2, 1}));
    // The counts stand in the order of the tracers passed in, so nitrogen's 1 comes second and
    // carbon, absent from the label, gets 0.
    EXPECT_EQ(ElMavenLabelCounts("N15-label-1", both), Counts(std::vector<int>{0, 1}));
    EXPECT_EQ(ElMavenLabelCounts("C12 PARENT", both), Counts(std::vector<int>{0, 0}));
    EXPECT_EQ(ElMavenLabelCounts("C13-label-2-1", both), std::nullopt);  // a count too many
    // The mass number after D may be written or left out, as the next case shows.
    EXPECT_EQ(ElMavenLabelCounts("D2-label-2", {{"H", "D"}}), Counts(std::vector<int>{2}));
    EXPECT_EQ(ElMavenLabelCounts("D-label-1", {{"H", "D"}}), Counts(std::vector<int>{1}));
    EXPECT_EQ(ElMavenLabelCounts("N15-label-1", {kCarbon}), std::nullopt);
    EXPECT_THAT(LabelTracersProblem("N15-label-1", {kCarbon}), HasSubstr("give a --tracer for every element"));
    EXPECT_EQ(LabelTracersProblem("C13-label-1", {kCarbon}), "");
}

TEST(PeakNameOf, WritesElMavenLabelsAsLabelCounts)
{
    const std::vector<Tracer> both{kCarbon, kNitrogen};
    EXPECT_EQ(PeakNameOf("C13N15-label-2-1", both), "C2N1");
    EXPECT_EQ(PeakNameOf("C12 PARENT", both), "C0N0");
    EXPECT_EQ(PeakNameOf(" C1N0 ", both), "C1N0");
    EXPECT_TRUE(NamesPeak("C0N1/C1N0", both));
    EXPECT_TRUE(NamesPeak("N15-label-1", both));
    // With two tracers a name must count both, so carbon alone names no peak.
    EXPECT_FALSE(NamesPeak("C1", both));
    EXPECT_FALSE(NamesPeak("sample", both));
}

}  // namespace
