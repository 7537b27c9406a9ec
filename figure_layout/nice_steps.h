#pragma once

// The steps of a figure's axes: 1, 2 or 5 times a power of ten.

// A value axis from min to max (min <= 0 <= max) in intervals of step:
// min = -below * step and max = above * step.
struct ValueAxis {
    double min;
    double max;
    double step;
    int below;
    int above;
};

// The axis with the fewest intervals, at most maxIntervals, of a step 1, 2 or
// 5 times a power of ten that covers smallest..largest and 0: (0, 100, 6)
// gives 0..100 in steps of 20, (0, 0.62, 6) 0..0.8 in steps of 0.2.
// @pre smallest <= largest, smallest < 0 or largest > 0, both finite, maxIntervals >= 1.
ValueAxis NiceValueAxis(double smallest, double largest, int maxIntervals);

// The smallest label step 1, 2, 5, 10, 20, 50 ... whose labels keep apart:
// step * slotWidth >= labelWidth. @pre slotWidth > 0.
int NiceLabelStep(double slotWidth, double labelWidth);
