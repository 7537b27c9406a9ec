#pragma once

#include <vector>

// Measured values scaled by a power of two before anything sums them.

// The power of two e that the correction scales measured values by: their
// largest magnitude times 2^-e lies in [1, 2) (e = 0 when every value is 0).
// So scaled, no sum of a cluster's values or amounts can leave the range of a
// double, and since a power of two changes no digit, a step that works on the
// scaled values gives what it gives on the values themselves wherever those do
// not leave that range. Every step that sums measured values or amounts works
// on them scaled so; a NaN (a value not measured) counts for nothing.
// @pre every value is finite or NaN
int MeasuredScaleExponent(const std::vector<double>& values);

// values times 2^-exponent.
std::vector<double> ScaledByPowerOfTwo(std::vector<double> values, int exponent);
