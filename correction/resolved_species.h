#pragma once

#include "correction.h"
#include "correction_limit.h"
#include "isotope_table.h"
#include "peak_pooling.h"
#include "species_atoms.h"

#include <optional>
#include <string>
#include <vector>

// The species patterns at high resolution: position j is the peak at
// M0 + j * step, M0 the monoisotopic mass of the unlabeled species (every atom
// its lightest isotope) and step the label's heavy minus the element's light
// isotope (1.003355 u for 13C). A peak measures every isotopologue of the fine
// structure within the correction limit of its centre; those outside every
// peak are resolved away and in no position.

// The exact table that an installation puts beside the example table.
inline constexpr const char* kExactIsotopeTableFileName = "QOB_Isotopetable_exact.txt";

// "the molecule C3H7NO2 with the derivative C6H15Si", as messages name it.
std::string MoleculeForMessage(const LabeledMolecule& molecule);

// Throws CalculationError naming kExactIsotopeTableFileName and what asked for
// resolution when every mass of kinds, the atoms a molecule uses, is a whole
// number: such a table has nominal masses, and high resolution needs exact ones.
void RequireExactMasses(const std::vector<const AtomKind*>& kinds, const std::string& tableName,
                        const Resolution& resolution);

// The position of an isotopologue of this mass (u) among peaks at centre +
// j * step: the nearest j, if the mass lies within limit of its centre; none
// where it is resolved away (or below position 0).
std::optional<std::size_t> ResolvedPosition(double mass, double centre, double step, double limit);

// M0 (u) of the molecule of atoms: every atom, the labelable ones included,
// its lightest isotope.
double MonoisotopicMass(const SpeciesAtoms& atoms);

struct ResolvedSpeciesPatterns {
    // species[k][j]: the probability that a molecule of species k is measured
    // in peak j; massStep holds the step's nearest whole number.
    SpeciesPatterns patterns;
    double monoisotopicMass = 0;  // M0 (u), the molecule as measured, derivative included
    double massStep = 0;          // u
    double limit = 0;             // the correction limit (u)
    // Peaks 1, 2 ... that a single heavy isotope of another element falls
    // nearest to, in ascending order.
    std::vector<PeakPooling> pooling;
};

// The correction limit (u) of molecule at resolution as
// BuildResolvedSpeciesPatterns works it out before it builds anything; nullopt
// when that fails earlier (atoms that cannot be read, whole-number masses),
// the build then saying why. Throws CalculationError as CorrectionLimit does.
std::optional<double> ResolvedCorrectionLimit(const IsotopeTable& table, const std::string& tableName,
                                              const LabeledMolecule& molecule, const Tracer& tracer,
                                              const TracerOptions& options, const Resolution& resolution);

// Builds every species' column from its fine structure (IsoSpec), each leaving
// out less than kFineStructureLeftOut. Throws CalculationError with
// ReadSpeciesAtoms's and CorrectionLimit's messages, for a table whose lines
// used here hold only whole-number masses (naming kExactIsotopeTableFileName),
// and for a fine structure that cannot be covered (VisitFineStructure).
ResolvedSpeciesPatterns BuildResolvedSpeciesPatterns(const IsotopeTable& table, const std::string& tableName,
                                                     const LabeledMolecule& molecule, const Tracer& tracer,
                                                     const TracerOptions& options, const Resolution& resolution);
