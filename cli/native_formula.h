#pragma once

#include "formula_batch.h"
#include "pattern_calculator.h"
#include "pattern_printer.h"

#include <iosfwd>

// One formula of native: its list through printer, then on err the window's
// note where the 1e-6 cut changes a printed value, under the input's name where
// nameInput is set (a batch of several). Throws CalculationError, and
// OutputFailed once the output has failed.
void PrintNativeFormula(PatternCalculator& calculator, PatternPrinter& printer, const FormulaInput& input,
                        bool nameInput, std::ostream& err);
