#pragma once

#include "pattern.h"

#include <cstdint>
#include <string>
#include <vector>

// The result list of a native calculation: "Mass - Abund." and, for every row,
// CR LF, the mass, "  -  " and the percent; no CR LF after the last row.
std::string NativeResultText(const std::vector<PatternRow>& Pattern, char decimalSeparator);

// The captions "0x:" ... "<carbonCount>x:" and as many fractions "0", every line
// ending with CR LF.
std::string LabelCountCaptions(int carbonCount);
std::string DefaultFractions(int carbonCount);

// "Formula: " followed by the formula exactly as typed, blanks kept.
std::string NativeStatusText(const std::string& formula);

// What a native calculation keeps for the plot and the labeled calculation.
struct NativeState {
    std::vector<PatternRow> NativePattern;  // a copy of Pattern, masses unrounded
    std::int16_t NativePeakCount = 0;
    std::int16_t BaseMass = 0;              // ToInt16 of the first mass: 14.5 -> 14, 15.5 -> 16
    std::int16_t CarbonCount = 0;
    std::int16_t XCount = 0;
};

// The window's limits on a pattern: its rows and the carbon count stay below
// 32767 and the first mass rounds into -32768..32767. Throws CalculationError
// saying which limit is passed (also for an empty pattern); nothing else fails.
// decimalSeparator serves the message only.
NativeState NativeStateOf(const std::vector<PatternRow>& Pattern, std::int16_t AtomCountC,
                          std::int16_t AtomCountX, char decimalSeparator);
