#include "figure_content.h"

#include "calculation_error_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// C2H6 as a native calculation leaves it: 30, 31, 32 with a zero tail.
NativeState ethane()
{
    NativeState state;
    state.NativePattern = {{30, 100}, {31, 2.2}, {32, 0}};
    state.NativePeakCount = 3;
    state.BaseMass = 30;
    state.CarbonCount = 2;
    return state;
}

std::vector<int> keys(const FigureContent& content)
{
    std::vector<int> k;
    for (const FigureSlot& slot : content.slots)
        k.push_back(slot.key);
    return k;
}

TEST(FigureContent, NativeShowsThePatternInGreenAtItsNominalMasses)
{
    const FigureContent content = NativeFigure(" C2H6 ", ethane());
    EXPECT_EQ(content.title, "C2H6");  // the blanks around the formula go
    EXPECT_EQ(content.xTitle, "nominal mass");
    EXPECT_EQ(content.yTitle, "% of largest peak");
    EXPECT_THAT(keys(content), ElementsAre(30, 31, 32));
    EXPECT_EQ(content.slots[1].label, "31");
    ASSERT_EQ(content.series.size(), 1U);
    EXPECT_EQ(content.series[0].name, "native");
    EXPECT_EQ(content.series[0].pen.green, kNativeBarPen.green);
    EXPECT_EQ(content.series[0].pen.red, kNativeBarPen.red);
    EXPECT_THAT(content.series[0].values, ElementsAre(100, 2.2, 0));
}

TEST(FigureContent, MixtureAddsTheLabeledValuesInRedInPercentOfTheirLargest)
{
    // The mixture lists its values in percent of the rounded largest sum: 101.5 is its largest.
    std::vector<MixtureValue> mixture;
    for (int m = 30; m <= 130; ++m)
        mixture.push_back({m, m == 31 ? 50.0 : m == 32 ? 101.5 : 0.0});
    const FigureContent content = MixtureFigure("C2H6", ethane(), mixture);

    ASSERT_EQ(content.slots.size(), 101U);
    EXPECT_EQ(content.slots.front().key, 30);
    EXPECT_EQ(content.slots.back().key, 130);
    ASSERT_EQ(content.series.size(), 2U);
    EXPECT_EQ(content.series[0].values[0], 100);  // the native bars as they are
    EXPECT_EQ(content.series[0].values[1], 2.2);
    EXPECT_EQ(content.series[0].values[100], 0);
    const FigureSeries& labeled = content.series[1];
    EXPECT_EQ(labeled.name, "labeled mixture");
    EXPECT_EQ(labeled.pen.red, kLabeledBarPen.red);
    EXPECT_EQ(labeled.pen.green, kLabeledBarPen.green);
    EXPECT_EQ(labeled.values[0], 0);
    EXPECT_DOUBLE_EQ(labeled.values[1], 50 / 101.5 * 100);
    EXPECT_DOUBLE_EQ(labeled.values[2], 100);
}

TEST(FigureContent, MixtureWithoutAPeakIsRefused)
{
    const std::vector<MixtureValue> mixture = {{30, 0}, {31, 0}};
    EXPECT_THAT([&] { MixtureFigure("C2H6", ethane(), mixture); },
                ThrowsCalculationError(HasSubstr("no peak above 0")));
}

}  // namespace
