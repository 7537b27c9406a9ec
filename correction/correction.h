#pragma once

#include "isotope_table.h"
#include "nnls.h"
#include "scaled_values.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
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
    // MS/MS (CorrectionModel::tandem): the product ion's formula and the
    // neutral loss's (empty for none), which together make the precursor.
    std::string fragment = {};
    std::string neutralLoss = {};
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

// How a position of one tracer is written: "M+3".
inline constexpr std::string_view kPositionPrefix = "M+";

// The tracers a correction models at once at most: 13C, 15N, 2H and 18O, say.
inline constexpr std::size_t kMaxTracers = 4;

// A value or none for each of up to kMaxTracers tracers, kept in place: a
// batch keeps a correction for every cluster whose rows are still to go, and
// one allocation more for each would take a sixth more memory.
class TracerValues {
public:
    TracerValues() = default;
    TracerValues(std::initializer_list<std::optional<double>> values)
    {
        for (const std::optional<double>& value : values)
            push_back(value);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::optional<double> operator[](std::size_t t) const
    {
        return (present_ >> t & 1U) != 0 ? std::optional(values_[t]) : std::nullopt;
    }
    std::optional<double> front() const { return (*this)[0]; }

    // At most kMaxTracers values: one more is a programming error.
    void push_back(std::optional<double> value)
    {
        values_.at(size_) = value.value_or(0);
        present_ = static_cast<std::uint8_t>(present_ | (value ? 1U : 0U) << size_);
        ++size_;
    }

    friend bool operator==(const TracerValues& a, const TracerValues& b)
    {
        if (a.size_ != b.size_)
            return false;
        for (std::size_t t = 0; t < a.size_; ++t)
            if (a[t] != b[t])
                return false;
        return true;
    }

private:
    std::array<double, kMaxTracers> values_{};
    std::uint8_t size_ = 0;
    std::uint8_t present_ = 0;  // bit t: tracer t has a value
};

// One tracer of a molecule's species patterns.
struct PatternTracer {
    std::string element;      // "C"
    std::string labelSymbol;  // "X"
    int labelable = 0;        // atoms of element that can carry the label
    int elementCount = 0;     // atoms of element in the formula
    int massStep = 1;         // the label's heaviest isotope minus the element's lightest, as whole numbers
};

// A peak of several tracers as measured: one point of the label grid (label
// counts per tracer), or several whose centres lie within the correction
// limit of each other (of one nominal mass at low resolution), measured as one.
struct LabelPeak {
    std::vector<std::size_t> species;  // the species whose grid points it holds, ascending
    std::string name;                  // "C2N1"; merged ones joined by "/": "C0N1/C1N0"
    double centre = 0;                 // of its first grid point (u)
};

// Isotopologues of a species that lie within the correction limit of two
// peak centres that are not merged: measured in the nearer peak only.
struct SharedIsotopologues {
    std::size_t peak = 0;   // the nearer peak, where they are counted
    std::size_t other = 0;  // the other peak whose limit they lie within
    double share = 0;       // of the species' molecules
};

// The isotopologue patterns of a molecule's species. A species carries a
// count of labeled atoms of each tracer; species[s][p] is the probability that
// a molecule of species s is measured in peak p (each species' probabilities
// over all masses add up to 1; what lies in no peak is not measured).
//
// One tracer: species k carries k labels (k = 0 .. n) and peak j is the
// position M+j, the mass base + j * massStep (base the lightest mass of the
// unlabeled species), open-ended: a column is as long as its longest pattern
// and positions past it hold nothing. Peak j (j <= n) is species j's own.
// Several tracers: the species are the label grid, the first tracer's count
// the slowest to change (C0N0, C0N1, C1N0 ...), and the peaks are listed, a
// merged peak's species fitted as one in equal shares. The fit has one
// species per peak then, each with that peak as its own.
struct SpeciesPatterns {
    std::vector<PatternTracer> tracers;        // 1 .. kMaxTracers, in the order given
    std::vector<std::vector<int>> labels;      // per species: its label count of each tracer
    std::vector<std::vector<double>> species;  // per species, its column over the peaks
    std::vector<LabelPeak> peaks;              // several tracers only
    // At high resolution the correction limit and what the peaks pool:
    // "Correction limit 4.74 mDa: M+1 pools 13C with 15N, 2H; resolves 33S."
    // ("Correction limit 0.7 mDa." for several tracers); "" otherwise.
    std::string limitNote;
    // Several tracers: one sentence per merged peak ("C1N0 and C0N1 lie 6.32
    // mDa apart, within the correction limit of 7.63 mDa: they are measured as
    // one peak."), and per species its isotopologues within the limits of two
    // peak centres, by pair of peaks (high resolution).
    std::vector<std::string> mergedNotes;
    std::vector<std::vector<SharedIsotopologues>> shared;
    double limit = 0;  // the correction limit (u); 0 but at high resolution
    // MS/MS (BuildTandemPatterns): the product ion's labelable atoms; the
    // species are (i, j), labels {i, j}, and the peaks the positions (x, y),
    // one per species. Unset for one stage.
    std::optional<int> productLabelable = std::nullopt;
};

// Makes patterns those of one tracer with species 0 .. labelable (tracers and
// labels; the columns are the builder's).
void SetOneTracer(SpeciesPatterns& patterns, const Tracer& tracer, int labelable, int elementCount, int massStep);

// A count of tracers as messages write it: "one", "two" ... "four", "several" beyond.
std::string TracerCountWord(std::size_t tracers);

// The tracers of the patterns as they were given.
std::vector<Tracer> PatternTracers(const SpeciesPatterns& patterns);

// The species a fit tells apart: one tracer's species, or one per peak of several.
std::size_t FitSpeciesCount(const SpeciesPatterns& patterns);

// The species of fit species g (one per peak of several tracers), ascending;
// a view that stays valid as long as patterns. @pre g < FitSpeciesCount(patterns)
std::span<const std::size_t> FitSpeciesMembers(const SpeciesPatterns& patterns, std::size_t g);

// Peak p as reports name it: "M+3" for one tracer, "C2N1" or "C0N1/C1N0" for several.
std::string PeakName(const SpeciesPatterns& patterns, std::size_t p);

// Atoms that a correction lets carry the label at most, far above any
// metabolite's: the n + 1 species patterns grow as n squared (32 MB at the
// limit), and the fit of a cluster in which every species is present grows as
// n cubed, a few seconds at the limit.
inline constexpr int kMaxLabelableAtoms = 2000;

// The species that patterns of any number of tracers hold at most, as many as
// one tracer's at its limit: told apart by as many peaks at least, their
// patterns and the fit's matrix are then no larger than one tracer's there
// (kMaxSpecies x kMaxSpecies, 32 MB).
inline constexpr int kMaxSpecies = kMaxLabelableAtoms + 1;

// Why species of these label counts (the labelable atoms of each tracer,
// tracers naming the elements) are more than kMaxSpecies, saying how many and
// the limit; "" when they are not. Cheap: for a check before anything is built.
std::string SpeciesCountProblem(const std::vector<Tracer>& tracers, const std::vector<int>& labelable);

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
    // Per fit species (one tracer: species 0..n; several: one per peak), in
    // the unit of the measured values, each >= 0.
    std::vector<double> amounts;
    std::vector<double> fractions;  // each amount / the sum of the amounts
    // Per tracer: the labeled share of its labelable atoms, sum of k * amount
    // (k its label count) / (n * sum of amounts); none for n = 0, and where a
    // merged peak with an amount holds species of different counts of it.
    TracerValues meanEnrichments;
    std::vector<double> residua;  // per measured peak: (measured - fitted) / sum of measured
    double misfit = 0;            // |measured - fitted| / sum of measured (Euclidean norm)
    // MS/MS: the labeled share of the product ion's labelable atoms, sum of
    // j * amount / (its labelable atoms * sum of amounts); none without one.
    std::optional<double> productMeanEnrichment = std::nullopt;
};

