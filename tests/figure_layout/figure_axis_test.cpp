#include "figure_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The value axis of a figure and how many of its slots are labelled.

namespace {

TEST(NiceValueAxis, PicksTheFewestIntervalsOfOneTwoOrFive)
{
    struct Case {
        double smallest;
        double largest;
        double min;
        double max;
        double step;
    };
    const Case cases[] = {
        {0, 100, 0, 100, 20},         // a pattern in percent: 0, 20 ... 100
        {0, 0.62, 0, 0.8, 0.2},       // fractions: 0.1 would take 7 intervals
        {0, 0.3, 0, 0.3, 0.05},       // 0.3 / 0.05 is 5.999... in doubles: still 6 intervals
        {0, 7, 0, 8, 2},              // 1 would take 7
        {-0.1, 0.9, -0.2, 1.0, 0.2},  // a corrected fraction below 0
        {-3, 0, -3, 0, 0.5},          // only below 0
        {0, 0.004, 0, 0.004, 0.001},  // well below 1
        {0, 32767, 0, 40000, 10000},  // 5000 would take 7 intervals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.smallest << " .. " << c.largest);
        const ValueAxis axis = NiceValueAxis(c.smallest, c.largest, 6);
        const double tolerance = 1e-12 * (c.max - c.min);
        EXPECT_NEAR(axis.min, c.min, tolerance);
        EXPECT_NEAR(axis.max, c.max, tolerance);
        EXPECT_NEAR(axis.step, c.step, tolerance);
        EXPECT_DOUBLE_EQ(axis.below * axis.step, -axis.min);
        EXPECT_DOUBLE_EQ(axis.above * axis.step, axis.max);
    }
}

TEST(NiceValueAxis, AlwaysCoversTheValuesAndZero)
{
    for (double largest = 0.0013; largest < 5000; largest *= 1.37) {
        for (const double share : {0.0, -0.05, -0.6}) {
            const double smallest = largest * share;
            SCOPED_TRACE(::testing::Message() << smallest << " .. " << largest);
            const ValueAxis axis = NiceValueAxis(smallest, largest, 6);
            EXPECT_LE(axis.min, smallest);
            EXPECT_GE(axis.max, largest);
            EXPECT_LE(axis.below + axis.above, 6);
            EXPECT_GE(axis.below + axis.above, 1);
            // The step is 1, 2 or 5 times a power of ten.
            const double mantissa = axis.step / std::pow(10, std::floor(std::log10(axis.step) + 1e-9));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9
                        || std::abs(mantissa - 5) < 1e-9)
                << axis.step;
        }
    }
}

TEST(NiceLabelStep, LabelsAsManySlotsAsTheLabelsAllow)
{
    struct Case {
        double slotWidth;
        double labelWidth;
        int step;
    };
    const Case cases[] = {
        {10, 5, 1},   // room under every slot
        {10, 10, 1},  // exactly enough
        {10, 15, 2},
        {10, 21, 5},   // 2 slots are 20: too narrow
        {3, 40, 20},   // 10 slots are 30
        {0.01, 50, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.slotWidth << " " << c.labelWidth);
        EXPECT_EQ(NiceLabelStep(c.slotWidth, c.labelWidth), c.step);
    }
}

}  // namespace
