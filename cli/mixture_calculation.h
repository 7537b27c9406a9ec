#pragma once

#include "labeled_mixture.h"
#include "native_calculation.h"
#include "pattern_calculator.h"

#include <cstddef>
#include <string>
#include <vector>

// The fractions column as the window holds it: words[first], words[first + 1]
// ... as CR LF lines.
std::string FractionsColumn(const std::vector<std::string>& words, std::size_t first);

struct MixtureCalculation {
    NativeState native;
    bool nativeCutMayChange = false;  // PatternCalculator::Result::cutMayChange of the native pattern
    LabeledMixtureResult mixture;
};

// The window's labeled calculation right after a native one of formula, every
// pattern from calculator. Throws CalculationError.
MixtureCalculation CalculateMixture(PatternCalculator& calculator, const std::string& formula,
                                    const std::string& fractions);
