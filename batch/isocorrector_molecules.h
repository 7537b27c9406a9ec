#pragma once

#include "correction.h"
#include "labelable_formula.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// IsoCorrectoR's molecules file read in place of the metabolites table:
// columns Molecule, "MS ion or MS/MS product ion" (the formula, C10LabC4 for
// 10 carbons of which 4 are labelable) and "MS/MS neutral loss".

inline constexpr std::string_view kMoleculesFirstColumn = "Molecule";
inline constexpr std::string_view kMoleculesProductIonColumn = "MS ion or MS/MS product ion";
inline constexpr std::string_view kMoleculesNeutralLossColumn = "MS/MS neutral loss";

struct MoleculeRow {
    std::size_t lineNumber = 0;
    std::string name;
    LabelableFormula formula;  // MS: the ion; MS/MS: the product ion
    std::string formulaPlace;  // the formula field, for messages
    std::string productIon;    // as written, Lab terms and all
    // MS/MS: the neutral loss as written, and read; empty for MS.
    std::string neutralLoss;
    LabelableFormula loss;
};

struct MoleculesFile {
    std::string fileName;
    std::size_t headerLine = 0;
    std::vector<MoleculeRow> molecules;
};

// Whether text is such a file: a CSV whose header's first field is Molecule.
bool IsMoleculesFile(std::string_view text);

// Throws CalculationError naming the field for a molecule without a name or
// formula, a name given twice, and a formula or neutral loss that
// ParseLabelableFormula refuses (with its message).
MoleculesFile ReadMoleculesFile(std::string_view text, const std::string& fileName);

// The elements the molecules' Lab terms name, in the order first met.
std::vector<std::string> LabelElements(const MoleculesFile& molecules);

// Whether any molecule has a neutral loss: the batch is then MS/MS, and an MS
// molecule in it is its own product ion with nothing lost, measured at (x, x).
bool HasTandemMolecules(const MoleculesFile& molecules);

// The metabolites table (name, formula, labelable; tab-separated; with
// fragment and neutral_loss when HasTandemMolecules, the precursor's formula
// the product ion's and the neutral loss's together) of the molecules for
// tracers, each on the line its molecule stands on in the file, so that its
// messages name the file's lines. Throws CalculationError naming the
// formula's field as MoleculeOf does.
std::string MetabolitesTableText(const MoleculesFile& molecules, const std::vector<Tracer>& tracers);
