#pragma once

#include "correction.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The species and peaks of several tracers: the label grid, each point a count
// of labeled atoms per tracer, named by those counts per tracer element in the
// tracers' order ("C2N1H0"), and the points whose centres cannot be told apart
// merged into one peak.

// "C2N1": each tracer's element and count, in the tracers' order.
std::string LabelName(const std::vector<PatternTracer>& tracers, const std::vector<int>& counts);

// Species s as messages name it: "3" for one tracer, "C2N1" for several,
// "2.1" for MS/MS.
std::string LabelCountsName(const SpeciesPatterns& patterns, std::size_t s);

// "A", "A and B", "A, B and C".
std::string SpokenList(const std::vector<std::string>& names);

// Fills patterns.labels with every point of the grid of the tracers' labelable
// atoms, the first tracer's count the slowest to change.
void AddLabelGrid(SpeciesPatterns& patterns);

// The species of these counts. @pre each count lies within its tracer's labelable atoms
std::size_t SpeciesIndex(const SpeciesPatterns& patterns, const std::vector<int>& counts);

// The label counts that name ("C2N1") gives, several tracers. Throws
// CalculationError for a name not of the form <element><count>... with the
// tracers' elements in their order, and for counts beyond the labelable atoms.
std::vector<int> ReadLabelName(const SpeciesPatterns& patterns, std::string_view name);

// The peak that name stands for ("C2N1", a merged peak's whole name
// "C0N1/C1N0", or either of its names), several tracers; for MS/MS the
// position "2.1" or "M+2.1" (TandemSpeciesIndex). Throws as ReadLabelName
// (as TandemSpeciesIndex for MS/MS).
std::size_t PeakIndex(const SpeciesPatterns& patterns, std::string_view name);

// The peak of each species of several tracers.
std::vector<std::size_t> PeakOfSpecies(const SpeciesPatterns& patterns);

// Makes the peaks of the grid (patterns.labels) from the centre of each
// species' grid point (u): those within patterns.limit of each other, or of
// one mass where the limit is 0 (nominal masses), are one peak, listed at
// their first species and named by all; each merged peak gets its sentence in
// mergedNotes; with no centres every grid point is a peak of its own (its
// centre 0). ThrowIfStopped is called as the pairs are compared.
void MergePeaks(SpeciesPatterns& patterns, std::vector<double> centres);
