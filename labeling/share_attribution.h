#pragma once

#include "correction.h"
#include "isotope_table.h"

#include <string>
#include <vector>

// Why a fitted value is what it is: how much of the fitted intensity at each
// measured position each species puts there, and of a species' part how much
// the label itself, the natural isotopes of each element and the tracer's
// impurity account for.
//
// The attribution. An isotopologue of species k lies at the mass shift
// s = k * massStep + sum over elements E of t_E - u, where t_E >= 0 is how far
// the natural isotopes of E's atoms (formula and derivative together) lie above
// their lightest ones, and u >= 0 how far the k labeled atoms lie below their
// heaviest (pure) isotope: the impurity. Its probability is split among the
// sources that moved it away from position k in proportion to |shift|: t_E / D
// to element E and u / D to the impurity, D = u + sum of t_E; with D = 0 (the
// isotopologue at position k, nothing moved) it all goes to the label itself.
// One 13C (+1) and one unlabeled tracer atom (-1) on the same molecule thus count
// half each. The split is exact: the shares of every position add up to the
// species' probability there, and no isotopologue is enumerated (the per-element
// distributions are convolved carrying each element's expected shift).

// Where a share comes from.
enum class ShareKind {
    Label,     // the isotopologue at the species' own position k, nothing moved
    Natural,   // natural isotopes of one element, `element`
    Impurity,  // labeled atoms that are not the label's heaviest isotope
};

struct ShareSource {
    ShareKind kind = ShareKind::Label;
    std::string element;  // the element for Natural, the tracer element otherwise
};

// "label itself", "natural H", "impurity of the C label".
std::string ShareSourceName(const ShareSource& source);

// The split of every species' pattern among the sources, made once per molecule.
struct SpeciesSources {
    // sources[0] is the label itself, then one Natural source per element in the
    // order of its first atom in the formula and then the derivative ("C" first
    // for C3H7NO2 with derivative Si2C6H18), last the impurity; the same list for
    // every species, a source without a share in a species gets 0 there.
    std::vector<ShareSource> sources;
    // fractions[k][j][i]: the part of species k's probability at position j that
    // source i accounts for; each [k][j] adds up to 1 (0 <= each <= 1). Positions
    // as in SpeciesPatterns::species[k].
    std::vector<std::vector<std::vector<double>>> fractions;
};

// The sources of the patterns that BuildSpeciesPatterns makes of the same
// arguments, with its checks and its CalculationErrors (it is called first).
SpeciesSources BuildSpeciesSources(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const Tracer& tracer);

// One corrected cluster explained, in the unit of the measured values.
struct ClusterExplanation {
    std::vector<ShareSource> sources;  // as in SpeciesSources
    // Per measured position j (M+0 .. M+m): sum over species k of the species'
    // pattern at j times its corrected amount.
    std::vector<double> fitted;
    // shares[j][k][i]: what source i of species k adds to fitted[j]; over k and
    // i they add up to fitted[j] (up to rounding, 1e-15 relative).
    std::vector<std::vector<std::vector<double>>> shares;
};

// The fitted values of correction (positions as its residua) split by species
// and source. @pre patterns and sources come from the same arguments and
// correction from CorrectCluster with these patterns.
ClusterExplanation ExplainCluster(const SpeciesPatterns& patterns, const SpeciesSources& sources,
                                  const ClusterCorrection& correction);
