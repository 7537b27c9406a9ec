#include "nice_steps.h"

#include <algorithm>
#include <cmath>

namespace {

// A quotient this close above a whole number counts as that number: 0.3 / 0.1
// is 3.0000000000000004 in doubles and needs 3 intervals, not 4.
constexpr double kRatioTolerance = 1e-9;
constexpr int kLargestLabelStep = 1'000'000'000;
constexpr int kStepMantissas[] = {1, 2, 5};
constexpr int kDecade = 10;

// m * 10^exponent, divided when the exponent is negative so that 0.1 is the
// double nearest to a tenth.
double decadeStep(int mantissa, int exponent)
{
    return exponent >= 0 ? mantissa * std::pow(kDecade, exponent) : mantissa / std::pow(kDecade, -exponent);
}

// How many steps it takes to reach value (>= 0) from 0.
int intervalsToCover(double value, double step)
{
    if (value <= 0)
        return 0;
    int n = static_cast<int>(std::ceil(value / step - kRatioTolerance));
    while (n * step < value)
        ++n;
    return n;
}

}  // namespace

ValueAxis NiceValueAxis(double smallest, double largest, int maxIntervals)
{
    const double low = std::min(smallest, 0.0);
    const double high = std::max(largest, 0.0);
    // One decade below the step that would split the span evenly: the first
    // candidates are too fine, so the loop ends at the finest that fits.
    int exponent = static_cast<int>(std::floor(std::log10((high - low) / maxIntervals))) - 1;
    for (;; ++exponent) {
        for (const int mantissa : kStepMantissas) {
            const double step = decadeStep(mantissa, exponent);
            const int below = intervalsToCover(-low, step);
            const int above = intervalsToCover(high, step);
            if (below + above <= maxIntervals)
                return {-below * step, above * step, step, below, above};
        }
    }
}

int NiceLabelStep(double slotWidth, double labelWidth)
{
    for (int decade = 1;; decade *= kDecade) {
        for (const int mantissa : kStepMantissas) {
            const int step = mantissa * decade;
            if (step * slotWidth >= labelWidth || step >= kLargestLabelStep)
                return step;
        }
    }
}
