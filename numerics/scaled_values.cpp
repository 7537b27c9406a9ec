/*
 * Finds a common binary exponent for measured values and scales by it.
 */
#include "scaled_values.h"

#include <algorithm>
#include <cmath>

int MeasuredScaleExponent(const std::vector<double>& values)
{
    double largest = 0;
    for (double value : values)
        if (!std::isnan(value))  // a value not measured
            largest = std::max(largest, std::abs(value));
    // ilogb(0) gives no usable exponent; 12 gives 3, as 12 / 8 = 1.5.
    return largest == 0 ? 0 : std::ilogb(largest);
}

std::vector<double> ScaledByPowerOfTwo(std::vector<double> values, int exponent)
{
    for (double& value : values)
        value = std::ldexp(value, -exponent);
    return values;
}
