#pragma once

#include "correction.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A formula in the notation that marks how many atoms of an element can carry
// a label: C10H26NOSi2LabC2 is C10H26NOSi2 of whose 10 carbons 2 are
// labelable; C10LabC4LabN1 gives counts for C and N. Without a Lab term for an
// element every atom of it can carry the label.

// How many atoms of element can carry the label.
struct LabelableCount {
    std::string element;
    int atoms = 0;          // labelable
    int elementAtoms = 0;   // of the element in the formula, atoms <= elementAtoms
};

struct LabelableFormula {
    std::string formula;                  // the plain formula, Lab terms taken out: "C10H26NOSi2"
    std::vector<LabelableCount> counts;   // one per Lab term, in the order written
};

// Splits text into the plain formula and its Lab terms. A Lab term is "Lab",
// an element symbol and an optional count (1 when left out), anywhere in the
// formula. Throws CalculationError quoting text for a Lab without an element
// symbol, a count that is not a whole number, an element given twice, an
// element the formula does not hold, more labelable atoms than the formula
// has of the element, and with ParseFormula's messages for the plain formula.
LabelableFormula ParseLabelableFormula(std::string_view text);

// The labelable atoms formula gives for element; nullopt when it gives none
// (every atom of the element can carry the label).
std::optional<int> LabelableAtoms(const LabelableFormula& formula, std::string_view element);

// The molecule as the correction takes it: the plain formula, the derivative,
// and the labelable atoms of the first tracer's element (none without
// tracers). The correction takes labelable atoms for one tracer only: throws
// CalculationError quoting the formula when several tracers are given and it
// makes fewer than all atoms of one of their elements labelable.
LabeledMolecule MoleculeOf(const LabelableFormula& formula, std::string derivative, const std::vector<Tracer>& tracers);
