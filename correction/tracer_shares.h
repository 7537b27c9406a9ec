#pragma once

#include "correction.h"
#include "correction_model.h"
#include "isotope_table.h"
#include "progress.h"
#include "share_attribution.h"

#include <string>

// The split of the species patterns of several tracers, and of one tracer at
// high and ultra-high resolution, among the sources, by the rule of
// share_attribution.h: an isotopologue of species s measured in peak p lies
// t_E whole mass units above s's own grid point through the natural isotopes
// of element E (its atoms that carry no label, each above its lightest
// isotope) and u_T below it through tracer T's impurity (T's labeled atoms
// below the label's heaviest isotope); its probability goes to each source in
// proportion to that source's |shift| over the sum D of them, to the label
// itself where D = 0. 13C beside an unlabeled 15N atom of a 15N label thus
// count half each, in whichever peak the isotopologue is measured.
//
// At low and high resolution each species' fine structure is walked again,
// every isotopologue taken to the peak its pattern puts it in
// (GridPeakFinder; for one tracer ResolvedPosition), so each peak's split
// covers exactly what its pattern holds; at ultra-high resolution, where a
// peak holds only the tracer elements' own isotopes, the split follows from
// the heavy atoms of each tracer among its labeled and its natural atoms,
// with no isotopologue enumerated.

// The sources of the patterns that BuildModelPatterns makes of molecule
// under model (two to kMaxTracers tracers at any resolution, or one at high or
// ultra-high resolution; any tracer options): the label itself, the natural
// isotopes of each element (the tracer elements in the tracers' order, then
// the others in the order of their first atom), then each tracer's impurity;
// fractions[s][p] per species s of the label grid and peak (one tracer:
// position) p. Throws CalculationError as ReadTracerGrid, ReadSpeciesAtoms
// and ReadUltraAtoms do (for a molecule whose patterns were built, only where
// the fine structure cannot be walked again); ThrowIfStopped is called before
// each species, and progress hears how many are split.
SpeciesSources BuildTracerSources(const IsotopeTable& table, const std::string& tableName,
                                  const LabeledMolecule& molecule, const CorrectionModel& model,
                                  const ProgressReport& progress = {});

// The sources of molecule's patterns under any model: BuildSpeciesSources for
// one tracer at low resolution, BuildTracerSources otherwise.
SpeciesSources BuildModelSources(const IsotopeTable& table, const std::string& tableName,
                                 const LabeledMolecule& molecule, const CorrectionModel& model);