// The mean enrichments a correction reports, in order: each tracer's, then
// for MS/MS the product ion's.
TracerValues ReportedEnrichments(const ClusterCorrection& correction);

// The largest misfit (a share of the measured sum) that a correction reports:
// far beyond any fit worth reading, yet its percentage is still a finite number.
inline constexpr double kMaxMisfit = 1e300;

// Why positions measured values (M+0 .. M+positions-1) cannot tell
// labelable + 1 species apart, saying which are needed; "" when they can.
// Returned, not thrown: a batch of millions of one-row clusters meets it often.
std::string PositionCountProblem(int labelable, std::size_t positions);

// Why `measured` values cannot be corrected with patterns: PositionCountProblem
// for one tracer; for several, another count than the peaks (each peak is
// measured once); "" when they can.
std::string MeasuredCountProblem(const SpeciesPatterns& patterns, std::size_t measured);

// A peak that was not measured is NaN among a cluster's measured values, and
// its residuum is NaN: the fit leaves it out.
bool IsUnmeasured(double value);

// The values that are not IsUnmeasured.
std::size_t MeasuredCount(const std::vector<double>& values);

// Sets row j of every column to 0 where values[j] IsUnmeasured: the fit's
// columns over the peaks that were measured.
void ClearUnmeasuredRows(MatrixColumns& columns, const std::vector<double>& values);

