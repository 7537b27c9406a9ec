#pragma once

#include "correction.h"
#include "isotope_table.h"

#include <cstddef>
#include <cstdint>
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
// Why this split: it needs no order among the sources (a sequential split
// would credit whichever source came first), it gives a position that only one
// source reaches wholly to that source, and it stays exact where shifts of
// both signs meet at one position, where a split by signed shift would divide
// by 0. Positions are nominal (whole mass steps); masses between positions are
// in no position, as in the patterns.
//
// Several tracers, and one at high or ultra-high resolution, split the same
// way, over what each peak measures: an isotopologue's shift from its
// species' own grid point goes to the natural isotopes of each element and to
// each tracer's impurity (tracer_shares.h).
//
// Use: SpeciesSources once per molecule (BuildSpeciesSources, or
// AttributeSpecies from atom kinds; BuildModelSources under any model), then
// ExplainCluster per corrected cluster.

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

// The label itself, then the natural isotopes of each of elements in their
// order, then the impurity of each of tracerElements' labels in theirs.
// @pre tracerElements is not empty
std::vector<ShareSource> ShareSourceList(const std::vector<std::string>& elements,
                                         const std::vector<std::string>& tracerElements);

// shares, what each source accounts for at one position, scaled by their sum
// to fractions that add up to 1; where they add up to 0 (a position the
// species does not reach), the position is the label's, as an isotopologue
// that did not move. @pre shares is not empty
void ScaleToFractions(std::vector<double>& shares);

// The split of every species' pattern among the sources, made once per molecule.
struct SpeciesSources {
    // sources[0] is the label itself, then one Natural source per element, the
    // tracer element first and the others in the order of their first atom in
    // the formula and then the derivative (C, H, N, O, Si for C3H7NO2 with the
    // derivative Si2C6H18), last the impurity; the same list for every species,
    // a source without a share in a species gets 0 there. Several tracers:
    // their elements first, in the tracers' order, and an impurity per tracer.
    std::vector<ShareSource> sources;
    // fractions[k][j][i]: the part of species k's probability at position j that
    // source i accounts for; each [k][j] adds up to 1 (0 <= each <= 1). Positions
    // as in SpeciesPatterns::species[k]: several tracers' peaks.
    std::vector<std::vector<std::vector<double>>> fractions;
};

// Atoms of one kind for the split: their isotopes' whole masses and
// abundances (those of abundance 0 are ignored; some must be positive), and how
// many atoms of it the molecule has.
struct SourceAtoms {
    std::string element;  // the source they count for: natural atoms of this element
    std::vector<std::int64_t> masses;
    std::vector<double> abundances;
    int count = 0;
};

// The split of species 0 .. labelable whose species k is made of `fixed`, k
// `labeled` atoms and labelable - k `unlabeled` ones (unlabeled.count and
// labeled.count are not read). Natural sources: unlabeled.element first, then
// the other elements of fixed in their order; kinds of one element count as
// one source. Position j stands for j * massStep mass units above the species
// 0 molecule of lightest isotopes; positions[k] is species k's pattern length
// (SpeciesPatterns::species[k].size()). @pre massStep is labeled's heaviest
// mass minus unlabeled's lightest, and positions has labelable + 1 entries.
SpeciesSources AttributeSpecies(const std::vector<SourceAtoms>& fixed, const SourceAtoms& unlabeled,
                                const SourceAtoms& labeled, int massStep, const std::vector<std::size_t>& positions);

// The sources of the patterns that BuildSpeciesPatterns makes of the same
// arguments, with its checks and its CalculationErrors (it is called first);
// the labeled and unlabeled atoms as options model them (a purity of its own,
// no natural heavy isotope in the unlabeled ones).
SpeciesSources BuildSpeciesSources(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const Tracer& tracer,
                                   const TracerOptions& options = {});

// One corrected cluster explained, in the unit of the measured values.
struct ClusterExplanation {
    std::vector<ShareSource> sources;  // as in SpeciesSources
    // Per measured position j (M+0 .. M+m; several tracers: per peak): sum
    // over fit species k of its pattern at j times its corrected amount.
    std::vector<double> fitted;
    // shares[j][k][i]: what source i of fit species k adds to fitted[j]; over
    // k and i they add up to fitted[j] (up to rounding, 1e-15 relative). A
    // merged peak's fit species holds its species' parts, each in the equal
    // share the fit gives it. Empty for a position past every species'
    // pattern, where fitted[j] is 0.
    std::vector<std::vector<std::vector<double>>> shares;
};

// The fitted values of correction (positions as its residua) split by fit
// species and source. @pre patterns and sources come from the same molecule
// and model and correction from CorrectCluster with these patterns.
ClusterExplanation ExplainCluster(const SpeciesPatterns& patterns, const SpeciesSources& sources,
                                  const ClusterCorrection& correction);
