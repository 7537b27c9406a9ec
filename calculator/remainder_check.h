#pragma once

#include <cstdint>
#include <string_view>

// The labeled calculation builds every isotopologue from FormulaRemainder and
// the label count; this checks, before any of them is calculated, that the
// built formulas hold the atoms of the typed one.

// molecule: the current text of txtMolecule; CarbonCount and XCount: those of
// the last native calculation. Throws CalculationError when molecule is no
// formula (the parser's message); when its counts after "C" and "X" are not
// those of the native calculation (it changed since: calculate the native
// molecule again); and when the formula built for 0 labels is no formula or
// lacks or adds atoms (C5X1H12O6 loses its X1, C2H5C2 every "C2", ClCH3 the "C"
// of Cl): the message says what was removed and why, and how to write the
// formula instead.
void CheckFormulaRemainder(std::string_view molecule, std::int16_t CarbonCount, std::int16_t XCount);
