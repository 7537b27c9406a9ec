#pragma once

#include "correction.h"
#include "correction_batch.h"
#include "figure_layout.h"
#include "labeled_mixture.h"
#include "native_calculation.h"

#include <string>
#include <vector>

// What each kind of figure shows: its title, axis titles, slots and series.
// The title is the formula without the blanks around it, as a message quotes
// input (control bytes escaped, at most 60 characters); the bars are the
// window's green for the native (unlabeled) molecule, its red for a labeled
// or measured one, and blue for a corrected distribution.

// The pen of a corrected distribution's bars: blue.
inline constexpr PlotPen kCorrectedBarPen{0, 0, 255, 2};

// How the patterns of a figure were calculated, which its legend says:
// "exact pattern", or "cut at 1e-6, as the window calculates".
enum class PatternCalculation { Exact, Cut };

// The native pattern: one slot per row at the nominal mass BaseMass + row
// (180, 181 ... for C6H12O6), one green series in percent of the largest peak.
FigureContent NativeFigure(const std::string& formula, const NativeState& native, PatternCalculation calculation);

// The native pattern in green and beside it the labeled mixture's values in
// red, each in percent of its own largest peak: the mixture's values, which
// are in percent of its rounded largest sum, are divided by their largest
// (101.5 and 50 become 100 and 49.26). Slots run from BaseMass over the
// masses of both. @pre mixture's masses ascend from native.BaseMass.
FigureContent MixtureFigure(const std::string& formula, const NativeState& native,
                            const std::vector<MixtureValue>& mixture, PatternCalculation calculation);

// "C3H7NO2", or "C3H7NO2, derivative C6H15Si" when it has one.
std::string MoleculeTitle(const LabeledMolecule& molecule);

// A simulated cluster M+0 .. M+K in red beside the cluster of the unlabeled
// molecule in green, both as simulate lists them: fractions of their sums.
// Slots "M+0" .. "M+K". @pre both clusters are equally long.
FigureContent SimulationFigure(const LabeledMolecule& molecule, const std::vector<double>& unlabeled,
                               const std::vector<double>& simulated);

// A corrected cluster: its measured values as fractions of their sum in red
// and beside them the corrected fractions of the species in blue, species k
// at M+k. The title names the sample and metabolite of a batch row before the
// molecule. Throws CalculationError when the cluster has no correction.
FigureContent CorrectionFigure(const BatchCluster& cluster);
