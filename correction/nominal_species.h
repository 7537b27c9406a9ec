#pragma once

#include "correction.h"
#include "isotope_table.h"
#include "species_atoms.h"

#include <string>

// The species patterns at low resolution with the tracer modelled by options:
// every table mass taken to its nearest whole number (so a table of exact masses
// serves as well), each species' exact nominal pattern in positions of the
// label's mass step. With options at their defaults it gives BuildSpeciesPatterns's
// patterns. Throws CalculationError with ReadSpeciesAtoms's messages, for a label
// whose heaviest whole mass is not above the element's lightest, and
// ExactAbundances's.
SpeciesPatterns BuildNominalSpeciesPatterns(const IsotopeTable& table, const std::string& tableName,
                                            const LabeledMolecule& molecule, const Tracer& tracer,
                                            const TracerOptions& options);
