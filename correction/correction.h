#pragma once

#include "isotope_table.h"
#include "nnls.h"
#include "scaled_values.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Natural-abundance correction of a measured isotopologue cluster: the amounts
// of the species with 0, 1 ... n labeled atoms whose exact patterns best explain
// the measured M+0, M+1 ... M+m, by non-negative least squares.

// What carries the label: atoms of element that may be labeled, and the table
// symbol that a labeled atom is written as; its table line is the tracer's
// isotopic composition (X,12,0.01,13,0.99 is 13C of 99 % purity).
struct Tracer {
    std::string element = "C";
    std::string labelSymbol = "X";
};

// "C=X", "N=Y": each side an upper-case letter and at most one lower-case one,
// the two different. Throws CalculationError saying what is wrong otherwise.
Tracer ParseTracer(std::string_view text);

// The molecule as measured: the metabolite's formula, whose atoms of the tracer
// element can carry the label, and an optional derivative (empty for none) whose
// atoms never do. labelable overrides how many of the formula's atoms of the
// element can be labeled (all of them when not set).
struct LabeledMolecule {
    std::string formula;
    std::string derivative;
    std::optional<int> labelable;
};

// How the tracer's atoms are modelled in one run, in place of editing the table.
struct TracerOptions {
    // The share of the heavy isotope in a labeled atom, 0 < purity <= 1; the
    // element's other isotopes share the rest in their natural proportions (all
    // of it goes to 12C for carbon). Unset: the label's table line as written.
    std::optional<double> purity;
    // False: the labelable atoms that carry no label are the element's lightest
    // isotope alone (the natural 13C of the n - k unlabeled carbons left out).
    bool tracerNaturalAbundance = true;
};

// The isotopologue patterns of species 0..labelable of one molecule. Position j
// stands for the mass base + j * massStep, base being the lightest mass of the
// unlabeled species; species[k][j] is the probability that a molecule of
// species k shows there (each species' probabilities over all masses add up to
// 1; masses between positions, as the odd ones for 18O, are in no position).
struct SpeciesPatterns {
    int labelable = 0;     // n
    int massStep = 1;      // label's heaviest isotope minus the element's lightest
    int elementCount = 0;  // atoms of the tracer element in the formula
    std::vector<std::vector<double>> species;  // n + 1 columns, each as long as the longest
};

// Atoms that a correction lets carry the label at most, far above any
// metabolite's: the n + 1 species patterns grow as n squared (32 MB at the
// limit), and the fit of a cluster in which every species is present grows as
// n cubed, a few seconds at the limit.
inline constexpr int kMaxLabelableAtoms = 2000;

// The exact pattern (no branch cut) of the formula with k of its atoms of the
// tracer element written as the label symbol and the others natural, plus the
// derivative's atoms, for every k from 0 to n, the tracer modelled by options;
// every table mass is taken to its nearest whole number, so a table of exact
// masses gives the same patterns as its nominal one. Throws CalculationError
// (tableName in the messages) for a formula the parser refuses, a formula that
// writes the label symbol itself, labelable outside 0 .. the element's atom
// count or above kMaxLabelableAtoms (before building anything), an element or
// label symbol on no table line, a label whose heaviest isotope is not heavier
// than the element's lightest or whose lightest is lighter, and the failures
// of ExactAbundances.
SpeciesPatterns BuildSpeciesPatterns(const IsotopeTable& table, const std::string& tableName,
                                     const LabeledMolecule& molecule, const Tracer& tracer,
                                     const TracerOptions& options = {});

// What a correction reports for one cluster.
struct ClusterCorrection {
    std::vector<double> amounts;           // species 0..n, in the unit of the measured values, each >= 0
    std::vector<double> fractions;         // each amount / the sum of the amounts
    std::optional<double> meanEnrichment;  // sum of k * amount(k) / (n * sum of amounts); none for n = 0
    std::vector<double> residua;           // per measured position: (measured - fitted) / sum of measured
    double misfit = 0;                     // |measured - fitted| / sum of measured (Euclidean norm)
};

// The largest misfit (a share of the measured sum) that a correction reports:
// far beyond any fit worth reading, yet its percentage is still a finite number.
inline constexpr double kMaxMisfit = 1e300;

// Why positions measured values (M+0 .. M+positions-1) cannot tell
// labelable + 1 species apart, saying which are needed; "" when they can.
// Returned, not thrown: a batch of millions of one-row clusters meets it often.
std::string PositionCountProblem(int labelable, std::size_t positions);

// Corrects the measured values of M+0, M+1 ... M+m (m >= n; negative values
// allowed; any finite magnitude). Returns nullopt when every value is 0: such a
// cluster has no result. Every number of a result is finite. Throws
// CalculationError for fewer than n + 1 values, a value that is not finite,
// values that add up to 0 or less, or to less than the smallest double of full
// precision (about 2.2e-308: the amounts would lose their digits), species that
// cannot be told apart, a fit in which every amount is 0, an amount beyond the
// range of a double, and values that cancel out so far that the misfit exceeds
// kMaxMisfit of their sum. progress hears of the fit's steps (SolveNnls).
std::optional<ClusterCorrection> CorrectCluster(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                                const ProgressReport& progress = {});

// The largest double in two digits (1.8e+308), for messages of a number beyond it.
std::string LargestNumberText();

// A corrected cluster in the scale its fit worked in: measured and amounts
// times 2^-MeasuredScaleExponent(measured); fractions, residua and misfit,
// which have no unit, as they are. It is what CorrectCluster gives for the
// scaled values, and what the steps that sum them (fit warnings, figures)
// take, so that values near the largest double give the same warnings as the
// same values near 1.
struct ScaledCluster {
    std::vector<double> measured;
    ClusterCorrection correction;
};
ScaledCluster ScaleCluster(const std::vector<double>& measured, const ClusterCorrection& correction);

// The correction matrix for positions 0 .. positions - 1: one column per
// species, cut or padded with 0 to that length.
MatrixColumns CorrectionMatrix(const SpeciesPatterns& patterns, std::size_t positions);

// The same without the padding: each column cut to positions, or as long as
// its pattern where that is shorter (the rows after it are 0, as SolveNnls
// takes them), so that positions measured far past the species' reach cost
// no memory per species.
MatrixColumns FitMatrix(const SpeciesPatterns& patterns, std::size_t positions);
