#pragma once

#include "simulation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The checks of a correction model's settings as a user types them, for the
// command line and the window alike. Each gives the value, or what the setting
// needs in words that follow the name of whatever gave it: the command line
// says "--resolution needs a resolving power above 0 (70000), not \"0\"", the
// window "High resolution needs a resolving power above 0 (70000), not \"0\"".
template <typename Value>
struct SettingCheck {
    std::optional<Value> value;
    std::string needs;  // when value is none: "needs ..., not \"...\"", the text as InputExcerpt quotes it
};

// The numbers are read with each of decimalMarks in turn: the command line
// gives ".", the window its locale's mark and then '.'. A number beyond a
// double, or none at all, is refused like one out of range.

// The share of the heavy isotope in a labeled atom: above 0 and at most 1.
SettingCheck<double> CheckTracerPurity(std::string_view text, std::string_view decimalMarks);
// A resolving power: above 0.
SettingCheck<double> CheckResolvingPower(std::string_view text, std::string_view decimalMarks);
// The m/z at which the resolving power holds: above 0.
SettingCheck<double> CheckResolutionMz(std::string_view text, std::string_view decimalMarks);
// The ions' charge: not 0. Its range, -kMaxCharge .. kMaxCharge, is that of the whole number typed.
SettingCheck<int> CheckCharge(int charge);
// The seed of the replicates' noise: any 64-bit whole number.
SettingCheck<std::uint64_t> CheckSeed(std::string_view text);
// The measurements' standard deviation, 0 to kMaxNoise: relative to each value
// ("0.02", 2 %), or absolute with the suffix abs ("0.001abs", of the cluster's sum of 1).
SettingCheck<MeasurementNoise> CheckNoise(std::string_view text, std::string_view decimalMarks);

// A whole number from lowest to highest, its digits alone; unit, when given,
// says what it counts (" of pixels").
SettingCheck<int> CheckWholeNumber(std::string_view text, int lowest, int highest, std::string_view unit = {});
SettingCheck<std::uint64_t> CheckWholeNumber(std::string_view text, std::uint64_t lowest, std::uint64_t highest,
                                             std::string_view unit = {});
