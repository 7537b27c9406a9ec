#pragma once

#include "correction.h"
#include "fine_structure.h"
#include "isotope_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The molecule of a correction as kinds of atoms, read once from the table:
// what every species shares, and what a labeled and an unlabeled labelable atom
// of the tracer element are. Both resolutions build their patterns from it.

// Species k is `fixed`, k atoms `labeled` and labelable - k atoms `unlabeled`.
struct SpeciesAtoms {
    // Every atom that no label changes, one kind per table symbol in the order
    // first written: the other elements, the element's atoms beyond labelable
    // and the derivative's atoms.
    std::vector<AtomKind> fixed;
    AtomKind labeled;    // count unused; the label line's isotopes, purity applied
    AtomKind unlabeled;  // count unused; the element's isotopes, or its lightest alone
    int labelable = 0;
    int elementCount = 0;  // atoms of the tracer element in the formula
    double lightMass = 0;  // the element's lightest isotope (u)
    double heavyMass = 0;  // the label's heaviest isotope (u)
};

// Atoms of element in formula, read term by term (no symbol per atom, so that
// a formula too large to correct costs no more than its text to count).
// Throws CalculationError with the parser's reason.
int ElementAtoms(std::string_view formula, const std::string& element);

// How a label line's masses are matched to its element's isotopes: by their
// nearest whole numbers at low resolution, where every mass is taken to one;
// to within kLabelMassTolerance at high resolution, where a label mass a few
// mDa off would move every labeled peak and change the numbers without a word.
enum class LabelMassMatch { NearestWholeNumber, Exact };
inline constexpr double kLabelMassTolerance = 1e-5;  // u

// The mass of the isotope of the element (table line elementLine, from 0,
// every isotope listed) that labelMass, a mass of the label's line labelLine,
// stands for under match. Throws CalculationError naming the label's file
// line, the mass and the element's nearest isotope when there is none.
double LabelIsotopeMass(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                        std::size_t elementLine, std::size_t labelLine, double labelMass, LabelMassMatch match);

// Reads molecule and tracer from table. Throws CalculationError (tableName in the
// messages) for a formula or derivative the parser refuses, a formula that writes
// the label symbol, labelable outside 0 .. the element's atoms, a symbol on no
// table line or without isotopes, a line that CheckIsotopeNumbers refuses or
// whose abundances add up to less than the smallest normal double, a label line whose
// isotopes are not the element's (LabelIsotopeMass under match; the labeled
// atom then takes the element's masses) or whose heaviest is not heavier than
// the element's lightest, and a purity outside (0, 1].
SpeciesAtoms ReadSpeciesAtoms(const IsotopeTable& table, const std::string& tableName, const LabeledMolecule& molecule,
                              const Tracer& tracer, const TracerOptions& options, LabelMassMatch match);
