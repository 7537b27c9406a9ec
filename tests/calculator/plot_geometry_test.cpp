#include "plot_geometry.h"
#include "labeled_mixture.h"

#include <gtest/gtest.h>

namespace {

TEST(PlotGeometry, NativeBarsStandFiveUnitsPerMassFromTen)
{
    struct Case {
        double mass;
        double firstMass;
        double x;
    };
    const Case cases[] = {
        {14.0, 14.0, 10.0},    // the lightest mass stands at 10
        {15.0, 14.0, 15.0},    // CH2's second peak
        {32.0, 14.0, 100.0},   // m1 + 18: the end of the x axis
        {34.0, 14.0, 110.0},   // m1 + 20: the right edge of the surface
        {180.5, 180.0, 12.5},  // masses are not rounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        EXPECT_DOUBLE_EQ(NativeBarX(c.mass, c.firstMass), c.x);
    }
}

TEST(PlotGeometry, MixtureBarsStandOneUnitRightOfTheNativeBar)
{
    EXPECT_EQ(MixtureBarX(180, 180), 11);
    EXPECT_EQ(MixtureBarX(182, 180), 21);
    EXPECT_EQ(MixtureBarX(180, 180), static_cast<int>(NativeBarX(180, 180)) + 1);
}

TEST(PlotGeometry, AxisLabelsOfCH2ReadEveryFifthMass)
{
    const std::vector<AxisMark> marks = MajorAxisMarks(14);
    ASSERT_EQ(marks.size(), 4U);
    const double tickX[] = {10, 35, 60, 85};
    const double labelX[] = {7, 32, 57, 82};
    const char* const labels[] = {" 14 ", " 19 ", " 24 ", " 29 "};
    for (std::size_t k = 0; k < marks.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(marks[k].tick.x1, tickX[k]);
        EXPECT_DOUBLE_EQ(marks[k].tick.x2, tickX[k]);
        EXPECT_DOUBLE_EQ(marks[k].tick.y1, 0.0);
        EXPECT_DOUBLE_EQ(marks[k].tick.y2, -3.0);
        EXPECT_DOUBLE_EQ(marks[k].labelX, labelX[k]);
        EXPECT_DOUBLE_EQ(marks[k].labelY, -4.0);
        EXPECT_EQ(marks[k].label, labels[k]);
    }
}

TEST(PlotGeometry, LabelTextKeepsThePlaceOfTheSign)
{
    EXPECT_EQ(AxisLabelText(14), " 14 ");
    EXPECT_EQ(AxisLabelText(0), " 0 ");
    EXPECT_EQ(AxisLabelText(-3), "-3 ");                 // the sign takes the blank's place
    EXPECT_EQ(MajorAxisMarks(32767)[3].label, " 32782 ");  // beyond 16 bits, still written
}

TEST(PlotGeometry, MinorTicksMarkEveryMassUnderTheAxis)
{
    const std::vector<PlotLine> ticks = MinorTicks();
    ASSERT_EQ(ticks.size(), 18U);
    EXPECT_DOUBLE_EQ(ticks.front().x1, 10.0);
    EXPECT_DOUBLE_EQ(ticks.back().x1, 95.0);
    for (const PlotLine& tick : ticks) {
        EXPECT_DOUBLE_EQ(tick.x1, tick.x2);
        EXPECT_DOUBLE_EQ(tick.y1, 0.0);
        EXPECT_DOUBLE_EQ(tick.y2, -2.0);
    }
}

TEST(PlotGeometry, AxesRunFromTheOriginToOneHundred)
{
    const std::vector<PlotLine> axes = SpectrumAxes();
    ASSERT_EQ(axes.size(), 2U);
    EXPECT_DOUBLE_EQ(axes[0].x2, 100.0);  // x axis
    EXPECT_DOUBLE_EQ(axes[0].y2, 0.0);
    EXPECT_DOUBLE_EQ(axes[1].x2, 0.0);    // y axis
    EXPECT_DOUBLE_EQ(axes[1].y2, 100.0);
}

TEST(PlotGeometry, UserPointsMapOntoThePixelsOfTheSurface)
{
    struct Case {
        double x;
        double y;
        double pixelX;
        double pixelY;
    };
    // A 120 x 240 pixel surface: one pixel per unit across, two down.
    const Case cases[] = {
        {-10, 110, 0, 0},      // top-left corner
        {110, -10, 120, 240},  // bottom-right corner
        {0, 0, 10, 220},       // the origin
        {10, 100, 20, 20},     // the top of a 100 % bar at the first mass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const PixelPoint pixel = UserToPixel(kSpectrumScale, c.x, c.y, 120, 240);
        EXPECT_DOUBLE_EQ(pixel.x, c.pixelX);
        EXPECT_DOUBLE_EQ(pixel.y, c.pixelY);
    }
}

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
    // Sums 100, 0.004 and 0.006 with the maximum 100: values 100, 0 and 0.01.
    MixtureMatrix matrix(kBase, 0);
    matrix(0, kBase) = 100;
    matrix(0, kBase + 1) = 0.004;
    matrix(0, kBase + 2) = 0.006;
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
