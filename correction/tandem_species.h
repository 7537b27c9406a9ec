#pragma once

#include "correction.h"
#include "isotope_table.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The species patterns of an MS/MS measurement at low resolution. The
// precursor's mass shift x is isolated and fragmented, and the product ion's
// shift y measured; a molecule is its product ion and its neutral loss. Its
// species (i, j) carry i labels, j of them in the product ion; (i, j) is
// measured at (x, y) with the probability that the product ion with j labels
// is shifted by y and the neutral loss with i - j labels by x - y, each part's
// exact nominal pattern under the tracer's options. The peaks are the
// positions (x, y) with 0 <= y <= the product ion's labelable atoms and
// 0 <= x - y <= the neutral loss's, in the order (0,0), (1,0), (1,1), (2,0) ...
// (x ascending, then y), each species' own; what the natural isotopes shift
// beyond them is not measured.

// The positions of the species whose parts have these labelable atoms, in
// their order: (x, y) pairs, the product ion's shift second.
std::vector<std::pair<int, int>> TandemPositions(int productLabelable, int lossLabelable);

// "2.1" for (2, 1), as a batch's isotopologue column and simulate's species
// words write it.
std::string TandemPositionText(int x, int y);

// The (x, y) that "2.1" or "M+2.1" names (blanks around allowed); nullopt for
// anything else.
std::optional<std::pair<int, int>> ReadTandemPosition(std::string_view text);

// The species of patterns (productLabelable set) whose counts (i, j) or
// position (x, y) text names. Throws CalculationError for a text that is no
// such pair, and for one outside the species, saying which there are.
std::size_t TandemSpeciesIndex(const SpeciesPatterns& patterns, std::string_view text);

// The species patterns of molecule's product ion and neutral loss
// (molecule.fragment and molecule.neutralLoss, each with its labelable atoms
// of the tracer element marked as LabC2, ParseLabelableFormula, or all of
// them labelable) under tracer and options. Throws
// CalculationError for a missing product ion, ParseLabelableFormula's
// failures, a product ion and neutral loss
// that do not add up to the formula and derivative, labelable atoms of both
// parts other than the precursor's (molecule.labelable, or every atom of the
// element in the formula), more than kMaxSpecies species, and
// BuildSpeciesPatterns's failures for either part.
SpeciesPatterns BuildTandemPatterns(const IsotopeTable& table, const std::string& tableName,
                                    const LabeledMolecule& molecule, const Tracer& tracer,
                                    const TracerOptions& options);
