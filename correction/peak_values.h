#pragma once

#include "correction.h"

#include <string>
#include <utility>
#include <vector>

// Values of several tracers' peaks and species given by name ("C2N1=40"), and
// the species shares that a correction stands for.

// The values of the named peaks (PeakIndex's names) in the order of the
// patterns' peaks. Throws CalculationError for a name of no peak, a peak named
// twice, and a peak left out (MeasuredCountProblem), unless filled is given:
// then a peak left out is measured as 0 and its name added to filled.
std::vector<double> NamedPeakValues(const SpeciesPatterns& patterns,
                                    const std::vector<std::pair<std::string, double>>& named,
                                    std::vector<std::string>* filled = nullptr);

// The named species fractions per species of patterns, in any unit, missing
// ones 0, a merged peak's species named by any of its names; a name given
// twice adds up; MS/MS species named "i.j". Throws CalculationError as
// ReadLabelName (TandemSpeciesIndex) does.
std::vector<double> NamedSpeciesFractions(const SpeciesPatterns& patterns,
                                          const std::vector<std::pair<std::string, double>>& named);

// The share of each species that fractions of the fit species (a
// correction's, say) give: each fit species' fraction, a merged peak's in
// equal shares of its species, as it is fitted.
// @pre fractions has FitSpeciesCount(patterns) values
std::vector<double> CorrectedSpeciesShares(const SpeciesPatterns& patterns, const std::vector<double>& fractions);

// SharedIsotopologueNote of the molecules correction found; "" for one tracer.
std::string CorrectedSharedNote(const SpeciesPatterns& patterns, const ClusterCorrection& correction);
