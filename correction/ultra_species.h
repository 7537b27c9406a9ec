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

// The light and heavy share of one atom, each other isotope resolved away.
struct UltraAtomShares {
    double light = 0;
    double heavy = 0;
};

// One tracer's atoms as ultra-high resolution sees them.
struct UltraTracerAtoms {
    UltraAtomShares labeled;
    UltraAtomShares unlabeled;
    int labelable = 0;
    // naturalHeavy[i]: the probability that i of the naturalCount atoms of
    // the element beyond the labelable ones (the derivative's included), the
    // same in every species, are its heavy isotope and none another.
    std::vector<double> naturalHeavy{1.0};
    int naturalCount = 0;
};

// A molecule read for its ultra-high-resolution patterns: the patterns but
// for their columns (tracers, labels, peaks), each tracer's atoms, and the
// share of molecules whose atoms of the elements without a label are all
// their lightest isotope. Throws as BuildUltraPatterns does before it builds
// a column.
struct UltraAtoms {
    SpeciesPatterns patterns;
    std::vector<UltraTracerAtoms> tracers;
    double unlabeledRest = 1;
    std::vector<AtomKind> fixed;  // every atom that no label changes (FixedAtoms)
};
UltraAtoms ReadUltraAtoms(const IsotopeTable& table, const std::string& tableName, const LabeledMolecule& molecule,
                          const std::vector<TracerLabel>& tracers);

// heavy, the distribution of heavy atoms among some atoms, with count atoms
// of shares more: heavy[i] the probability of i heavy ones and no other isotope.
std::vector<double> WithHeavyAtoms(std::vector<double> heavy, UltraAtomShares shares, int count);

// Throws CalculationError as ReadTracerAtoms and TracersProblem do, and for
// more than kMaxSpecies species, before anything is built. progress hears,
// after each species' column, how many are built; ThrowIfStopped is called
// before each.
SpeciesPatterns BuildUltraPatterns(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const std::vector<TracerLabel>& tracers,
                                   const ProgressReport& progress = {});
