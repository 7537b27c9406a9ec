#pragma once

#include "pattern.h"

#include <string>
#include <vector>

// The result list of a native calculation: "Mass - Abund." and, for every row,
// CR LF, the mass, "  -  " and the percent; no CR LF after the last row.
std::string NativeResultText(const std::vector<PatternRow>& Pattern, char decimalSeparator);

// The captions "0x:" ... "<carbonCount>x:" and as many fractions "0", every line
// ending with CR LF.
std::string LabelCountCaptions(int carbonCount);
std::string DefaultFractions(int carbonCount);
