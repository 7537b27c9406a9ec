#pragma once

#include "correction.h"
#include "isotope_table.h"
#include "progress.h"
#include "tracer_species.h"

#include <string>
#include <vector>

// The species patterns at ultra-high resolution, for any number of tracers:
// every isotopologue of another isotopic composition is resolved. The peak of
// label counts (c1, c2 ...) holds only the molecules whose heavy atoms are c_t
// atoms of each tracer t's heavy isotope (its label's heaviest, 13C, 15N, 2H,
// 18O) among all atoms of its element, labelable or not, the derivative's
// included, while every other atom is its element's lightest isotope: another
// heavy isotope anywhere (17O beside an 18O tracer, 34S, or any isotope of an
// element that carries no label) moves the molecule to a composition of its
// own, which no peak holds. So the tracer elements' own isotopes stay
// together and nothing else does, as IsoCorrectoR's ultra-high-resolution
// mode corrects. The patterns need no masses but to tell the isotopes apart,
// so either table serves: every mass is matched by its nearest whole number.
//
// One tracer: peak j (M+j) holds j heavy atoms, up to every atom of the
// element. Several: the label grid, no peak merged (each composition is
// resolved), grid points beyond the label counts not measured.

// Throws CalculationError as ReadTracerAtoms and TracersProblem do, and for
// more than kMaxSpecies species, before anything is built. progress hears,
// after each species' column, how many are built; ThrowIfStopped is called
// before each.
SpeciesPatterns BuildUltraPatterns(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const std::vector<TracerLabel>& tracers,
                                   const ProgressReport& progress = {});
