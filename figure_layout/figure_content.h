#pragma once

#include "cluster_groups.h"
#include "correction.h"
#include "correction_batch.h"
#include "figure_layout.h"
#include "labeled_mixture.h"
#include "native_calculation.h"

#include <cstddef>
#include <string>
#include <vector>

// What each kind of figure shows: its title, axis titles, slots and series.
// The title is the formula without the blanks around it, as a message quotes
// input (control bytes escaped, at most 60 characters), its counts written as
// Unicode subscript digits (C₆H₁₂O₆). The colours are the Okabe-Ito colours,
// which readers with any common colour-vision deficiency tell apart: bluish
// green for the native (unlabeled) molecule, vermillion for a labeled or
// measured one, blue for a corrected distribution, and for the species of a
// stacked or group figure one colour per label count (SpeciesPen).

inline constexpr PlotPen kFigureNativePen{0, 158, 115, 2};    // bluish green
inline constexpr PlotPen kFigureLabeledPen{213, 94, 0, 2};    // vermillion
inline constexpr PlotPen kCorrectedBarPen{0, 114, 178, 2};    // blue

// The colour of the species with labels labeled atoms, the same in every
// figure: blue, orange, bluish green, vermillion, sky blue, reddish purple,
// yellow, black, then again from blue (species 8 as species 0).
PlotPen SpeciesPen(std::size_t labels);

// formula with every count written in subscript digits: a run of digits after
// a letter or a closing bracket ("C6H12O6" gives "C₆H₁₂O₆"); other digits stay.
std::string SubscriptCounts(const std::string& formula);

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
// masses of both. The mixture's legend entry names the fractions of the label
// counts 0, 1 ... it was made from, each in percent of their sum, those of 0
// left out: "labeled mixture: 1 label 30 %, 2 labels 70 %".
// @pre mixture's masses ascend from native.BaseMass; labelFractions add up to more than 0.
FigureContent MixtureFigure(const std::string& formula, const NativeState& native,
                            const std::vector<MixtureValue>& mixture, const std::vector<double>& labelFractions,
                            PatternCalculation calculation);

// "C3H7NO2", or "C3H7NO2, derivative C6H15Si" when it has one.
std::string MoleculeTitle(const LabeledMolecule& molecule);

// A simulated cluster M+0 .. M+K in red beside the cluster of the unlabeled
// molecule in green, both as simulate lists them: fractions of their sums.
// Slots "M+0" .. "M+K"; several tracers' clusters (several, their patterns)
// one slot per peak, each labelled by its name. @pre both clusters are
// equally long (several: one value per peak)
FigureContent SimulationFigure(const LabeledMolecule& molecule, const std::vector<double>& unlabeled,
                               const std::vector<double>& simulated, const SpeciesPatterns* several = nullptr);

// A corrected cluster: its measured values as fractions of their sum in red
// and beside them the corrected fractions of the species in blue, each fit
// species at its own peak. One tracer's slots are M+0, M+1 ...; several
// tracers have one slot per peak in their order, labelled by the peak's name
// (C0N0, C1N0, merged ones "C0N1/C1N0") and every one labelled, as an MS/MS
// cluster has its positions M+x.y under an axis that says so. The title names
// the sample and metabolite of a batch row before the molecule. Throws
// CalculationError when the cluster has no correction.
FigureContent CorrectionFigure(const BatchCluster& cluster);

// An MS/MS cluster's corrected species as a heat map: a column per precursor
// shift x = i, a row per product ion shift y = j, each species' cell coloured
// from light grey at 0 to sky blue at the largest fraction and labelled with
// its fraction in percent (1 decimal); the legend names the two ends. Throws
// CalculationError when the cluster has no correction or is of one stage.
FigureContent TandemHeatMapFigure(const BatchCluster& cluster);

// "S1, alanine: C₃H₇NO₂": the cluster's sample and metabolite (where it is
// not the formula itself), then MoleculeTitle with subscripts.
std::string ClusterTitle(const BatchCluster& cluster);

// One bar of a stacked figure: its label and the fractions of species 0 .. n.
struct StackedBar {
    std::string label;
    std::vector<double> fractions;
};

// One stacked bar per entry of bars, in their order, species k in SpeciesPen(k)
// from the foot up; the legend names the species M+0, M+1 ... in that order.
// Several tracers' bars (several, the patterns their fit species are of)
// stack the fit species by their peaks' names (C0N0, C0N1/C1N0), those at 0
// in every bar left out of the stack and the legend. The y axis is the
// fraction, the x axis is titled barsTitle ("sample"). Throws
// CalculationError when bars is empty.
FigureContent StackedFigure(const std::string& title, const std::string& barsTitle, const std::vector<StackedBar>& bars,
                            const SpeciesPatterns* several = nullptr);

// A group of corrected clusters: per fit species (M+k, or the peak's name for
// several tracers, in SpeciesPen(k)) a bar at
// the mean fraction with an error bar of one standard deviation (none for a
// single sample) and a dot per sample. The title names the group's value
// before the metabolite and molecule; the legend's note says how many samples
// the mean is of and gives the mean enrichment with its standard deviation.
// @pre the group's members index clusters and are Corrected.
FigureContent GroupFigure(const ClusterGroup& group, const std::vector<BatchCluster>& clusters);
