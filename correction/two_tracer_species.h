#pragma once

#include "correction.h"
#include "correction_limit.h"
#include "isotope_table.h"
#include "nnls.h"
#include "progress.h"
#include "species_atoms.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// Species patterns for two tracers at once, 13C and 15N for example. Species
// (i, j) carry i labeled atoms of the first tracer and j of the second; the peak
// (a, b) stands at M0 + a * step1 + b * step2 and is named by its label counts
// per tracer element in the tracers' order: "C2N1".

// One tracer of the two, with how many of the formula's atoms of its element can
// carry the label (all when unset) and how it is modelled.
struct TracerLabel {
    Tracer tracer;
    std::optional<int> labelable;
    TracerOptions options;
};

// A peak as measured: one label grid point, or several whose centres lie within
// the correction limit of each other and so are measured as one.
struct TwoTracerPeak {
    std::vector<std::array<int, 2>> labels;  // (a, b) of every grid point in it, ascending
    std::string name;                        // "C2N1"; merged ones joined by "/": "C1N0/C0N1"
    double centre = 0;                       // of its first grid point (u)
};

// Isotopologues of a species that lie within the correction limit of two
// peak centres that are not merged: measured in the nearer peak only.
struct SharedIsotopologues {
    std::size_t peak = 0;   // the nearer peak, where they are counted
    std::size_t other = 0;  // the other peak whose limit they lie within
    double share = 0;       // of the species' molecules
};

// A share of a cluster's sum above this lying within the limits of two peak
// centres is worth a warning.
inline constexpr double kSharedIsotopologueWarningShare = 0.001;

struct TwoTracerPatterns {
    std::array<int, 2> labelable{};
    std::vector<std::array<int, 2>> species;  // (i, j) of each column: i = 0..n1, for each i j = 0..n2
    std::vector<std::string> speciesNames;    // "C2N1"
    std::vector<TwoTracerPeak> peaks;         // grid points in the species' order, merged ones at their first
    MatrixColumns columns;                    // columns[s][p]: the probability that species s is measured in peak p
    double monoisotopicMass = 0;              // M0 (u)
    std::array<double, 2> steps{};            // heavy minus light isotope of each tracer (u)
    double limit = 0;                         // correction limit (u); 0 at low resolution
    // One sentence per merged peak: "C1N0 and C0N1 lie 6.32 mDa apart, within the
    // correction limit of 7.63 mDa: they are measured as one peak."
    std::vector<std::string> mergedNotes;
    // Per species, its isotopologues within the limits of two peak centres, by pair of peaks.
    std::vector<std::vector<SharedIsotopologues>> shared;
};

// The species that the patterns of two tracers hold at most, (n1 + 1) (n2 + 1):
// as many as one tracer's at its limit (kMaxLabelableAtoms + 1), so that the
// patterns and the fit's matrix are no larger than one tracer's there (32 MB).
// The fit of a cluster in which every species is present grows as their
// number cubed, some seconds at the limit.
inline constexpr int kMaxTwoTracerSpecies = kMaxLabelableAtoms + 1;

// Why two tracers cannot label one molecule together (one element or one
// label symbol for both, a label symbol that is the other's element); "" when
// they can.
std::string TwoTracerPairProblem(const Tracer& first, const Tracer& second);

// Builds the columns from each species' fine structure: at high resolution
// (resolution given) from the exact masses, each isotopologue in the peak whose
// centre is nearest, if within the correction limit (one within the limits of
// two centres is counted in the nearer one only, never twice, and noted in
// shared); at low resolution (none)
// from the masses taken to their nearest whole numbers, peaks of equal nominal
// mass merged. Grid points beyond the label counts are not measured. Throws
// CalculationError with ReadSpeciesAtoms's, BuildResolvedSpeciesPatterns's and
// TwoTracerPairProblem's messages, for more than kMaxTwoTracerSpecies species
// (before any is built), and, at low resolution, for two tracers whose mass
// steps are equal. progress hears, after each species' column, how many are
// built; ThrowIfStopped is called before each.
TwoTracerPatterns BuildTwoTracerPatterns(const IsotopeTable& table, const std::string& tableName,
                                         const LabeledMolecule& molecule, const std::array<TracerLabel, 2>& tracers,
                                         const std::optional<Resolution>& resolution,
                                         const ProgressReport& progress = {});

// Where the molecules of these species shares (per patterns.species, any
// unit) put more than kSharedIsotopologueWarningShare of the cluster's sum
// within the correction limits of two peak centres: "0.35 % of the cluster's
// sum lies within the correction limit of 4.10 mDa of two peak centres, most
// of it between C1N1 and C2N0 (6.32 mDa apart): each such isotopologue is
// counted in the nearer peak only." Empty otherwise.
std::string SharedIsotopologueNote(const TwoTracerPatterns& patterns, const std::vector<double>& speciesShares);
