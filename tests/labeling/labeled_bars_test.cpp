#include "labeled_bars.h"
#include "labeled_mixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int16_t kBase = 180;

TEST(LabeledBars, StandOneUnitRightOfTheNativeBarOfTheirMass)
{
    const std::vector<MixtureValue> values = {
        {180, 100},    // the base mass: x = 11, beside the native bar at 10
        {181, 0},      // no bar
        {182, 0.01},   // the smallest value that gets a bar
        {183, 100.5},  // above 100 when the maximum was rounded down
        {280, 42.86},  // the last listed mass, beyond the surface's right edge
    };
    const std::vector<LabeledBar> bars = LabeledBars(values, kBase);
    ASSERT_EQ(bars.size(), 4u);
    const int nativeX = 10;  // the native bar of the lightest mass
    EXPECT_EQ(bars[0].x, nativeX + 1);
    EXPECT_EQ(bars[1].x, nativeX + 2 * 5 + 1);
    EXPECT_EQ(bars[2].x, nativeX + 3 * 5 + 1);
    EXPECT_EQ(bars[3].x, 511);
    EXPECT_EQ(bars[0].height, 100.0f);
    EXPECT_EQ(bars[1].height, 0.01f);
    EXPECT_EQ(bars[2].height, 100.5f);
    EXPECT_EQ(bars[3].height, 42.86f);
}

TEST(LabeledBars, AValueThatRoundsToZeroGetsNoBar)
{
    // Sums 100, 0.004 and 0.005 with the maximum 100: values 100, 0 and 0.01.
    MixtureMatrix matrix(kBase, 0);
    matrix(0, kBase) = 100;
    matrix(0, kBase + 1) = 0.004;
    matrix(0, kBase + 2) = 0.005;
    SumPositiveCells(matrix);
    NormalizeMixture(matrix, MixtureMaximum(matrix, '.'));
    std::vector<MixtureValue> values;
    for (int m = kBase; m <= matrix.lastMass(); ++m)
        values.push_back({m, matrix(matrix.sumColumn(), m)});

    const std::vector<LabeledBar> bars = LabeledBars(values, kBase);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].x, 11);
    EXPECT_EQ(bars[1].x, 21);
    EXPECT_EQ(bars[1].height, 0.01f);
}

}  // namespace