// The share of a species' sensitivity to noise that the peaks not measured
// may multiply at most, beside its sensitivity with every peak measured
// (the standard deviation of its amount under equal noise at each peak):
// beyond it the species is no longer told apart from the others.
inline constexpr double kMaxUnmeasuredNoiseGain = 10;

// Why the peaks measured (the values not IsUnmeasured) cannot tell the fit
// species of patterns apart: fewer peaks than species, or a species whose
// amount they leave more than kMaxUnmeasuredNoiseGain times as sensitive to
// noise as every peak would; the sentence names the peaks not measured and
// how many more the cluster needs. "" when every value is measured or the
// species are told apart.
std::string UnmeasuredProblem(const SpeciesPatterns& patterns, const std::vector<double>& measured);

// Corrects the values measured at the peaks (one tracer: M+0, M+1 ... M+m,
// m >= n; several: every peak, in the patterns' order; negative values
// allowed; any finite magnitude). Returns nullopt when every value is 0: such
// a cluster has no result. Every number of a result is finite. Throws
// CalculationError for fewer than n + 1 values (one tracer; several: for
// another count than the peaks), peaks not measured (NaN) that leave the
// species unidentified (UnmeasuredProblem), a value that is infinite,
// values that add up to 0 or less, or to less than the smallest double of full
// precision (about 2.2e-308: the amounts would lose their digits), species that
// cannot be told apart, a fit in which every amount is 0, an amount beyond the
// range of a double, and values that cancel out so far that the misfit exceeds
// kMaxMisfit of their sum. progress hears of the fit's steps (SolveNnls).
std::optional<ClusterCorrection> CorrectCluster(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                                const ProgressReport& progress = {});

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

// The correction matrix for peaks 0 .. positions - 1: one column per fit
// species (a merged peak's the mean of its species'), cut or padded with 0 to
// that length.
MatrixColumns CorrectionMatrix(const SpeciesPatterns& patterns, std::size_t positions);

// The same without the padding: each column cut to positions, or as long as
// its pattern where that is shorter (the rows after it are 0, as SolveNnls
// takes them), so that positions measured far past the species' reach cost
// no memory per species.
MatrixColumns FitMatrix(const SpeciesPatterns& patterns, std::size_t positions);
