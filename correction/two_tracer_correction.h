#pragma once

#include "correction.h"
#include "progress.h"
#include "two_tracer_species.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Correction and simulation of one cluster labeled by two tracers. The
// species whose peaks are measured as one (TwoTracerPeak with several grid
// points) are fitted as one species of that peak's name, their members in
// equal shares: no split between them is reported.

// The peak that name ("C2N1", or a merged peak's whole name "C1N0/C0N1")
// stands for, as an index into patterns.peaks. Throws CalculationError for a
// name not of the form <element><count><element><count> with the tracers'
// elements in their order, and for counts beyond the labelable atoms.
std::size_t TwoTracerPeakIndex(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                               std::string_view name);

// The fit's column of each peak (patterns.peaks) over the peaks: its
// species' columns in equal shares.
MatrixColumns TwoTracerFitColumns(const TwoTracerPatterns& patterns);

struct TwoTracerCorrection {
    // Per peak of patterns.peaks: the species measured there, as one.
    std::vector<double> amounts;                     // in the unit of the measured values, each >= 0
    std::vector<double> fractions;                   // each amount / their sum
    std::vector<std::optional<double>> measured;     // per peak, where it was measured
    std::vector<std::optional<double>> residua;      // per measured peak: (measured - fitted) / measured sum
    double misfit = 0;                               // as ClusterCorrection's
    // Per tracer: the labeled share of its labelable atoms; none for no
    // labelable atom, and where a merged peak with an amount holds species of
    // different counts of it.
    std::array<std::optional<double>, 2> meanEnrichment;
};

// Corrects the values measured at the named peaks (each named once,
// TwoTracerPeakIndex's names). Returns nullopt when every value is 0. Throws
// CalculationError for a peak named twice, fewer measured peaks than peaks,
// and CorrectCluster's failures; progress hears of the fit's steps, as there.
std::optional<TwoTracerCorrection> CorrectTwoTracerCluster(const TwoTracerPatterns& patterns,
                                                           const std::array<std::string, 2>& elements,
                                                           const std::vector<std::pair<std::string, double>>& measured,
                                                           const ProgressReport& progress = {});

// The named species fractions per species of patterns (patterns.species),
// scaled to a sum of 1: missing ones 0, a merged peak's species named by any
// of its names. Throws CalculationError as TwoTracerPeakIndex and SpeciesFractions do.
std::vector<double> TwoTracerSpeciesShares(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                                           const std::vector<std::pair<std::string, double>>& fractions);

// Species shares (per patterns.species) summed per peak (patterns.peaks): a
// merged peak's species as one.
std::vector<double> TwoTracerPeakShares(const TwoTracerPatterns& patterns, const std::vector<double>& speciesShares);

// The share of each peak (patterns.peaks) that molecules of the named
// species fractions show, summing to 1; fractions per species name ("C2N0"),
// missing ones 0, a merged peak's species named by any of its names. Throws
// CalculationError as TwoTracerPeakIndex and SpeciesFractions do.
std::vector<double> SimulateTwoTracerCluster(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                                             const std::vector<std::pair<std::string, double>>& fractions);

// The share of each species (patterns.species) that correction gives: a
// merged peak's fraction in equal shares of its species, as it was fitted.
// @pre correction = CorrectTwoTracerCluster(patterns, ...)
std::vector<double> CorrectedSpeciesShares(const TwoTracerPatterns& patterns, const TwoTracerCorrection& correction);

// What a cluster's report notes of its peaks: each peak measured as one
// (patterns.mergedNotes), then, with a correction, SharedIsotopologueNote of
// its species shares where it has one.
std::vector<std::string> TwoTracerPeakNotes(const TwoTracerPatterns& patterns,
                                            const std::optional<TwoTracerCorrection>& correction);

// The cluster that correction fitted: the share of each peak (patterns.peaks)
// that its fractions show, summing to 1, a merged peak's fraction in equal
// shares of its species. @pre correction = CorrectTwoTracerCluster(patterns, ...)
std::vector<double> FittedTwoTracerCluster(const TwoTracerPatterns& patterns, const TwoTracerCorrection& correction);
