#pragma once

#include "correction.h"
#include "correction_batch.h"

#include <optional>
#include <string>
#include <vector>

// The species fractions typed after simulate's formula (TypedValues): one
// tracer's in the order of its species 0, 1 ...; several tracers' named by
// their label counts (C2N1=40), per species of patterns, missing ones 0;
// MS/MS species in their order (an empty name) or named i.j.
// Throws CalculationError naming the species of a fraction that is not a
// number, and as NamedSpeciesFractions does for a name of no species.
std::vector<double> ParseSpeciesFractions(const std::vector<TypedValue>& words, const SpeciesPatterns& patterns);

// The last peak simulate gives for patterns: --peaks (peaks) or the labelable
// atoms for one tracer, every peak for several.
int SimulatedPeaks(const SpeciesPatterns& patterns, std::optional<int> peaks);

// What simulate says of the cluster of these species fractions beside it: the
// peaks measured as one and what lies within two peaks' limits (several
// tracers), without the formula in front.
std::vector<std::string> SimulationNotes(const SpeciesPatterns& patterns, const std::vector<double>& fractions);
