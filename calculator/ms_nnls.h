#pragma once

#include <vector>

// The labeled species fitted to MS data all at once, a second estimate beside
// the peeling: species k shows the native pattern shifted up by k positions.
struct LabeledSpeciesFit {
    std::vector<double> amounts;       // species 0..R, each >= 0, as the height of its M+k peak in the labeled unit
    std::vector<double> sharePercent;  // each amount in percent of the sum of the amounts (unrounded)
    double residualPercent = 0;        // root of the summed squared misfit, in percent of the labeled column's sum
};

// Fits labeled(j) ~ sum over k of amount(k) * native(j - k) / native(0), for the
// positions j = 0..R of the two columns (R + 1 values each; shifted values
// beyond R drop out), with every amount >= 0, by non-negative least squares.
// Throws CalculationError "please enter values!" when native(0) is 0, and a
// message when the columns differ in length, the labeled column adds up to 0 or
// less, the ratios to native(0) are too large, or no species fits at all.
LabeledSpeciesFit FitLabeledSpeciesNnls(const std::vector<double>& native, const std::vector<double>& labeled);
